/*
 * Runs under the program's own Application object instead of a plain core application. A detached
 * coroutine that throws after a wait, an exception thrown from an event handler, and a qCritical
 * message must each leave exactly one record in the user log. The event loop must keep running
 * afterwards. init deletes the user log and points APPDATA at a temporary folder before each test.
 */
#include "core/errorlog.h"
#include "app/hooks.h"
#include "app/ui/application.h"
#include "core/detached.h"
#include "core/error.h"

#include <QCoro/QCoroTimer>
#include <QtTest>

using namespace tarvo;

namespace {
QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The throw comes after the first suspension, so it escapes while the event loop resumes the
// coroutine, not during runDetached's own call.
QCoro::Task<> failAfterAWait()
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(10);
    co_await timer;
    throw Error(QStringLiteral("ticket confirmation failed"));
}

class Thrower : public QObject {
protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("handler failed");
        return QObject::event(e);
    }
};
} // namespace

// Failures that nobody awaits, and failures escaping event handlers, become one record each
// and the program goes on.
class TestZoneGuard : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir_;
    QString userLog() const { return dir_.filePath(QStringLiteral("tarvona/tarvo_error.txt")); }

private Q_SLOTS:
    void init()
    {
        QFile::remove(userLog());
        qputenv("APPDATA", dir_.path().toLocal8Bit());
        // The executable lies in a folder that does not exist, so only the user copy is written
        // and read.
        errorlog::setExecutablePathForTesting(dir_.filePath(QStringLiteral("nowhere/bin/exe")));
    }

    void detachedTaskFailureIsLoggedOnce()
    {
        runDetached(failAfterAWait());
        QTRY_VERIFY(readAll(userLog()).contains(QLatin1String("Error      : ticket confirmation failed")));
        const QString text = readAll(userLog());
        QCOMPARE(text.count(QLatin1String("----- ERROR [")), 1);
        QVERIFY(text.contains(QStringLiteral("Source     : %1\n").arg(QLatin1String(kZoneGuardSource))));
        QVERIFY2(text.contains(QLatin1String("tst_zoneguard.cpp:")), qPrintable(text));

        // A zero-delay timer that still fires shows the event loop survived the failure.
        bool stillRunning = false;
        QTimer::singleShot(0, [&] { stillRunning = true; });
        QTRY_VERIFY(stillRunning);
    }

    void eventHandlerFailureIsLoggedOnce()
    {
        Thrower thrower;
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        QTRY_VERIFY(readAll(userLog()).contains(QLatin1String("Error      : handler failed")));
        QCOMPARE(readAll(userLog()).count(QLatin1String("----- ERROR [")), 1);

        bool stillRunning = false;
        QTimer::singleShot(0, [&] { stillRunning = true; });
        QTRY_VERIFY(stillRunning);
    }

    void toolkitCriticalMessagesAreLoggedWithTheirLocation()
    {
        // Installs the Qt message handler; without it qCritical would leave no record.
        installToolkitHook();
        // The line of the qCritical call; the record's source must carry this file and line.
        const int line = __LINE__ + 1;
        qCritical("paint failed");
        // Only critical messages become records, so the warning adds none and the count stays 1.
        qWarning("an ordinary warning");
        const QString text = readAll(userLog());
        QCOMPARE(text.count(QLatin1String("----- ERROR [")), 1);
        QVERIFY(text.contains(QLatin1String("Error      : paint failed\n")));
        const QString location = QStringLiteral("tst_zoneguard.cpp:%1:").arg(line);
        // The source starts with the hook's name and an arrow, and the message's location follows.
        QVERIFY2(text.contains(QStringLiteral("Source     : %1 → ").arg(QLatin1String(kToolkitHookSource))), qPrintable(text));
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Source     : .*%1").arg(QRegularExpression::escape(location)))),
                 qPrintable(text));
    }
};

int main(int argc, char **argv)
{
    Application app(argc, argv);
    TestZoneGuard test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_zoneguard.moc"
