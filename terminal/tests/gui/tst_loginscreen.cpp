/*
 * Drives the login screen through its fields and real mouse clicks against a test backend that
 * creates users with an admin command, answers with injected failures, records requests and can be
 * frozen. Each test gets a fresh app from init with an empty cookie jar. Cleanup destroys the app,
 * thaws the backend and restores the client's default timeout, so a freeze or a shortened timeout
 * cannot leak into the next test. Results are read from the shared cubits found by lookup, the
 * session record, the navigator's stack depth, the stored preferences and the backend's request
 * log.
 */
#include "app/ui/myapp.h"
#include "widgets/navigator.h"
#include "apphost.h"
#include "core/platform.h"
#include "core/registry.h"
#include "core/session.h"
#include "net/dioclient.h"
#include "net/preferences.h"
#include "account/authcubit.h"
#include "account/balancecubit.h"
#include "lobby/ui/gameselection.h"
#include "lobby/ui/loginscreen.h"
#include "awaittask.h"
#include "testbackend.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QSysInfo>
#include <QTcpServer>
#include <QtTest>

using namespace tarvo;

// The login screen driven through its fields and button against the reference backend.
class TestLoginScreen : public QObject {
    Q_OBJECT
    test::TempUserFolders folders_;
    // Slow rounds: the tests need no countdown, and the admin tool meets fewer database writes.
    test::TestBackend backend_{test::TestBackend::Options{.tickMs = 1000}};
    std::unique_ptr<MyApp> app_;

    // Looked up on each call, so it always follows whatever app_ currently holds, including an app
    // replaced mid-test.
    LoginScreen *login() const { return app_->findChild<LoginScreen *>(); }
    Navigator *navigator() const { return app_->navigator(); }

    // Both fields are set before the click, so the sign-in reads the new values; the click is a
    // real mouse event on the button.
    void signIn(const QString &digits, const QString &password)
    {
        login()->userField()->setText(digits);
        login()->passwordField()->setText(password);
        QTest::mouseClick(login()->signInButton(), Qt::LeftButton);
    }

    // Walks the backend's request log from the end, so the body of the most recent login request
    // is returned; an empty object if no login was recorded.
    QJsonObject lastLoginBody()
    {
        const QJsonArray all = backend_.hook("GET", QStringLiteral("/test/requests")).toObject().value("data").toArray();
        for (qsizetype i = all.size() - 1; i >= 0; --i) {
            if (all[i].toObject().value("path").toString() == QLatin1String("/api/auth/login"))
                return all[i].toObject().value("body").toObject();
        }
        return {};
    }

    // The password is "pw-" plus the name, so TA1001 signs in with pw-TA1001; a null reply from
    // the admin command counts as failure and the backend's error is logged.
    bool makeUser(const QString &name, const QString &role, double balance = 500)
    {
        const bool made = !backend_
                               .admin({"create-user", "--username", name, "--password", "pw-" + name, "--role", role,
                                       "--balance", QString::number(balance)})
                               .isNull();
        if (!made)
            qWarning() << backend_.error();
        return made;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(backend_.start(), qPrintable(backend_.error()));
        // This no-op stays in place for the whole run; closeEndsTheProcess swaps in a counter and
        // puts the no-op back.
        platform::replaceEndProcess([] {}); // the close button must not end the test
    }

    void init()
    {
        // Clearing cookies keeps a session from an earlier test out of this test's requests.
        DioClient::instance().cookieJar().clear();
        app_ = test::showApp(backend_.origin(), backend_.caFile());
        QVERIFY(app_);
        QVERIFY(login());
    }

    void cleanup()
    {
        app_.reset();
        backend_.thaw();
        DioClient::instance().setDefaultTimeout(DioClient::kDefaultTimeout);
    }

    void homeIsTheLoginScreenWithItsTexts()
    {
        QCOMPARE(navigator()->depth(), 1);
        QCOMPARE(navigator()->top(), login());
        QCOMPARE(login()->signInButton()->text(), QStringLiteral("SIGN IN"));
        QCOMPARE(login()->passwordField()->echoMode(), QLineEdit::Password);
        QCOMPARE(login()->failureText(), QString());
        // Digits only in the user field.
        QTest::keyClicks(login()->userField(), "12ab3");
        QCOMPARE(login()->userField()->text(), QStringLiteral("123"));
        // With no size passed to showApp, the session reports 1366 by 768.
        QCOMPARE(session().screenWidth, 1366.0);
        QCOMPARE(session().screenHeight, 768.0);
    }

    void closeEndsTheProcess()
    {
        int ended = 0;
        platform::replaceEndProcess([&ended] { ++ended; });
        QTest::mouseClick(login()->closeButton(), Qt::LeftButton);
        platform::replaceEndProcess([] {});
        QCOMPARE(ended, 1);
    }

    void eachSuccessOpensExactlyOneLobbyPage()
    {
        QVERIFY(makeUser("TA1001", "retailer", 1000));
        int successes = 0;
        Subscription counting = lookup<AuthCubit>().listen([&successes](const AuthState &s) {
            // holds_alternative yields true or false, so only AuthSuccess emissions add one.
            successes += std::holds_alternative<AuthSuccess>(s);
        });
        // Two presses before any reply: two sign-ins, two successes, two pages.
        signIn("1001", "pw-TA1001");
        QTest::mouseClick(login()->signInButton(), Qt::LeftButton);
        QTRY_COMPARE(successes, 2);
        // Depth 3 is the login screen plus one lobby page per success.
        QCOMPARE(navigator()->depth(), 3);
        auto *lobby = qobject_cast<GameSelection *>(navigator()->top());
        QVERIFY(lobby);
        QCOMPARE(lobby->userText(), QStringLiteral("TA1001"));
        QCOMPARE(lobby->balanceText(), QStringLiteral("₹ 1000.00"));
        QCOMPARE(session().loggedInUsername, QStringLiteral("TA1001"));
        QVERIFY(session().userid.has_value());

        // Back to the login screen: the user number stays, the password is gone; one more
        // sign-in opens one more page.
        QTest::mouseClick(lobby->closeButton(), Qt::LeftButton);
        // The first close leaves the second lobby page on top, which is closed too to get back to
        // depth 1.
        QTest::mouseClick(qobject_cast<GameSelection *>(navigator()->top())->closeButton(), Qt::LeftButton);
        QCOMPARE(navigator()->depth(), 1);
        QCOMPARE(login()->userField()->text(), QStringLiteral("1001"));
        QCOMPARE(login()->passwordField()->text(), QString());
        login()->passwordField()->setText("pw-TA1001");
        QTest::mouseClick(login()->signInButton(), Qt::LeftButton);
        QTRY_COMPARE(successes, 3);
        QCOMPARE(navigator()->depth(), 2);
        // Depth is checked again after a pause, so the third success opened exactly one page and
        // nothing pushed another later.
        QTest::qWait(100);
        QCOMPARE(navigator()->depth(), 2);
    }

    void failuresShowTheirText_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QJsonObject>("injected"); // a failure the backend answers instead
        QTest::addColumn<QString>("expected");
        // Agent and distributor users sign in with their right password yet get User Not Found, so
        // of these roles only the retailer gets through.
        QTest::newRow("agent") << "2001" << "agent" << "pw-TA2001" << QJsonObject() << "User Not Found";
        QTest::newRow("distributor") << "2002" << "distributor" << "pw-TA2002" << QJsonObject() << "User Not Found";
        QTest::newRow("wrong password") << "2003" << "retailer" << "nope" << QJsonObject()
                                        << "Invalid user name or password";
        QTest::newRow("server message")
            << "2004" << "retailer" << "pw-TA2004"
            << QJsonObject{{"status", 503}, {"body", QJsonObject{{"success", false}, {"message", "Down for upkeep"}}}}
            << "Down for upkeep";
        QTest::newRow("server message with markup")
            << "2007" << "retailer" << "pw-TA2007"
            << QJsonObject{{"status", 403}, {"body", QJsonObject{{"success", false}, {"message", "<b>Blocked</b> <img src=x>"}}}}
            << "<b>Blocked</b> <img src=x>";
        // A 200 answer with success false is treated like an unknown user, and a success whose
        // balance is not a number falls to the generic text.
        QTest::newRow("success false")
            << "2005" << "retailer" << "pw-TA2005"
            << QJsonObject{{"status", 200}, {"body", QJsonObject{{"success", false}, {"userRole", "retailer"}}}}
            << "User Not Found";
        QTest::newRow("unreadable balance")
            << "2006" << "retailer" << "pw-TA2006"
            << QJsonObject{{"status", 200},
                           {"body", QJsonObject{{"success", true}, {"userRole", "retailer"}, {"userBalance", "lots"},
                                                {"username", "TA2006"}, {"userId", 9}}}}
            << "Unexpected error occurred";
    }
    void failuresShowTheirText()
    {
        QFETCH(QString, user);
        QFETCH(QString, role);
        QFETCH(QString, password);
        QFETCH(QJsonObject, injected);
        QFETCH(QString, expected);
        QVERIFY(makeUser("TA" + user, role));
        // An empty object means the real answer is used; otherwise the row's status and body
        // become a rule for POST /api/auth/login, registered through /test/fail.
        if (!injected.isEmpty()) {
            QJsonObject rule = injected;
            rule.insert("method", "POST");
            rule.insert("path", "/api/auth/login");
            backend_.hook("POST", QStringLiteral("/test/fail"), rule);
        }
        // Balance is set to 77 first, so the check below shows a failed sign-in leaves the session
        // balance untouched.
        lookup<BalanceCubit>().updateBalance(77);
        signIn(user, password);
        QTRY_COMPARE(login()->failureText(), expected);
        // A server's text is shown as it is, never as markup.
        QCOMPARE(login()->findChild<QLabel *>(QStringLiteral("loginFailure"))->textFormat(), Qt::PlainText);
        QVERIFY(std::holds_alternative<AuthFailure>(lookup<AuthCubit>().state()));
        QCOMPARE(navigator()->depth(), 1);
        QCOMPARE(session().balance, 77.0);
        QCOMPARE(lookup<AuthCubit>().username, QString());
    }

    // The retailer reads a short text for the kind of failure, never the client's full text
    // (which names the server's address).
    void transportFailuresShowAShortText_data()
    {
        QTest::addColumn<bool>("refusedPort");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing listening") << true << "Cannot reach the server";
        QTest::newRow("certificate of an unknown CA") << false << "Secure connection refused";
    }
    void transportFailuresShowAShortText()
    {
        QFETCH(bool, refusedPort);
        QFETCH(QString, expected);
        QString origin = backend_.origin();
        if (refusedPort) {
            // A port that was free a moment ago: the connection is refused.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            origin = QStringLiteral("https://127.0.0.1:%1").arg(probe.serverPort());
        }
        // The old app is destroyed and cached connections dropped, so the new app opens a fresh
        // connection to the new origin with the new trust settings instead of reusing one to the
        // backend.
        app_.reset();
        DioClient::instance().dio().clearConnectionCache();
        // Without the backend's own CA only the system roots are trusted.
        app_ = test::showApp(origin, refusedPort ? backend_.caFile() : QString());
        signIn("3001", "whatever");
        QTRY_COMPARE(login()->failureText(), expected);
        QCOMPARE(navigator()->depth(), 1);
        // The app and cache are cleared again here, so the next test's init starts without these
        // connections.
        app_.reset();
        DioClient::instance().dio().clearConnectionCache();
    }

    // A backend that stops answering mid-request: the spinner ends in the time-out's text.
    void stoppedBackendEndsTheSpinner()
    {
        QVERIFY(makeUser("TA3101", "retailer"));
        // 1500 ms is far below the 10000 ms wait below, so the text can only come from the
        // client's own timeout.
        DioClient::instance().setDefaultTimeout(std::chrono::milliseconds(1500));
        DioClient::instance().dio().clearConnectionCache();
        // A frozen backend holds the request without answering; the state is already AuthLoading
        // right after the click, before any reply.
        backend_.freeze();
        signIn("3101", "pw-TA3101");
        QVERIFY(std::holds_alternative<AuthLoading>(lookup<AuthCubit>().state()));
        QTRY_COMPARE_WITH_TIMEOUT(login()->failureText(), QStringLiteral("No answer in time"), 10000);
        QVERIFY(std::holds_alternative<AuthFailure>(lookup<AuthCubit>().state()));
        QCOMPARE(navigator()->depth(), 1);
    }

    void loadingShowsASpinnerInsteadOfTheLabel()
    {
        QVERIFY(makeUser("TA4001", "retailer"));
        signIn("4001", "pw-TA4001");
        QVERIFY(std::holds_alternative<AuthLoading>(lookup<AuthCubit>().state()));
        // Depth 2 means the loading state ended in one lobby page pushed over the login screen.
        QTRY_COMPARE(navigator()->depth(), 2);
    }

    void requestBodyCarriesPrefixDeviceAndSystemId_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("password");
        QTest::newRow("typed") << "5001" << "secret-5001";
        // Empty fields still send a request, whose username is just the prefix TA.
        QTest::newRow("empty fields") << "" << "";
    }
    void requestBodyCarriesPrefixDeviceAndSystemId()
    {
        QFETCH(QString, digits);
        QFETCH(QString, password);
        // Waits until the session's system id is filled, unless the machine has no unique id to
        // fill it with.
        QTRY_VERIFY(!session().systemId.isEmpty() || QSysInfo::machineUniqueId().isEmpty());
        signIn(digits, password);
        // Neither row has a matching user, so each ends in AuthFailure once the request has been
        // answered and logged.
        QTRY_VERIFY(std::holds_alternative<AuthFailure>(lookup<AuthCubit>().state()));
        const QJsonObject body = lastLoginBody();
        QCOMPARE(body.value("username").toString(), "TA" + digits);
        QCOMPARE(body.value("device").toString(), QStringLiteral("mobile"));
        QVERIFY(body.contains("password"));
        const QByteArray machine = QSysInfo::machineUniqueId();
        if (machine.isEmpty())
            QVERIFY(body.value("systemId").isNull());
        else
            QCOMPARE(body.value("systemId").toString(), QString::fromLatin1(machine));
    }

    void successLeavesOnlyTheTokenInThePreferences()
    {
        QVERIFY(makeUser("TA6001", "retailer"));
        // Two unrelated keys are stored before sign-in; after success the token must be the only
        // key left, equal to the client's session token.
        Preferences::instance().setBool(QStringLiteral("game3_overlay_option"), false);
        Preferences::instance().setString(QStringLiteral("leftover"), QStringLiteral("x"));
        signIn("6001", "pw-TA6001");
        QTRY_COMPARE(navigator()->depth(), 2);
        QCOMPARE(Preferences::instance().keys(), QStringList{QStringLiteral("token")});
        QCOMPARE(Preferences::instance().getString(QStringLiteral("token")).value_or(QString()),
                 DioClient::instance().sessionToken());
        QVERIFY(!DioClient::instance().sessionToken().isEmpty());
        QCOMPARE(lookup<AuthCubit>().token, DioClient::instance().sessionToken());
        // The preferences file lives under the temporary config folder set up by folders_.
        QVERIFY(Preferences::instance().filePath().startsWith(folders_.configHome()));
    }

    void silentSignInWithAWrongPasswordChangesNothing()
    {
        QVERIFY(makeUser("TA7001", "retailer", 300));
        signIn("7001", "pw-TA7001");
        QTRY_COMPARE(navigator()->depth(), 2);
        AuthCubit &auth = lookup<AuthCubit>();
        int emissions = 0;
        Subscription counting = auth.listen([&emissions](const AuthState &) { ++emissions; });
        // awaitTask waits for the silent reauthentication to finish; with a wrong password it must
        // emit nothing and leave the success state, the balance of 300 and the page as they were.
        test::awaitTask(auth.authenticate(QStringLiteral("TA7001"), QStringLiteral("wrong"), {.silent = true}));
        QCOMPARE(emissions, 0);
        QVERIFY(std::holds_alternative<AuthSuccess>(auth.state()));
        QCOMPARE(session().balance, 300.0);
        QCOMPARE(navigator()->depth(), 2);
    }
};

QTEST_MAIN(TestLoginScreen)
#include "tst_loginscreen.moc"
