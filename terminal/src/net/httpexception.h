#pragma once

#include "core/error.h"

#include <QJsonValue>

namespace tarvo {

// What went wrong with a request, as far as the retailer needs to know.
enum class FailureKind {
    Status,      // the server answered with a status outside 200–299
    Unreachable, // no connection (refused, unknown host, no network)
    Secure,      // the secure connection was refused (certificate, handshake)
    Timeout,     // no answer within the request's time-out
    Lost,        // the connection ended before the reply was complete
};

// Every failed request: a status outside 200–299, or no reply at all (status 0).
class HttpException : public Error {
public:
    // `detail` is the client's full text (it may name the server's address): for the error log only.
    HttpException(int status, QJsonValue body, FailureKind kind, QString detail);

    int status() const { return status_; }
    // The decoded reply body (Undefined when there was no reply or it was not JSON).
    const QJsonValue &body() const { return body_; }
    FailureKind kind() const { return kind_; }
    // The short text a retailer reads for this kind of failure; never an address.
    QString description() const;
    const QString &detail() const { return detail_; }

private:
    int status_;
    QJsonValue body_;
    FailureKind kind_;
    QString detail_;
};

// A reply with a status in 200–299 whose body is not JSON: the server answered, but what it said
// cannot be read. Not an HTTP failure, so it is never answered with a token refresh.
class UnreadableReplyError : public Error {
public:
    explicit UnreadableReplyError(const QString &what);
};

QString failureDescription(FailureKind kind, int status);

// The text shown for a failure: the body's "message", else the short description, else
// `fallback`.
QString failureMessage(const HttpException &failure, const QString &fallback);

} // namespace tarvo
