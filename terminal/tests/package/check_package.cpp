// Checks of the Debian package as it is unpacked (`dpkg-deb -x`), run by scripts/test-package:
//   TARVO_PACKAGE_ROOT    the unpacked tarvo-terminal package (usr/bin/tarvo-terminal, ...)
//   TARVO_DBGSYM_ROOT     the unpacked debug-symbols package
//   TARVO_PACKAGE_VERSION the package's version
//   TARVO_PACKAGE_SHOTS   where the kiosk session's first frame is saved (cage-first-frame.png)
// The binary finds its assets from the package layout alone, starts to the login screen against
// the reference backend, resolves file and line of its error records from the debug symbols
// unpacked beside it, and runs inside cage (headless, pixman) through the session's own script.
#include "notifysocket.h"
#include "testbackend.h"

#include <QtTest>

#include <QImage>
#include <QSet>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

using namespace tarvo::test;

namespace {

QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The user the kiosk session runs as here: cage refuses to run as root.
struct SessionUser {
    bool switchUser = false;
    uid_t uid = 0;
    gid_t gid = 0;
};

SessionUser sessionUser()
{
    SessionUser u;
    u.uid = ::geteuid();
    u.gid = ::getegid();
    if (u.uid == 0) {
        if (const passwd *nobody = ::getpwnam("nobody")) {
            u.switchUser = true;
            u.uid = nobody->pw_uid;
            u.gid = nobody->pw_gid;
        }
    }
    return u;
}

// cage starts Xwayland, whose socket folder must belong to root or to the session's user. The
// system makes it at boot (systemd-tmpfiles); a machine without that gets it as the system would,
// not from the first unprivileged X server.
bool prepareX11SocketFolder(const SessionUser &user)
{
    if (!user.switchUser || QFileInfo::exists(QStringLiteral("/tmp/.X11-unix")))
        return true;
    return ::mkdir("/tmp/.X11-unix", 01777) == 0 && ::chmod("/tmp/.X11-unix", 01777) == 0;
}

bool giveTo(const QString &path, const SessionUser &user, mode_t mode)
{
    const QByteArray p = QFile::encodeName(path);
    return ::chmod(p.constData(), mode) == 0 && (!user.switchUser || ::chown(p.constData(), user.uid, user.gid) == 0);
}

} // namespace

class CheckPackage : public QObject {
    Q_OBJECT
private:
    QString root_;
    QString dbgsym_;
    QString exe_;
    TestBackend backend_;

    // The unpacked binary's environment: nothing of the build tree, no display but offscreen.
    QProcessEnvironment environment(const QString &home) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"TARVO_ASSET_DIR", "DISPLAY", "WAYLAND_DISPLAY", "NOTIFY_SOCKET", "WATCHDOG_USEC", "WATCHDOG_PID"})
            env.remove(QLatin1String(name));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("ALSOFT_DRIVERS", "null");
        env.insert("HOME", home);
        env.insert("APPDATA", home + "/appdata");
        env.insert("XDG_CONFIG_HOME", home + "/config");
        env.insert("XDG_DATA_HOME", home + "/data");
        env.insert("TARVO_BACKEND", backend_.origin());
        env.insert("TARVO_CA_FILE", backend_.caFile());
        return env;
    }

    // A copy of the package tree whose game 3 animation file does not read, with or without
    // the debug symbols unpacked beside it.
    bool makeBrokenTree(const QString &tree, bool withDebugSymbols)
    {
        const QString assets = root_ + "/usr/share/tarvo-terminal/assets";
        const QString copy = tree + "/usr/share/tarvo-terminal/assets";
        if (!QDir().mkpath(tree + "/usr/bin") || !QDir().mkpath(copy + "/game3"))
            return false;
        if (!QFile::copy(exe_, tree + "/usr/bin/tarvo-terminal"))
            return false;
        for (const QString &entry : QDir(assets).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            if (entry != "game3" && !QFile::link(assets + "/" + entry, copy + "/" + entry))
                return false;
        }
        for (const QString &entry : QDir(assets + "/game3").entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            if (entry != "game_3.riv" && !QFile::link(assets + "/game3/" + entry, copy + "/game3/" + entry))
                return false;
        }
        QFile broken(copy + "/game3/game_3.riv");
        if (!broken.open(QIODevice::WriteOnly) || broken.write("not an animation file") <= 0)
            return false;
        broken.close();
        if (withDebugSymbols)
            return QDir().mkpath(tree + "/usr/lib") && QFile::link(dbgsym_ + "/usr/lib/debug", tree + "/usr/lib/debug");
        return true;
    }

private Q_SLOTS:
    void initTestCase()
    {
        root_ = qEnvironmentVariable("TARVO_PACKAGE_ROOT");
        dbgsym_ = qEnvironmentVariable("TARVO_DBGSYM_ROOT");
        QVERIFY2(!root_.isEmpty() && !dbgsym_.isEmpty(), "TARVO_PACKAGE_ROOT and TARVO_DBGSYM_ROOT name the unpacked packages");
        exe_ = root_ + "/usr/bin/tarvo-terminal";
        QVERIFY2(QFileInfo(exe_).isExecutable(), qPrintable(exe_));
        // The assets are where the package puts them, and nowhere beside the binary.
        QVERIFY(QFileInfo::exists(root_ + "/usr/share/tarvo-terminal/assets/game1/game_1.riv"));
        QVERIFY(!QFileInfo::exists(root_ + "/usr/bin/assets"));
        QVERIFY2(!QDir(dbgsym_ + "/usr/lib/debug/.build-id").isEmpty(QDir::Dirs | QDir::NoDotAndDotDot), qPrintable(dbgsym_));
        QVERIFY2(backend_.start(), qPrintable(backend_.error()));
    }

    void printsThePackageVersion()
    {
        // Without any display: a shell on the kiosk PC has none.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QLatin1String(name));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(exe_, {"--version"});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()),
                 "tarvo-terminal " + qEnvironmentVariable("TARVO_PACKAGE_VERSION") + "\n");
    }

    // To the login screen (the root shown: READY=1) with nothing logged but the start record:
    // sounds, pictures and animation files were all found from the package layout.
    void startsToTheLoginScreen()
    {
        QTemporaryDir home;
        NotifySocket socket;
        QVERIFY(socket.isValid());
        QProcessEnvironment env = environment(home.path());
        env.insert("NOTIFY_SOCKET", socket.path());
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(exe_, {});
        QVERIFY(p.waitForStarted());
        QStringList received;
        QTRY_VERIFY_WITH_TIMEOUT((received += socket.take()).contains("READY=1") || p.state() != QProcess::Running, 60000);
        QVERIFY2(received.contains("READY=1"), qPrintable(QString::fromUtf8(p.readAllStandardError())));
        const QString log = readAll(home.filePath("appdata/tarvona/tarvo_error.txt"));
        QCOMPARE(log.count("----- ERROR ["), 1);
        QVERIFY2(log.contains("Error      : App started\n"), qPrintable(log));
        QCOMPARE(p.state(), QProcess::Running);
        p.terminate();
        QVERIFY(p.waitForFinished(30000));
    }

    void errorRecordShowsFileAndLine_data()
    {
        QTest::addColumn<bool>("withDebugSymbols");
        QTest::newRow("debug symbols beside") << true;
        QTest::newRow("no debug symbols") << false;
    }
    // The installed binary carries no debug information of its own (stripped); with the
    // debug-symbols package beside it its records name our source file and line again.
    void errorRecordShowsFileAndLine()
    {
        QFETCH(bool, withDebugSymbols);
        QTemporaryDir dir;
        const QString tree = dir.filePath("tree");
        QVERIFY(makeBrokenTree(tree, withDebugSymbols));
        QProcess p;
        p.setProcessEnvironment(environment(dir.filePath("home")));
        p.start(tree + "/usr/bin/tarvo-terminal", {});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 3);
        const QString log = readAll(dir.filePath("home/appdata/tarvona/tarvo_error.txt"));
        static const QRegularExpression record(QStringLiteral(
            R"(Source     : Zone guard\nError      : .*game_3\.riv.*\nStackTrace : (.*)\n)"));
        const auto match = record.match(log);
        QVERIFY2(match.hasMatch(), qPrintable(log));
        const QString location = match.captured(1);
        if (withDebugSymbols) {
            static const QRegularExpression sourceLine(QStringLiteral(R"(^/\S+/terminal/src/\S+\.(cpp|h):\d+:\d+$)"));
            QVERIFY2(sourceLine.match(location).hasMatch(), qPrintable(location));
        } else {
            QCOMPARE(location, QStringLiteral("Unknown location"));
        }
    }

    // The kiosk session's script runs the terminal under cage on its headless backend (pixman,
    // no GPU): up to READY=1 and watchdog pings through cage, and a first frame taken with grim
    // that shows the login screen (saved for a look).
    void runsUnderCage()
    {
        const SessionUser user = sessionUser();
        QTemporaryDir dir;
        const QString home = dir.filePath("home");
        const QString runtime = dir.filePath("runtime");
        QVERIFY(QDir().mkpath(home) && QDir().mkpath(runtime));
        QVERIFY(giveTo(dir.path(), {}, 0755) && giveTo(home, user, 0700) && giveTo(runtime, user, 0700));
        const QString ca = home + "/ca.pem";
        QVERIFY(QFile::copy(backend_.caFile(), ca) && giveTo(ca, user, 0600));
        NotifySocket socket;
        QVERIFY(socket.isValid() && socket.openToEveryone());

        QProcessEnvironment env = environment(home);
        env.insert("QT_QPA_PLATFORM", "wayland");
        env.insert("TARVO_CA_FILE", ca);
        env.insert("XDG_RUNTIME_DIR", runtime);
        env.insert("WLR_BACKENDS", "headless");
        env.insert("WLR_RENDERER", "pixman");
        env.insert("WLR_LIBINPUT_NO_DEVICES", "1");
        env.insert("NOTIFY_SOCKET", socket.path());
        env.insert("WATCHDOG_USEC", "2000000");
        env.insert("WATCHDOG_PID", "1");
        QProcess session;
        startSession(session, env, user, {});
        if (QTest::currentTestFailed())
            return;

        QStringList received;
        auto pingsAfterReady = [&] {
            received += socket.take();
            const qsizetype ready = received.indexOf(QStringLiteral("READY=1"));
            return ready < 0 ? -1 : int(received.mid(ready).count(QStringLiteral("WATCHDOG=1")));
        };
        QTRY_VERIFY_WITH_TIMEOUT(pingsAfterReady() >= 0 || session.state() != QProcess::Running, 90000);
        QVERIFY2(pingsAfterReady() >= 0, qPrintable(QString::fromUtf8(session.readAllStandardError())));

        const QStringList displays = QDir(runtime).entryList({"wayland-*"}, QDir::System | QDir::Files | QDir::Hidden)
                                         .filter(QRegularExpression(R"(^wayland-\d+$)"));
        QCOMPARE(displays.size(), 1);
        const QString shot = dir.filePath("frame.png");
        int colours = 0;
        auto takeFrame = [&] {
            QProcess grim;
            QProcessEnvironment genv = QProcessEnvironment::systemEnvironment();
            genv.insert("XDG_RUNTIME_DIR", runtime);
            genv.insert("WAYLAND_DISPLAY", displays.first());
            grim.setProcessEnvironment(genv);
            grim.start("grim", {shot});
            if (!grim.waitForFinished(30000) || grim.exitCode() != 0)
                return false;
            const QImage image(shot);
            QSet<QRgb> seen;
            for (int y = 0; y < image.height() && seen.size() < 64; y += 7) {
                for (int x = 0; x < image.width() && seen.size() < 64; x += 7)
                    seen.insert(image.pixel(x, y));
            }
            colours = int(seen.size());
            return colours >= 64; // a drawn screen, not an empty output
        };
        // The frame reaches the output a moment after the terminal has painted it.
        QTRY_VERIFY2_WITH_TIMEOUT(takeFrame(), qPrintable(QStringLiteral("%1 colours").arg(colours)), 60000);
        const QString shots = qEnvironmentVariable("TARVO_PACKAGE_SHOTS");
        if (!shots.isEmpty()) {
            QFile::remove(shots + "/cage-first-frame.png");
            QVERIFY(QFile::copy(shot, shots + "/cage-first-frame.png"));
        }
        QTRY_VERIFY_WITH_TIMEOUT(pingsAfterReady() >= 1, 30000);
        QCOMPARE(received.count("READY=1"), 1);
        QCOMPARE(session.state(), QProcess::Running);
        ::kill(-pid_t(session.processId()), SIGTERM);
        QVERIFY(session.waitForFinished(30000));
    }

    // cage itself ends with 0 whatever the terminal did; the session script passes the
    // terminal's status on, so that a refused origin (2) stops the unit rather than looping.
    void cageSessionEndsWithTheTerminalsStatus()
    {
        const SessionUser user = sessionUser();
        QTemporaryDir dir;
        const QString home = dir.filePath("home");
        const QString runtime = dir.filePath("runtime");
        QVERIFY(QDir().mkpath(home) && QDir().mkpath(runtime));
        QVERIFY(giveTo(dir.path(), {}, 0755) && giveTo(home, user, 0700) && giveTo(runtime, user, 0700));
        QProcessEnvironment env = environment(home);
        env.insert("QT_QPA_PLATFORM", "wayland");
        env.remove("TARVO_CA_FILE");
        env.insert("XDG_RUNTIME_DIR", runtime);
        env.insert("WLR_BACKENDS", "headless");
        env.insert("WLR_RENDERER", "pixman");
        env.insert("WLR_LIBINPUT_NO_DEVICES", "1");
        QProcess session;
        startSession(session, env, user, {"--backend", "http://127.0.0.1:1"});
        if (QTest::currentTestFailed())
            return;
        QVERIFY(session.waitForFinished(90000));
        QCOMPARE(session.exitStatus(), QProcess::NormalExit);
        QCOMPARE(session.exitCode(), 2);
        QVERIFY(QString::fromUtf8(session.readAllStandardError()).contains("Invalid backend origin"));
    }

private:
    // The session script in a process group of its own (cage and the terminal end with it),
    // as the unprivileged user when the check runs as root.
    void startSession(QProcess &session, const QProcessEnvironment &env, const SessionUser &user,
                      const QStringList &arguments)
    {
        const QString script = root_ + "/usr/libexec/tarvo-terminal/kiosk-session";
        QVERIFY2(QFileInfo(script).isExecutable(), qPrintable(script));
        QVERIFY(prepareX11SocketFolder(user));
        // The script finds the terminal from its own place, in the unpacked tree.
        session.setProcessEnvironment(env);
        session.setChildProcessModifier([] { ::setsid(); });
        if (user.switchUser) {
            session.start("setpriv", QStringList{QStringLiteral("--reuid=%1").arg(user.uid),
                                                 QStringLiteral("--regid=%1").arg(user.gid), "--clear-groups", script}
                                         + arguments);
        } else {
            session.start(script, arguments);
        }
        QVERIFY(session.waitForStarted());
    }
};

QTEST_GUILESS_MAIN(CheckPackage)
#include "check_package.moc"
