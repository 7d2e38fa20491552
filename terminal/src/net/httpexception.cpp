#include "net/httpexception.h"

#include <QJsonObject>

namespace tarvo {

namespace {
QString summary(int status, const QString &description)
{
    return status > 0 ? QStringLiteral("HTTP %1: %2").arg(status).arg(description)
                      : QStringLiteral("HTTP request failed: %1").arg(description);
}
} // namespace

HttpException::HttpException(int status, QJsonValue body, QString description)
    : Error(summary(status, description), 1), status_(status), body_(std::move(body)),
      description_(std::move(description))
{
}

QString failureMessage(const HttpException &failure, const QString &fallback)
{
    // An empty or non-text "message" says nothing to the retailer; the next source is used.
    const QJsonValue message = failure.body().toObject().value(QLatin1String("message"));
    if (message.isString() && !message.toString().isEmpty())
        return message.toString();
    if (!failure.description().isEmpty())
        return failure.description();
    return fallback;
}

} // namespace tarvo
