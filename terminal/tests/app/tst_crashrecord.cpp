/*
 * The test binary runs a copy of itself as a child process, which installs the platform hook and
 * then crashes in the way CRASH_AS names. The parent checks the error records that crash left
 * behind. main branches on CRASH_AS before any QCoreApplication exists, so the child never enters
 * the test framework. The parent points APPDATA and the executable path into a temporary folder so
 * both log copies land there. It then matches each copy against the exact record layout and
 * compares the captured error text with the expected signal.
 */
#include "core/errorlog.h"
#include "app/hooks.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdlib>

using namespace tarvo;

namespace {

// A real fault, not the undefined behaviour sanitizer's report of it (that exits normally).
__attribute__((no_sanitize("undefined"))) void writeThroughNull()
{
    // volatile keeps the compiler from dropping the store, so the write really faults.
    volatile int *nowhere = nullptr;
    *nowhere = 1;
}

// The child: the platform hook, then the crash its argument names.
[[noreturn]] void crashAs(const QByteArray &how)
{
    // Set before the hook is installed, so the installation copy of the log goes to the install
    // folder inside the parent's temporary directory.
    errorlog::setExecutablePathForTesting(qEnvironmentVariable("CRASH_EXE"));
    installPlatformHook();
    if (how == "segv") {
        writeThroughNull();
    } else if (how == "ill") {
        __builtin_trap();
    } else if (how == "fpe") {
        std::raise(SIGFPE);
    } else if (how == "overflow") {
        // Unbounded recursion: the record must still be written, from the handler's own stack.
        struct Deep {
            static int down(int n)
            {
                static volatile int limit = 1 << 30; // never reached: the stack ends first
                // Each call takes at least a 4096-byte frame, so the stack runs out after a
                // bounded depth. The volatile pad, used in the return value, keeps the recursion
                // from being turned into a loop or dropped.
                volatile char pad[4096];
                pad[0] = char(n);
                return n < limit ? down(n + 1) + pad[0] : 0;
            }
        };
        Deep::down(0);
    }
    // Reached only when CRASH_AS names no known crash: a normal exit with status 0, which fails
    // the parent's CrashExit check.
    std::_Exit(0);
}

QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

// A crashing child leaves one record in both copies of the error log and dies of its signal.
class TestCrashRecord : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void crashLeavesARecord_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("error");
        QTest::newRow("null write") << "segv" << "fatal signal 11 (SIGSEGV)";
        QTest::newRow("trap") << "ill" << "fatal signal 4 (SIGILL)";
        QTest::newRow("arithmetic") << "fpe" << "fatal signal 8 (SIGFPE)";
        QTest::newRow("stack overflow") << "overflow" << "fatal signal 11 (SIGSEGV)";
    }

    void crashLeavesARecord()
    {
        QFETCH(QString, how);
        QFETCH(QString, error);
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath("install/bin")));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("APPDATA", dir.filePath("appdata"));
        env.insert("CRASH_EXE", dir.filePath("install/bin/tarvo-terminal"));
        env.insert("CRASH_AS", how);
        // Keeps the address sanitizer, when built in, from taking these signals itself and exiting
        // before the platform hook writes its record.
        env.insert("ASAN_OPTIONS", "handle_segv=0:handle_sigill=0:handle_sigfpe=0:handle_abort=0");
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        // Capture 1 is the optional microseconds of the timestamp, so the error text is capture 2.
        static const QRegularExpression record(QStringLiteral(
            R"(^----- ERROR \[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})?\] -----\n)"
            R"(Source     : Platform hook\n)"
            R"(Error      : (.+)\n)"
            R"(StackTrace :( 0x[0-9a-f]+)+\n)"
            R"(---------------------------\n\n$)"));
        // The user copy under APPDATA/tarvona, and the installation copy in the folder above the
        // executable's bin.
        for (const QString &log : {dir.filePath("appdata/tarvona/tarvo_error.txt"), dir.filePath("install/tarvo_error.txt")}) {
            const QString text = readAll(log);
            const auto match = record.match(text);
            QVERIFY2(match.hasMatch(), qPrintable(log + QLatin1String(":\n") + text));
            QCOMPARE(match.captured(2), error);
        }
        // The hook also prints the record on standard error, which QProcess collected from the
        // child.
        const QString console = QString::fromUtf8(child.readAllStandardError());
        QVERIFY2(console.contains("Error      : " + error), qPrintable(console));
    }
};

int main(int argc, char **argv)
{
    const QByteArray how = qgetenv("CRASH_AS");
    if (!how.isEmpty())
        crashAs(how);
    QCoreApplication app(argc, argv);
    TestCrashRecord test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crashrecord.moc"
