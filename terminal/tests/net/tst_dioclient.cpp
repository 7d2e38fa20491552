#include "net/backendorigin.h"
#include "app/config.h"
#include "awaittask.h"
#include "net/dioclient.h"
#include "net/httpexception.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace tarvo;

namespace {

// A loopback HTTP/1.1 server that answers every request with one canned reply, or not at all.
class FakeServer : public QObject {
public:
    struct Request {
        QByteArray head;
        QByteArray body;
    };

    FakeServer()
    {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server_.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] { onData(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }

    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
    void answer(int status, QByteArray body)
    {
        status_ = status;
        body_ = std::move(body);
        silent_ = false;
    }
    void beSilent() { silent_ = true; }
    // Ends every connection and listens anew on another port (so no resend reaches it).
    void restart()
    {
        server_.close();
        for (QTcpSocket *s : server_.findChildren<QTcpSocket *>())
            s->abort();
        server_.listen(QHostAddress::LocalHost);
    }
    QList<Request> requests;

private:
    void onData(QTcpSocket *s)
    {
        QByteArray &buf = buffers_[s];
        buf += s->readAll();
        const qsizetype end = buf.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buf.left(end);
        qsizetype length = 0;
        for (const QByteArray &line : head.split('\n')) {
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        if (buf.size() < end + 4 + length)
            return;
        requests << Request{head, buf.mid(end + 4, length)};
        buf.clear();
        if (silent_)
            return;
        s->write("HTTP/1.1 " + QByteArray::number(status_) + " X\r\nContent-Type: application/json\r\nContent-Length: "
                 + QByteArray::number(body_.size()) + "\r\n\r\n" + body_);
    }

    QTcpServer server_;
    QHash<QTcpSocket *, QByteArray> buffers_;
    int status_ = 200;
    QByteArray body_;
    bool silent_ = false;
};

} // namespace

class TestDioClient : public QObject {
    Q_OBJECT
    FakeServer server_;

private Q_SLOTS:
    void init()
    {
        setBackendOrigin(server_.origin());
        server_.requests.clear();
    }

    void replies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("failureStatus"); // -1: success
        QTest::addColumn<QJsonValue>("value");  // the result, or the failure's body

        const QJsonObject envelope{{"success", false}, {"message", "Not allowed"}};
        QTest::newRow("object") << 200 << QByteArray(R"({"success":true,"data":{"a":1}})") << -1
                                << QJsonValue(QJsonObject{{"success", true}, {"data", QJsonObject{{"a", 1}}}});
        QTest::newRow("list") << 200 << QByteArray("[1,2]") << -1 << QJsonValue(QJsonArray{1, 2});
        QTest::newRow("scalar") << 201 << QByteArray("42") << -1 << QJsonValue(42);
        QTest::newRow("empty") << 204 << QByteArray() << -1 << QJsonValue(QJsonValue::Null);
        QTest::newRow("200 not JSON") << 200 << QByteArray("<html>ok</html>") << 200
                                      << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("200 success false is no failure") << 200 << QJsonDocument(envelope).toJson() << -1
                                                         << QJsonValue(envelope);
        QTest::newRow("401 with envelope") << 401 << QJsonDocument(envelope).toJson() << 401 << QJsonValue(envelope);
        QTest::newRow("500 with envelope") << 500 << QJsonDocument(envelope).toJson() << 500 << QJsonValue(envelope);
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
        try {
            const QJsonValue result = test::awaitTask(DioClient::instance().get(QStringLiteral("/api/x")));
            QCOMPARE(failureStatus, -1);
            QCOMPARE(result, value);
        } catch (const HttpException &failure) {
            QCOMPARE(failure.status(), failureStatus);
            QCOMPARE(failure.body(), value);
            QVERIFY(!failure.description().isEmpty());
        }
    }

    void requestsNameTheFullAddressAndSendJson()
    {
        server_.answer(200, "{}");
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
            test::awaitTask(DioClient::instance().get(QStringLiteral("/api/slow"), std::nullopt, RequestOptions{200}));
            QFAIL("must time out");
        } catch (const HttpException &failure) {
            QCOMPARE(failure.status(), 0);
            QVERIFY(failure.body().isUndefined());
        }
    }

    void silentServerLeavesTheLoopRunningUntilTheConnectionEnds()
    {
        server_.beSilent();
        bool ended = false;
        int status = -1;
        auto request = [&]() -> QCoro::Task<> {
            try {
                co_await DioClient::instance().get(QStringLiteral("/api/never"));
            } catch (const HttpException &failure) {
                status = failure.status();
            }
            ended = true;
        };
        (void)request();
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
        ticker.start(10);
        QTRY_VERIFY(ticks >= 20); // no client time-out: still waiting, and the loop keeps running
        QVERIFY(!ended);
        server_.restart();
        QTRY_VERIFY(ended);
        QCOMPARE(status, 0);
    }
};

QTEST_GUILESS_MAIN(TestDioClient)
#include "tst_dioclient.moc"
