#pragma once

#include "net/cookiejar.h"

#include <QCoro/QCoroTask>
#include <QJsonValue>
#include <QString>

#include <chrono>
#include <optional>

class QNetworkAccessManager;

namespace tarvo {

struct RequestOptions {
    std::optional<int> receiveTimeoutMs; // none: the client's default time-out
};

// The one HTTP client. Every request goes to the backend origin + path, JSON in and out,
// with the in-memory cookie jar. A status outside 200–299, no reply at all, or no reply within
// the time-out throws HttpException; a successful reply that is not JSON throws
// UnreadableReplyError. An empty successful reply gives a null value.
class DioClient {
public:
    // No request waits forever: a stopped server must not leave a screen waiting.
    static constexpr std::chrono::milliseconds kDefaultTimeout{20000};

    static DioClient &instance();

    // Tests shorten it; it applies to requests started afterwards.
    void setDefaultTimeout(std::chrono::milliseconds timeout);
    std::chrono::milliseconds defaultTimeout() const;

    QNetworkAccessManager &dio();
    CookieJar &cookieJar();
    // The backend origin setting, read at every request.
    QString origin() const;

    // `body` is sent as JSON when present (a GET may carry one).
    QCoro::Task<QJsonValue> get(QString path, std::optional<QJsonValue> body = std::nullopt,
                                RequestOptions options = {});
    QCoro::Task<QJsonValue> post(QString path, std::optional<QJsonValue> body = std::nullopt,
                                 RequestOptions options = {});

    // The "accessToken" cookie the jar would send to the origin; empty when there is none.
    QString sessionToken() const;

private:
    DioClient();
    QCoro::Task<QJsonValue> send(QByteArray verb, QString path, std::optional<QJsonValue> body,
                                 RequestOptions options);

    struct Private;
    Private *d;
};

namespace RefreshToken {
// POST /api/auth/refresh-token; the jar stores the new cookies. A failure is logged and
// otherwise swallowed: the caller goes on as if the refresh had worked.
QCoro::Task<> refreshAuthToken();
} // namespace RefreshToken

} // namespace tarvo
