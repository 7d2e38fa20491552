#pragma once

#include "net/socketio/packet.h"

#include <QDeadlineTimer>
#include <QNetworkRequest>
#include <QObject>
#include <QSslConfiguration>
#include <QTimer>

#include <functional>
#include <optional>

class QWebSocket;

namespace tarvo::socketio {

// One Engine.IO 4 session over one websocket. Single use: after `closed` it reports nothing
// more and a new session needs a new object. Every callback runs from the event loop, never
// from inside open(), send() or close().
class EngineSession : public QObject {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(const OpenHandshake &)> opened;
        std::function<void(const QString &)> message;    // Engine.IO message payload (text)
        std::function<void(const QByteArray &)> binary;  // binary message payload
        std::function<void()> ping;
        // reason: "transport close", "transport error", "ping timeout" or "parse error"
        std::function<void(const QString &reason, const QString &description)> closed;
    };

    EngineSession(Callbacks callbacks, QObject *parent = nullptr);
    ~EngineSession() override;

    void open(const QNetworkRequest &request, const std::optional<QSslConfiguration> &ssl);
    enum class SendResult { Sent, NotOpen, TooLarge };
    // Sends one message packet. NotOpen also when the ping deadline has passed unnoticed.
    SendResult sendMessage(const QString &payload);
    // Closes the websocket without reporting `closed` (the caller knows).
    void close();

    bool isOpen() const { return state_ == State::Open; }
    const OpenHandshake &handshake() const { return handshake_; }

private:
    enum class State { Idle, Opening, Open, Closed };

    void onText(const QString &frame);
    void onPingTimer();
    void armPingTimer();
    bool pingExpired() const;
    void finish(const QString &reason, const QString &description);
    void finishLater(const QString &reason, const QString &description);
    void teardown(bool graceful);

    Callbacks callbacks_;
    QWebSocket *socket_ = nullptr;
    State state_ = State::Idle;
    OpenHandshake handshake_;
    QTimer pingTimer_;
    QDeadlineTimer pingDeadline_;
    bool pingGraceUsed_ = false;
};

} // namespace tarvo::socketio
