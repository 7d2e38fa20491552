#include "app/servicenotifier.h"
#include "notifysocket.h"

#include <QtTest>

#include <chrono>
#include <thread>

using namespace std::chrono_literals;
using namespace tarvo;

// The notify protocol against a socket the test owns (NOTIFY_SOCKET points at it).
class TestServiceNotifier : public QObject {
    Q_OBJECT
private:
    test::NotifySocket socket_;
    QByteArray socketName() const { return QFile::encodeName(socket_.path()); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(socket_.isValid()); }
    void init() { socket_.take(); }

    void readsTheEnvironment_data()
    {
        QTest::addColumn<QByteArray>("notifySocket");
        QTest::addColumn<QByteArray>("watchdogUsec");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<qint64>("intervalMs");
        QTest::newRow("watchdog") << QByteArray("/run/systemd/notify") << QByteArray("30000000") << true << qint64(30000);
        QTest::newRow("abstract socket") << QByteArray("@notify") << QByteArray("8000000") << true << qint64(8000);
        QTest::newRow("no watchdog") << QByteArray("/run/systemd/notify") << QByteArray() << true << qint64(0);
        QTest::newRow("no socket") << QByteArray() << QByteArray("30000000") << false << qint64(30000);
        QTest::newRow("time that does not read") << QByteArray("/s") << QByteArray("30s") << true << qint64(0);
        QTest::newRow("negative time") << QByteArray("/s") << QByteArray("-5") << true << qint64(0);
        QTest::newRow("zero time") << QByteArray("/s") << QByteArray("0") << true << qint64(0);
    }
    // WATCHDOG_PID names the compositor (the unit's main process), never the terminal: the
    // watchdog time counts all the same.
    void readsTheEnvironment()
    {
        QFETCH(QByteArray, notifySocket);
        QFETCH(QByteArray, watchdogUsec);
        QFETCH(bool, enabled);
        QFETCH(qint64, intervalMs);
        auto set = [](const char *name, const QByteArray &value) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        };
        set("NOTIFY_SOCKET", notifySocket);
        set("WATCHDOG_USEC", watchdogUsec);
        qputenv("WATCHDOG_PID", "1");
        const ServiceNotifier::Settings s = ServiceNotifier::fromEnvironment();
        qunsetenv("NOTIFY_SOCKET");
        qunsetenv("WATCHDOG_USEC");
        qunsetenv("WATCHDOG_PID");
        QCOMPARE(s.enabled(), enabled);
        QCOMPARE(s.socket, notifySocket);
        QCOMPARE(s.watchdogInterval.count(), intervalMs);
    }

    // READY=1 once however often the root is reported shown; WATCHDOG=1 every half watchdog time.
    void readyOnceAndPingsAtHalfTheWatchdogTime()
    {
        VirtualTimerSource time;
        ServiceNotifier notifier({socketName(), 10s}, time);
        notifier.start();
        time.advance(4999ms);
        QCOMPARE(socket_.take(), QStringList());
        time.advance(1ms);
        QCOMPARE(socket_.take(), QStringList{"WATCHDOG=1"});
        notifier.notifyReady();
        notifier.notifyReady();
        time.advanceTo(30s);
        QStringList expected{"READY=1"};
        for (int i = 0; i < 5; ++i)
            expected << "WATCHDOG=1";
        QCOMPARE(socket_.take(), expected);
        time.advanceTo(60s);
        QCOMPARE(socket_.take(), QStringList(6, "WATCHDOG=1"));
        notifier.notifyReady();
        QCOMPARE(socket_.take(), QStringList());
    }

    // Nobody reads the socket (a stalled manager): pings are dropped, the UI thread never waits,
    // and they arrive again once the queue drains.
    void aFullQueueDropsPingsWithoutWaiting()
    {
        VirtualTimerSource time;
        ServiceNotifier notifier({socketName(), 1s}, time);
        notifier.start();
        time.advance(1000s);
        const QStringList queued = socket_.take();
        QVERIFY(!queued.isEmpty());
        QVERIFY(queued.size() < 2000);
        time.advance(500ms);
        QCOMPARE(socket_.take(), QStringList{"WATCHDOG=1"});
    }

    void anAbstractSocketName()
    {
        const QByteArray name = "@tarvo-notify-test-" + QByteArray::number(QCoreApplication::applicationPid());
        test::NotifySocket abstract(name);
        QVERIFY(abstract.isValid());
        VirtualTimerSource time;
        ServiceNotifier notifier({name, 0ms}, time);
        notifier.notifyReady();
        QCOMPARE(abstract.take(), QStringList{"READY=1"});
    }

    void nothingWithoutANotifySocket()
    {
        VirtualTimerSource time;
        ServiceNotifier notifier({QByteArray(), 10s}, time);
        notifier.start();
        notifier.notifyReady();
        QCOMPARE(time.activeTimers(), 0);
        time.advance(60s);
        QCOMPARE(socket_.take(), QStringList());
    }

    void readyButNoPingsWithoutAWatchdog()
    {
        VirtualTimerSource time;
        ServiceNotifier notifier({socketName(), 0ms}, time);
        notifier.start();
        notifier.notifyReady();
        QCOMPARE(time.activeTimers(), 0);
        time.advance(60s);
        QCOMPARE(socket_.take(), QStringList{"READY=1"});
    }

    // The pings come from the UI thread's event loop: while that thread is stuck, none is sent,
    // so the service manager sees the hang. On the real clock, as in the program.
    void noPingWhileTheUiThreadIsBlocked()
    {
        ServiceNotifier notifier({socketName(), 200ms}, realTimerSource());
        notifier.start();
        QStringList received;
        QTRY_VERIFY((received += socket_.take()).count(QStringLiteral("WATCHDOG=1")) >= 2);

        socket_.take();
        // The test's hook: the UI thread does nothing else for five ping intervals.
        std::this_thread::sleep_for(5 * notifier.pingInterval());
        QCOMPARE(socket_.take(), QStringList());

        received.clear();
        QTRY_VERIFY((received += socket_.take()).contains(QStringLiteral("WATCHDOG=1")));
    }
};

QTEST_GUILESS_MAIN(TestServiceNotifier)
#include "tst_servicenotifier.moc"
