#include "app/hooks.h"

#include "core/errorlog.h"
#include "core/stacktrace.h"

#include <QRegularExpression>
#include <QtGlobal>

#include <csignal>
#include <cstdlib>
#include <exception>

namespace tarvo {

namespace {

QtMessageHandler g_previous = nullptr;
thread_local bool g_inHook = false;

// Warnings are noisy in Qt; these few mean our code misused an API and is now wrong.
bool isFaultWarning(const QString &message)
{
    static const QRegularExpression faults(QStringLiteral(
        R"(^QObject::connect: (No such|Cannot)|^QPainter::begin|^QSqlQuery::|^QSqlDatabase|^QTimer can only|^QObject::startTimer)"));
    return faults.match(message).hasMatch();
}

void toolkitHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (g_previous)
        g_previous(type, context, message);
    const bool logIt = type == QtCriticalMsg || type == QtFatalMsg || (type == QtWarningMsg && isFaultWarning(message));
    if (!logIt || g_inHook)
        return;
    g_inHook = true;
    const StackTrace stack = StackTrace::capture(1);
    logError(message, QStringLiteral("%1 → %2").arg(QLatin1String(kToolkitHookSource), extractSourceLocation(stack)),
             stack);
    g_inHook = false;
}

void onTerminate()
{
    const StackTrace stack = StackTrace::capture(0);
    QString what = QStringLiteral("std::terminate called");
    if (auto failure = std::current_exception()) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &e) {
            what = QString::fromUtf8(e.what());
        } catch (...) {
            what = QStringLiteral("unknown failure");
        }
    }
    logError(what, QStringLiteral("%1 → %2").arg(QLatin1String(kPlatformHookSource), extractSourceLocation(stack)),
             stack);
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

void onFatalSignal(int sig)
{
    // The process is going down either way; one best-effort record, then the default action.
    std::signal(sig, SIG_DFL);
    static volatile sig_atomic_t once = 0;
    if (!once) {
        once = 1;
        const StackTrace stack = StackTrace::capture(0);
        logError(QStringLiteral("fatal signal %1").arg(sig),
                 QStringLiteral("%1 → %2").arg(QLatin1String(kPlatformHookSource), extractSourceLocation(stack)),
                 stack);
    }
    std::raise(sig);
}

} // namespace

void installToolkitHook() { g_previous = qInstallMessageHandler(toolkitHandler); }

void installPlatformHook()
{
    std::set_terminate(onTerminate);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        std::signal(sig, onFatalSignal);
}

} // namespace tarvo
