/*
 * Implements a socket.io client over one EngineSession at a time, driven by a state machine in
 * Client::Private. connect opens an engine (Opening), the engine's open sends CONNECT
 * (Connecting), and a CONNECT reply with an sid makes it Connected and flushes the buffered
 * packets. Every loss goes through onLost, which either arms a backoff timer (Waiting) or goes
 * Idle, then reports to handlers. Handlers may re-enter or destroy the client, so dispatch checks
 * a QPointer after each call.
 */
#include "net/socketio/client.h"

#include "core/errorlog.h"
#include "net/socketio/backoff.h"
#include "net/socketio/engine.h"
#include "net/socketio/packet.h"

#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <deque>
#include <vector>

namespace tarvo::socketio {

namespace {
const QString kLogSource = QStringLiteral("Socket.IO client");

// Builds the one-argument error list that handlers receive: {"message": message}, plus "data" only
// when given.
QJsonArray errorArgs(const QString &message, const std::optional<QJsonValue> &data = std::nullopt)
{
    QJsonObject error{{QStringLiteral("message"), message}};
    if (data)
        error.insert(QStringLiteral("data"), *data);
    return QJsonArray{error};
}

// Turns the origin into the engine's websocket URL. http and https become ws and wss, and any
// other scheme is kept. The path gets both slashes and the query is replaced, so an https origin
// with no path gives wss, /socket.io/ and EIO=4&transport=websocket.
QUrl engineUrl(const Options &options)
{
    QUrl url = options.origin;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        url.setScheme(QStringLiteral("wss"));
    else if (scheme == QLatin1String("http"))
        url.setScheme(QStringLiteral("ws"));
    QString path = options.path.isEmpty() ? QStringLiteral("/socket.io/") : options.path;
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    if (!path.endsWith(QLatin1Char('/')))
        path.append(QLatin1Char('/'));
    url.setPath(path);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("EIO"), QStringLiteral("4"));
    query.addQueryItem(QStringLiteral("transport"), QStringLiteral("websocket"));
    url.setQuery(query);
    url.setFragment(QString());
    return url;
}
} // namespace

struct Client::Private {
    // Idle has no engine or timer; Opening waits for the engine handshake; Connecting waits for
    // the CONNECT reply; Waiting runs the reconnect timer; Disposed is final.
    enum class State { Idle, Opening, Connecting, Connected, Waiting, Disposed };

    // Once entries are erased just before their call. Manager entries hear engine-level events
    // (open, ping, close, error, reconnect_*) and are kept apart from user events of the same
    // name.
    struct Entry {
        HandlerId id;
        QString event;
        Handler fn;
        bool once;
        bool manager;
    };

    Client *q;
    Options options;
    State state = State::Idle;
    EngineSession *engine = nullptr;
    QString sid;
    QTimer openTimer;
    QTimer reconnectTimer;
    int attempts = 0;           // reconnection attempts since the last successful open
    int connectCalls = 0;
    bool reconnecting = false;  // the current attempt is a reconnection
    std::deque<QString> buffer; // encoded packets waiting for the next CONNECT reply
    // Limits the overflow log to one line per session; reset on each CONNECT reply.
    bool overflowLogged = false;
    // Count of binary frames still to be swallowed after an unsupported binary packet announced
    // them.
    int binaryToSkip = 0;
    std::vector<Entry> handlers;
    // Ids start at 1, so 0 can mean a refused handler.
    HandlerId nextId = 1;

    Private(Client *client, Options o) : q(client), options(std::move(o))
    {
        openTimer.setSingleShot(true);
        reconnectTimer.setSingleShot(true);
        reconnectTimer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&openTimer, &QTimer::timeout, q, [this] { onOpenTimeout(); });
        QObject::connect(&reconnectTimer, &QTimer::timeout, q, [this] { onReconnectTimer(); });
    }

    // Runs the handlers of one event; false when a handler destroyed the client.
    bool dispatch(bool manager, const QString &event, const QJsonArray &args = {})
    {
        // Ids are collected first because handlers may add or remove entries; one removed by an
        // earlier handler is then skipped.
        std::vector<HandlerId> ids;
        for (const Entry &e : handlers)
            if (e.manager == manager && e.event == event)
                ids.push_back(e.id);
        QPointer<Client> alive(q);
        for (HandlerId id : ids) {
            auto it = std::find_if(handlers.begin(), handlers.end(), [id](const Entry &e) { return e.id == id; });
            if (it == handlers.end())
                continue;
            // Copied before a once entry is erased, so the callable stays alive while it runs.
            const Handler fn = it->fn;
            if (it->once)
                handlers.erase(it);
            // A throwing handler is logged, and the remaining handlers still run.
            try {
                fn(args);
            } catch (...) {
                logException(std::current_exception(), kLogSource);
            }
            // Returns at once when the handler destroyed the client, since this Private is gone
            // too.
            if (!alive)
                return false;
        }
        return true;
    }

    void dropEngine()
    {
        if (!engine)
            return;
        // Closed and deleted later, not at once: dropEngine can run from inside the engine's own
        // message callback.
        engine->close();
        engine->deleteLater();
        engine = nullptr;
    }

    void openEngine()
    {
        dropEngine();
        binaryToSkip = 0;
        EngineSession::Callbacks callbacks;
        callbacks.opened = [this](const OpenHandshake &) { onOpened(); };
        callbacks.message = [this](const QString &text) { onMessage(text); };
        callbacks.binary = [this](const QByteArray &) { onBinary(); };
        callbacks.ping = [this] { dispatch(true, QStringLiteral("ping")); };
        callbacks.closed = [this](const QString &reason, const QString &description) {
            // Cleared before onLost, so a reconnect or a handler's connect() started from there
            // never closes this engine a second time.
            engine->deleteLater();
            engine = nullptr;
            onLost(reason, description);
        };
        engine = new EngineSession(std::move(callbacks), q);
        state = State::Opening;
        // A timeout of 0 or less disables the open timer. Otherwise the timer covers both the
        // engine handshake and the CONNECT reply and is stopped only in onConnectReply.
        if (options.timeoutMs > 0)
            openTimer.start(options.timeoutMs);
        QNetworkRequest request(engineUrl(options));
        for (auto it = options.extraHeaders.cbegin(); it != options.extraHeaders.cend(); ++it)
            request.setRawHeader(it.key(), it.value());
        engine->open(request, options.ssl);
    }

    void onOpened()
    {
        // The attempt count is saved before the reset, so reconnect handlers get the number of
        // attempts it took.
        const bool wasReconnecting = reconnecting;
        const int attempt = attempts;
        reconnecting = false;
        attempts = 0;
        state = State::Connecting;
        if (!dispatch(true, QStringLiteral("open")))
            return;
        if (wasReconnecting && !dispatch(true, QStringLiteral("reconnect"), QJsonArray{attempt}))
            return;
        // Handlers above may have disconnected or reopened the client; only a client still
        // Connecting on an engine sends CONNECT.
        if (state != State::Connecting || !engine)
            return;
        Packet connect{PacketType::Connect, options.nsp, std::nullopt, 0, std::nullopt};
        if (!options.auth.isEmpty())
            connect.data = options.auth; // read now: the current auth data of every (re)connect
        // A too-large CONNECT, for example from oversized auth data, fails this attempt like a
        // transport error.
        if (engine->sendMessage(encodePacket(connect)) == EngineSession::SendResult::TooLarge)
            failAttempt(QStringLiteral("CONNECT packet too large"));
    }

    void onMessage(const QString &text)
    {
        const auto decoded = decodePacket(text);
        if (!decoded) {
            logError(QStringLiteral("Dropped a malformed packet (%1 characters): %2").arg(text.size()).arg(decoded.error),
                     kLogSource);
            return;
        }
        const Packet &packet = *decoded.value;
        if (packet.nsp != options.nsp) {
            logError(QStringLiteral("Dropped a packet for namespace %1").arg(packet.nsp), kLogSource);
            return;
        }
        switch (packet.type) {
        case PacketType::Connect:
            // A non-object payload reads as an empty object, which onConnectReply then rejects for
            // lacking an sid.
            onConnectReply(packet.data->toObject());
            break;
        case PacketType::ConnectError: {
            const QJsonValue data = *packet.data;
            // The error payload may be a plain string or an object with message and optional data;
            // both become the same errorArgs shape.
            const QString message = data.isString() ? data.toString()
                                                    : data.toObject().value(QLatin1String("message")).toString();
            std::optional<QJsonValue> extra;
            if (data.isObject() && data.toObject().contains(QLatin1String("data")))
                extra = data.toObject().value(QLatin1String("data"));
            const bool wasConnected = state == State::Connected;
            // stop() goes Idle without a reconnect timer, so a server refusal is not retried.
            stop();
            if (wasConnected && !dispatch(false, QStringLiteral("disconnect"), {QStringLiteral("io server disconnect")}))
                return;
            dispatch(false, QStringLiteral("connect_error"), errorArgs(message, extra));
            break;
        }
        case PacketType::Disconnect: {
            const bool wasConnected = state == State::Connected;
            stop();
            if (wasConnected)
                dispatch(false, QStringLiteral("disconnect"), {QStringLiteral("io server disconnect")});
            break;
        }
        case PacketType::Event:
            if (state != State::Connected) {
                logError(QStringLiteral("Dropped an event received before the CONNECT reply"), kLogSource);
                break;
            }
            onEvent(packet.data->toArray());
            break;
        case PacketType::Ack:
            break; // we never ask for acknowledgements
        case PacketType::BinaryEvent:
        case PacketType::BinaryAck:
            logError(QStringLiteral("Dropped a packet with binary attachments (not supported)"), kLogSource);
            binaryToSkip = packet.attachments;
            break;
        }
    }

    void onBinary()
    {
        if (binaryToSkip > 0) {
            --binaryToSkip;
            return;
        }
        logError(QStringLiteral("Dropped an unexpected binary frame"), kLogSource);
    }

    // Only expected while Connecting; a duplicate reply on a connected session is logged and
    // ignored.
    void onConnectReply(const QJsonObject &reply)
    {
        if (state != State::Connecting) {
            logError(QStringLiteral("Dropped an unexpected CONNECT reply"), kLogSource);
            return;
        }
        const QString newSid = reply.value(QLatin1String("sid")).toString();
        if (newSid.isEmpty()) {
            logError(QStringLiteral("CONNECT reply without sid"), kLogSource);
            // A reply without an sid fails the attempt as a parse error and takes the normal
            // loss-and-retry path.
            dropEngine();
            onLost(QStringLiteral("parse error"), QStringLiteral("CONNECT reply without sid"));
            return;
        }
        openTimer.stop();
        sid = newSid;
        state = State::Connected;
        overflowLogged = false;
        // Take the queue first: what is sent now is never sent again.
        std::deque<QString> queued;
        queued.swap(buffer);
        // Stops when a send finds the engine not open; a TooLarge packet is popped and lost.
        while (!queued.empty() && state == State::Connected && engine) {
            if (engine->sendMessage(queued.front()) == EngineSession::SendResult::NotOpen)
                break;
            queued.pop_front();
        }
        // Left over when the link died under us: keep them, in order, for the next session.
        buffer.insert(buffer.begin(), queued.begin(), queued.end());
        dispatch(false, QStringLiteral("connect"));
    }

    void onEvent(QJsonArray args)
    {
        // The first element is the event name; the rest become the handler arguments.
        const QString name = args.first().toString();
        args.removeFirst();
        dispatch(false, name, args);
    }

    // Ends the current session without reconnecting.
    void stop()
    {
        dropEngine();
        openTimer.stop();
        reconnectTimer.stop();
        sid.clear();
        reconnecting = false;
        attempts = 0;
        state = State::Idle;
    }

    // The session failed or was lost: report it and reconnect if allowed.
    void onLost(const QString &reason, const QString &description)
    {
        const State was = state;
        openTimer.stop();
        sid.clear();
        const bool wasReconnecting = reconnecting;
        reconnecting = false;
        // A loss after a real session restarts the count, so the first reconnect uses the base
        // delay.
        if (was == State::Connected)
            attempts = 0;
        // A negative reconnectionAttempts means no limit. With a limit of 3 and no open in
        // between, retries use attempts 0, 1 and 2, and the fourth loss finds 3 and stops.
        const bool exhausted = options.reconnectionAttempts >= 0 && attempts >= options.reconnectionAttempts;
        const bool retry = options.reconnection && !exhausted;
        // Decided before the handlers run, so that connect() in a handler finds the client active.
        if (retry) {
            state = State::Waiting;
            // attempts++ passes the old value, so the first retry waits about reconnectionDelayMs
            // and each next one doubles, up to the cap.
            reconnectTimer.start(reconnectDelayMs(
                attempts++, {options.reconnectionDelayMs, options.reconnectionDelayMaxMs, options.randomizationFactor}));
        } else {
            state = State::Idle;
        }

        // A lost session reports disconnect then close. A failed attempt reports error, then
        // reconnect_error when reconnecting, then connect_error.
        if (was == State::Connected) {
            if (!dispatch(false, QStringLiteral("disconnect"), {reason}))
                return;
            if (!dispatch(true, QStringLiteral("close"), {reason}))
                return;
        } else {
            const QJsonArray error = errorArgs(description.isEmpty() ? reason : description);
            if (!dispatch(true, QStringLiteral("error"), error))
                return;
            if (wasReconnecting && !dispatch(true, QStringLiteral("reconnect_error"), error))
                return;
            if (!dispatch(false, QStringLiteral("connect_error"), error))
                return;
        }
        // Idle is rechecked because a handler may already have called connect() again.
        if (!retry && options.reconnection && exhausted && state == State::Idle)
            dispatch(true, QStringLiteral("reconnect_failed"));
    }

    void failAttempt(const QString &description)
    {
        dropEngine();
        onLost(QStringLiteral("transport error"), description);
    }

    void onOpenTimeout()
    {
        if (state == State::Opening || state == State::Connecting)
            failAttempt(QStringLiteral("timeout"));
    }

    void onReconnectTimer()
    {
        if (state != State::Waiting)
            return;
        // Set before the handlers, so onOpened or onLost can tell this was a reconnection.
        reconnecting = true;
        if (!dispatch(true, QStringLiteral("reconnect_attempt"), QJsonArray{attempts}))
            return;
        // A reconnect_attempt handler may have called disconnect; only a client still Waiting
        // opens.
        if (state == State::Waiting)
            openEngine();
    }

    void send(const QString &text)
    {
        // Sent at once only when Connected. A NotOpen result falls through to the buffer, while
        // any other result, TooLarge included, ends here.
        if (state == State::Connected && engine) {
            const auto result = engine->sendMessage(text);
            if (result != EngineSession::SendResult::NotOpen)
                return;
        }
        // At kMaxBufferedPackets the oldest is dropped to make room, so the newest packets survive
        // a long outage.
        if (int(buffer.size()) >= kMaxBufferedPackets) {
            buffer.pop_front();
            if (!overflowLogged)
                logError(QStringLiteral("Send queue full while disconnected; dropping the oldest packets"), kLogSource);
            overflowLogged = true;
        }
        buffer.push_back(text);
    }

    HandlerId add(const QString &event, Handler fn, bool once, bool manager)
    {
        if (state == State::Disposed || !fn)
            return 0;
        const HandlerId id = nextId++;
        handlers.push_back(Entry{id, event, std::move(fn), once, manager});
        return id;
    }
};

Client::Client(Options options, QObject *parent) : QObject(parent), d(std::make_unique<Private>(this, std::move(options)))
{
    if (d->options.autoConnect)
        connect();
}

Client::~Client()
{
    d->reconnectTimer.stop();
    d->openTimer.stop();
    if (d->engine) {
        // Not deleted here: we may be inside one of its callbacks.
        d->engine->close();
        // Detached so the QObject destructor does not delete it with the children before
        // deleteLater runs.
        d->engine->setParent(nullptr);
        d->engine->deleteLater();
        d->engine = nullptr;
    }
}

Options &Client::options() { return d->options; }

void Client::setAuth(const QJsonObject &auth) { d->options.auth = auth; }

void Client::setExtraHeader(const QByteArray &name, const QByteArray &value) { d->options.extraHeaders[name] = value; }

void Client::connect()
{
    // Only from Idle: calls while opening, connected or waiting change nothing, and a disposed
    // client never reconnects.
    if (d->state != Private::State::Idle)
        return;
    ++d->connectCalls;
    d->attempts = 0;
    d->reconnecting = false;
    d->openEngine();
}

void Client::disconnect()
{
    if (d->state == Private::State::Disposed)
        return;
    const bool wasConnected = d->state == Private::State::Connected;
    // A DISCONNECT packet goes only to a connected server, before stop() closes the engine.
    if (wasConnected && d->engine)
        d->engine->sendMessage(encodePacket(Packet{PacketType::Disconnect, d->options.nsp, std::nullopt, 0, std::nullopt}));
    d->stop();
    if (wasConnected)
        d->dispatch(false, QStringLiteral("disconnect"), {QStringLiteral("io client disconnect")});
}

void Client::dispose()
{
    if (d->state == Private::State::Disposed)
        return;
    // Disposal reports nothing to handlers, unlike disconnect(), and drops queued packets.
    d->handlers.clear();
    d->buffer.clear();
    d->stop();
    // Set after stop(), which leaves Idle. Disposed makes connect, handler adds and emit refuse
    // from now on.
    d->state = Private::State::Disposed;
}

bool Client::connected() const { return d->state == Private::State::Connected; }

bool Client::active() const { return d->state != Private::State::Idle && d->state != Private::State::Disposed; }

QString Client::id() const { return d->state == Private::State::Connected ? d->sid : QString(); }

int Client::handlerCount(const QString &event) const
{
    return int(std::count_if(d->handlers.begin(), d->handlers.end(),
                             [&event](const Private::Entry &e) { return !e.manager && e.event == event; }));
}

std::optional<int> Client::pendingReconnectDelayMs() const
{
    if (d->state != Private::State::Waiting || !d->reconnectTimer.isActive())
        return std::nullopt;
    return d->reconnectTimer.interval();
}

int Client::connectCalls() const { return d->connectCalls; }

HandlerId Client::on(const QString &event, Handler handler) { return d->add(event, std::move(handler), false, false); }

HandlerId Client::once(const QString &event, Handler handler) { return d->add(event, std::move(handler), true, false); }

HandlerId Client::onManager(const QString &event, Handler handler)
{
    return d->add(event, std::move(handler), false, true);
}

// Removes the entry with this id whatever its kind; an unknown id or 0 does nothing.
void Client::off(HandlerId id)
{
    std::erase_if(d->handlers, [id](const Private::Entry &e) { return e.id == id; });
}

void Client::offEvent(const QString &event)
{
    std::erase_if(d->handlers, [&event](const Private::Entry &e) { return !e.manager && e.event == event; });
}

void Client::emit(const QString &event, const QJsonArray &args)
{
    if (d->state == Private::State::Disposed)
        return;
    if (isReservedEventName(event)) {
        logError(QStringLiteral("Refused to send the reserved event name \"%1\"").arg(event), kLogSource);
        return;
    }
    // The packet data is [event, ...args], so emit("x", [1]) sends ["x",1], either at once or from
    // the buffer.
    QJsonArray data{event};
    for (const QJsonValue &arg : args)
        data.append(arg);
    d->send(encodePacket(Packet{PacketType::Event, d->options.nsp, std::nullopt, 0, QJsonValue(data)}));
}

} // namespace tarvo::socketio
