/*
 * Tests the terminal executable end to end by running copies of it as child processes.
 * initTestCase copies the built binary into DIR/install/bin and links its assets there. start
 * launches a copy with the given arguments and extra variables. It always points APPDATA and the
 * XDG folders into the temporary directory and uses the offscreen platform. The cases then read
 * the exit code, standard output or error, the log files, and the messages a NotifySocket collects
 * from the process.
 */
#include "notifysocket.h"

#include <QtTest>

#include <csignal>

namespace {
// A missing or unreadable file gives an empty string, so a log that was never written fails the
// later count and suffix checks.
QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The expected end of each log. endsWith makes the start record the last thing written, with its
// trailing separator and blank line.
const QString kStartRecordBody = QStringLiteral("Source     : main()\n"
                                                "Error      : App started\n"
                                                "StackTrace : Unknown location\n"
                                                "---------------------------\n\n");
} // namespace

// Runs the real executable from a copy laid out like an installation:
// DIR/install/bin/tarvo-terminal, so its installation log is DIR/install/tarvo_error.txt.
class TestStartup : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir_;
    QString installedExe_;

    QProcess *start(const QStringList &args, const QString &exe = {},
                    const QList<QPair<QString, QString>> &extraEnv = {})
    {
        auto *p = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const auto &[name, value] : extraEnv)
            env.insert(name, value);
        // These are set after extraEnv, so they override anything a case passes under the same
        // names.
        env.insert(QStringLiteral("APPDATA"), dir_.filePath(QStringLiteral("appdata")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir_.filePath(QStringLiteral("data")));
        // Removed so that a value in the test's own environment does not reach the child.
        env.remove(QStringLiteral("TARVO_BACKEND"));
        p->setProcessEnvironment(env);
        // An empty exe means the copy made in initTestCase.
        p->start(exe.isEmpty() ? installedExe_ : exe, args);
        return p;
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString built = QCoreApplication::applicationDirPath() + QStringLiteral("/tarvo-terminal");
        QVERIFY2(QFileInfo::exists(built), qPrintable(built));
        QDir().mkpath(dir_.filePath(QStringLiteral("install/bin")));
        installedExe_ = dir_.filePath(QStringLiteral("install/bin/tarvo-terminal"));
        QVERIFY(QFile::copy(built, installedExe_));
        // The assets are linked into the copy's bin folder, as they lie beside the built binary.
        QVERIFY(QFile::link(QCoreApplication::applicationDirPath() + QStringLiteral("/assets"),
                            dir_.filePath(QStringLiteral("install/bin/assets"))));
    }

    void startWritesExactlyOneStartRecordInEachCopy()
    {
        // Nothing listens on this port: the session socket fails and the app goes on.
        // Its READY=1 tells that start-up has finished: anything it logged is there by then.
        tarvo::test::NotifySocket socket;
        QVERIFY(socket.isValid());
        QProcess *p = start({QStringLiteral("--windowed"), QStringLiteral("--backend"), QStringLiteral("https://127.0.0.1:9")},
                            {}, {{QStringLiteral("NOTIFY_SOCKET"), socket.path()}});
        QVERIFY(p->waitForStarted());
        const QString userLog = dir_.filePath(QStringLiteral("appdata/tarvona/tarvo_error.txt"));
        const QString installLog = dir_.filePath(QStringLiteral("install/tarvo_error.txt"));
        QStringList received;
        // Each poll appends take's result to received. The wait ends once READY=1 is among
        // everything gathered, or fails after 30 s.
        QTRY_VERIFY_WITH_TIMEOUT((received += socket.take()).contains(QStringLiteral("READY=1")), 30000);
        QVERIFY(QFileInfo::exists(installLog) && QFileInfo::exists(userLog));
        QCOMPARE(p->state(), QProcess::Running);
        ::kill(pid_t(p->processId()), SIGTERM);
        QVERIFY(p->waitForFinished(10000));
        for (const QString &path : {userLog, installLog}) {
            const QString text = readAll(path);
            // Each file must hold exactly one record header, so a start written twice into either
            // log fails here.
            QCOMPARE(text.count(QLatin1String("----- ERROR [")), 1);
            QVERIFY2(text.endsWith(kStartRecordBody), qPrintable(text));
        }
    }

    // A damaged animation file: the record, then a failure status instead of a process without
    // a window.
    void brokenAnimationFileEndsTheProcess()
    {
        const QString built = QCoreApplication::applicationDirPath();
        const QString bin = dir_.filePath(QStringLiteral("broken/bin"));
        QVERIFY(QDir().mkpath(bin + QStringLiteral("/assets/game3")));
        const QString exe = bin + QStringLiteral("/tarvo-terminal");
        QVERIFY(QFile::copy(built + QStringLiteral("/tarvo-terminal"), exe));
        // The shipped assets, with game 3's animation file replaced by bytes that do not read.
        const QDir assets(built + QStringLiteral("/assets"));
        // Every top-level asset entry except game3 is linked, so only the game3 folder is rebuilt.
        for (const QString &entry : assets.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            if (entry != QLatin1String("game3"))
                QVERIFY(QFile::link(assets.filePath(entry), bin + QStringLiteral("/assets/") + entry));
        }
        const QDir game3(assets.filePath(QStringLiteral("game3")));
        // Inside game3 every entry but game_3.riv is linked; the .riv is then written as plain
        // text.
        for (const QString &entry : game3.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            if (entry != QLatin1String("game_3.riv"))
                QVERIFY(QFile::link(game3.filePath(entry), bin + QStringLiteral("/assets/game3/") + entry));
        }
        QFile broken(bin + QStringLiteral("/assets/game3/game_3.riv"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not an animation file");
        broken.close();

        // Under a service manager it never reports itself up.
        tarvo::test::NotifySocket socket;
        QVERIFY(socket.isValid());
        QProcess *p = start({QStringLiteral("--windowed"), QStringLiteral("--backend"), QStringLiteral("https://127.0.0.1:9")}, exe,
                            {{QStringLiteral("NOTIFY_SOCKET"), socket.path()}});
        // No signal is sent here. The process must end on its own within 30 s, as a normal exit
        // with code 3.
        QVERIFY(p->waitForFinished(30000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 3);
        QVERIFY(!socket.take().contains(QStringLiteral("READY=1")));
        // This log lies in broken/, the parent of the copy's bin folder, as install/ is for the
        // installed copy.
        const QString log = readAll(dir_.filePath(QStringLiteral("broken/tarvo_error.txt")));
        QVERIFY2(log.contains(QLatin1String("Source     : Zone guard\n")), qPrintable(log));
        QVERIFY2(log.contains(QLatin1String("game_3.riv")), qPrintable(log));
    }

    // Under a service manager: READY=1 once the root has shown, then watchdog pings at half the
    // given time. WATCHDOG_PID names another process (the compositor in the kiosk session).
    void tellsTheServiceManagerWhenItIsUp()
    {
        tarvo::test::NotifySocket socket;
        QVERIFY(socket.isValid());
        QProcess *p = start({QStringLiteral("--windowed"), QStringLiteral("--backend"), QStringLiteral("https://127.0.0.1:9")},
                            {},
                            {{QStringLiteral("NOTIFY_SOCKET"), socket.path()},
                             {QStringLiteral("WATCHDOG_USEC"), QStringLiteral("400000")},
                             {QStringLiteral("WATCHDOG_PID"), QStringLiteral("1")}});
        QVERIFY(p->waitForStarted());
        QStringList received;
        // Counts WATCHDOG=1 messages from the first READY=1 onward and gives 0 until READY=1 has
        // arrived. Pings sent before it therefore never count, and two after it end the wait.
        auto pingsAfterReady = [&] {
            received += socket.take();
            const qsizetype ready = received.indexOf(QStringLiteral("READY=1"));
            return ready < 0 ? 0 : received.mid(ready).count(QStringLiteral("WATCHDOG=1"));
        };
        QTRY_VERIFY_WITH_TIMEOUT(pingsAfterReady() >= 2, 30000);
        QCOMPARE(p->state(), QProcess::Running);
        ::kill(pid_t(p->processId()), SIGTERM);
        QVERIFY(p->waitForFinished(10000));
        received += socket.take();
        QCOMPARE(received.count(QStringLiteral("READY=1")), 1);
        // Every message but the one READY=1 must be a ping. For READY=1 followed by three
        // WATCHDOG=1, the count is 3 + 1 = 4, the list's size.
        QCOMPARE(received.count(QStringLiteral("WATCHDOG=1")) + 1, received.size());
    }

    void printsItsVersion()
    {
        QProcess *p = start({QStringLiteral("--version")});
        QVERIFY(p->waitForFinished(10000));
        QCOMPARE(p->exitCode(), 0);
        // TARVO_TEST_VERSION is pasted into the literal at compile time. Standard output must be
        // exactly the name, a space, the version and one newline.
        QCOMPARE(QString::fromUtf8(p->readAllStandardOutput()), QStringLiteral("tarvo-terminal " TARVO_TEST_VERSION "\n"));
    }

    // The CA file is read beside start-up's loading; one without a certificate still ends the
    // process before the window shows.
    void refusesACaFileWithoutACertificate()
    {
        tarvo::test::NotifySocket socket;
        QVERIFY(socket.isValid());
        const QString caFile = dir_.filePath(QStringLiteral("not-a-ca.pem"));
        QFile file(caFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("no certificate here\n");
        file.close();
        QProcess *p = start({QStringLiteral("--windowed"), QStringLiteral("--backend"), QStringLiteral("https://127.0.0.1:9"),
                             QStringLiteral("--ca-file"), caFile},
                            {}, {{QStringLiteral("NOTIFY_SOCKET"), socket.path()}});
        QVERIFY(p->waitForFinished(30000));
        // Exit code 2, the same code the bad origins below get, together with the PEM message on
        // standard error and no READY=1 on the socket.
        QCOMPARE(p->exitCode(), 2);
        QVERIFY(QString::fromUtf8(p->readAllStandardError()).contains(QLatin1String("No PEM certificate")));
        QVERIFY(!socket.take().contains(QStringLiteral("READY=1")));
    }

    void refusesABackendThatIsNotAnHttpsOrigin_data()
    {
        QTest::addColumn<QString>("origin");
        // The rows cover an http scheme, an https origin with a path, and a bare address without a
        // scheme.
        QTest::newRow("http") << "http://127.0.0.1:8443";
        QTest::newRow("path") << "https://127.0.0.1:8443/api";
        QTest::newRow("not a url") << "127.0.0.1";
    }
    void refusesABackendThatIsNotAnHttpsOrigin()
    {
        QFETCH(QString, origin);
        QProcess *p = start({QStringLiteral("--windowed"), QStringLiteral("--backend"), origin});
        QVERIFY(p->waitForFinished(10000));
        QCOMPARE(p->exitCode(), 2);
        QVERIFY(QString::fromUtf8(p->readAllStandardError()).contains(QLatin1String("Invalid backend origin")));
    }
};

// The test itself opens no window; the child processes run offscreen through QT_QPA_PLATFORM.
QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
