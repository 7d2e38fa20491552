/*
 * Tests the two retry wrappers, withRefreshOn401 and anyFailureRetryOnce, and the text
 * failureMessage chooses for a failure. A Script holds the status each attempt answers with and
 * counts attempts and token refreshes; scripted and counted turn it into the request and refresh
 * coroutines the wrappers take. Each case awaits the wrapped task and checks what came out, how
 * many requests and refreshes ran, and the retrying flag each attempt got. Across the rows the
 * wrappers try at most twice, with one refresh between the tries.
 */
#include "awaittask.h"
#include "net/httpexception.h"
#include "net/httpretry.h"

#include <QCoroTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <chrono>

using namespace tarvo;
using namespace std::chrono_literals;

// Registering these types lets QList<int> and FailureKind serve as test data columns read by
// QFETCH.
Q_DECLARE_METATYPE(QList<int>)
Q_DECLARE_METATYPE(tarvo::FailureKind)

namespace {

// Picks which wrapper a data row tests; the row stores it as an int.
enum Rule { On401, AnyFailure };

// Attempts answer in turn with these statuses: 200 is a success, 0 no reply, others failures.
struct Script {
    // One status per attempt, in order; an attempt past the end of the list reads 200 through
    // QList::value.
    QList<int> statuses;
    int requests = 0;
    int refreshes = 0;
    // The retrying argument each attempt was called with, in call order.
    QList<bool> retryingFlags;
};

RetryableRequest scripted(Script &script)
{
    // The coroutine holds the Script by reference, so the Script must outlive every task made from
    // it, as it does in rule.
    return [&script](bool retrying) -> QCoro::Task<QJsonValue> {
        // The status is read before requests is incremented, so attempt n answers with
        // statuses[n].
        const int status = script.statuses.value(script.requests, 200);
        ++script.requests;
        script.retryingFlags << retrying;
        co_await QCoro::sleepFor(1ms); // answer later, as a reply does
        if (status == 200)
            co_return QJsonObject{{QStringLiteral("success"), true}};
        // A positive status becomes a Status failure, and 0 becomes an Unreachable one; this
        // mirrors the client, where a failure with no reply has status 0.
        throw HttpException(status, QJsonObject{{QStringLiteral("message"), QStringLiteral("refused")}},
                            status > 0 ? FailureKind::Status : FailureKind::Unreachable, QStringLiteral("server replied"));
    };
}

TokenRefresh counted(Script &script)
{
    // Each refresh only counts itself and yields once, so the tests can see whether, and how
    // often, a wrapper asked for one.
    return [&script]() -> QCoro::Task<> {
        ++script.refreshes;
        co_await QCoro::sleepFor(1ms);
    };
}

} // namespace

class TestHttpRetry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rule_data()
    {
        QTest::addColumn<int>("rule");
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("refreshes");
        QTest::addColumn<int>("thrownStatus"); // -1: success

        // Under On401 only a 401 triggers a refresh and one repeat; any other first failure,
        // including no reply, is thrown as it came.
        QTest::newRow("401: success at once") << int(On401) << QList<int>{200} << 1 << 0 << -1;
        QTest::newRow("401: 401 then success") << int(On401) << QList<int>{401, 200} << 2 << 1 << -1;
        // A second 401 is not repeated again: the third status, 200, is never reached, and the 401
        // is thrown.
        QTest::newRow("401: 401 twice gives up") << int(On401) << QList<int>{401, 401, 200} << 2 << 1 << 401;
        QTest::newRow("401: 401 then 500") << int(On401) << QList<int>{401, 500} << 2 << 1 << 500;
        QTest::newRow("401: 500 not repeated") << int(On401) << QList<int>{500, 200} << 1 << 0 << 500;
        QTest::newRow("401: 403 not repeated") << int(On401) << QList<int>{403, 200} << 1 << 0 << 403;
        QTest::newRow("401: no reply not repeated") << int(On401) << QList<int>{0, 200} << 1 << 0 << 0;
        QTest::newRow("any: success at once") << int(AnyFailure) << QList<int>{200} << 1 << 0 << -1;
        // Under AnyFailure every failure, with a status or with none, leads to one refresh and one
        // repeat. The repeat's own failure, such as the 404 below, is what gets thrown.
        QTest::newRow("any: 500 then success") << int(AnyFailure) << QList<int>{500, 200} << 2 << 1 << -1;
        QTest::newRow("any: no reply then success") << int(AnyFailure) << QList<int>{0, 200} << 2 << 1 << -1;
        QTest::newRow("any: 401 twice gives up") << int(AnyFailure) << QList<int>{401, 401, 200} << 2 << 1 << 401;
        QTest::newRow("any: 500 then 404") << int(AnyFailure) << QList<int>{500, 404} << 2 << 1 << 404;
    }

    void rule()
    {
        QFETCH(int, rule);
        QFETCH(QList<int>, statuses);
        QFETCH(int, requests);
        QFETCH(int, refreshes);
        QFETCH(int, thrownStatus);

        Script script;
        script.statuses = statuses;
        auto task = rule == On401 ? withRefreshOn401(scripted(script), counted(script))
                                  : anyFailureRetryOnce(scripted(script), counted(script));
        // Stays -1 when the wrapped task returns a result, matching the -1 the rows use for
        // success.
        int thrown = -1;
        try {
            const QJsonValue reply = test::awaitTask(std::move(task));
            QCOMPARE(reply.toObject().value(QStringLiteral("success")).toBool(), true);
        } catch (const HttpException &failure) {
            thrown = failure.status();
        }
        QCOMPARE(thrown, thrownStatus);
        QCOMPARE(script.requests, requests);
        QCOMPARE(script.refreshes, refreshes);
        // In every row the first attempt runs with retrying false, and a repeat runs with true.
        QCOMPARE(script.retryingFlags.value(0), false);
        if (requests == 2)
            QCOMPARE(script.retryingFlags.value(1), true);
    }

    void refreshHappensBetweenTheAttempts()
    {
        QStringList order;
        // Fails with 401 only on the first attempt, so the wrapper must refresh and repeat to get
        // true.
        auto request = [&order](bool retrying) -> QCoro::Task<QJsonValue> {
            order << (retrying ? QStringLiteral("repeat") : QStringLiteral("first"));
            co_await QCoro::sleepFor(1ms);
            if (!retrying)
                throw HttpException(401, QJsonValue(), FailureKind::Status, QStringLiteral("unauthorized"));
            co_return QJsonValue(true);
        };
        auto refresh = [&order]() -> QCoro::Task<> {
            order << QStringLiteral("refresh");
            co_await QCoro::sleepFor(1ms);
        };
        QCOMPARE(test::awaitTask(withRefreshOn401(request, refresh)), QJsonValue(true));
        // The order shows that the refresh is awaited after the first attempt fails and before the
        // repeat begins, not alongside either.
        QCOMPARE(order, (QStringList{"first", "refresh", "repeat"}));
    }

    // The retailer reads the server's message, else a short text for the kind of failure; the
    // client's own text (which may name the server's address) is kept for the error log.
    void failureMessage_data()
    {
        // Each row builds a failure from body, status and kind, and names the text failureMessage
        // should choose.
        QTest::addColumn<QJsonValue>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<FailureKind>("kind");
        QTest::addColumn<QString>("expected");

        const QJsonValue none(QJsonValue::Undefined);
        QTest::newRow("body message first")
            << QJsonValue(QJsonObject{{"message", "Invalid user name or password"}, {"success", false}}) << 401
            << FailureKind::Status << "Invalid user name or password";
        // A body message counts only when it is a non-empty string. Otherwise, or when the body is
        // not an object, a status failure reads as a server error with its code.
        QTest::newRow("status without message") << QJsonValue(QJsonObject{{"success", false}}) << 500
                                                << FailureKind::Status << "Server error (HTTP 500)";
        QTest::newRow("message not text") << QJsonValue(QJsonObject{{"message", 42}}) << 400 << FailureKind::Status
                                          << "Server error (HTTP 400)";
        QTest::newRow("empty message") << QJsonValue(QJsonObject{{"message", ""}}) << 400 << FailureKind::Status
                                       << "Server error (HTTP 400)";
        QTest::newRow("body is a list") << QJsonValue(QJsonArray{1, 2}) << 502 << FailureKind::Status
                                        << "Server error (HTTP 502)";
        // With status 0, the kind alone picks the text.
        QTest::newRow("refused connection") << none << 0 << FailureKind::Unreachable << "Cannot reach the server";
        QTest::newRow("handshake") << none << 0 << FailureKind::Secure << "Secure connection refused";
        QTest::newRow("time-out") << none << 0 << FailureKind::Timeout << "No answer in time";
        QTest::newRow("lost") << none << 0 << FailureKind::Lost << "Connection lost";
    }

    void failureMessage()
    {
        QFETCH(QJsonValue, body);
        QFETCH(int, status);
        QFETCH(FailureKind, kind);
        QFETCH(QString, expected);
        // The fourth argument becomes what(); the last check shows the address survives there,
        // while none of the expected texts contains it. No row expects the Network Error fallback
        // passed here.
        const HttpException failure(status, body, kind, QStringLiteral("Connection refused by https://10.1.2.3:8443"));
        QCOMPARE(tarvo::failureMessage(failure, QStringLiteral("Network Error")), expected);
        QVERIFY(QString::fromUtf8(failure.what()).contains(QLatin1String("https://10.1.2.3:8443")));
    }
};

QTEST_GUILESS_MAIN(TestHttpRetry)
#include "tst_httpretry.moc"
