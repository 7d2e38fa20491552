#include "app/hooks.h"

#include "core/errorlog.h"
#include "core/stacktrace.h"

#include <QRegularExpression>
#include <QtGlobal>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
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

// The crash record is written from a signal handler, where the allocator, stdio, Qt and the
// debug-info reader may be the very things that broke. Everything it needs is prepared when the
// hook is installed; the handler only formats digits into a fixed buffer and calls write(2).
struct CrashRecordPlan {
    char userLog[1024] = {};
    char installLog[1024] = {};
    long utcOffsetSeconds = 0; // local time at installation; a later change of zone is not followed
};
CrashRecordPlan g_crash;
char g_crashBuffer[4096];
alignas(16) char g_altStack[64 * 1024];

struct Writer {
    char *out;
    char *end;
    void text(const char *s)
    {
        while (*s && out < end)
            *out++ = *s++;
    }
    void number(unsigned long long n, int width = 1, int base = 10)
    {
        char digits[24];
        int count = 0;
        do {
            const int d = int(n % unsigned(base));
            digits[count++] = char(d < 10 ? '0' + d : 'a' + d - 10);
            n /= unsigned(base);
        } while (n && count < 24);
        while (count < width && count < 24)
            digits[count++] = '0';
        while (count && out < end)
            *out++ = digits[--count];
    }
};

const char *signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian), integer arithmetic only.
void civilFromDays(long long z, long long &y, unsigned &m, unsigned &d)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = (long long)yoe + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

void writeTimestamp(Writer &w)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const long long local = (long long)now.tv_sec + g_crash.utcOffsetSeconds;
    long long days = local / 86400;
    long long secs = local % 86400;
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    long long y = 0;
    unsigned m = 0, d = 0;
    civilFromDays(days, y, m, d);
    const long micros = now.tv_nsec / 1000;
    w.number((unsigned long long)y, 4);
    w.text("-");
    w.number(m, 2);
    w.text("-");
    w.number(d, 2);
    w.text("T");
    w.number((unsigned long long)(secs / 3600), 2);
    w.text(":");
    w.number((unsigned long long)(secs / 60 % 60), 2);
    w.text(":");
    w.number((unsigned long long)(secs % 60), 2);
    w.text(".");
    w.number((unsigned long long)(micros / 1000), 3);
    if (micros % 1000)
        w.number((unsigned long long)(micros % 1000), 3);
}

void appendRecord(const char *path, const char *record, size_t size)
{
    if (!path[0])
        return;
    const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, record + done, size - done);
        if (n <= 0)
            break;
        done += size_t(n);
    }
    ::close(fd);
}

void onFatalSignal(int sig)
{
    // Installed with SA_RESETHAND: a second fault inside this handler takes the default action.
    void *frames[64];
    const int count = backtrace(frames, 64); // loaded at installation, so it neither allocates nor loads
    Writer w{g_crashBuffer, g_crashBuffer + sizeof g_crashBuffer - 1};
    w.text("----- ERROR [");
    writeTimestamp(w);
    w.text("] -----\nSource     : ");
    w.text(kPlatformHookSource);
    w.text("\nError      : fatal signal ");
    w.number(unsigned(sig));
    w.text(" (");
    w.text(signalName(sig));
    w.text(")\nStackTrace :");
    for (int i = 0; i < count; ++i) {
        w.text(" 0x");
        w.number(reinterpret_cast<uintptr_t>(frames[i]), 1, 16);
    }
    w.text("\n---------------------------\n\n");
    const size_t size = size_t(w.out - g_crashBuffer);
    (void)!::write(STDERR_FILENO, g_crashBuffer, size);
    appendRecord(g_crash.userLog, g_crashBuffer, size);
    appendRecord(g_crash.installLog, g_crashBuffer, size);
    ::raise(sig); // the default action, now that the handler is reset
}

void copyPath(char (&to)[1024], const QString &path)
{
    const QByteArray bytes = QFile::encodeName(path);
    const size_t n = std::min(size_t(bytes.size()), sizeof to - 1);
    std::memcpy(to, bytes.constData(), n);
    to[n] = '\0';
}

void prepareCrashRecord()
{
    const QString userLog = errorlog::userLogPath();
    if (!userLog.isEmpty())
        QDir().mkpath(QFileInfo(userLog).absolutePath()); // the handler cannot create folders
    copyPath(g_crash.userLog, userLog);
    const QString installLog = errorlog::installationLogPath();
    // The installation folder is never created; no file is made where there is no folder.
    copyPath(g_crash.installLog, QFileInfo(QFileInfo(installLog).absolutePath()).isDir() ? installLog : QString());
    g_crash.utcOffsetSeconds = QDateTime::currentDateTime().offsetFromUtc();
    void *warmUp[4];
    backtrace(warmUp, 4);
}

} // namespace

void installToolkitHook() { g_previous = qInstallMessageHandler(toolkitHandler); }

void installPlatformHook()
{
    std::set_terminate(onTerminate);
    prepareCrashRecord();
    // Its own stack, so that a stack overflow still gets its record.
    stack_t alternate{};
    alternate.ss_sp = g_altStack;
    alternate.ss_size = sizeof g_altStack;
    sigaltstack(&alternate, nullptr);
    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        sigaction(sig, &action, nullptr);
}

} // namespace tarvo
