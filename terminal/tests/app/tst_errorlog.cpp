/*
 * Tests for the error log: the record layout, the timestamp format, and writing two copies, one
 * under APPDATA/tarvona and one in the folder above the executable's bin. They also cover what
 * happens when either location is unusable, how a source location is picked out of a stack trace,
 * and that records from concurrent threads stay whole. init wipes the temporary folder and
 * re-points APPDATA and the executable path before every test, so each test starts with no log
 * files.
 */
#include "core/errorlog.h"
#include "core/error.h"

#include <QtTest>

using namespace tarvo;

namespace {
QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Counts records by their header marker, so an error text containing that marker would count
// twice.
int recordCount(const QString &text) { return int(text.count(QStringLiteral("----- ERROR ["))); }

// Captures what the error log prints on the console.
struct StderrCapture {
    // Flushes buffered C output first so that earlier text does not land in the capture. The
    // original descriptor is kept in saved, and stop must be called once to put the console back.
    StderrCapture()
    {
        fflush(stderr);
        saved = dup(fileno(stderr));
        file.open();
        dup2(file.handle(), fileno(stderr));
    }
    QString stop()
    {
        fflush(stderr);
        dup2(saved, fileno(stderr));
        close(saved);
        // The redirected writes share the file's offset and left it at the end, so rewind before
        // reading.
        file.seek(0);
        return QString::fromUtf8(file.readAll());
    }
    int saved = -1;
    QTemporaryFile file;
};
} // namespace

class TestErrorLog : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir_;
    QString appData() const { return dir_.filePath(QStringLiteral("appdata")); }
    QString exe() const { return dir_.filePath(QStringLiteral("install/bin/tarvo-terminal")); }
    QString userLog() const { return appData() + QStringLiteral("/tarvona/tarvo_error.txt"); }
    QString installLog() const { return dir_.filePath(QStringLiteral("install/tarvo_error.txt")); }

private Q_SLOTS:
    void init()
    {
        // removeRecursively deletes the folder itself along with earlier tests' logs; mkpath then
        // recreates it with install/bin, so the installation copy has a folder to go into.
        QDir(dir_.path()).removeRecursively();
        QDir().mkpath(dir_.filePath(QStringLiteral("install/bin")));
        qputenv("APPDATA", appData().toLocal8Bit());
        // With the executable at install/bin/tarvo-terminal, the installation copy is
        // install/tarvo_error.txt.
        errorlog::setExecutablePathForTesting(exe());
    }

    // An empty path returns the log to the real executable's location.
    void cleanupTestCase() { errorlog::setExecutablePathForTesting({}); }

    void recordLayout()
    {
        const QString record = formatErrorRecord(QStringLiteral("2026-12-15T10:20:30.123"), QStringLiteral("main()"),
                                                 QStringLiteral("App started"), QStringLiteral("Unknown location"));
        QCOMPARE(record, QStringLiteral("----- ERROR [2026-12-15T10:20:30.123] -----\n"
                                        "Source     : main()\n"
                                        "Error      : App started\n"
                                        "StackTrace : Unknown location\n"
                                        "---------------------------\n\n"));
    }

    void timestamp_data()
    {
        QTest::addColumn<int>("micros");
        QTest::addColumn<QString>("expected");
        // Milliseconds always take three digits (89 becomes 089). Microseconds are added as three
        // zero-padded digits only when nonzero: 7 becomes 007, 450 stays 450.
        QTest::newRow("no microseconds") << 0 << QStringLiteral("2026-03-04T05:06:07.089");
        QTest::newRow("microseconds") << 7 << QStringLiteral("2026-03-04T05:06:07.089007");
        QTest::newRow("three digits") << 450 << QStringLiteral("2026-03-04T05:06:07.089450");
    }
    void timestamp()
    {
        QFETCH(int, micros);
        QFETCH(QString, expected);
        const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7, 89));
        QCOMPARE(errorTimestamp(when, micros), expected);
    }

    void writesBothCopiesAndCreatesUserFolder()
    {
        // init left no APPDATA folder, so logError itself must create it and tarvona inside it.
        QVERIFY(!QFileInfo::exists(appData()));
        logError(QStringLiteral("first"), QStringLiteral("test"));
        logError(QStringLiteral("second"), QStringLiteral("test"));
        for (const QString &path : {userLog(), installLog()}) {
            const QString text = readAll(path);
            QCOMPARE(recordCount(text), 2);
            QVERIFY(text.contains(QLatin1String("Error      : first\n")));
            QVERIFY(text.endsWith(QLatin1String("---------------------------\n\n")));
            static const QRegularExpression header(
                QStringLiteral(R"(^----- ERROR \[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})?\] -----$)"),
                QRegularExpression::MultilineOption);
            QCOMPARE(text.count(header), 2);
        }
    }

    void unsetAppDataWritesOnlyTheInstallationCopy()
    {
        qunsetenv("APPDATA");
        StderrCapture capture;
        logError(QStringLiteral("boom"), QStringLiteral("test"));
        const QString console = capture.stop();
        // Only the user copy fails when APPDATA is unset; the failure is reported on the console
        // and the installation copy is still written.
        QVERIFY(console.contains(QLatin1String("Failed to write to APPDATA: ")));
        QVERIFY(!console.contains(QLatin1String("Failed to write to Program Files path")));
        QCOMPARE(recordCount(readAll(installLog())), 1);
        QVERIFY(!QFileInfo::exists(userLog()));
    }

    void missingInstallationFolderIsNotCreated()
    {
        // The executable's install folder does not exist. The log does not create it: that copy
        // fails with a console message, while the user copy is written.
        errorlog::setExecutablePathForTesting(dir_.filePath(QStringLiteral("gone/bin/tarvo-terminal")));
        StderrCapture capture;
        logError(QStringLiteral("boom"), QStringLiteral("test"));
        const QString console = capture.stop();
        QVERIFY(console.contains(QLatin1String("Failed to write to Program Files path: ")));
        QVERIFY(!QFileInfo::exists(dir_.filePath(QStringLiteral("gone"))));
        QCOMPARE(recordCount(readAll(userLog())), 1);
    }

    void extractSourceLocation_data()
    {
        QTest::addColumn<QString>("trace");
        QTest::addColumn<QString>("expected");
        // A location is taken from the first frame with a file URL (prefix removed, backslashes
        // turned to slashes), a drive path, or a package reference. Frames under system library or
        // header paths and under Program Files are skipped, and no usable frame gives Unknown
        // location.
        QTest::newRow("file url, linux path")
            << "#0 tarvo::Foo::bar() (file:///work/src/foo.cpp:12:7)\n#1 main (file:///work/src/main.cpp:3:1)"
            << "/work/src/foo.cpp:12:7";
        QTest::newRow("file url, windows drive")
            << "#0 Foo (file:///C:/Users/dev/src/foo.dart:40:5)" << "C:/Users/dev/src/foo.dart:40:5";
        QTest::newRow("file url with backslashes")
            << "#0 Foo (file:///C:\\src\\foo.dart:4:5)" << "C:/src/foo.dart:4:5";
        QTest::newRow("windows path")
            << "#0 Foo (C:\\Program Files\\x.cpp:1:2)\n#1 Bar (D:\\src\\bar.cpp:10:20)" << "D:/src/bar.cpp:10:20";
        QTest::newRow("own source reference")
            << "#0 f (package:tarvo_terminal/session/auth.dart:77:9)" << "package:tarvo_terminal/session/auth.dart:77:9";
        QTest::newRow("toolkit and runtime frames skipped")
            << "#0 QObject::event (/usr/lib/x86_64-linux-gnu/libQt6Core.so.6)\n"
               "#1 std::function (file:///usr/include/c++/12/bits/std_function.h:591:9)\n"
               "#2 tarvo::Screen::tap() (file:///work/src/screen.cpp:88:3)"
            << "/work/src/screen.cpp:88:3";
        QTest::newRow("only foreign frames")
            << "#0 QObject::event (/usr/lib/x86_64-linux-gnu/libQt6Core.so.6)\n#1 __libc_start_main (/lib/x86_64-linux-gnu/libc.so.6)"
            << "Unknown location";
        QTest::newRow("no location at all") << "#0 unknown (no source)" << "Unknown location";
        QTest::newRow("first match wins over later frames")
            << "#0 a (file:///x/a.cpp:1:1)\n#1 b (C:\\b.cpp:2:2)" << "/x/a.cpp:1:1";
    }
    void extractSourceLocation()
    {
        QFETCH(QString, trace);
        QFETCH(QString, expected);
        QCOMPARE(tarvo::extractSourceLocation(StackTrace::fromText(trace)), expected);
    }

    void noTraceIsUnknownLocation()
    {
        // Both no trace at all and an empty trace give the fallback text.
        QCOMPARE(tarvo::extractSourceLocation(std::nullopt), QStringLiteral("Unknown location"));
        QCOMPARE(tarvo::extractSourceLocation(StackTrace()), QStringLiteral("Unknown location"));
    }

    void ownFailureCarriesTheLineWhereItWasRaised()
    {
        // Points at the throw two lines down. The stack the Error carries must resolve to an
        // absolute path ending in this file and that line.
        const int line = __LINE__ + 2;
        try {
            throw Error(QStringLiteral("raised here"));
        } catch (const Error &e) {
            const QString location = tarvo::extractSourceLocation(e.stack());
            QVERIFY2(location.startsWith(QLatin1Char('/')), qPrintable(location));
            QVERIFY2(location.contains(QStringLiteral("/tst_errorlog.cpp:%1:").arg(line)), qPrintable(location));
        }
    }

    void detailStackIsUsedWhenNoStackIsGiven()
    {
        // The stack argument is nullopt, so logError falls back to the trace inside the details.
        logError(QStringLiteral("boom"), QStringLiteral("hook"), std::nullopt,
                 ErrorDetails{QStringLiteral("boom"), StackTrace::fromText(QStringLiteral("#0 f (file:///a/b.cpp:1:2)"))});
        QVERIFY(readAll(userLog()).contains(QLatin1String("StackTrace : /a/b.cpp:1:2\n")));
    }

    // Records from several threads (Qt's message handler runs on any) never interleave, on the
    // console or in the files.
    void recordsFromManyThreadsStayWhole()
    {
        // 6 threads × 5 calls gives 30 records, each with a 4000-character error made of one
        // letter per thread.
        constexpr int kThreads = 6;
        constexpr int kEach = 5;
        StderrCapture capture;
        QList<QThread *> threads;
        for (int t = 0; t < kThreads; ++t) {
            // Long texts: the console prints them in several pieces.
            const QString text = QString(4000, QChar(u'a' + t));
            threads << QThread::create([text] {
                for (int i = 0; i < kEach; ++i)
                    logError(text, QStringLiteral("thread"));
            });
        }
        for (QThread *thread : threads)
            thread->start();
        for (QThread *thread : threads) {
            QVERIFY(thread->wait(60000));
            delete thread;
        }
        const QString console = capture.stop();
        // The backreference with {3999} matches only 4000 identical letters, so a record cut into
        // by another thread's output fails to match. Whole matches equal to the header count means
        // no record was split.
        static const QRegularExpression whole(QStringLiteral(
            R"(----- ERROR \[[^\]]+\] -----\nSource     : thread\nError      : ([a-z])\1{3999}\nStackTrace : Unknown location\n-{27}\n\n)"));
        for (const QString &text : {console, readAll(userLog()), readAll(installLog())}) {
            QCOMPARE(recordCount(text), kThreads * kEach);
            int wholeRecords = 0;
            for (auto it = whole.globalMatch(text); it.hasNext(); it.next())
                ++wholeRecords;
            QCOMPARE(wholeRecords, kThreads * kEach);
        }
    }
};

// Runs without a GUI application.
QTEST_GUILESS_MAIN(TestErrorLog)
#include "tst_errorlog.moc"
