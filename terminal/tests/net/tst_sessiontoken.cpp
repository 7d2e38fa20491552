/*
 * Tests updateToken and the session socket's lifetime without a server. It covers how a new token
 * reaches the stored preferences and the socket's Cookie header and auth object, and that only one
 * socket exists at a time. It also checks the order of steps in reauthentication and what calls do
 * once the socket is disposed. Preferences point at a temporary home, and the backend at a port
 * with no listener.
 */
#include "net/backendorigin.h"
#include "app/config.h"
#include "core/error.h"
#include "net/livebetsocketservice.h"
#include "net/preferences.h"
#include "net/sessionsocket.h"
#include "net/sessiontoken.h"

#include <QTemporaryDir>
#include <QTest>

using namespace tarvo;

// updateToken and the session socket's options, without a server.
class TestSessionToken : public QObject {
    Q_OBJECT
    QTemporaryDir home_;

private Q_SLOTS:
    // The config home must be set before this binary first uses Preferences::instance; the check
    // confirms the shared store lives in the temporary home.
    void initTestCase()
    {
        qputenv("XDG_CONFIG_HOME", home_.path().toLocal8Bit());
        QVERIFY(Preferences::instance().filePath().startsWith(home_.path()));
        setBackendOrigin(QStringLiteral("https://127.0.0.1:1")); // nothing listens there
    }

    // Disposing after each test lets the next test create the session socket again, because a
    // second create while one exists throws.
    void cleanup() { disposeSessionSocket(); }

    void updateTokenReplacesEveryKeyWithTheToken()
    {
        Preferences &prefs = Preferences::instance();
        prefs.setString(QStringLiteral("token"), QStringLiteral("old"));
        prefs.setBool(QStringLiteral("game3_overlay_option"), false);
        prefs.setBool(QStringLiteral("game4_overlay_option"), false);

        QString holder = QStringLiteral("old");
        // updateToken sets the caller's holder and leaves the store holding only the token key; a
        // fresh store on the same file reads the new value.
        updateToken(holder, QStringLiteral("new"));
        QCOMPARE(holder, QStringLiteral("new"));
        QCOMPARE(prefs.keys(), QStringList{QStringLiteral("token")});
        QCOMPARE(prefs.getString(QStringLiteral("token")), std::optional<QString>(QStringLiteral("new")));
        QCOMPARE(Preferences(prefs.filePath()).getString(QStringLiteral("token")),
                 std::optional<QString>(QStringLiteral("new")));
    }

    void socketIsCreatedWithTheTokenAndUpdatedByUpdateToken()
    {
        socketio::Client &socket = createSessionSocket(QStringLiteral("saved"));
        // The token goes into both the Cookie header, as token=value, and the auth object, and the
        // socket's origin is the backend origin.
        QCOMPARE(socket.options().extraHeaders.value("Cookie"), QByteArray("token=saved"));
        QCOMPARE(socket.options().auth, (QJsonObject{{"token", "saved"}}));
        QCOMPARE(socket.options().origin, QUrl(backendOrigin()));
        QVERIFY(socket.options().ssl.has_value());
        QVERIFY_THROWS_EXCEPTION(Error, createSessionSocket(QStringLiteral("again")));

        QString holder;
        updateToken(holder, QStringLiteral("fresh"));
        QCOMPARE(socket.options().extraHeaders.value("Cookie"), QByteArray("token=fresh"));
        QCOMPARE(socket.options().auth, (QJsonObject{{"token", "fresh"}}));

        // A jar without the cookie gives the empty token: "token=" and nothing after it.
        updateToken(holder, QString());
        // An empty token still yields the header, with nothing after the equals sign, and an empty
        // auth string.
        QCOMPARE(socket.options().extraHeaders.value("Cookie"), QByteArray("token="));
        QCOMPARE(socket.options().auth, (QJsonObject{{"token", ""}}));
    }

    void reauthenticationRunsTheCallersStepBeforeStoring()
    {
        createSessionSocket(QString());
        Preferences::instance().clear();
        Preferences::instance().setBool(QStringLiteral("game3_overlay_option"), false);
        QString holder;
        QStringList seen;
        // When the step runs, the holder is still empty and the overlay key is still stored, so
        // the step runs before the token is stored and the keys are replaced.
        reauthenticateSessionSocket(holder, QStringLiteral("t2"), [&] {
            seen << holder << Preferences::instance().keys().join(QLatin1Char(','));
        });
        QCOMPARE(seen, (QStringList{QString(), QStringLiteral("game3_overlay_option")}));
        QCOMPARE(holder, QStringLiteral("t2"));
        QCOMPARE(sessionSocket().options().auth, (QJsonObject{{"token", "t2"}}));
        // After reauthentication the socket carries the new token in auth and is active.
        QVERIFY(sessionSocket().active());
    }

    void disposedSocketIsGoneAndLiveBetsGoNowhere()
    {
        createSessionSocket(QString());
        disposeSessionSocket();
        QVERIFY(!hasSessionSocket());
        QVERIFY_THROWS_EXCEPTION(Error, sessionSocket());
        // With no socket, emitting a live bet does nothing and throws nothing, and updateToken
        // writes only the store.
        LiveBetSocketService::emit(QJsonObject{{"7", 10}}, 1, QStringLiteral("add")); // no crash, nothing sent
        QString holder;
        updateToken(holder, QStringLiteral("t3")); // without a socket only the store changes
        QCOMPARE(Preferences::instance().getString(QStringLiteral("token")), std::optional<QString>(QStringLiteral("t3")));
    }
};

QTEST_GUILESS_MAIN(TestSessionToken)
#include "tst_sessiontoken.moc"
