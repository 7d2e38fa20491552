/*
 * Runs the HTTP client against a local fake server to pin down how replies become results or
 * failures. Each test points the client's backend origin at the server, scripts the answer and
 * awaits the client's task. It then checks the returned JSON, or the thrown HttpException's
 * status, kind, body and texts. The server records each request, so the request line, headers and
 * body can be checked too. Silent and restarted servers cover time-outs and refused connections.
 */
#include "net/backendorigin.h"
#include "app/config.h"
#include "awaittask.h"
#include "fakehttpserver.h"
#include "net/dioclient.h"
#include "net/httpexception.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace tarvo;

class TestDioClient : public QObject {
    Q_OBJECT
    test::FakeHttpServer server_;

private Q_SLOTS:
    // Runs before every test. The origin is set again because restarting the server moves it to a
    // new port. The request log is emptied so that indexes count from this test's first request.
    void init()
    {
        setBackendOrigin(server_.origin());
        server_.requests.clear();
    }

    void replies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("failureStatus"); // -1: success; -2: a reply that does not read
        QTest::addColumn<QJsonValue>("value");  // the result, or the failure's body

        const QJsonObject envelope{{"success", false}, {"message", "Not allowed"}};
        // A 2xx reply that reads as JSON is returned whole, envelope included, whether it is an
        // object, a list or a scalar; an empty 204 body reads as JSON null.
        QTest::newRow("object") << 200 << QByteArray(R"({"success":true,"data":{"a":1}})") << -1
                                << QJsonValue(QJsonObject{{"success", true}, {"data", QJsonObject{{"a", 1}}}});
        QTest::newRow("list") << 200 << QByteArray("[1,2]") << -1 << QJsonValue(QJsonArray{1, 2});
        QTest::newRow("scalar") << 201 << QByteArray("42") << -1 << QJsonValue(42);
        QTest::newRow("empty") << 204 << QByteArray() << -1 << QJsonValue(QJsonValue::Null);
        // A 2xx body that is not JSON throws UnreadableReplyError rather than an HttpException.
        QTest::newRow("200 not JSON") << 200 << QByteArray("<html>ok</html>") << -2 << QJsonValue(QJsonValue::Undefined);
        // The client does not look inside the envelope: success false under a 200 is still
        // returned as a result.
        QTest::newRow("200 success false is no failure") << 200 << QJsonDocument(envelope).toJson() << -1
                                                         << QJsonValue(envelope);
        QTest::newRow("401 with envelope") << 401 << QJsonDocument(envelope).toJson() << 401 << QJsonValue(envelope);
        QTest::newRow("500 with envelope") << 500 << QJsonDocument(envelope).toJson() << 500 << QJsonValue(envelope);
        // Under an error status, a body that is not JSON does not throw UnreadableReplyError; the
        // HttpException carries an undefined body instead.
        QTest::newRow("502 not JSON") << 502 << QByteArray("<html>bad gateway</html>") << 502
                                      << QJsonValue(QJsonValue::Undefined);
    }

    void replies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, failureStatus);
        QFETCH(QJsonValue, value);

        server_.answer(status, body);
        // Exactly one of the three branches runs, and the failureStatus column says which one the
        // row expects: -1 for a result, -2 for UnreadableReplyError, otherwise an HttpException
        // with that status.
        try {
            const QJsonValue result = test::awaitTask(DioClient::instance().get(QStringLiteral("/api/x")));
            QCOMPARE(failureStatus, -1);
            QCOMPARE(result, value);
        } catch (const HttpException &failure) {
            QCOMPARE(failure.status(), failureStatus);
            QCOMPARE(failure.body(), value);
            QCOMPARE(failure.kind(), FailureKind::Status);
            // The description names only the status, never the body's message, for every Status
            // failure here, including the rows whose envelope has a message.
            QCOMPARE(failure.description(), QStringLiteral("Server error (HTTP %1)").arg(status));
        } catch (const UnreadableReplyError &) {
            // Not an HTTP failure: nothing treats it as one (no token refresh, no repeat).
            QCOMPARE(failureStatus, -2);
        }
    }

    void requestsNameTheFullAddressAndSendJson()
    {
        server_.answer(200, "{}");
        // A GET with a JSON object sends it as a JSON body rather than a query string; the request
        // line checked below carries no query.
        test::awaitTask(DioClient::instance().get(QStringLiteral("/api/game/getReportsByGameId/1"),
                                                  QJsonObject{{"fromDate", "2024-01-02"}}));
        test::awaitTask(DioClient::instance().post(QStringLiteral("/api/auth/refresh-token")));
        test::awaitTask(DioClient::instance().post(QStringLiteral("/api/game/confirmBet"), QJsonObject{{"gameId", 1}}));
        QCOMPARE(server_.requests.size(), 3);

        const auto &get = server_.requests[0];
        QVERIFY(get.head.startsWith("GET /api/game/getReportsByGameId/1 HTTP/1.1"));
        QVERIFY(get.head.toLower().contains("content-type: application/json"));
        QCOMPARE(QJsonDocument::fromJson(get.body).object(), (QJsonObject{{"fromDate", "2024-01-02"}}));

        const auto &bare = server_.requests[1];
        QVERIFY(bare.head.startsWith("POST /api/auth/refresh-token HTTP/1.1"));
        // A POST with no body sends no Content-Type header and an empty body.
        QVERIFY(!bare.head.toLower().contains("content-type"));
        QVERIFY(bare.body.isEmpty());

        const auto &post = server_.requests[2];
        QVERIFY(post.head.startsWith("POST /api/game/confirmBet HTTP/1.1"));
        QCOMPARE(QJsonDocument::fromJson(post.body).object(), (QJsonObject{{"gameId", 1}}));
    }

    void receiveTimeoutEndsASilentRequest()
    {
        server_.beSilent();
        try {
            // RequestOptions{200} gives this request a time-out of its own. The silent server
            // never answers, so the request must end in a Timeout failure with status 0 and an
            // undefined body.
            test::awaitTask(DioClient::instance().get(QStringLiteral("/api/slow"), std::nullopt, RequestOptions{200}));
            QFAIL("must time out");
        } catch (const HttpException &failure) {
            QCOMPARE(failure.status(), 0);
            QCOMPARE(failure.kind(), FailureKind::Timeout);
            QVERIFY(failure.body().isUndefined());
        }
    }

    // No request waits forever: without a time-out of its own, the client's default ends it,
    // and the event loop runs on meanwhile.
    void silentServerEndsInTheDefaultTimeout()
    {
        // Lowers the client-wide default so the test ends quickly; it is put back after the wait
        // so later tests see kDefaultTimeout.
        server_.beSilent();
        DioClient::instance().setDefaultTimeout(std::chrono::milliseconds(400));
        bool ended = false;
        std::optional<FailureKind> kind;
        // The coroutine is started and its task discarded. When the request finishes it records
        // the failure's kind and sets ended, so the test can watch it end while the event loop
        // keeps running.
        auto request = [&]() -> QCoro::Task<> {
            try {
                co_await DioClient::instance().get(QStringLiteral("/api/never"));
            } catch (const HttpException &failure) {
                kind = failure.kind();
            }
            ended = true;
        };
        (void)request();
        int ticks = 0;
        // A 10 ms timer counts ticks while QTRY_VERIFY spins the event loop; a count above zero
        // shows the pending request did not block it.
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
        ticker.start(10);
        QTRY_VERIFY(ended);
        DioClient::instance().setDefaultTimeout(DioClient::kDefaultTimeout);
        QVERIFY(ticks > 0);
        QCOMPARE(kind, std::optional<FailureKind>(FailureKind::Timeout));
    }

    void refusedConnectionReadsAsUnreachable()
    {
        // Restarting moves the server to a new port without updating the origin, so the request
        // meets a closed port and the connection is refused.
        server_.restart(); // the origin still names the old port, which is closed now
        try {
            test::awaitTask(DioClient::instance().get(QStringLiteral("/api/x")));
            QFAIL("must fail");
        } catch (const HttpException &failure) {
            QCOMPARE(failure.status(), 0);
            QCOMPARE(failure.kind(), FailureKind::Unreachable);
            // failureMessage maps an Unreachable failure to its short text rather than the
            // fallback passed in, while detail keeps the client's own text.
            QCOMPARE(failureMessage(failure, QStringLiteral("Network Error")), QStringLiteral("Cannot reach the server"));
            QVERIFY(!failure.detail().isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(TestDioClient)
#include "tst_dioclient.moc"
