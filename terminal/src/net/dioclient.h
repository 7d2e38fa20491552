#pragma once

#include <QCoro/QCoroTask>
#include <QJsonValue>
#include <QString>

#include <optional>

class QNetworkAccessManager;
class QNetworkCookieJar;

namespace tarvo {

struct RequestOptions {
    std::optional<int> receiveTimeoutMs; // none: wait until the server or the connection ends it
};

// The one HTTP client. Every request goes to the backend origin + path, JSON in and out,
// with the in-memory cookie jar. A status outside 200–299 or no reply throws HttpException.
class DioClient {
public:
    static DioClient &instance();

    QNetworkAccessManager &dio();
    QNetworkCookieJar &cookieJar();
    QString origin() const;

    // `body` is sent as JSON when present (a GET may carry one).
    QCoro::Task<QJsonValue> get(const QString &path, std::optional<QJsonValue> body = std::nullopt,
                                RequestOptions options = {});
    QCoro::Task<QJsonValue> post(const QString &path, std::optional<QJsonValue> body = std::nullopt,
                                 RequestOptions options = {});

    // The "accessToken" cookie the jar would send to the origin; empty when there is none.
    QString sessionToken() const;

private:
    DioClient();
    struct Private;
    Private *d;
};

namespace RefreshToken {
// POST /api/auth/refresh-token; stores the new cookies; every failure is swallowed.
QCoro::Task<> refreshAuthToken();
} // namespace RefreshToken

} // namespace tarvo
