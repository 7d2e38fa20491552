/*
 * Runs one Engine.IO session over one QWebSocket. open() builds the socket and starts the
 * connection from the event loop. onText() requires the open packet first and stores its
 * handshake; after that it answers pings, forwards messages, and treats a close packet as a
 * transport close. A single-shot precise timer, backed by a deadline that sendMessage() also
 * checks, ends the session when no ping arrives within pingInterval + pingTimeout. finish() is the
 * only path that reports `closed`, and its Closed guard makes that happen at most once; close()
 * and the destructor tear down silently.
 */
#include "net/socketio/engine.h"

#include "core/errorlog.h"

#include <QWebSocket>

namespace tarvo::socketio {

namespace {
const QString kLogSource = QStringLiteral("Socket.IO engine");
// A ping timer this late was held up by a busy event loop; let queued frames be read first.
constexpr int kLateTimerMs = 100;
// The one short extra wait a late ping timer gets per armed deadline, so queued frames can be read
// first.
constexpr int kGraceMs = 10;
} // namespace

EngineSession::EngineSession(Callbacks callbacks, QObject *parent)
    : QObject(parent), callbacks_(std::move(callbacks))
{
    pingTimer_.setSingleShot(true);
    pingTimer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&pingTimer_, &QTimer::timeout, this, &EngineSession::onPingTimer);
}

EngineSession::~EngineSession() { teardown(true); }

void EngineSession::open(const QNetworkRequest &request, const std::optional<QSslConfiguration> &ssl)
{
    // A session is single use: open() does nothing unless the state is still Idle.
    if (state_ != State::Idle)
        return;
    state_ = State::Opening;
    socket_ = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
#ifndef QT_NO_SSL
    if (ssl)
        socket_->setSslConfiguration(*ssl);
#endif
    QObject::connect(socket_, &QWebSocket::textMessageReceived, this, &EngineSession::onText);
    QObject::connect(socket_, &QWebSocket::binaryMessageReceived, this, [this](const QByteArray &data) {
        // Binary data before the handshake breaks the protocol order, so the session ends as a
        // parse error.
        if (state_ != State::Open) {
            finish(QStringLiteral("parse error"), QStringLiteral("binary frame before the open packet"));
            return;
        }
        if (callbacks_.binary)
            callbacks_.binary(data);
    });
    QObject::connect(socket_, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                     [this](QAbstractSocket::SocketError error) {
                         // A remote close counts as "transport close" and any other socket error
                         // as "transport error". If disconnected() follows, finish() ignores it
                         // because the state is already Closed.
                         finish(error == QAbstractSocket::RemoteHostClosedError ? QStringLiteral("transport close")
                                                                                : QStringLiteral("transport error"),
                                socket_->errorString());
                     });
    QObject::connect(socket_, &QWebSocket::disconnected, this, [this] {
        finish(QStringLiteral("transport close"), socket_->closeReason());
    });
    // Certificate errors are never ignored: the handshake fails and error() follows.
    // Opening later keeps every callback out of the caller's stack (an invalid URL fails at once).
    QTimer::singleShot(0, this, [this, request] {
        // close() may run before this timer fires, and teardown then nulls socket_, so the state
        // must be checked before use.
        if (state_ == State::Opening)
            socket_->open(request);
    });
}

EngineSession::SendResult EngineSession::sendMessage(const QString &payload)
{
    if (state_ != State::Open)
        return SendResult::NotOpen;
    if (pingExpired()) {
        // The ping timer could not run (busy event loop): the link is presumed dead.
        finishLater(QStringLiteral("ping timeout"), QString());
        return SendResult::NotOpen;
    }
    const QString frame = encodeEngineFrame(EngineType::Message, payload);
    // The limit applies to UTF-8 bytes of the whole frame, type digit included: a 6-byte payload
    // becomes a 7-byte frame.
    if (frame.toUtf8().size() > handshake_.maxPayload) {
        logError(QStringLiteral("Outgoing packet of %1 bytes exceeds the server's limit of %2; not sent")
                     .arg(frame.toUtf8().size())
                     .arg(handshake_.maxPayload),
                 kLogSource);
        return SendResult::TooLarge;
    }
    socket_->sendTextMessage(frame);
    return SendResult::Sent;
}

void EngineSession::close()
{
    if (state_ == State::Closed)
        return;
    // Setting Closed first means a later finish() reports nothing, so the caller gets no `closed`
    // for its own close.
    state_ = State::Closed;
    teardown(true);
}

void EngineSession::onText(const QString &frame)
{
    if (state_ == State::Closed)
        return;
    const auto packet = decodeEngineFrame(frame);
    // A malformed frame is logged and dropped; the session stays up.
    if (!packet) {
        logError(QStringLiteral("Dropped a malformed frame (%1 characters): %2").arg(frame.size()).arg(packet.error),
                 kLogSource);
        return;
    }
    if (state_ == State::Opening) {
        if (packet.value->type != EngineType::Open) {
            finish(QStringLiteral("parse error"), QStringLiteral("first packet is not the open packet"));
            return;
        }
        const auto handshake = decodeOpenHandshake(packet.value->data);
        if (!handshake) {
            finish(QStringLiteral("parse error"), handshake.error);
            return;
        }
        handshake_ = *handshake.value;
        state_ = State::Open;
        // The deadline is armed before `opened` runs, so a send from inside that callback already
        // sees a live deadline.
        armPingTimer();
        if (callbacks_.opened)
            callbacks_.opened(handshake_);
        return;
    }
    switch (packet.value->type) {
    case EngineType::Ping:
        // Only the server pings in Engine.IO 4; the answer goes out at once.
        socket_->sendTextMessage(encodeEngineFrame(EngineType::Pong));
        armPingTimer();
        if (callbacks_.ping)
            callbacks_.ping();
        break;
    case EngineType::Message:
        if (callbacks_.message)
            callbacks_.message(packet.value->data);
        break;
    case EngineType::Close:
        finish(QStringLiteral("transport close"), QStringLiteral("closed by the server"));
        break;
    case EngineType::Open:
        logError(QStringLiteral("Dropped a second open packet"), kLogSource);
        break;
    case EngineType::Pong:
    case EngineType::Upgrade:
    case EngineType::Noop:
        break;
    }
}

void EngineSession::armPingTimer()
{
    // With interval 25000 and timeout 20000 the window is 45000 ms. positiveMs() caps each value
    // at INT_MAX/4, so the sum fits an int.
    const int window = handshake_.pingIntervalMs + handshake_.pingTimeoutMs;
    pingDeadline_ = QDeadlineTimer(window, Qt::PreciseTimer);
    // Each new deadline grants the grace wait again.
    pingGraceUsed_ = false;
    pingTimer_.start(window);
}

bool EngineSession::pingExpired() const { return state_ == State::Open && pingDeadline_.hasExpired(); }

void EngineSession::onPingTimer()
{
    if (state_ != State::Open)
        return;
    // The deadline is still ahead, so the timer fired early; it waits out the remainder.
    const qint64 remaining = pingDeadline_.remainingTime();
    if (remaining > 0) {
        pingTimer_.start(int(remaining));
        return;
    }
    // How far past the deadline the timer ran, in ms. For example, 250 ms late is more than
    // kLateTimerMs, so a 10 ms grace follows once; a ping read in that time re-arms everything.
    const qint64 late = -pingDeadline_.deadline() + QDeadlineTimer::current(Qt::PreciseTimer).deadline();
    if (late > kLateTimerMs && !pingGraceUsed_) {
        pingGraceUsed_ = true;
        pingTimer_.start(kGraceMs);
        return;
    }
    finish(QStringLiteral("ping timeout"), QString());
}

void EngineSession::finish(const QString &reason, const QString &description)
{
    if (state_ == State::Closed)
        return;
    state_ = State::Closed;
    // Teardown happens before the callback, so the callback may delete this object: no member is
    // touched afterwards.
    teardown(false);
    if (callbacks_.closed)
        callbacks_.closed(reason, description);
}

void EngineSession::finishLater(const QString &reason, const QString &description)
{
    // The timer has this object as its context, so the call is dropped if the session is destroyed
    // first.
    QTimer::singleShot(0, this, [this, reason, description] { finish(reason, description); });
}

void EngineSession::teardown(bool graceful)
{
    pingTimer_.stop();
    if (!socket_)
        return;
    QWebSocket *socket = socket_;
    socket_ = nullptr;
    // Cutting every signal from the socket to this object first keeps close() or abort() from
    // reporting back.
    socket->disconnect(this);
    // A close frame only on our own request to a live link; after a failure there is no one to tell.
    if (graceful && socket->state() == QAbstractSocket::ConnectedState)
        socket->close();
    else
        socket->abort();
    // Deletion is deferred because teardown can run inside one of the socket's own signals.
    socket->deleteLater();
}

} // namespace tarvo::socketio
