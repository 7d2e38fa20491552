/*
 * Integration tests run the shared DioClient against a test backend started in-process, covering
 * the session cookie, token refresh, the 401 retry rule, error messages and TLS verification.
 * initTestCase starts the backend, creates the retailer account, points the client at the
 * backend's origin and CA file, and installs the HTTP overrides. init runs before every test: it
 * reinstalls those overrides and empties the cookie jar, so each test starts with no session and
 * with the backend's CA trusted, even after a test has changed either. Request counts come from
 * the backend's own request log, read through hook, starting at a snapshot index taken before the
 * action.
 */
#include "net/backendorigin.h"
#include "app/config.h"
#include "awaittask.h"
#include "net/dioclient.h"
#include "net/httpexception.h"
#include "net/httpoverrides.h"
#include "net/httpretry.h"
#include "testbackend.h"

#include <QNetworkAccessManager>

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace tarvo;

namespace {
// The retailer account is created with these credentials in initTestCase, and loginBody sends
// them.
const QString kUser = QStringLiteral("TA1001");
const QString kPassword = QStringLiteral("integration-pass-1");
// This is the ordinary authenticated request used in several tests, and requestsTo counts hits on
// it.
const QString kLast10 = QStringLiteral("/api/game/last10Results/1");

QJsonObject loginBody()
{
    // systemId is sent explicitly as JSON null rather than being left out.
    return {{"username", kUser}, {"password", kPassword}, {"systemId", QJsonValue::Null}};
}
} // namespace

// The HTTP client against the reference backend: session cookie, refresh, 401 rule, TLS.
class TestBackendHttp : public QObject {
    Q_OBJECT
    test::TestBackend backend_;

    DioClient &http() { return DioClient::instance(); }

    // The returned reply is read for its success flag by the tests that care; other tests call it
    // only to obtain a session cookie.
    QJsonObject login() { return test::awaitTask(http().post(QStringLiteral("/api/auth/login"), loginBody())).toObject(); }

    // How many requests the backend received for `path` since the log was taken at `from`.
    int requestsTo(const QString &path, int from)
    {
        // The whole log is fetched each time, and only entries at index from or later are counted.
        // For example, with from = 5 and entries 5, 6 and 7 being GET last10, refresh and GET
        // last10, the count for kLast10 is 2.
        const QJsonArray all = backend_.hook("GET", QStringLiteral("/test/requests")).toObject().value("data").toArray();
        int n = 0;
        for (int i = from; i < all.size(); ++i)
            n += all[i].toObject().value("path").toString() == path;
        return n;
    }
    int requestCount()
    {
        // The current log length serves as the from snapshot, taken before the requests being
        // counted.
        return backend_.hook("GET", QStringLiteral("/test/requests")).toObject().value("data").toArray().size();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(backend_.start(), qPrintable(backend_.error()));
        QVERIFY2(backend_.createRetailer(kUser, kPassword, 1000), qPrintable(backend_.error()));
        // The origin and caFile are set before install, which is given config().caFile.
        setBackendOrigin(backend_.origin());
        config().caFile = backend_.caFile();
        MyHttpOverrides::install(config().caFile);
    }

    void init()
    {
        // Some tests install the overrides without the CA, so each test starts by restoring them.
        MyHttpOverrides::install(config().caFile);
        // Clearing the jar drops any session cookie, so sessionToken starts empty;
        // loginSetsTheCookie checks exactly that.
        http().cookieJar().clear();
    }

    // Start-up's form: the extra CA and the system's roots are read on a worker; a request made
    // meanwhile goes out with them (the system's roots alone refuse the backend's certificate).
    void aRequestMadeWhileTheSettingsAreReadBesideCarriesThem()
    {
        // Trust starts without the CA, so the login can only succeed if the settings read by
        // installBeside reach its request.
        MyHttpOverrides::install(QString());
        MyHttpOverrides::installBeside(config().caFile);
        QCOMPARE(login().value("success").toBool(), true);
        QVERIFY(MyHttpOverrides::isSettled());
        QCOMPARE(test::awaitTask(MyHttpOverrides::caFileChecked()), QString());
    }

    void loginSetsTheCookieThatLaterRequestsCarry()
    {
        QCOMPARE(http().sessionToken(), QString());
        const QJsonObject reply = login();
        QCOMPARE(reply.value("success").toBool(), true);
        QCOMPARE(reply.value("username").toString(), kUser);
        QVERIFY(!http().sessionToken().isEmpty());

        // No credentials are passed here; the request succeeds only by carrying the cookie set by
        // the login.
        const QJsonObject results = test::awaitTask(http().get(kLast10)).toObject();
        QCOMPARE(results.value("success").toBool(), true);
    }

    void wrongPasswordIsAFailureWithTheServersMessage()
    {
        try {
            test::awaitTask(http().post(QStringLiteral("/api/auth/login"),
                                        QJsonObject{{"username", kUser}, {"password", "wrong"}, {"systemId", QJsonValue::Null}}));
            QFAIL("a wrong password must fail");
        } catch (const HttpException &failure) {
            QCOMPARE(failure.status(), 401);
            QCOMPARE(failureMessage(failure, QStringLiteral("Network Error")), QStringLiteral("Invalid user name or password"));
            QVERIFY(!failure.description().isEmpty());
        }
        // A rejected login must not leave a session token behind.
        QCOMPARE(http().sessionToken(), QString());
    }

    void refreshRotatesTheCookie()
    {
        login();
        const QString before = http().sessionToken();
        test::awaitTask(RefreshToken::refreshAuthToken());
        const QString after = http().sessionToken();
        QVERIFY(!after.isEmpty());
        QVERIFY(after != before);
        QCOMPARE(test::awaitTask(http().get(kLast10)).toObject().value("success").toBool(), true);
    }

    void failedRefreshLeavesTheOldCookie()
    {
        login();
        const QString before = http().sessionToken();
        backend_.hook("POST", QStringLiteral("/test/fail"),
                      {{"method", "POST"}, {"path", "/api/auth/refresh-token"}, {"status", 500}});
        test::awaitTask(RefreshToken::refreshAuthToken()); // swallowed
        // The token from the earlier login survives the failed rotation.
        QCOMPARE(http().sessionToken(), before);
    }

    void expiredTokenIsRefreshedOnceAndTheRequestRepeated()
    {
        login();
        // The session is invalidated on the server while the client still holds its cookie.
        backend_.hook("POST", QStringLiteral("/test/expire-tokens"));
        const int from = requestCount();
        // The bool passed to the lambda is ignored; each call issues the same GET.
        const QJsonValue reply = test::awaitTask(withRefreshOn401([this](bool) { return http().get(kLast10); }));
        QCOMPARE(reply.toObject().value("success").toBool(), true);
        // The expected sequence is GET → 401 → refresh → GET → success, which gives two GETs and
        // one refresh.
        QCOMPARE(requestsTo(kLast10, from), 2);
        QCOMPARE(requestsTo(QStringLiteral("/api/auth/refresh-token"), from), 1);
    }

    void persistent401GivesUpAfterOneRefreshAndTwoRequests()
    {
        // No session at all: the refresh fails too, and the repeat is the last request.
        const int from = requestCount();
        try {
            test::awaitTask(withRefreshOn401([this](bool) { return http().get(kLast10); }));
            QFAIL("must fail with 401");
        } catch (const HttpException &failure) {
            // The second 401 reaches the caller rather than triggering another refresh.
            QCOMPARE(failure.status(), 401);
        }
        QCOMPARE(requestsTo(kLast10, from), 2);
        QCOMPARE(requestsTo(QStringLiteral("/api/auth/refresh-token"), from), 1);
    }

    void getCarriesAJsonBody()
    {
        login();
        const QString path = QStringLiteral("/api/game/getReportsByGameId/1");
        const QJsonObject dates{{"fromDate", "2001-02-03"}, {"toDate", "2001-02-04"}};
        const int from = requestCount();
        const QJsonObject reply = test::awaitTask(http().get(path, dates, RequestOptions{10000})).toObject();
        QCOMPARE(reply.value("success").toBool(), true);
        const QJsonArray all = backend_.hook("GET", QStringLiteral("/test/requests")).toObject().value("data").toArray();
        // The GET added exactly one entry, and the log records both its method and its JSON body.
        QCOMPARE(all.size(), from + 1);
        QCOMPARE(all.last().toObject().value("method").toString(), QStringLiteral("GET"));
        QCOMPARE(all.last().toObject().value("body").toObject(), dates);

        // The server reads that body: a bad date in it is refused.
        try {
            test::awaitTask(http().get(path, QJsonObject{{"fromDate", "yesterday"}}));
            QFAIL("a bad date must be refused");
        } catch (const HttpException &failure) {
            // A 400 here shows the server parsed the body sent with the GET.
            QCOMPARE(failure.status(), 400);
        }
    }

    void unknownCertificateFailsTheRequest()
    {
        MyHttpOverrides::install(QString()); // system roots only: the backend's private CA is unknown
        http().dio().clearConnectionCache(); // no connection verified under the earlier settings
        try {
            test::awaitTask(http().post(QStringLiteral("/api/auth/login"), loginBody()));
            QFAIL("an unverified certificate must fail the request");
        } catch (const HttpException &failure) {
            // Status 0 means no HTTP response arrived, because the TLS handshake failed first.
            QCOMPARE(failure.status(), 0);
            QCOMPARE(failure.kind(), FailureKind::Secure);
            // The user sees the short message for the Secure kind rather than the client's raw
            // error text.
            QCOMPARE(failureMessage(failure, QStringLiteral("Network Error")), QStringLiteral("Secure connection refused"));
            // The client's full text stays for the error log.
            QVERIFY2(failure.detail().contains(QLatin1String("SSL"), Qt::CaseInsensitive)
                         || failure.detail().contains(QLatin1String("certificate"), Qt::CaseInsensitive),
                     qPrintable(failure.detail()));
        }
        // The jar emptied in init stays empty because the login never completed.
        QCOMPARE(http().sessionToken(), QString());
    }

    void unreachableServerIsAFailureWithoutStatus()
    {
        const QString saved = backendOrigin();
        // The client is pointed at an origin that no server is expected to answer.
        setBackendOrigin(QStringLiteral("https://127.0.0.1:1"));
        try {
            test::awaitTask(http().get(kLast10));
            QFAIL("must fail");
        } catch (const HttpException &failure) {
            QCOMPARE(failure.status(), 0);
            // The connection failure maps to its own message, distinct from the certificate case.
            QCOMPARE(failureMessage(failure, QStringLiteral("Network Error")), QStringLiteral("Cannot reach the server"));
        }
        // The origin is put back so that later tests reach the backend again.
        setBackendOrigin(saved);
    }
};

// The tests run under a console application with no GUI, whose event loop awaitTask can use.
QTEST_GUILESS_MAIN(TestBackendHttp)
#include "tst_backendhttp.moc"
