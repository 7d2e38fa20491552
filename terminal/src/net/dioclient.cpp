/*
 * Implements the single HTTP client. One never-destroyed instance owns a network manager and the
 * cookie jar. send builds each request from the current backend origin plus the path. It first
 * waits for the HTTP overrides to settle, then applies their SSL configuration and a transfer
 * time-out, and sends the request with or without a JSON body. A 2xx reply is decoded as JSON; any
 * other result becomes an HttpException classified by kindOf.
 */
#include "net/dioclient.h"

#include "net/backendorigin.h"
#include "core/errorlog.h"
#include "net/httpexception.h"
#include "net/httpoverrides.h"
#include "net/jsonbody.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <memory>

namespace tarvo {

namespace {

// Lets unique_ptr release a reply through deleteLater, which deletes it via the event loop rather
// than at once.
struct DeleteLater {
    void operator()(QObject *o) const { o->deleteLater(); }
};

// Any positive HTTP status means the server answered, so it counts as Status whatever the network
// error. For example, a 404 that arrives with ContentNotFoundError is Status.
FailureKind kindOf(QNetworkReply::NetworkError error, int status)
{
    if (status > 0)
        return FailureKind::Status;
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return FailureKind::Unreachable;
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::InsecureRedirectError:
        return FailureKind::Secure;
    // The transfer time-out aborts the reply; nothing else here cancels one.
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::OperationCanceledError:
        return FailureKind::Timeout;
    // Any error not listed, such as the remote host closing mid-reply, counts as Lost.
    default:
        return FailureKind::Lost;
    }
}

} // namespace

struct DioClient::Private {
    QNetworkAccessManager *dio = nullptr;
    CookieJar *cookieJar = nullptr;
    std::chrono::milliseconds defaultTimeout = DioClient::kDefaultTimeout;
};

DioClient &DioClient::instance()
{
    // Lives until the process ends; never destroyed, so no reply outlives its manager.
    static DioClient *client = new DioClient;
    return *client;
}

// Neither the manager nor the jar is ever deleted; the jar goes with the manager, which lasts as
// long as the process.
DioClient::DioClient() : d(new Private)
{
    d->dio = new QNetworkAccessManager;
    d->cookieJar = new CookieJar;
    d->dio->setCookieJar(d->cookieJar); // the manager owns the jar
}

void DioClient::setDefaultTimeout(std::chrono::milliseconds timeout) { d->defaultTimeout = timeout; }

std::chrono::milliseconds DioClient::defaultTimeout() const { return d->defaultTimeout; }

QNetworkAccessManager &DioClient::dio() { return *d->dio; }

CookieJar &DioClient::cookieJar() { return *d->cookieJar; }

QString DioClient::origin() const { return backendOrigin(); }

QCoro::Task<QJsonValue> DioClient::get(QString path, std::optional<QJsonValue> body, RequestOptions options)
{
    return send("GET", std::move(path), std::move(body), options);
}

QCoro::Task<QJsonValue> DioClient::post(QString path, std::optional<QJsonValue> body, RequestOptions options)
{
    return send("POST", std::move(path), std::move(body), options);
}

QCoro::Task<QJsonValue> DioClient::send(QByteArray verb, QString path, std::optional<QJsonValue> body,
                                         RequestOptions options)
{
    // The wait happens only while the overrides are unsettled, so later requests skip the
    // suspension.
    if (!MyHttpOverrides::isSettled()) {
        QCoro::Task<> settling = MyHttpOverrides::settled();
        co_await settling;
    }
    QNetworkRequest request(QUrl(origin() + path));
    request.setSslConfiguration(MyHttpOverrides::sslConfiguration());
    // A per-request receiveTimeoutMs wins; otherwise the default in force at the time of the call
    // applies, 20000 ms unless changed.
    request.setTransferTimeout(options.receiveTimeoutMs.value_or(int(d->defaultTimeout.count())));
    QByteArray data;
    if (body) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        data = encodeJson(*body);
    }
    // sendCustomRequest carries a body with any verb, a GET's included.
    std::unique_ptr<QNetworkReply, DeleteLater> reply(
        body ? d->dio->sendCustomRequest(request, verb, data)
             : (verb == "GET" ? d->dio->get(request) : d->dio->sendCustomRequest(request, verb, QByteArray())));
    // Suspends until the reply finishes. The unique_ptr releases the reply on every exit, the
    // throws below included.
    co_await reply.get();

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // With no status attribute, as when no connection was made, status is 0, and kindOf then goes
    // by the network error.
    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    const QByteArray bytes = reply->isReadable() ? reply->readAll() : QByteArray();
    // Success needs both no network error and a 2xx status. A 304 with no error still fails, with
    // the detail "Unexpected HTTP status 304".
    const bool ok = reply->error() == QNetworkReply::NoError && status >= 200 && status <= 299;
    if (ok) {
        if (auto decoded = decodeReplyBody(bytes))
            co_return *decoded;
        throw UnreadableReplyError(QStringLiteral("%1 %2 answered %3 with a body that is not JSON")
                                       .arg(QString::fromLatin1(verb), path)
                                       .arg(status));
    }
    const QString detail = reply->error() != QNetworkReply::NoError
                               ? reply->errorString()
                               : QStringLiteral("Unexpected HTTP status %1").arg(status);
    // An error body that is not JSON becomes Undefined; a JSON body is kept, so callers can read
    // the server's message.
    throw HttpException(status, decodeJson(bytes).value_or(QJsonValue(QJsonValue::Undefined)),
                        kindOf(reply->error(), status), detail);
}

QString DioClient::sessionToken() const
{
    // Looks the cookie up as the jar would send it to the origin's root path.
    return d->cookieJar->value(QUrl(origin() + QLatin1Char('/')), QStringLiteral("accessToken"));
}

namespace RefreshToken {

QCoro::Task<> refreshAuthToken()
{
    try {
        co_await DioClient::instance().post(QStringLiteral("/api/auth/refresh-token"));
    } catch (...) {
        logException(std::current_exception(), QStringLiteral("RefreshToken.refreshAuthToken"));
    }
}

} // namespace RefreshToken

} // namespace tarvo
