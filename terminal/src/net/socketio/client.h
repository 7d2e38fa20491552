#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace tarvo::socketio {

// Connection options. Defaults are the official JavaScript client's.
struct Options {
    QUrl origin;                                 // https://host:port (wss is derived from it)
    QString path = QStringLiteral("/socket.io/");
    QString nsp = QStringLiteral("/");
    QMap<QByteArray, QByteArray> extraHeaders;   // sent on the websocket upgrade request
    QJsonObject auth;                            // sent with every CONNECT (current value each time)
    bool autoConnect = true;
    bool reconnection = true;
    int reconnectionAttempts = -1;               // -1: unlimited
    int reconnectionDelayMs = 1000;
    int reconnectionDelayMaxMs = 5000;
    double randomizationFactor = 0.5;
    int timeoutMs = 20000;                       // open + CONNECT reply
};

using Handler = std::function<void(const QJsonArray &args)>;
using HandlerId = quint64;

// A Socket.IO 5 / Engine.IO 4 client over a websocket (no long-polling).
// Client events ("connect", "connect_error", "disconnect") and server events share on()/once().
// Manager notifications ("error", "reconnect_attempt", "reconnect", "reconnect_error",
// "reconnect_failed", "ping") are delivered through onManager().
class Client : public QObject {
    Q_OBJECT
public:
    explicit Client(Options options, QObject *parent = nullptr);
    ~Client() override;

    // The options used by the next (re)connection; changes take effect then.
    Options &options();
    void setAuth(const QJsonObject &auth);
    void setExtraHeader(const QByteArray &name, const QByteArray &value);

    // Connects unless connected or connecting.
    void connect();
    // Disconnects and stops reconnecting; handlers stay registered.
    void disconnect();
    // Disconnects and drops every handler; the client is unusable afterwards.
    void dispose();

    bool connected() const;
    // Connected, connecting or waiting to reconnect.
    bool active() const;
    // The socket id from the CONNECT reply; empty while not connected.
    QString id() const;

    HandlerId on(const QString &event, Handler handler);
    HandlerId once(const QString &event, Handler handler);
    HandlerId onManager(const QString &event, Handler handler);
    void off(HandlerId id);
    void offEvent(const QString &event);

    // Sends an event. While not connected the packet is queued and sent right after the next
    // CONNECT reply, in order. Reserved event names are refused (logged, nothing sent).
    void emit(const QString &event, const QJsonArray &args = {});

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace tarvo::socketio
