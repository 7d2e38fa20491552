/*
 * Starts a backend with one retailer and signs that retailer in through the app's own HTTP client.
 */
#include "net/backendorigin.h"
#include "retailersession.h"

#include "app/config.h"
#include "awaittask.h"
#include "net/dioclient.h"
#include "net/httpoverrides.h"
#include "testbackend.h"

namespace tarvo::test {

bool startWithRetailer(TestBackend &backend, const QString &user, const QString &password, double balance)
{
    if (!backend.start() || !backend.createRetailer(user, password, balance))
        return false;
    // The origin and the certificate authority are only known after start() succeeds, so the
    // client is pointed at them last.
    setBackendOrigin(backend.origin());
    MyHttpOverrides::install(backend.caFile());
    return true;
}

QJsonObject signInRetailer(const QString &user, const QString &password)
{
    // systemId is sent as a JSON null, not left out.
    const QJsonObject body{{"username", user}, {"password", password}, {"systemId", QJsonValue::Null}};
    return awaitTask(DioClient::instance().post(QStringLiteral("/api/auth/login"), body)).toObject();
}

} // namespace tarvo::test
