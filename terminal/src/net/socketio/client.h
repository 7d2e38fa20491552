#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace tarvo::socketio {

// Connection options. Defaults are the official JavaScript client's.
struct Options {
    QUrl origin;                                 // https://host:port → wss; http:// → ws (tests)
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
    std::optional<QSslConfiguration> ssl;        // TLS settings of wss connections
};

using Handler = std::function<void(const QJsonArray &args)>;
using HandlerId = quint64;

// A Socket.IO 5 / Engine.IO 4 client over a websocket (no long-polling).
//
// Client events and server events share on()/once():
//   "connect"        []                              after the CONNECT reply (id() is set)
//   "connect_error"  [{"message", "data"?}]          refused by the server (no automatic retry
//                                                    after that) or a failed connection attempt
//   "disconnect"     [reason]                        "io server disconnect", "io client disconnect",
//                                                    "ping timeout", "transport close",
//                                                    "transport error", "parse error"
// Manager notifications go through onManager(): "open" [] (Engine.IO session open), "close"
// [reason] (an open transport was lost), "error" [{"message"}] (a connection attempt failed),
// "ping" [], "reconnect_attempt" [n], "reconnect" [n], "reconnect_error" [{"message"}],
// "reconnect_failed" [].
// Automatic reconnection follows a transport loss or a failed attempt; it does not follow a
// server DISCONNECT, a CONNECT_ERROR or disconnect().
// Handlers run on the owner's thread; a throwing handler is logged and the others still run.
// A handler may call any member, and may delete the client.
class Client : public QObject {
    Q_OBJECT
public:
    explicit Client(Options options, QObject *parent = nullptr);
    ~Client() override;

    // The options used by the next (re)connection; changes take effect then.
    Options &options();
    void setAuth(const QJsonObject &auth);
    void setExtraHeader(const QByteArray &name, const QByteArray &value);

    // Connects unless connected, connecting, waiting to reconnect or disposed.
    void connect();
    // Disconnects and stops reconnecting; handlers stay registered.
    void disconnect();
    // Disconnects and drops every handler and queued packet; afterwards nothing connects, sends or
    // registers (on() returns 0).
    void dispose();

    bool connected() const;
    // Connected, connecting or waiting to reconnect.
    bool active() const;
    // The socket id from the CONNECT reply; empty while not connected.
    QString id() const;

    // Handlers of one event run in registration order. A once() handler is removed before it runs.
    HandlerId on(const QString &event, Handler handler);
    HandlerId once(const QString &event, Handler handler);
    HandlerId onManager(const QString &event, Handler handler);
    // Removes one handler of any kind.
    void off(HandlerId id);
    // Removes every on()/once() handler of `event`; onManager() handlers stay.
    void offEvent(const QString &event);

    // Sends an event; each argument becomes one argument on the server.
    // While not connected, the packet is queued (at most kMaxBufferedPackets, the oldest is
    // dropped and logged beyond that) and sent right after the next CONNECT reply, in order,
    // before the "connect" handlers run. A queued packet is sent once: the queue is emptied as it
    // is sent, and a packet sent on a link that then dies is not sent again. disconnect() keeps
    // the queue; dispose() drops it. Reserved event names are refused (logged, nothing sent).
    void emit(const QString &event, const QJsonArray &args = {});

    static constexpr int kMaxBufferedPackets = 1000;

    // Inspection: the on()/once() handlers of `event`, the delay chosen for the reconnection that
    // is waiting to start (empty while none is), and how often connect() started a connection
    // (each start counts its failed attempts from zero again).
    int handlerCount(const QString &event) const;
    std::optional<int> pendingReconnectDelayMs() const;
    int connectCalls() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace tarvo::socketio
