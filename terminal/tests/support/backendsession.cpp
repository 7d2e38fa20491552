/*
 * Implements BackendSession over a TestBackend. start creates the retailer, and login signs in
 * through the shared HTTP client and fills the global session. The other methods call the
 * backend's /test/ hooks to inject failures, read the request and event logs, and drive the round
 * clock. The log helpers fetch the whole log on each call and start from an index, so a test reads
 * requestCount() before acting and passes it as `from`.
 */
#include "backendsession.h"

#include "core/session.h"
#include "net/dioclient.h"
#include "retailersession.h"

namespace tarvo::test {

BackendSession::BackendSession(TestBackend::Options options) : backend_(options) {}

bool BackendSession::start(double balance) { return startWithRetailer(backend_, username_, password_, balance); }

QString BackendSession::login()
{
    // Clearing the jar first makes the returned token come from this sign-in only.
    DioClient::instance().cookieJar().clear();
    const QJsonObject reply = signInRetailer(username_, password_);
    // A reply without userId leaves the user id at 0.
    session().userid = reply.value(QLatin1String("userId")).toInt();
    session().systemId = QStringLiteral("test-device");
    return DioClient::instance().sessionToken();
}

void BackendSession::fail(const QString &method, const QString &path, int status, const QJsonValue &body, int count)
{
    QJsonObject rule{{QStringLiteral("method"), method},
                     {QStringLiteral("path"), path},
                     {QStringLiteral("status"), status},
                     {QStringLiteral("count"), count}};
    // An undefined or null body is left out of the rule entirely.
    if (!body.isUndefined() && !body.isNull())
        rule.insert(QStringLiteral("body"), body);
    backend_.hook("POST", QStringLiteral("/test/fail"), rule);
}

int BackendSession::requestCount() { return int(backend_.hookData(QStringLiteral("/test/requests")).size()); }

int BackendSession::requestsTo(const QString &method, const QString &path, int from)
{
    const QJsonArray all = backend_.hookData(QStringLiteral("/test/requests"));
    int n = 0;
    for (int i = from; i < all.size(); ++i) {
        const QJsonObject r = all[i].toObject();
        // The comparison adds 1 for each match and 0 otherwise.
        n += r.value(QLatin1String("method")).toString() == method && r.value(QLatin1String("path")).toString() == path;
    }
    return n;
}

QList<QJsonObject> BackendSession::bodiesOf(const QString &method, const QString &path, int from)
{
    const QJsonArray all = backend_.hookData(QStringLiteral("/test/requests"));
    QList<QJsonObject> bodies;
    for (int i = from; i < all.size(); ++i) {
        const QJsonObject r = all[i].toObject();
        if (r.value(QLatin1String("method")).toString() == method && r.value(QLatin1String("path")).toString() == path)
            bodies << r.value(QLatin1String("body")).toObject();
    }
    return bodies;
}

QJsonArray BackendSession::events() { return backend_.hookData(QStringLiteral("/test/events")); }

int BackendSession::pauseRounds()
{
    const QJsonValue reply = backend_.hook("POST", QStringLiteral("/test/pause-rounds"));
    // A reply without a countdown reads as 0.
    return reply.toObject().value(QLatin1String("data")).toObject().value(QLatin1String("countdown")).toInt();
}

void BackendSession::resumeRounds() { backend_.hook("POST", QStringLiteral("/test/resume-rounds")); }

int BackendSession::tickRounds(int count)
{
    const QJsonValue reply = backend_.hook("POST", QStringLiteral("/test/tick-rounds"), {{QStringLiteral("count"), count}});
    // A missing countdown reads as -1, which never equals the 40 or 60 that callers test for.
    return reply.toObject().value(QLatin1String("data")).toObject().value(QLatin1String("countdown")).toInt(-1);
}

bool BackendSession::pauseWhileBettingOpen()
{
    const int count = pauseRounds();
    if (count >= 15 && count <= 59)
        return true;
    // Below 15: on through the draw to 40 (60 stands for the count before 59).
    return tickRounds(count + 60 - 40) == 40;
}

bool BackendSession::drawNow()
{
    const int count = pauseRounds();
    // Ticking `count` steps from `count` lands just past the draw: from 25, 25 ticks reach 60. A
    // count of 0 or less fails without ticking.
    return count > 0 && tickRounds(count) == 60;
}

} // namespace tarvo::test
