/*
 * Writes each failure as one text record to standard error and appends it to two log files, one
 * under the APPDATA folder and one two levels above the executable. logException turns a caught
 * exception into the record's text and stack; logError takes a recursive lock, formats the record
 * with a timestamp and the first stack frame belonging to the program, and reports each file it
 * could not write on standard error instead of throwing.
 */
#include "core/errorlog.h"

#include "core/error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/time.h>

#include <cstdio>
#include <mutex>

namespace tarvo {

namespace {

// When non-empty it replaces the executable's real path; only setExecutablePathForTesting sets it.
QString g_executableOverride;

constexpr auto kLogFileName = "/tarvo_error.txt";

// Frames of Qt, QCoro, the C++ runtime and libc are not the program's own.
bool isForeignFrame(const QString &line)
{
    // Matched anywhere in the line, so a library name or include path alone marks the frame as
    // foreign.
    static const QRegularExpression foreign(QStringLiteral(
        R"(libQt6|/qt6/|libqcoro|/qcoro6/|/usr/include/c\+\+/|libstdc\+\+|libgcc_s|/libc\.so|/libc-|ld-linux|/usr/lib/gcc/)"));
    return foreign.match(line).hasMatch();
}

void printChunked(const QString &text)
{
    // Long records are printed in pieces so the console does not drop them.
    constexpr qsizetype kChunk = 800;
    const QByteArray bytes = text.toUtf8();
    // Example: 2000 bytes go out as 800, 800 and 400.
    for (qsizetype i = 0; i < bytes.size(); i += kChunk)
        std::fwrite(bytes.constData() + i, 1, size_t(std::min(kChunk, bytes.size() - i)), stderr);
    std::fflush(stderr);
}

void printLine(const QString &text) { printChunked(text + QLatin1Char('\n')); }

// Returns an empty string on success, else the reason; only the user copy asks for its folder to
// be created.
QString appendTo(const QString &dir, const QByteArray &record, bool create)
{
    if (create && !QDir().mkpath(dir))
        return QStringLiteral("cannot create directory %1").arg(dir);
    if (!QFileInfo(dir).isDir())
        return QStringLiteral("directory %1 does not exist").arg(dir);
    QFile file(dir + QLatin1String(kLogFileName));
    // Append mode keeps the records of earlier runs.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return file.errorString();
    if (file.write(record) != record.size())
        return file.errorString();
    file.close();
    return {};
}

QString executablePath()
{
    if (!g_executableOverride.isEmpty())
        return g_executableOverride;
    // Works before QCoreApplication exists too.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

} // namespace

QString errorTimestamp(const QDateTime &when, int microseconds)
{
    QString text = when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // Example: 123 ms and 456 µs give ".123456"; with 0 µs the text ends at ".123", and 45 µs
    // gives ".123045".
    if (microseconds != 0)
        text += QStringLiteral("%1").arg(microseconds, 3, 10, QLatin1Char('0'));
    return text;
}

QString formatErrorRecord(const QString &timestamp, const QString &source, const QString &error,
                          const QString &location)
{
    return QStringLiteral("----- ERROR [%1] -----\n"
                          "Source     : %2\n"
                          "Error      : %3\n"
                          "StackTrace : %4\n"
                          "---------------------------\n\n")
        .arg(timestamp, source, error, location);
}

QString extractSourceLocation(const std::optional<StackTrace> &stack)
{
    static const QString unknown = QStringLiteral("Unknown location");
    if (!stack || stack->isEmpty())
        return unknown;
    // a: a file URL; b: an absolute Windows path; c: a reference into our own sources.
    static const QRegularExpression fileUrl(QStringLiteral(R"(file:///(.+?):(\d+):(\d+))"));
    static const QRegularExpression windowsPath(QStringLiteral(R"(([A-Z]:\\\S+?):(\d+):(\d+))"));
    static const QRegularExpression ownSource(QStringLiteral(R"((package:tarvo_terminal/\S+?):(\d+):(\d+))"));
    static const QRegularExpression driveLetter(QStringLiteral(R"(^[A-Za-z]:)"));

    // Frames are scanned top down and the first program frame matching any of the three forms
    // wins; foreign frames are skipped.
    const QStringList lines = stack->toString().trimmed().split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (isForeignFrame(line))
            continue;
        if (auto m = fileUrl.match(line); m.hasMatch()) {
            QString path = m.captured(1).replace(QLatin1Char('\\'), QLatin1Char('/'));
            // On Linux the third slash of the URL is the root of the path.
            if (!driveLetter.match(path).hasMatch())
                path.prepend(QLatin1Char('/'));
            return QStringLiteral("%1:%2:%3").arg(path, m.captured(2), m.captured(3));
        }
        if (auto m = windowsPath.match(line); m.hasMatch()) {
            QString path = m.captured(1).replace(QLatin1Char('\\'), QLatin1Char('/'));
            // Backslashes become slashes, so C:\src\a.cpp:3:1 gives C:/src/a.cpp:3:1.
            return QStringLiteral("%1:%2:%3").arg(path, m.captured(2), m.captured(3));
        }
        if (auto m = ownSource.match(line); m.hasMatch())
            return QStringLiteral("%1:%2:%3").arg(m.captured(1), m.captured(2), m.captured(3));
    }
    // Also reached when every frame is foreign or none matches.
    return unknown;
}

void logError(const QString &error, const QString &source, const std::optional<StackTrace> &stack,
              const std::optional<ErrorDetails> &detail)
{
    // Qt's message handler runs on any thread: one record at a time, console and files alike.
    // Recursive, as a warning raised while writing may come back through that handler.
    static std::recursive_mutex writing;
    const std::lock_guard<std::recursive_mutex> lock(writing);
    try {
        timeval tv{};
        gettimeofday(&tv, nullptr);
        // The time is split: whole milliseconds go into the date-time and the remaining
        // microseconds are passed apart, so a tv_usec of 123456 gives 123 ms and 456.
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(qint64(tv.tv_sec) * 1000 + tv.tv_usec / 1000);
        const int micros = int(tv.tv_usec % 1000);

        std::optional<StackTrace> trace = stack;
        // An explicit stack wins over the one carried in the details.
        if (!trace && detail)
            trace = detail->stack;
        const QString location = extractSourceLocation(trace);

        const QString record = formatErrorRecord(errorTimestamp(now, micros), source, error, location);
        printChunked(record);
        const QByteArray bytes = record.toUtf8();

        const QByteArray appData = qgetenv("APPDATA");
        QString failure;
        // isNull tells an unset variable from one set to an empty value; only an unset one skips
        // the user copy.
        if (appData.isNull())
            failure = QStringLiteral("environment variable APPDATA is not set");
        else
            failure = appendTo(QString::fromLocal8Bit(appData) + QStringLiteral("/tarvona"), bytes, true);
        if (!failure.isEmpty())
            printLine(QStringLiteral("Failed to write to APPDATA: ") + failure);

        // Drops the file name to get the folder, which must already exist since create is false
        // here.
        const QString installDir = errorlog::installationLogPath().section(QLatin1Char('/'), 0, -2);
        failure = installDir.isEmpty() ? QStringLiteral("executable path unknown")
                                       : appendTo(installDir, bytes, false);
        if (!failure.isEmpty())
            printLine(QStringLiteral("Failed to write to Program Files path: ") + failure);
    } catch (...) {
        std::fputs("logError: could not write a record\n", stderr);
    }
}

void logException(const std::exception_ptr &failure, const QString &source)
{
    try {
        std::rethrow_exception(failure);
    } catch (const Error &e) {
        logError(e.message(), source, e.stack());
    } catch (const std::exception &e) {
        logError(QString::fromUtf8(e.what()), source);
    } catch (...) {
        logError(QStringLiteral("unknown failure"), source);
    }
}

namespace errorlog {

QString userLogPath()
{
    const QByteArray appData = qgetenv("APPDATA");
    if (appData.isNull())
        return {};
    // The same path the user copy is written to.
    return QString::fromLocal8Bit(appData) + QStringLiteral("/tarvona") + QLatin1String(kLogFileName);
}

QString installationLogPath()
{
    const QString exe = executablePath();
    if (exe.isEmpty())
        return {};
    const QString exeDir = QFileInfo(exe).absolutePath();
    // Example: /opt/t/bin/app gives /opt/t/tarvo_error.txt.
    return QFileInfo(exeDir).absolutePath() + QLatin1String(kLogFileName);
}

void setExecutablePathForTesting(const QString &path) { g_executableOverride = path; }

} // namespace errorlog

} // namespace tarvo
