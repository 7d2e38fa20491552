// The client against a scripted fake peer: malformed input, time-outs, handler rules.
#include "core/errorlog.h"
#include "net/socketio/client.h"

#include <QMutex>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

using tarvo::socketio::Client;
using tarvo::socketio::Options;

namespace {

// Engine open-packet template: the leading 0 is the open type. %1, %2 and %3 are filled with
// pingInterval, pingTimeout and maxPayload through chained arg() calls.
const QString kOpen = QStringLiteral(
    R"(0{"sid":"engine-sid","upgrades":[],"pingInterval":%1,"pingTimeout":%2,"maxPayload":%3})");

// A websocket peer on its own thread, so that it keeps talking while the client's loop is blocked.
class FakePeer : public QObject {
public:
    // What the peer says on each connection. An empty `open` or `connectReply` means that frame is
    // not sent at all, which is how the time-out tests make a silent peer.
    struct Script {
        // Default session: 300 ms ping interval and 200 ms ping timeout, so the client allows up
        // to 500 ms between pings.
        QString open = kOpen.arg(300).arg(200).arg(1000000);
        QString connectReply = QStringLiteral(R"(40{"sid":"socket-%1"})"); // %1: connection number
        // Sent in list order right after the CONNECT reply. A QByteArray entry goes out as a
        // binary frame and anything else as text.
        QList<QVariant> afterConnect;                                       // QString text, QByteArray binary
        // A value of zero or less starts no timer, so by default the peer never pings.
        int pingEveryMs = 0;
        int chatterEveryMs = 0; // an event every so often, never a ping
    };

    // The thread must run before the blocking invoke, or the queued lambda would never execute.
    // The blocking call also guarantees that port_ is set before origin() is read on the test
    // thread.
    explicit FakePeer(Script script) : script_(std::move(script))
    {
        thread_.start();
        moveToThread(&thread_);
        QMetaObject::invokeMethod(this, [this] { listen(); }, Qt::BlockingQueuedConnection);
    }
    // The server is deleted on the peer thread, taking the sockets and timers parented to it. The
    // object is moved back to the main thread so it can be destroyed there once the thread has
    // stopped.
    ~FakePeer() override
    {
        QMetaObject::invokeMethod(this, [this] {
            delete server_;
            moveToThread(QCoreApplication::instance()->thread());
        }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }

    // The port was written on the peer thread before the constructor's blocking call returned, so
    // reading it here needs no lock.
    QUrl origin() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port_)); }
    // Guarded by the mutex because the peer thread increments the count while the test thread
    // polls it.
    int connections() const
    {
        QMutexLocker lock(&mutex_);
        return connections_;
    }
    // A copy of every text frame from every connection, in arrival order. Binary frames are never
    // recorded.
    QStringList received() const
    {
        QMutexLocker lock(&mutex_);
        return received_;
    }
    // Sends frames on the newest connection.
    void send(const QList<QVariant> &frames)
    {
        // Queued to the peer thread without waiting, so the frames arrive some time after this
        // returns.
        QMetaObject::invokeMethod(this, [this, frames] { sendNow(frames); });
    }

private:
    void listen()
    {
        server_ = new QWebSocketServer(QStringLiteral("fake"), QWebSocketServer::NonSecureMode);
        // Port 0 lets the system pick a free loopback port.
        server_->listen(QHostAddress::LocalHost, 0);
        port_ = server_->serverPort();
        // Each new connection replaces socket_. Earlier sockets stay open under server_, but
        // send() only reaches the newest one.
        QObject::connect(server_, &QWebSocketServer::newConnection, this, [this] {
            QWebSocket *ws = server_->nextPendingConnection();
            ws->setParent(server_);
            socket_ = ws;
            int n = 0;
            {
                QMutexLocker lock(&mutex_);
                // A 1-based connection number used for the CONNECT reply's %1, so the first
                // session gets id "socket-1" and the second "socket-2".
                n = ++connections_;
            }
            QObject::connect(ws, &QWebSocket::textMessageReceived, this, [this, ws, n](const QString &frame) {
                {
                    QMutexLocker lock(&mutex_);
                    received_.append(frame);
                }
                // Any text frame starting with "40" counts as the client's CONNECT request. The
                // reply and the afterConnect frames are sent only in answer to it, so they follow
                // the open packet.
                if (frame.startsWith(QLatin1String("40"))) {
                    if (!script_.connectReply.isEmpty())
                        ws->sendTextMessage(script_.connectReply.arg(n));
                    sendNow(script_.afterConnect);
                }
            });
            if (!script_.open.isEmpty())
                ws->sendTextMessage(script_.open);
            // The timers are parented to the socket, so they stop when that connection's socket is
            // deleted.
            startTimer(ws, script_.pingEveryMs, QStringLiteral("2"));
            startTimer(ws, script_.chatterEveryMs, QStringLiteral(R"(42["chatter"])"));
        });
    }

    void startTimer(QWebSocket *ws, int everyMs, const QString &frame)
    {
        if (everyMs <= 0)
            return;
        auto *timer = new QTimer(ws);
        QObject::connect(timer, &QTimer::timeout, ws, [ws, frame] { ws->sendTextMessage(frame); });
        timer->start(everyMs);
    }

    // socket_ is a QPointer and becomes null once the socket is destroyed, so sending before any
    // connection, or after it ends, does nothing.
    void sendNow(const QList<QVariant> &frames)
    {
        if (!socket_)
            return;
        for (const QVariant &f : frames) {
            if (f.typeId() == QMetaType::QByteArray)
                socket_->sendBinaryMessage(f.toByteArray());
            else
                socket_->sendTextMessage(f.toString());
        }
    }

    Script script_;
    QThread thread_;
    QWebSocketServer *server_ = nullptr;
    QPointer<QWebSocket> socket_;
    int port_ = 0;
    mutable QMutex mutex_;
    int connections_ = 0;
    QStringList received_;
};

// Reconnect after 50–100 ms with a 1 s time-out so that retry tests finish quickly. autoConnect is
// off so each test registers its handlers before calling connect().
Options fastOptions(const QUrl &origin)
{
    Options o;
    o.origin = origin;
    o.autoConnect = false;
    o.reconnectionDelayMs = 50;
    o.reconnectionDelayMaxMs = 100;
    o.timeoutMs = 1000;
    return o;
}

} // namespace

class TestSocketIoClient : public QObject {
    Q_OBJECT

    QTemporaryDir logDir;

    QString errorLog() const
    {
        QFile f(tarvo::errorlog::userLogPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Counts occurrences of a substring in the whole log; a missing log file counts as 0.
    int logged(const QString &what) const { return int(errorLog().count(what)); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(logDir.isValid());
        // Points the environment and executable path used by errorlog into the temporary directory
        // before any test writes a record.
        qputenv("APPDATA", logDir.path().toLocal8Bit());
        tarvo::errorlog::setExecutablePathForTesting(logDir.filePath(QStringLiteral("bin/tst")));
    }
    // Runs before every test, so logged() only counts records written by the current test.
    void init() { QFile::remove(tarvo::errorlog::userLogPath()); }

    // Garbage after the handshake is dropped and logged; the connection carries on.
    void garbageFramesAreDroppedAndLogged()
    {
        FakePeer::Script script;
        // The final "alive" event acts as a sentinel: frames on one socket arrive in order, so
        // once its handler has run, every earlier frame has been handled.
        script.afterConnect = {QString(),
                               QStringLiteral("9"),
                               QStringLiteral("x"),
                               QStringLiteral("4"),
                               QStringLiteral("4{"),
                               QStringLiteral("42"),
                               QStringLiteral("42{}"),
                               QStringLiteral("42[]"),
                               QStringLiteral("42[1,2]"),
                               QStringLiteral(R"(42["connect"])"),
                               QStringLiteral(R"(42["ev",)"),
                               QStringLiteral("49"),
                               QStringLiteral("4\x01\x02\xff"),
                               QStringLiteral(R"(0{"sid":"again","pingInterval":1,"pingTimeout":1})"),
                               QStringLiteral(R"(42/other,["ev"])"),
                               QStringLiteral(R"(40{"sid":"twice"})"),
                               QByteArray("\x00\xff\x10", 3),
                               QStringLiteral(R"(451-["ev",{"_placeholder":true,"num":0}])"),
                               QByteArray("attachment"),
                               QStringLiteral(R"(42["alive",1])")};
        FakePeer peer(script);
        Client client(fastOptions(peer.origin()));
        QList<QJsonArray> alive;
        int evCalls = 0;
        client.on(QStringLiteral("alive"), [&](const QJsonArray &a) { alive.append(a); });
        client.on(QStringLiteral("ev"), [&](const QJsonArray &) { ++evCalls; });
        client.connect();
        QTRY_COMPARE(alive.size(), 1);
        QCOMPARE(alive.first(), QJsonArray{1});
        // Neither the namespaced form, the truncated form nor the binary-event form of "ev"
        // reaches the handler.
        QCOMPARE(evCalls, 0);
        QVERIFY(client.connected());
        QCOMPARE(client.id(), QStringLiteral("socket-1"));
        // Neither the second open packet nor the second CONNECT reply caused a reconnect.
        QCOMPARE(peer.connections(), 1);
        // Every bad frame left a record (the binary attachment is skipped on purpose).
        QCOMPARE(logged(QStringLiteral("----- ERROR")), 18);
        QCOMPARE(logged(QStringLiteral("Dropped a malformed")), 13);
    }

    // A peer that does not open the session properly: logged as a failure and retried.
    void badHandshakeIsRetried_data()
    {
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("connectReply");
        QTest::newRow("open not json") << QStringLiteral("0{sid") << QStringLiteral("40{\"sid\":\"s\"}");
        QTest::newRow("open without sid") << QStringLiteral(R"(0{"pingInterval":300,"pingTimeout":200})")
                                          << QStringLiteral("40{\"sid\":\"s\"}");
        // An event arrives where the open packet is expected.
        QTest::newRow("event first") << QStringLiteral(R"(42["ev"])") << QStringLiteral("40{\"sid\":\"s\"}");
        QTest::newRow("connect reply without sid") << kOpen.arg(300).arg(200).arg(1000000) << QStringLiteral("40{}");
        QTest::newRow("connect reply empty sid") << kOpen.arg(300).arg(200).arg(1000000)
                                                 << QStringLiteral(R"(40{"sid":""})");
    }
    void badHandshakeIsRetried()
    {
        QFETCH(QString, open);
        QFETCH(QString, connectReply);
        FakePeer::Script script;
        script.open = open;
        script.connectReply = connectReply;
        FakePeer peer(script);
        Client client(fastOptions(peer.origin()));
        int connects = 0;
        QList<QJsonArray> errors;
        client.on(QStringLiteral("connect"), [&](const QJsonArray &) { ++connects; });
        client.on(QStringLiteral("connect_error"), [&](const QJsonArray &a) { errors.append(a); });
        client.connect();
        // Three connections mean the client retried at least twice after a failed handshake.
        QTRY_VERIFY(peer.connections() >= 3);
        QVERIFY(errors.size() >= 2);
        QVERIFY(!errors.first().first().toObject().value(QLatin1String("message")).toString().isEmpty());
        QCOMPARE(connects, 0);
        // The client stays active and keeps retrying until disconnect() stops it.
        QVERIFY(client.active());
        client.disconnect();
        QVERIFY(!client.active());
    }

    // No open packet (or no CONNECT reply) within the time-out: "timeout", then a new attempt.
    void openTimeout_data()
    {
        QTest::addColumn<QString>("open");
        QTest::newRow("no open packet") << QString();
        // The open packet arrives, but connectReply is cleared below, so the CONNECT request is
        // never answered. The 10000 ms ping values keep the heartbeat from firing first.
        QTest::newRow("no CONNECT reply") << kOpen.arg(10000).arg(10000).arg(1000000);
    }
    void openTimeout()
    {
        QFETCH(QString, open);
        FakePeer::Script script;
        script.open = open;
        // An empty reply suppresses the CONNECT answer entirely; afterConnect is empty, so nothing
        // follows either.
        script.connectReply.clear();
        FakePeer peer(script);
        Options o = fastOptions(peer.origin());
        // 200 ms time-out plus a 50–100 ms retry delay brings the second connection well within
        // QTRY's wait.
        o.timeoutMs = 200;
        Client client(o);
        QStringList errors;
        // Registered on the manager rather than with on(); the time-out is reported there.
        client.onManager(QStringLiteral("error"), [&](const QJsonArray &a) {
            errors.append(a.first().toObject().value(QLatin1String("message")).toString());
        });
        client.connect();
        QTRY_COMPARE(peer.connections(), 2);
        QCOMPARE(errors.value(0), QStringLiteral("timeout"));
    }

    // Only a ping restarts the heartbeat timer: a chatty peer that never pings is dead.
    void onlyPingsKeepTheLinkAlive()
    {
        FakePeer::Script script;
        // 100 + 100 ms: without a ping within 200 ms the link counts as dead, while chatter
        // arrives every 20 ms.
        script.open = kOpen.arg(100).arg(100).arg(1000000);
        script.chatterEveryMs = 20;
        FakePeer peer(script);
        Client client(fastOptions(peer.origin()));
        QStringList reasons;
        int chatter = 0;
        client.on(QStringLiteral("chatter"), [&](const QJsonArray &) {
            ++chatter;
            // Sending from inside a handler is allowed; it must not count as liveness either.
            client.emit(QStringLiteral("reply"));
        });
        client.on(QStringLiteral("disconnect"), [&](const QJsonArray &a) { reasons.append(a.first().toString()); });
        client.connect();
        QTRY_COMPARE(reasons.value(0), QStringLiteral("ping timeout"));
        QVERIFY(chatter > 0);
        // The client answered nothing but never sent a ping of its own.
        for (const QString &frame : peer.received())
            QVERIFY2(!frame.startsWith(QLatin1Char('2')), qPrintable(frame));
    }

    // A blocked event loop is not mistaken for a dead link while pings kept arriving.
    void blockedLoopWithPingsQueuedKeepsTheLink()
    {
        FakePeer::Script script;
        script.open = kOpen.arg(100).arg(100).arg(1000000);
        // A ping every 50 ms stays well inside the 200 ms window.
        script.pingEveryMs = 50;
        FakePeer peer(script);
        Client client(fastOptions(peer.origin()));
        QStringList reasons;
        client.on(QStringLiteral("disconnect"), [&](const QJsonArray &a) { reasons.append(a.first().toString()); });
        client.connect();
        QTRY_VERIFY(client.connected());
        QTest::qWait(150);
        // The test thread is the client's thread, so this 600 ms block is far longer than the 200
        // ms deadline. The peer's pings queue in the socket and must be counted before any
        // deadline check fires.
        QThread::msleep(600); // the client's thread is busy; the peer keeps pinging
        QTest::qWait(300);
        QVERIFY2(reasons.isEmpty(), qPrintable(reasons.join(QLatin1Char(','))));
        QVERIFY(client.connected());
        int pongs = 0;
        for (const QString &frame : peer.received())
            pongs += frame == QLatin1String("3");
        // About 150 + 600 + 300 = 1050 ms at one ping per 50 ms gives roughly 21 pongs; 10 leaves
        // a margin.
        QVERIFY(pongs >= 10);
    }

    // A send after the ping deadline passed unnoticed is held back and the link is dropped;
    // the packet goes out once, after the next CONNECT reply.
    void sendAfterMissedDeadlineWaitsForNextSession()
    {
        FakePeer::Script script;
        script.open = kOpen.arg(100).arg(100).arg(1000000);
        FakePeer peer(script);
        Client client(fastOptions(peer.origin()));
        QStringList reasons;
        client.on(QStringLiteral("disconnect"), [&](const QJsonArray &a) { reasons.append(a.first().toString()); });
        client.connect();
        QTRY_VERIFY(client.connected());
        // The peer never pings here, so 300 ms exceeds 100 + 100 ms while the loop cannot notice.
        QThread::msleep(300); // no ping for longer than pingInterval + pingTimeout
        // Called before the event loop resumes, so the deadline timer has not yet fired.
        client.emit(QStringLiteral("late"), {1});
        QTRY_COMPARE(reasons.value(0), QStringLiteral("ping timeout"));
        QTRY_COMPARE(peer.connections(), 2);
        // The packet shows up only on the second connection, after its CONNECT reply.
        QTRY_VERIFY(peer.received().contains(QStringLiteral(R"(42["late",1])")));
        // A short wait to catch a duplicate copy of the held packet.
        QTest::qWait(50);
        QCOMPARE(peer.received().count(QStringLiteral(R"(42["late",1])")), 1);
    }

    void oversizedPacketIsRefusedAndLogged()
    {
        FakePeer::Script script;
        // maxPayload 64, so the 100-character "big" event is too large while "small" fits.
        script.open = kOpen.arg(300).arg(200).arg(64);
        FakePeer peer(script);
        Client client(fastOptions(peer.origin()));
        client.connect();
        QTRY_VERIFY(client.connected());
        client.emit(QStringLiteral("big"), {QString(100, QLatin1Char('x'))});
        client.emit(QStringLiteral("small"), {1});
        // Because "small" arrives, the refused packet did not block the packets after it or drop
        // the link.
        QTRY_VERIFY(peer.received().contains(QStringLiteral(R"(42["small",1])")));
        for (const QString &frame : peer.received())
            QVERIFY(!frame.contains(QLatin1String("big")));
        QCOMPARE(logged(QStringLiteral("exceeds the server's limit")), 1);
        QVERIFY(client.connected());
    }

    void reservedNamesAreRefused()
    {
        FakePeer peer({});
        Client client(fastOptions(peer.origin()));
        client.connect();
        QTRY_VERIFY(client.connected());
        // These six names are refused locally and each is logged once. "error" is not among them
        // and goes out.
        for (const char *name : {"connect", "connect_error", "disconnect", "disconnecting", "newListener",
                                 "removeListener"})
            client.emit(QString::fromLatin1(name));
        client.emit(QStringLiteral("error"), {QJsonObject{{QStringLiteral("statusCode"), 401}}});
        QTRY_VERIFY(peer.received().contains(QStringLiteral(R"(42["error",{"statusCode":401}])")));
        // Exactly one event frame reached the peer: the "error" one.
        QCOMPARE(peer.received().filter(QStringLiteral("42[")).size(), 1);
        QCOMPARE(logged(QStringLiteral("reserved event name")), 6);
    }

    // Handler rules: registration order, once() removed before it runs, off() inside a dispatch,
    // offEvent() sparing manager handlers, a throwing handler logged without stopping the others.
    void handlerRules()
    {
        FakePeer::Script script;
        script.afterConnect = {QStringLiteral(R"(42["error",{"statusCode":401}])"),
                               QStringLiteral(R"(42["error",{"statusCode":500}])")};
        FakePeer peer(script);
        Client client(fastOptions(peer.origin()));
        QStringList calls;
        // Captured by reference, so the first handler sees the id assigned on the next statement.
        tarvo::socketio::HandlerId second = 0;
        client.on(QStringLiteral("error"), [&](const QJsonArray &a) {
            calls << QStringLiteral("first:%1").arg(a.first().toObject().value(QLatin1String("statusCode")).toInt());
            // Removing "second" during a dispatch stops it from running even for the current
            // event; no "second" ever appears in calls.
            client.off(second);
        });
        second = client.on(QStringLiteral("error"), [&](const QJsonArray &) { calls << QStringLiteral("second"); });
        // The once handler is removed before it runs, so the 500 event skips it. Its exception is
        // logged and the handlers after it still run.
        client.once(QStringLiteral("error"), [&](const QJsonArray &) {
            calls << QStringLiteral("once");
            throw std::runtime_error("handler failed");
        });
        client.on(QStringLiteral("error"), [&](const QJsonArray &) { calls << QStringLiteral("last"); });
        int managerErrors = 0;
        client.onManager(QStringLiteral("error"), [&](const QJsonArray &) { ++managerErrors; });
        client.connect();
        // 401 runs first, once and last; 500 runs first and last, giving 5 calls.
        QTRY_COMPARE(calls.size(), 5);
        QCOMPARE(calls, (QStringList{QStringLiteral("first:401"), QStringLiteral("once"), QStringLiteral("last"),
                                     QStringLiteral("first:500"), QStringLiteral("last")}));
        QCOMPARE(logged(QStringLiteral("handler failed")), 1);

        // offEvent removes all client "error" handlers. The "tick" sent after the error is the
        // sentinel showing that the error frame was processed.
        client.offEvent(QStringLiteral("error"));
        peer.send({QStringLiteral(R"(42["error",{"statusCode":401}])"), QStringLiteral(R"(42["tick"])")});
        int ticks = 0;
        // Registering after send() is in time: the frames are handled by this thread's event loop,
        // which only runs inside QTRY.
        client.on(QStringLiteral("tick"), [&](const QJsonArray &) { ++ticks; });
        QTRY_COMPARE(ticks, 1);
        // The call count is still 5, so no client "error" handler ran for the 401 sent after
        // offEvent.
        QCOMPARE(calls.size(), 5);

        // The manager's "error" handler survived offEvent("error").
        client.disconnect();
        // options() is assignable here. Port 1 on loopback is expected to refuse the connection,
        // which raises a manager error.
        client.options().origin = QUrl(QStringLiteral("http://127.0.0.1:1"));
        client.connect();
        QTRY_VERIFY(managerErrors >= 1);
        client.disconnect();
    }

    void disposeDropsEverything()
    {
        FakePeer::Script script;
        FakePeer peer(script);
        Client client(fastOptions(peer.origin()));
        int connects = 0;
        client.on(QStringLiteral("connect"), [&](const QJsonArray &) { ++connects; });
        client.connect();
        QTRY_COMPARE(connects, 1);
        client.emit(QStringLiteral("queued-never"));
        client.dispose();
        QVERIFY(!client.connected());
        QVERIFY(!client.active());
        QVERIFY(client.id().isEmpty());
        // After dispose(), connect(), emit() and on() do nothing; on() returns id 0.
        client.connect();
        client.emit(QStringLiteral("after"));
        QVERIFY(!client.active());
        QCOMPARE(client.on(QStringLiteral("connect"), [](const QJsonArray &) {}), tarvo::socketio::HandlerId(0));
        QTest::qWait(100);
        // Still one connection after 100 ms, so no reconnect happened.
        QCOMPARE(peer.connections(), 1);
        QCOMPARE(connects, 1);
        QVERIFY(!peer.received().join(QString()).contains(QLatin1String("after")));
    }

    // A handler may destroy the client it is called from.
    void deleteFromHandler()
    {
        FakePeer peer({});
        auto *client = new Client(fastOptions(peer.origin()));
        QPointer<Client> guard(client);
        bool later = false;
        // The first connect handler deletes the client mid-dispatch. The second must not run
        // afterwards, which later == false shows.
        client->on(QStringLiteral("connect"), [client](const QJsonArray &) { delete client; });
        client->on(QStringLiteral("connect"), [&](const QJsonArray &) { later = true; });
        client->connect();
        QTRY_VERIFY(!guard);
        QTest::qWait(50);
        QVERIFY(!later);
    }
};

QTEST_GUILESS_MAIN(TestSocketIoClient)
#include "tst_socketioclient.moc"
