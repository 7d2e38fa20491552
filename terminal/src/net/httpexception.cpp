/*
 * Builds the texts for failed requests: a log summary from the status and detail, a short
 * description for each failure kind, and the message to show, which prefers the server's own
 * "message".
 */
#include "net/httpexception.h"

#include <QJsonObject>

namespace tarvo {

namespace {
QString summary(int status, const QString &detail)
{
    // Status 0 means there was no reply. summary(0, "timed out") gives "HTTP request failed: timed
    // out", while summary(500, "x") gives "HTTP 500: x".
    return status > 0 ? QStringLiteral("HTTP %1: %2").arg(status).arg(detail)
                      : QStringLiteral("HTTP request failed: %1").arg(detail);
}
} // namespace

HttpException::HttpException(int status, QJsonValue body, FailureKind kind, QString detail)
    : Error(summary(status, detail), 1), status_(status), body_(std::move(body)), kind_(kind),
      detail_(std::move(detail))
{
}

QString HttpException::description() const { return failureDescription(kind_, status_); }

UnreadableReplyError::UnreadableReplyError(const QString &what)
    : Error(QStringLiteral("Unreadable reply: ") + what, 1)
{
}

QString failureDescription(FailureKind kind, int status)
{
    switch (kind) {
    case FailureKind::Status:
        return QStringLiteral("Server error (HTTP %1)").arg(status);
    case FailureKind::Unreachable:
        return QStringLiteral("Cannot reach the server");
    case FailureKind::Secure:
        return QStringLiteral("Secure connection refused");
    case FailureKind::Timeout:
        return QStringLiteral("No answer in time");
    case FailureKind::Lost:
        return QStringLiteral("Connection lost");
    }
    // Reached only for a value outside the listed enumerators, which gets the Lost text.
    return QStringLiteral("Connection lost");
}

QString failureMessage(const HttpException &failure, const QString &fallback)
{
    // An empty or non-text "message" says nothing to the retailer; the next source is used.
    const QJsonValue message = failure.body().toObject().value(QLatin1String("message"));
    if (message.isString() && !message.toString().isEmpty())
        return message.toString();
    // The description comes from the kind and, for Status, the status number.
    const QString description = failure.description();
    return description.isEmpty() ? fallback : description;
}

} // namespace tarvo
