#pragma once

#include "core/error.h"

#include <QJsonValue>

namespace tarvo {

// Every failed request: a status outside 200–299, or no reply at all (status 0).
class HttpException : public Error {
public:
    HttpException(int status, QJsonValue body, QString description);

    int status() const { return status_; }
    // The decoded reply body (Undefined when there was no reply or it was not JSON).
    const QJsonValue &body() const { return body_; }
    // The client's own description of the failure.
    const QString &description() const { return description_; }

private:
    int status_;
    QJsonValue body_;
    QString description_;
};

// The text shown for a failure: the body's "message", else the client's description,
// else `fallback`.
QString failureMessage(const HttpException &failure, const QString &fallback);

} // namespace tarvo
