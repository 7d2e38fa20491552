// Our Socket.IO client against the official socket.io 4 server (sio-test-server.mjs).
#include "net/socketio/client.h"
#include "testbackend.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <csignal>

using tarvo::socketio::Client;
using tarvo::socketio::Options;

namespace {

// How long start() waits for the child server to report that it is listening before it gives up.
constexpr int kStartTimeoutMs = 10000;
// The server's heartbeat: pingInterval 300 ms + pingTimeout 200 ms.
constexpr int kPingWindowMs = 500;
// Reconnection settings of the tests (the shape of the defaults, ten times faster).
constexpr int kDelayMs = 100;
// Cap on the back-off delay: with a 100 ms base, attempt n waits about 100·2^(n−1) ms, so attempt
// 3 reaches 400 ms and attempt 4 (800 ms) is cut to 400.
constexpr int kDelayMaxMs = 400;
// Long enough for several reconnection attempts, had any been scheduled.
constexpr int kQuietMs = 700;

// The test server in a child process; observations arrive as JSON lines.
class SioServer {
public:
    // Stopping in the destructor keeps the child process from outliving the object that owns it.
    ~SioServer() { stop(); }

    // Starts the server with the script, the socket.io module path and the port, then returns true
    // only after a "listening" line has arrived; it returns false if the process exits or the
    // timeout passes first.
    bool start(int port = 0)
    {
        process_ = std::make_unique<QProcess>();
        process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(process_.get(), &QProcess::readyReadStandardOutput, process_.get(), [this] { read(); });
        const QString script = QStringLiteral(TARVO_SOURCE_DIR "/terminal/tests/integration/sio-test-server.mjs");
        const QString module = tarvo::test::sourceDir() + QStringLiteral("/backend/node_modules/socket.io");
        // Resetting the flag and the log means a restart on the same object only reports this
        // process's events, which is why connection counts start again from zero after a restart.
        listening_ = false;
        events_.clear();
        process_->start(QStringLiteral("node"), {script, module, QString::number(port)});
        // qWaitFor keeps the event loop running, which is what lets readyReadStandardOutput call
        // read() and set listening_ while start() waits.
        if (!QTest::qWaitFor([this] { return listening_ || process_->state() == QProcess::NotRunning; },
                             kStartTimeoutMs))
            return false;
        return listening_;
    }

    // Resumes a process that freeze() stopped, kills it, waits up to 5 s for it to end, then drops
    // it and clears the frozen flag; it does nothing when no process was started.
    void stop()
    {
        if (!process_)
            return;
        if (process_->state() != QProcess::NotRunning) {
            ::kill(pid_t(process_->processId()), SIGCONT);
            process_->kill();
            process_->waitForFinished(5000);
        }
        process_.reset();
        frozen_ = false;
    }

    // SIGSTOP suspends the server without closing its sockets, so clients stay connected but get
    // no pings or replies.
    void freeze()
    {
        ::kill(pid_t(process_->processId()), SIGSTOP);
        frozen_ = true;
    }
    bool frozen() const { return frozen_; }
    bool running() const { return process_ && process_->state() == QProcess::Running; }
    void clearLog() { events_.clear(); }

    // Commands go to the server's stdin as one compact JSON object per line.
    void command(const QJsonObject &cmd)
    {
        process_->write(QJsonDocument(cmd).toJson(QJsonDocument::Compact) + '\n');
    }

    QList<QJsonObject> seen(const QString &event) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &o : events_)
            if (o.value(QLatin1String("event")).toString() == event)
                out.append(o);
        return out;
    }
    // Events a client sent, by name.
    QList<QJsonArray> messages(const QString &name) const
    {
        QList<QJsonArray> out;
        for (const QJsonObject &o : seen(QStringLiteral("message")))
            if (o.value(QLatin1String("name")).toString() == name)
                out.append(o.value(QLatin1String("args")).toArray());
        return out;
    }

    int port() const { return port_; }
    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

private:
    // Consumes only complete lines, so a partly written line stays buffered until the next
    // readyRead; the "listening" line sets the port and is also kept in the log.
    void read()
    {
        while (process_->canReadLine()) {
            const QJsonObject o = QJsonDocument::fromJson(process_->readLine()).object();
            if (o.value(QLatin1String("event")).toString() == QLatin1String("listening")) {
                port_ = o.value(QLatin1String("port")).toInt();
                listening_ = true;
            }
            events_.append(o);
        }
    }

    std::unique_ptr<QProcess> process_;
    QList<QJsonObject> events_;
    bool listening_ = false;
    bool frozen_ = false;
    int port_ = 0;
};

// What a client reported, in order, with the time since the recorder was made.
struct Recorder {
    struct Entry {
        QString name;
        QJsonArray args;
        qint64 atMs;
    };

    // The clock starts before any handler is registered, so each atMs is measured from
    // construction; manager events are stored with a "manager:" prefix so of() and count() can
    // tell them apart from socket events of the same name.
    Recorder(Client &client, const QStringList &events, const QStringList &managerEvents)
    {
        clock.start();
        for (const QString &e : events)
            client.on(e, [this, e](const QJsonArray &args) { entries.append({e, args, clock.elapsed()}); });
        for (const QString &e : managerEvents)
            client.onManager(e, [this, e](const QJsonArray &args) {
                entries.append({QStringLiteral("manager:") + e, args, clock.elapsed()});
            });
    }

    QList<Entry> of(const QString &name) const
    {
        QList<Entry> out;
        for (const Entry &e : entries)
            if (e.name == name)
                out.append(e);
        return out;
    }
    int count(const QString &name) const { return int(of(name).size()); }

    QElapsedTimer clock;
    QList<Entry> entries;
};

// Wrapping the text in brackets lets any JSON value, including a bare scalar, parse as an array
// element; for example parse("42") gives 42.
QJsonValue parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray("[") + json + "]").array().first();
}

} // namespace

class TestSocketIoInterop : public QObject {
    Q_OBJECT

    std::unique_ptr<SioServer> server;

    // autoConnect is off so each test decides when to connect; the reconnection delays are
    // shortened to kDelayMs and kDelayMaxMs.
    Options options(const QJsonObject &auth = {}) const
    {
        Options o;
        o.origin = QUrl(server->origin());
        o.auth = auth;
        o.autoConnect = false;
        o.reconnectionDelayMs = kDelayMs;
        o.reconnectionDelayMaxMs = kDelayMaxMs;
        o.timeoutMs = 1000;
        return o;
    }

private Q_SLOTS:
    // One server serves the tests in turn; a frozen, stopped or suspect one is replaced.
    void init()
    {
        // A running server is reused and only its log is cleared; otherwise a new one is started,
        // so each test begins with an empty observation log.
        if (server && server->running()) {
            server->clearLog();
            return;
        }
        server = std::make_unique<SioServer>();
        QVERIFY2(server->start(), "the socket.io test server did not start (is npm ci done in backend/?)");
    }
    void cleanup()
    {
        // After a failure or a freeze the server's state is unknown, so it is dropped and init()
        // starts a fresh one.
        if (QTest::currentTestFailed() || server->frozen())
            server.reset();
    }
    void cleanupTestCase() { server.reset(); }

    void handshakeWithoutAuth()
    {
        Client client(options());
        Recorder rec(client, {QStringLiteral("connect")}, {});
        QVERIFY(!client.active());
        client.connect();
        // active() becomes true as soon as connect() is called, before the handshake completes.
        QVERIFY(client.active());
        QTRY_COMPARE(rec.count(QStringLiteral("connect")), 1);
        QVERIFY(client.connected());
        QTRY_COMPARE(server->seen(QStringLiteral("connection")).size(), 1);
        const QJsonObject conn = server->seen(QStringLiteral("connection")).first();
        QCOMPARE(client.id(), conn.value(QLatin1String("id")).toString());
        QVERIFY(!client.id().isEmpty());
        // The Socket.IO socket id seen by the client must match the server's socket id and differ
        // from the engine session id.
        QVERIFY(conn.value(QLatin1String("engineSid")).toString() != client.id());
        QCOMPARE(conn.value(QLatin1String("auth")).toObject(), QJsonObject());
        QVERIFY(server->seen(QStringLiteral("handshake")).first().value(QLatin1String("cookie")).isNull());
    }

    void authAndCookieSeenByServer()
    {
        Options o = options({{QStringLiteral("token"), QStringLiteral("tok-1")}});
        // With autoConnect set, the constructor itself starts connecting, so the client is active
        // before any connect() call.
        o.autoConnect = true;
        o.extraHeaders.insert("Cookie", "token=tok-1");
        Client client(o);
        QVERIFY(client.active());
        QTRY_VERIFY(client.connected());
        const QJsonObject handshake = server->seen(QStringLiteral("handshake")).first();
        QCOMPARE(handshake.value(QLatin1String("auth")).toObject().value(QLatin1String("token")).toString(),
                 QStringLiteral("tok-1"));
        QCOMPARE(handshake.value(QLatin1String("cookie")).toString(), QStringLiteral("token=tok-1"));
    }

    void middlewareRejectionIsNotRetried()
    {
        // The server's middleware is told to refuse handshakes with this message and data, which
        // the client must pass to "connect_error" unchanged.
        server->command({{QStringLiteral("cmd"), QStringLiteral("reject")},
                         {QStringLiteral("message"), QStringLiteral("not authorized")},
                         {QStringLiteral("data"), QJsonObject{{QStringLiteral("statusCode"), 401}}}});
        Client client(options({{QStringLiteral("token"), QStringLiteral("bad")}}));
        Recorder rec(client, {QStringLiteral("connect"), QStringLiteral("connect_error")},
                     {QStringLiteral("reconnect_attempt")});
        client.connect();
        QTRY_COMPARE(rec.count(QStringLiteral("connect_error")), 1);
        const QJsonObject error = rec.of(QStringLiteral("connect_error")).first().args.first().toObject();
        QCOMPARE(error.value(QLatin1String("message")).toString(), QStringLiteral("not authorized"));
        QCOMPARE(error.value(QLatin1String("data")).toObject().value(QLatin1String("statusCode")).toInt(), 401);
        QVERIFY(!client.active());
        QVERIFY(client.id().isEmpty());
        // Waits long enough for several back-off attempts; the client must make none after a
        // middleware rejection.
        QTest::qWait(kQuietMs);
        QCOMPARE(server->seen(QStringLiteral("handshake")).size(), 1);
        QCOMPARE(rec.count(QStringLiteral("manager:reconnect_attempt")), 0);
        QCOMPARE(rec.count(QStringLiteral("connect")), 0);

        // An explicit connect tries again.
        server->command({{QStringLiteral("cmd"), QStringLiteral("accept")}});
        client.connect();
        QTRY_COMPARE(rec.count(QStringLiteral("connect")), 1);
    }

    void payloadTypes_data()
    {
        QTest::addColumn<QJsonArray>("args");
        QTest::newRow("object") << QJsonArray{parse(R"({"countdown":12,"nested":{"a":[1,"b"]}})")};
        QTest::newRow("array") << QJsonArray{parse(R"([1,"two",{"three":3}])")};
        QTest::newRow("number") << QJsonArray{42};
        QTest::newRow("fraction") << QJsonArray{-12.75};
        QTest::newRow("numeric text") << QJsonArray{QStringLiteral("42")};
        QTest::newRow("true") << QJsonArray{true};
        QTest::newRow("null") << QJsonArray{QJsonValue()};
        QTest::newRow("several") << QJsonArray{1, QStringLiteral("x"), false, parse(R"({"k":"v"})")};
        QTest::newRow("non-ASCII") << QJsonArray{QStringLiteral("₹ 500 — Ünïcødé ✓ 😀 \"quoted\"\n")};
        // An event with no arguments must arrive with an empty argument array in both directions.
        QTest::newRow("none") << QJsonArray{};
    }
    void payloadTypes()
    {
        QFETCH(QJsonArray, args);
        Client client(options());
        // The event name comes from the data row tag, for example "ev-object".
        const QString event = QStringLiteral("ev-") + QLatin1String(QTest::currentDataTag());
        QList<QJsonArray> received;
        client.on(event, [&](const QJsonArray &a) { received.append(a); });
        client.connect();
        QTRY_VERIFY(client.connected());

        server->command({{QStringLiteral("cmd"), QStringLiteral("emit")},
                         {QStringLiteral("event"), event},
                         {QStringLiteral("args"), args}});
        // The payload is sent from the server to the client first, then back, and must come out
        // equal both times.
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.first(), args);

        client.emit(event, args);
        QTRY_COMPARE(server->messages(event).size(), 1);
        QCOMPARE(server->messages(event).first(), args);
    }

    void heartbeatForManyIntervals()
    {
        Client client(options());
        Recorder rec(client, {QStringLiteral("disconnect")}, {QStringLiteral("ping")});
        client.connect();
        QTRY_VERIFY(client.connected());
        const QString id = client.id();
        auto ofClient = [&](const QString &event) {
            QList<QJsonObject> out;
            for (const QJsonObject &o : server->seen(event))
                if (o.value(QLatin1String("id")).toString() == id)
                    out.append(o);
            return out;
        };
        // With a 300 ms ping interval, ten pongs take about three seconds, so the timeout leaves
        // ample margin.
        QTRY_VERIFY_WITH_TIMEOUT(ofClient(QStringLiteral("packet")).size() >= 10, 10000);
        QVERIFY(rec.count(QStringLiteral("manager:ping")) >= 10);
        // Every packet the server logged from this client must be a pong, the reply to its pings.
        for (const QJsonObject &p : ofClient(QStringLiteral("packet")))
            QCOMPARE(p.value(QLatin1String("type")).toString(), QStringLiteral("pong"));
        QCOMPARE(rec.count(QStringLiteral("disconnect")), 0);
        QVERIFY(ofClient(QStringLiteral("disconnect")).isEmpty());
        QCOMPARE(client.id(), id);
    }

    void pingTimeoutOfFrozenServer()
    {
        Client client(options());
        Recorder rec(client, {QStringLiteral("disconnect")}, {QStringLiteral("reconnect_attempt")});
        client.connect();
        QTRY_VERIFY(client.connected());
        // Talking to a frozen peer must not count as a sign of life.
        QElapsedTimer frozen;
        // Once the server is frozen, emits from the client must not count as signs of life; only
        // missing pings may lead to the disconnect.
        server->freeze();
        frozen.start();
        for (int i = 0; i < 5; ++i)
            client.emit(QStringLiteral("chatter"), {i});
        QTRY_COMPARE(rec.count(QStringLiteral("disconnect")), 1);
        QCOMPARE(rec.of(QStringLiteral("disconnect")).first().args, QJsonArray{QStringLiteral("ping timeout")});
        // Noticed within one ping window of the last ping (plus scheduling slack).
        QVERIFY2(frozen.elapsed() < kPingWindowMs + 1000, qPrintable(QString::number(frozen.elapsed())));
        QVERIFY(!client.connected());
        // A ping timeout leaves the client active, so it goes on to schedule reconnection
        // attempts.
        QVERIFY(client.active());
        QTRY_VERIFY(rec.count(QStringLiteral("manager:reconnect_attempt")) >= 1);
    }

    void serverDisconnectIsNotRetried()
    {
        Client client(options());
        Recorder rec(client, {QStringLiteral("disconnect"), QStringLiteral("connect")},
                     {QStringLiteral("reconnect_attempt")});
        client.connect();
        QTRY_VERIFY(client.connected());
        // A disconnect started by the server, reported as "io server disconnect", must make the
        // client inactive and must not trigger reconnection.
        server->command({{QStringLiteral("cmd"), QStringLiteral("disconnect")}});
        QTRY_COMPARE(rec.count(QStringLiteral("disconnect")), 1);
        QCOMPARE(rec.of(QStringLiteral("disconnect")).first().args, QJsonArray{QStringLiteral("io server disconnect")});
        QVERIFY(!client.active());
        QTest::qWait(kQuietMs);
        QCOMPARE(server->seen(QStringLiteral("connection")).size(), 1);
        QCOMPARE(rec.count(QStringLiteral("manager:reconnect_attempt")), 0);
        QCOMPARE(rec.count(QStringLiteral("connect")), 1);
    }

    void serverRestartReconnectsWithBackoffAndCurrentAuth()
    {
        Client client(options({{QStringLiteral("token"), QStringLiteral("old")}}));
        Recorder rec(client, {QStringLiteral("connect"), QStringLiteral("disconnect"), QStringLiteral("tick")},
                     {QStringLiteral("reconnect_attempt"), QStringLiteral("reconnect_error"),
                      QStringLiteral("reconnect")});
        client.connect();
        QTRY_VERIFY(client.connected());
        const QString firstId = client.id();
        const int port = server->port();

        // Stopping the server closes the transport, which starts back-off reconnection; the test
        // waits for at least three failed attempts before restarting on the same port.
        server->stop();
        QTRY_COMPARE(rec.count(QStringLiteral("disconnect")), 1);
        QCOMPARE(rec.of(QStringLiteral("disconnect")).first().args, QJsonArray{QStringLiteral("transport close")});
        QTRY_VERIFY_WITH_TIMEOUT(rec.count(QStringLiteral("manager:reconnect_error")) >= 3, 5000);
        // Auth, the cookie header and a queued emit are all changed while the server is down; the
        // handshake after the restart must carry the new values, and the queued emit must be
        // delivered once.
        client.setAuth({{QStringLiteral("token"), QStringLiteral("new")}});
        client.setExtraHeader("Cookie", "token=new");
        client.emit(QStringLiteral("queued"), {1});
        QVERIFY(server->start(port));
        QTRY_VERIFY_WITH_TIMEOUT(client.connected(), 5000);

        // Each attempt waited its back-off delay after the previous failure.
        qint64 previousFailure = rec.of(QStringLiteral("disconnect")).first().atMs;
        for (const auto &e : rec.entries) {
            if (e.name == QLatin1String("manager:reconnect_error")) {
                previousFailure = e.atMs;
            } else if (e.name == QLatin1String("manager:reconnect_attempt")) {
                const int n = e.args.first().toInt(); // from 1
                const double base = kDelayMs * std::pow(2.0, n - 1);
                const qint64 waited = e.atMs - previousFailure;
                const qint64 low = qint64(std::min(base * 0.5, double(kDelayMaxMs)));
                const qint64 high = qint64(std::min(base * 1.5, double(kDelayMaxMs))) + 250;
                QVERIFY2(waited >= low - 2 && waited <= high,
                         qPrintable(QStringLiteral("attempt %1 waited %2 ms").arg(n).arg(waited)));
            }
        }
        QCOMPARE(rec.count(QStringLiteral("manager:reconnect")), 1);

        const QList<QJsonObject> connections = server->seen(QStringLiteral("connection"));
        // start() cleared the log, so only the restarted server's single connection appears.
        QCOMPARE(connections.size(), 1); // the restarted server's log
        QCOMPARE(connections.first().value(QLatin1String("id")).toString(), client.id());
        QVERIFY(client.id() != firstId);
        const QJsonObject handshake = server->seen(QStringLiteral("handshake")).first();
        QCOMPARE(handshake.value(QLatin1String("auth")).toObject().value(QLatin1String("token")).toString(),
                 QStringLiteral("new"));
        QCOMPARE(handshake.value(QLatin1String("cookie")).toString(), QStringLiteral("token=new"));
        QCOMPARE(rec.count(QStringLiteral("connect")), 2);
        QTRY_COMPARE(server->messages(QStringLiteral("queued")).size(), 1);

        // Handlers were not registered twice by the reconnect.
        server->command({{QStringLiteral("cmd"), QStringLiteral("emit")},
                         {QStringLiteral("event"), QStringLiteral("tick")},
                         {QStringLiteral("args"), QJsonArray{7}}});
        QTRY_COMPARE(rec.count(QStringLiteral("tick")), 1);
        QTest::qWait(100);
        QCOMPARE(rec.count(QStringLiteral("tick")), 1);
    }

    // Emits made while disconnected wait for the next CONNECT reply, go out in order before the
    // "connect" handlers run, and are sent exactly once.
    void emitWhileDisconnected()
    {
        Client client(options());
        // The "connect" handler emits seq 3 on every connect, while 1 and 2 are queued before the
        // first connect and must go out ahead of it.
        client.on(QStringLiteral("connect"), [&](const QJsonArray &) { client.emit(QStringLiteral("seq"), {3}); });
        client.emit(QStringLiteral("seq"), {1});
        client.emit(QStringLiteral("seq"), {2});
        client.connect();
        QTRY_COMPARE(server->messages(QStringLiteral("seq")).size(), 3);
        QCOMPARE(server->messages(QStringLiteral("seq")),
                 (QList<QJsonArray>{QJsonArray{1}, QJsonArray{2}, QJsonArray{3}}));

        client.disconnect();
        // After a client disconnect, seq 4 is queued and must go out before the handler's second
        // 3, giving 1, 2, 3, 4, 3.
        client.emit(QStringLiteral("seq"), {4});
        client.connect();
        QTRY_COMPARE(server->messages(QStringLiteral("seq")).size(), 5);
        QTest::qWait(100);
        QCOMPARE(server->messages(QStringLiteral("seq")),
                 (QList<QJsonArray>{QJsonArray{1}, QJsonArray{2}, QJsonArray{3}, QJsonArray{4}, QJsonArray{3}}));
        const auto messages = server->seen(QStringLiteral("message"));
        // Entry 3 is seq 4, and it must have been sent from the new connection's id.
        QCOMPARE(messages.at(3).value(QLatin1String("id")).toString(), client.id());
    }

    // Re-authentication: disconnect, a one-time "connect" handler, connect with the new token.
    void reauthenticationGivesOneNewSession()
    {
        Options o = options({{QStringLiteral("token"), QStringLiteral("t1")}});
        o.extraHeaders.insert("Cookie", "token=t1");
        Client client(o);
        Recorder rec(client, {QStringLiteral("connect"), QStringLiteral("disconnect")}, {});
        client.connect();
        QTRY_VERIFY(client.connected());
        const QString firstId = client.id();

        // The new auth is set before the disconnect, so the next handshake sends token t2.
        client.setAuth({{QStringLiteral("token"), QStringLiteral("t2")}});
        client.disconnect();
        QVERIFY(!client.active());
        // A client-side disconnect takes effect at once: the client becomes inactive, its id is
        // cleared and "disconnect" reports "io client disconnect".
        QVERIFY(client.id().isEmpty());
        QCOMPARE(rec.of(QStringLiteral("disconnect")).first().args, QJsonArray{QStringLiteral("io client disconnect")});
        int onceRuns = 0;
        // The once handler runs after the new connection gets its id, so the "socketChanged" it
        // emits carries the new socket id.
        client.once(QStringLiteral("connect"), [&](const QJsonArray &) {
            ++onceRuns;
            client.emit(QStringLiteral("socketChanged"), {QJsonObject{{QStringLiteral("newSocket"), client.id()}}});
        });
        client.connect();
        client.setExtraHeader("Cookie", "token=t2"); // takes effect from the next handshake on
        QTRY_COMPARE(server->messages(QStringLiteral("socketChanged")).size(), 1);
        QCOMPARE(onceRuns, 1);
        const QList<QJsonObject> connections = server->seen(QStringLiteral("connection"));
        QCOMPARE(connections.size(), 2);
        QCOMPARE(connections.last().value(QLatin1String("auth")).toObject().value(QLatin1String("token")).toString(),
                 QStringLiteral("t2"));
        QCOMPARE(connections.last().value(QLatin1String("id")).toString(), client.id());
        QVERIFY(client.id() != firstId);
        QCOMPARE(server->messages(QStringLiteral("socketChanged")).first().first().toObject().value(
                     QLatin1String("newSocket")).toString(),
                 client.id());
        auto disconnectsOf = [&](const QString &id) {
            int n = 0;
            for (const QJsonObject &o : server->seen(QStringLiteral("disconnect")))
                n += o.value(QLatin1String("id")).toString() == id;
            return n;
        };
        // The server must see exactly one disconnect for the old id and none for the new one.
        QTRY_COMPARE(disconnectsOf(firstId), 1);
        QCOMPARE(disconnectsOf(client.id()), 0);

        // The one-time handler is gone: another reconnect sends nothing more.
        client.disconnect();
        client.connect();
        QTRY_COMPARE(server->seen(QStringLiteral("connection")).size(), 3);
        // The third handshake must carry the cookie that was set after the second connect() call.
        QCOMPARE(server->seen(QStringLiteral("handshake")).last().value(QLatin1String("cookie")).toString(),
                 QStringLiteral("token=t2"));
        QTRY_COMPARE(rec.count(QStringLiteral("connect")), 3);
        QCOMPARE(onceRuns, 1);
        QCOMPARE(server->messages(QStringLiteral("socketChanged")).size(), 1);
    }

    void serverDownGivesErrorsAndKeepsTrying()
    {
        // The origin is saved before stop() so the client points at a port where nothing is
        // listening.
        const QUrl origin(server->origin());
        server->stop();
        Options o = options();
        o.origin = origin;
        Client client(o);
        Recorder rec(client, {QStringLiteral("connect_error")}, {QStringLiteral("error"), QStringLiteral("reconnect_attempt")});
        client.connect();
        QTRY_VERIFY(rec.count(QStringLiteral("manager:reconnect_attempt")) >= 2);
        QVERIFY(rec.count(QStringLiteral("manager:error")) >= 2);
        QVERIFY(rec.count(QStringLiteral("connect_error")) >= 2);
        QVERIFY(!rec.of(QStringLiteral("manager:error")).first().args.first().toObject().value(
                     QLatin1String("message")).toString().isEmpty());
        // Failed connections at both the socket and manager level leave the client active and
        // retrying, until disconnect() stops it.
        QVERIFY(client.active());
        client.disconnect();
        QVERIFY(!client.active());
    }
};

QTEST_GUILESS_MAIN(TestSocketIoInterop)
#include "tst_socketiointerop.moc"
