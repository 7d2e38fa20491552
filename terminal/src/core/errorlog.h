#pragma once

#include "core/stacktrace.h"

#include <QDateTime>
#include <QString>

#include <exception>
#include <optional>

namespace tarvo {

// What a toolkit hook knows about a failure: the failure's text and where it was raised.
struct ErrorDetails {
    QString exception;
    std::optional<StackTrace> stack;
};

// Sources of records written by the hooks.
inline constexpr auto kZoneGuardSource = "Zone guard";
inline constexpr auto kToolkitHookSource = "Qt message hook";
inline constexpr auto kPlatformHookSource = "Platform hook";

// Appends one record to both copies of the error log. Never throws.
void logError(const QString &error, const QString &source,
              const std::optional<StackTrace> &stack = std::nullopt,
              const std::optional<ErrorDetails> &detail = std::nullopt);
// The same for a caught exception: its text, and its own stack when it has one.
void logException(const std::exception_ptr &failure, const QString &source);

QString extractSourceLocation(const std::optional<StackTrace> &stack);

// The layout of one record.
QString formatErrorRecord(const QString &timestamp, const QString &source, const QString &error,
                          const QString &location);
QString errorTimestamp(const QDateTime &when, int microseconds);

namespace errorlog {
// The two files written for every record.
QString userLogPath();         // empty when "APPDATA" is unset
QString installationLogPath(); // two levels above the executable
// Tests point the installation copy elsewhere; empty restores the executable's own path.
void setExecutablePathForTesting(const QString &path);
} // namespace errorlog

} // namespace tarvo
