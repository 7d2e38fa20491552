/*
 * Integration tests for the session socket helpers and live-bet sending, run against a test
 * backend that initTestCase starts once with a retailer account. Each test checks what the server
 * recorded by reading the "/test/events" and "/test/sockets" hook endpoints. Tests that need a
 * signed-in user call login() first, which puts the user id into session() and returns the
 * client's session token. cleanup() disposes the socket, clears the user id and waits until the
 * backend lists no open sockets, so the next test starts with none connected. The event log is not
 * cleared between tests, so tests compare event counts against a "before" value taken earlier in
 * the same test.
 */
#include "app/config.h"
#include "apphost.h"
#include "awaittask.h"
#include "core/session.h"
#include "net/dioclient.h"
#include "net/httpoverrides.h"
#include "net/livebetsocketservice.h"
#include "net/preferences.h"
#include "net/sessionsocket.h"
#include "retailersession.h"
#include "testbackend.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace tarvo;

namespace {
// Credentials of the retailer account that initTestCase starts the backend with and that login()
// signs in as.
const QString kUser = QStringLiteral("TA2002");
const QString kPassword = QStringLiteral("socket-pass-2");
// Upper bound for every QTRY wait that depends on a network round trip to the backend.
constexpr int kWaitMs = 15000;
} // namespace

// The session socket against the reference backend: options seen by the server,
// re-authentication and "socketChanged", live bets.
class TestSessionSocket : public QObject {
    Q_OBJECT
    test::TempUserFolders folders_;
    // One backend is shared by all tests; its "/test/events" log builds up across them, which is
    // why event counts are always taken relative to a "before" value.
    test::TestBackend backend_;

    // Fetches the whole event log on each call and keeps the entries whose "event" field equals
    // name, in server order; the list is empty when there is none.
    QList<QJsonObject> events(const QString &name)
    {
        QList<QJsonObject> found;
        for (const QJsonValue &e : backend_.hookData(QStringLiteral("/test/events")))
            if (e.toObject().value("event").toString() == name)
                found << e.toObject();
        return found;
    }

    // Sign-in must come before any payload check, because the expected payloads read
    // *session().userid, which is filled here from the reply's "userId".
    QString login()
    {
        const QJsonObject reply = test::signInRetailer(kUser, kPassword);
        session().userid = reply.value("userId").toInt();
        return DioClient::instance().sessionToken();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(test::startWithRetailer(backend_, kUser, kPassword, 1000), qPrintable(backend_.error()));
    }

    void cleanup()
    {
        disposeSessionSocket();
        session().userid.reset();
        // Waiting until the server sees no sockets is what lets later tests expect exactly one
        // entry in "/test/sockets".
        QTRY_VERIFY_WITH_TIMEOUT(backend_.hookData(QStringLiteral("/test/sockets")).isEmpty(), kWaitMs);
    }

    void serverSeesTheCookieHeaderAndTheAuthData()
    {
        const QString token = login();
        QVERIFY(!token.isEmpty());
        // The socket is returned by reference and released by disposeSessionSocket() in cleanup,
        // not by the test.
        socketio::Client &socket = createSessionSocket(token);
        socket.connect();
        QTRY_VERIFY_WITH_TIMEOUT(socket.connected(), kWaitMs);

        const QJsonArray sockets = backend_.hookData(QStringLiteral("/test/sockets"));
        QCOMPARE(sockets.size(), 1);
        const QJsonObject seen = sockets.first().toObject();
        QCOMPARE(seen.value("socketId").toString(), socket.id());
        // The backend reports, for both the auth data and the Cookie header, whether it was
        // present and whether it held a valid token.
        QCOMPARE(seen.value("auth").toObject(), (QJsonObject{{"present", true}, {"valid", true}}));
        QCOMPARE(seen.value("cookie").toObject(), (QJsonObject{{"present", true}, {"valid", true}}));
    }

    void reauthenticationSendsOneSocketChangedWithTheNewId()
    {
        // Connecting without a token first gives an id that the re-authenticated socket must
        // replace.
        socketio::Client &socket = createSessionSocket(QString()); // no saved token
        socket.connect();
        QTRY_VERIFY_WITH_TIMEOUT(socket.connected(), kWaitMs);
        const QString firstId = socket.id();
        const int before = events(QStringLiteral("socketChanged")).size();

        const QString token = login();
        QString holder;
        bool callerStepRan = false;
        // The caller step, the holder update and the saved "token" preference are all checked
        // right after the call, so reauthenticateSessionSocket() must perform them before it
        // returns.
        reauthenticateSessionSocket(holder, token, [&] { callerStepRan = true; });
        QVERIFY(callerStepRan);
        QCOMPARE(holder, token);
        QCOMPARE(Preferences::instance().getString(QStringLiteral("token")), std::optional<QString>(token));

        QTRY_COMPARE_WITH_TIMEOUT(events(QStringLiteral("socketChanged")).size(), before + 1, kWaitMs);
        const QJsonObject changed = events(QStringLiteral("socketChanged")).last();
        QVERIFY(socket.connected());
        QVERIFY(socket.id() != firstId);
        QCOMPARE(changed.value("socketId").toString(), socket.id());
        QCOMPARE(changed.value("payload").toObject(),
                 (QJsonObject{{"userId", *session().userid}, {"newSocket", socket.id()}}));
        QCOMPARE(changed.value("accepted").toBool(), true);
        // Still one socket on the server: the re-authenticated connection replaced the first one
        // rather than adding a second.
        QCOMPARE(backend_.hookData(QStringLiteral("/test/sockets")).size(), 1);
        // The one-time handler is gone: a later reconnect sends nothing.
        socket.disconnect();
        socket.connect();
        QTRY_VERIFY_WITH_TIMEOUT(socket.connected(), kWaitMs);
        // A short grace period lets a stray second "socketChanged" arrive before the count is
        // checked.
        QTest::qWait(200);
        QCOMPARE(events(QStringLiteral("socketChanged")).size(), before + 1);
    }

    void beforeTheFirstSignInUserIdIsNull()
    {
        const QString token = login();
        // Clearing the id after sign-in shows that the "socketChanged" payload carries a null
        // userId when no user id is set.
        session().userid.reset();
        createSessionSocket(token).connect();
        const int before = events(QStringLiteral("socketChanged")).size();
        QString holder;
        reauthenticateSessionSocket(holder, token, {});
        QTRY_COMPARE_WITH_TIMEOUT(events(QStringLiteral("socketChanged")).size(), before + 1, kWaitMs);
        QVERIFY(events(QStringLiteral("socketChanged")).last().value("payload").toObject().value("userId").isNull());
    }

    void refreshFirstVariantUsesTheRotatedToken()
    {
        const QString oldToken = login();
        socketio::Client &socket = createSessionSocket(oldToken);
        socket.connect();
        QTRY_VERIFY_WITH_TIMEOUT(socket.connected(), kWaitMs);
        // Expiring tokens on the server makes oldToken invalid, so the refresh must fetch a
        // rotated token before it re-authenticates.
        backend_.hook("POST", QStringLiteral("/test/expire-tokens"));
        const int before = events(QStringLiteral("socketChanged")).size();

        QString holder = oldToken;
        int resubscribed = 0;
        // awaitTask blocks until the returned task finishes; the resubscribe callback must have
        // run exactly once by then.
        test::awaitTask(refreshAndReauthenticateSessionSocket(holder, [&] { ++resubscribed; }));
        QCOMPARE(resubscribed, 1);
        QVERIFY(!holder.isEmpty());
        QVERIFY(holder != oldToken);
        QCOMPARE(holder, DioClient::instance().sessionToken());
        // The socket's Cookie header must be rebuilt from the rotated token as "token=<token>".
        QCOMPARE(socket.options().extraHeaders.value("Cookie"), "token=" + holder.toUtf8());

        QTRY_COMPARE_WITH_TIMEOUT(events(QStringLiteral("socketChanged")).size(), before + 1, kWaitMs);
        QCOMPARE(events(QStringLiteral("socketChanged")).last().value("accepted").toBool(), true);
        const QJsonObject seen = backend_.hookData(QStringLiteral("/test/sockets")).first().toObject();
        QCOMPARE(seen.value("auth").toObject().value("valid").toBool(), true);
    }

    void unknownCertificateFailsTheConnection()
    {
        // With an empty CA path the backend's certificate is not trusted, so the handshake fails
        // and no socket reaches the server; the install at the end of the test restores the CA
        // file for the tests that follow.
        MyHttpOverrides::install(QString()); // the backend's private CA is not trusted
        socketio::Client &socket = createSessionSocket(QString());
        int connectErrors = 0;
        socket.on(QStringLiteral("connect_error"), [&](const QJsonArray &) { ++connectErrors; });
        socket.connect();
        QTRY_VERIFY_WITH_TIMEOUT(connectErrors > 0, kWaitMs);
        QVERIFY(!socket.connected());
        QVERIFY(backend_.hookData(QStringLiteral("/test/sockets")).isEmpty());
        MyHttpOverrides::install(backend_.caFile());
    }

    void liveBetsGoOutOnTheSessionSocket()
    {
        const QString token = login();
        socketio::Client &socket = createSessionSocket(token);
        socket.connect();
        QTRY_VERIFY_WITH_TIMEOUT(socket.connected(), kWaitMs);
        const int before = events(QStringLiteral("liveDataForBet")).size();
        // An empty bets object produces no "liveDataForBet" message, so the count rises by exactly
        // one from these two calls.
        LiveBetSocketService::emit(QJsonObject{{"7", 10}}, 1, QStringLiteral("add"));
        LiveBetSocketService::emit(QJsonObject{}, 1, QStringLiteral("add")); // empty: nothing sent
        QTRY_COMPARE_WITH_TIMEOUT(events(QStringLiteral("liveDataForBet")).size(), before + 1, kWaitMs);
        const QJsonObject sent = events(QStringLiteral("liveDataForBet")).last();
        QCOMPARE(sent.value("payload").toObject(),
                 (QJsonObject{{"gameId", 1}, {"userId", *session().userid}, {"bets", QJsonObject{{"7", 10}}}, {"type", "add"}}));
        QCOMPARE(sent.value("accepted").toBool(), true);
        // Waits briefly so that a late second message would be counted before the final check.
        QTest::qWait(200);
        QCOMPARE(events(QStringLiteral("liveDataForBet")).size(), before + 1);
    }
};

QTEST_GUILESS_MAIN(TestSessionSocket)
#include "tst_sessionsocket.moc"
