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

Q_DECLARE_METATYPE(QList<int>)

namespace {

enum Rule { On401, AnyFailure };

// Attempts answer in turn with these statuses: 200 is a success, 0 no reply, others failures.
struct Script {
    QList<int> statuses;
    int requests = 0;
    int refreshes = 0;
    QList<bool> retryingFlags;
};

RetryableRequest scripted(Script &script)
{
    return [&script](bool retrying) -> QCoro::Task<QJsonValue> {
        const int status = script.statuses.value(script.requests, 200);
        ++script.requests;
        script.retryingFlags << retrying;
        co_await QCoro::sleepFor(1ms); // answer later, as a reply does
        if (status == 200)
            co_return QJsonObject{{QStringLiteral("success"), true}};
        throw HttpException(status, QJsonObject{{QStringLiteral("message"), QStringLiteral("refused")}},
                            QStringLiteral("server replied"));
    };
}

TokenRefresh counted(Script &script)
{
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

        QTest::newRow("401: success at once") << int(On401) << QList<int>{200} << 1 << 0 << -1;
        QTest::newRow("401: 401 then success") << int(On401) << QList<int>{401, 200} << 2 << 1 << -1;
        QTest::newRow("401: 401 twice gives up") << int(On401) << QList<int>{401, 401, 200} << 2 << 1 << 401;
        QTest::newRow("401: 401 then 500") << int(On401) << QList<int>{401, 500} << 2 << 1 << 500;
        QTest::newRow("401: 500 not repeated") << int(On401) << QList<int>{500, 200} << 1 << 0 << 500;
        QTest::newRow("401: 403 not repeated") << int(On401) << QList<int>{403, 200} << 1 << 0 << 403;
        QTest::newRow("401: no reply not repeated") << int(On401) << QList<int>{0, 200} << 1 << 0 << 0;
        QTest::newRow("any: success at once") << int(AnyFailure) << QList<int>{200} << 1 << 0 << -1;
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
        QCOMPARE(script.retryingFlags.value(0), false);
        if (requests == 2)
            QCOMPARE(script.retryingFlags.value(1), true);
    }

    void refreshHappensBetweenTheAttempts()
    {
        QStringList order;
        auto request = [&order](bool retrying) -> QCoro::Task<QJsonValue> {
            order << (retrying ? QStringLiteral("repeat") : QStringLiteral("first"));
            co_await QCoro::sleepFor(1ms);
            if (!retrying)
                throw HttpException(401, QJsonValue(), QStringLiteral("unauthorized"));
            co_return QJsonValue(true);
        };
        auto refresh = [&order]() -> QCoro::Task<> {
            order << QStringLiteral("refresh");
            co_await QCoro::sleepFor(1ms);
        };
        QCOMPARE(test::awaitTask(withRefreshOn401(request, refresh)), QJsonValue(true));
        QCOMPARE(order, (QStringList{"first", "refresh", "repeat"}));
    }

    void failureMessage_data()
    {
        QTest::addColumn<QJsonValue>("body");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("expected");

        const QString fallback = QStringLiteral("Network Error");
        QTest::newRow("body message first")
            << QJsonValue(QJsonObject{{"message", "Invalid user name or password"}, {"success", false}})
            << "server replied: Unauthorized" << "Invalid user name or password";
        QTest::newRow("no message: description") << QJsonValue(QJsonObject{{"success", false}})
                                                 << "Connection refused" << "Connection refused";
        QTest::newRow("body not JSON: description") << QJsonValue(QJsonValue::Undefined) << "Host not found"
                                                    << "Host not found";
        QTest::newRow("body is a list: description") << QJsonValue(QJsonArray{1, 2}) << "server replied"
                                                     << "server replied";
        QTest::newRow("message not text: description") << QJsonValue(QJsonObject{{"message", 42}})
                                                       << "server replied" << "server replied";
        QTest::newRow("empty message: description") << QJsonValue(QJsonObject{{"message", ""}})
                                                     << "server replied" << "server replied";
        QTest::newRow("nothing: fallback") << QJsonValue(QJsonValue::Undefined) << "" << fallback;
    }

    void failureMessage()
    {
        QFETCH(QJsonValue, body);
        QFETCH(QString, description);
        QFETCH(QString, expected);
        QCOMPARE(tarvo::failureMessage(HttpException(400, body, description), QStringLiteral("Network Error")),
                 expected);
    }
};

QTEST_GUILESS_MAIN(TestHttpRetry)
#include "tst_httpretry.moc"
