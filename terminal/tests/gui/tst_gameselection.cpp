/*
 * Runs the lobby against a TestBackend started once for the whole test case. Each test gets a
 * fresh MyApp pointed at the backend's origin, then signs in through the login screen or pushes a
 * GameSelection directly and drives chips, cards and the withdrawal dialog. The backend's /test
 * hooks list the requests it received and inject chosen replies, so tests check what was sent and
 * in what order. Cubits looked up from the registry push balance and deposit states straight into
 * the lobby.
 */
#include "app/ui/myapp.h"
#include "widgets/navigator.h"
#include "apphost.h"
#include "core/registry.h"
#include "core/session.h"
#include "net/dioclient.h"
#include "round/winningnumbercubit.h"
#include "account/authcubit.h"
#include "account/balancecubit.h"
#include "account/depositblinkingcubit.h"
#include "lobby/ui/gameselection.h"
#include "lobby/ui/loginscreen.h"
#include "lobby/ui/withdrawaldialog.h"
#include "testbackend.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QtTest>
#include <QUuid>

using namespace tarvo;

namespace {
// Request paths are compared exactly against the backend log, so their case matters; the agent
// path spells "userbalance" in lower case, unlike the other two.
const QString kPending = QStringLiteral("/api/userBalance/getPendingWithdrawals");
const QString kAgent = QStringLiteral("/api/userbalance/getParentAgent");
const QString kWithdrawal = QStringLiteral("/api/userBalance/requestWithdrawal");
} // namespace

// The lobby driven through its chips, cards and the withdrawal dialog against the reference backend.
class TestGameSelection : public QObject {
    Q_OBJECT
    test::TempUserFolders folders_;
    test::TestBackend backend_{test::TestBackend::Options{.tickMs = 1000}};
    std::unique_ptr<MyApp> app_;

    Navigator *navigator() const { return app_->navigator(); }
    GameSelection *lobby() const { return qobject_cast<GameSelection *>(navigator()->top()); }
    TransientMessage *message() const { return lobby()->message(); }

    // The backend records each request with its path and body; tests scan this log in the order
    // the server saw the requests.
    QJsonArray requests() { return backend_.hook("GET", "/test/requests").toObject().value("data").toArray(); }
    int requestsTo(const QString &path)
    {
        // Counts log entries whose path matches exactly; each comparison adds 1 or 0.
        int n = 0;
        for (const QJsonValue &r : requests())
            n += r.toObject().value("path").toString() == path;
        return n;
    }
    void inject(const QString &method, const QString &path, int status, const QJsonValue &body)
    {
        // Tells the backend to answer this method and path with the given status and body instead
        // of its real reply.
        backend_.hook("POST", "/test/fail", {{"method", method}, {"path", path}, {"status", status}, {"body", body}});
    }

    // A retailer under agent1 (or without a parent), signed in through the login screen.
    bool openLobby(const QString &name, double balance, bool withParent = true)
    {
        // The password is always "pw-" plus the name, so later steps can rebuild it from the user
        // alone.
        QStringList args{"create-user", "--username", name, "--password", "pw-" + name, "--role", "retailer",
                         "--balance", QString::number(balance)};
        if (withParent)
            args << "--parent" << "agent1";
        // A null admin result means the command failed. The error is logged and false returned, so
        // the caller's QVERIFY fails.
        if (backend_.admin(args).isNull()) {
            qWarning() << backend_.error();
            return false;
        }
        auto *login = app_->findChild<LoginScreen *>();
        // The user field gets the name without its first two characters, e.g. "5150" for "TA5150".
        login->userField()->setText(name.mid(2));
        login->passwordField()->setText("pw-" + name);
        QTest::mouseClick(login->signInButton(), Qt::LeftButton);
        // Depth 2 means the lobby sits above the login screen. The 10 s wait covers the sign-in
        // round trip.
        return QTest::qWaitFor([this] { return navigator()->depth() == 2; }, 10000);
    }

    WithdrawalDialog *openDialog()
    {
        QTest::mouseClick(lobby()->withdrawButton(), Qt::LeftButton);
        // The dialog appears only after the click's agent lookup answers, so this waits for it
        // rather than checking at once.
        if (!QTest::qWaitFor([this] { return lobby()->withdrawalDialog() != nullptr; }, 10000))
            return nullptr;
        return lobby()->withdrawalDialog();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(backend_.start(), qPrintable(backend_.error()));
        // agent1 must exist before openLobby() creates retailers with "--parent agent1".
        QVERIFY(!backend_.admin({"create-user", "--username", "agent1", "--password", "agent-pw", "--role", "agent"}).isNull());
    }

    void init()
    {
        // The client is a shared instance, so its cookies are cleared to start each new app
        // without an earlier test's session.
        DioClient::instance().cookieJar().clear();
        app_ = test::showApp(backend_.origin(), backend_.caFile());
        QVERIFY(app_);
        // Clearing the deposit starts each test with no notice showing.
        lookup<DepositBlinkingCubit>().clearDeposit();
    }

    void cleanup() { app_.reset(); }

    void firstShowStartsEachGamesFeeds()
    {
        QVERIFY(openLobby(QStringLiteral("TA5150"), 100));
        const QStringList expected{"/api/game/last10Results/1", "/api/game/last10Results/2",
                                   "/api/game/last10Results/4", "/api/game/last10Results/6"};
        auto resultRequests = [this] {
            QStringList paths;
            for (const QJsonValue &r : requests()) {
                const QString path = r.toObject().value("path").toString();
                if (path.startsWith(QLatin1String("/api/game/last10Results/")))
                    paths << path;
            }
            return paths;
        };
        // Started in game order; they may reach the server in any order over parallel connections.
        auto lastFour = [&] {
            QStringList paths = resultRequests();
            // Only the last four result requests are compared, and sorting them makes the check
            // independent of arrival order.
            paths = paths.mid(paths.size() - 4);
            paths.sort();
            return paths;
        };
        QTRY_COMPARE(lastFour(), expected);
        QVERIFY(lookup<Game1WinningNumberCubit>().isSubscribed());
        QVERIFY(lookup<Game2WinningNumberCubit>().isSubscribed());
        QVERIFY(lookup<Game3WinningNumberCubit>().isSubscribed());
        QVERIFY(lookup<game4WinningNumberCubit>().isSubscribed());

        // A later lobby page loads the results again (subscribing twice is refused by the container).
        const int before = int(resultRequests().size());
        navigator()->push(new GameSelection);
        QTRY_COMPARE(resultRequests().size(), before + 4);
    }

    void balanceAndNoticeFormats_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("notice");
        // The balance shows two decimals after "₹ " and rounds them (99.999 becomes 100.00). The
        // notice keeps the amount's own digits and gives whole numbers one decimal (2000 becomes
        // 2000.0).
        QTest::newRow("one thousand and a half") << 1500.5 << "₹ 1500.50" << "Deposit ₹1500.5";
        QTest::newRow("whole") << 2000.0 << "₹ 2000.00" << "Deposit ₹2000.0";
        QTest::newRow("tenth") << 0.1 << "₹ 0.10" << "Deposit ₹0.1";
        QTest::newRow("three decimals") << 99.999 << "₹ 100.00" << "Deposit ₹99.999";
        QTest::newRow("large") << 1234567.891 << "₹ 1234567.89" << "Deposit ₹1234567.891";
        QTest::newRow("seven decimals") << 12.3456789 << "₹ 12.35" << "Deposit ₹12.3456789";
    }
    void balanceAndNoticeFormats()
    {
        QFETCH(double, amount);
        QFETCH(QString, balance);
        QFETCH(QString, notice);
        navigator()->push(new GameSelection);
        QCOMPARE(lobby()->balanceText(), QStringLiteral("₹ 0.00")); // BalanceInitial
        QCOMPARE(lobby()->noticeText(), QString());
        lookup<BalanceCubit>().updateBalance(amount);
        // The first argument becomes the deposit's transaction id, as the pending-list test's
        // transactionId check shows.
        lookup<DepositBlinkingCubit>().updateDeposit(QStringLiteral("5"), amount);
        QCOMPARE(lobby()->balanceText(), balance);
        QCOMPARE(lobby()->noticeText(), notice);
        // The session keeps the unrounded amount, e.g. 12.3456789, not the displayed 12.35.
        QCOMPARE(session().balance, amount);
    }

    void noticeShowsOnlyForAPositiveBlinkingAmountAndBlinks()
    {
        navigator()->push(new GameSelection);
        // A zero amount leaves the notice empty; only a positive one shows it.
        lookup<DepositBlinkingCubit>().updateDeposit(QStringLiteral("5"), 0);
        QCOMPARE(lobby()->noticeText(), QString());
        lookup<DepositBlinkingCubit>().updateDeposit(QStringLiteral("5"), 10);
        QCOMPARE(lobby()->noticeText(), QStringLiteral("Deposit ₹10.0"));
        // Both bounds must be reached, which shows the blink fades out and then back in.
        QTRY_VERIFY(lobby()->noticeOpacity() < 0.2); // fades fully out …
        QTRY_VERIFY(lobby()->noticeOpacity() > 0.8); // … and in again
        lookup<DepositBlinkingCubit>().clearDeposit();
        QCOMPARE(lobby()->noticeText(), QString());
    }

    void everyCardHasItsScreen()
    {
        navigator()->push(new GameSelection);
        QCOMPARE(lobby()->userText(), QStringLiteral("User"));
        // Each game's own tests open its screen.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(lobby()->cardLabel(i), QStringLiteral("Play Now"));
        // Four in a row, square, equally apart.
        const QRect a = lobby()->card(0)->geometry(), b = lobby()->card(1)->geometry();
        QCOMPARE(a.width(), a.height());
        QCOMPARE(a.top(), lobby()->card(3)->geometry().top());
        // QRect::right() is left plus width minus 1, so subtracting right() and 1 gives the pixel
        // gap; the two gaps must be equal.
        QCOMPARE(b.left() - a.right() - 1, lobby()->card(2)->geometry().left() - b.right() - 1);
    }

    void pendingListIsReadFromItsFirstRecord_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("transactionId");
        // The injected reply replaces the pending-withdrawals answer. Only the first record is
        // read, so a zero or unreadable first amount clears the notice even when a later record is
        // positive.
        const QJsonObject ok{{"success", true}};
        auto with = [&ok](QJsonArray data) { QJsonObject o = ok; o.insert("data", data); return o; };
        QTest::newRow("text amount, number id")
            << 200 << with({QJsonObject{{"amount", "250.5"}, {"transactionId", 17}}}) << "Deposit ₹250.5" << "17";
        QTest::newRow("first zero, later positive")
            << 200 << with({QJsonObject{{"amount", 0}, {"transactionId", "1"}}, QJsonObject{{"amount", 50}, {"transactionId", "2"}}})
            << "" << "";
        QTest::newRow("first not a number") << 200 << with({QJsonObject{{"amount", "abc"}, {"transactionId", "3"}}}) << "" << "";
        QTest::newRow("empty list") << 200 << with({}) << "" << "";
        QTest::newRow("no data") << 200 << ok << "" << "";
        // When success is false or the HTTP request fails, the notice and id set below (₹10, id
        // "9") stay unchanged.
        QTest::newRow("success false keeps") << 200 << QJsonObject{{"success", false}} << "Deposit ₹10.0" << "9";
        QTest::newRow("http failure keeps") << 500 << QJsonObject{{"success", false}} << "Deposit ₹10.0" << "9";
    }
    void pendingListIsReadFromItsFirstRecord()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, reply);
        QFETCH(QString, notice);
        QFETCH(QString, transactionId);
        navigator()->push(new GameSelection);
        // Let the start-up check (unauthenticated here) settle first.
        QTRY_COMPARE(requestsTo(kPending) > 0 && requestsTo(kAgent) > 0, true);
        QTest::qWait(100);
        lookup<DepositBlinkingCubit>().updateDeposit(QStringLiteral("9"), 10);
        // The count is taken and the reply injected before the click, so the refresh is the one
        // new pending request that meets the injected reply.
        const int before = requestsTo(kPending);
        inject("GET", kPending, status, reply);
        QTest::mouseClick(lobby()->refreshButton(), Qt::LeftButton);
        QTRY_COMPARE(requestsTo(kPending), before + 1);
        QTRY_COMPARE(lobby()->noticeText(), notice);
        QTest::qWait(50);
        // A second compare after 50 ms shows the notice does not change again once it matches.
        QCOMPARE(lobby()->noticeText(), notice);
        QCOMPARE(lookup<DepositBlinkingCubit>().state().transactionId, transactionId);
    }

    void acceptingTheNoticeCreditsAndSignsInSilently()
    {
        const QString deposit = backend_.admin({"create-deposit", "--username", "TA8101", "--amount", "250.5"});
        // The user does not exist yet, so the admin command fails and returns null.
        QVERIFY(deposit.isNull()); // no such user yet
        QVERIFY(openLobby("TA8101", 1000));
        QVERIFY(!backend_.admin({"create-deposit", "--username", "TA8101", "--amount", "250.5"}).isNull());
        QTest::mouseClick(lobby()->refreshButton(), Qt::LeftButton);
        QTRY_COMPARE(lobby()->noticeText(), QStringLiteral("Deposit ₹250.5"));
        QCOMPARE(lobby()->balanceText(), QStringLiteral("₹ 1000.00"));
        // Tapping the notice accepts the deposit; the balance then reads 1000 plus 250.5.
        QTest::mouseClick(lobby()->noticeChip(), Qt::LeftButton);
        QTRY_COMPARE(lobby()->balanceText(), QStringLiteral("₹ 1250.50"));
        QCOMPARE(lobby()->noticeText(), QString());
        QCOMPARE(navigator()->depth(), 2); // the silent sign-in opens no page
        // The acceptance, then the silent sign-in with the kept credentials.
        const QJsonArray all = requests();
        int approve = -1, loginAfter = -1;
        // approve marks the approveTransaction request, and loginAfter the last login seen after
        // it, so loginAfter > approve proves the sign-in followed the acceptance.
        for (int i = 0; i < all.size(); ++i) {
            const QString path = all[i].toObject().value("path").toString();
            if (path.startsWith("/api/userBalance/approveTransaction/")) {
                approve = i;
                QCOMPARE(all[i].toObject().value("body").toObject().value("status"), QJsonValue(true));
            }
            if (approve >= 0 && path == "/api/auth/login")
                loginAfter = i;
        }
        QVERIFY(approve >= 0);
        QVERIFY(loginAfter > approve);
        QCOMPARE(all[loginAfter].toObject().value("body").toObject().value("username").toString(), QStringLiteral("TA8101"));
    }

    void agentLookupOutcomes_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("withParent");
        QTest::addColumn<int>("status"); // 0: the real answer
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        // The real agent's role is the lower-case "agent" it was created with. When the role is
        // missing, the label falls back to "Agent".
        QTest::newRow("real agent") << "TA8201" << true << 0 << QJsonObject() << "" << "Request to (agent)";
        // Without a parent, the backend's real answer yields the failure message and no dialog.
        QTest::newRow("no parent") << "TA8202" << false << 0 << QJsonObject() << "Failed to fetch agent details" << "";
        QTest::newRow("failure") << "TA8203" << true << 500 << QJsonObject{{"success", false}}
                                 << "Error fetching agent details" << "";
        QTest::newRow("role missing") << "TA8204" << true << 200 << QJsonObject{{"success", true}, {"data", QJsonObject()}}
                                      << "" << "Request to (Agent)";
    }
    void agentLookupOutcomes()
    {
        QFETCH(QString, user);
        QFETCH(bool, withParent);
        QFETCH(int, status);
        QFETCH(QJsonObject, reply);
        QFETCH(QString, text);
        QFETCH(QString, label);
        QVERIFY(openLobby(user, 100, withParent));
        // The start-up lookup is waited out so the injected reply meets only the lookup that the
        // click makes.
        QTRY_VERIFY(requestsTo(kAgent) > 0); // the start-up lookup is done with
        QTest::qWait(50);
        if (status)
            inject("GET", kAgent, status, reply);
        QTest::mouseClick(lobby()->withdrawButton(), Qt::LeftButton);
        // An empty label means the row expects a message instead of a dialog.
        if (label.isEmpty()) {
            QTRY_COMPARE(message()->text(), text);
            QVERIFY(message()->isVisible());
            QVERIFY(!lobby()->withdrawalDialog());
        } else {
            QTRY_VERIFY(lobby()->withdrawalDialog());
            QCOMPARE(lobby()->withdrawalDialog()->roleLabel(), label);
            // The role field shows the fetched role but cannot be edited.
            QVERIFY(!lobby()->withdrawalDialog()->roleField()->isEnabled());
        }
    }

    // What reaches the check before sending: typed text goes through the field's filter, pasted
    // text does not; the check refuses anything but a plain amount.
    void dialogChecksItsFieldsBeforeAnyRequest_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("amountError");
        QTest::addColumn<QString>("passwordError");
        QTest::newRow("both empty") << "" << false << "" << "Required" << "Required";
        QTest::newRow("no password") << "100" << false << "" << "" << "Required";
        QTest::newRow("no amount") << "" << false << "pw" << "Required" << "";
        // The field's filter drops typed letters, so it stays empty and the error is "Required"
        // rather than "Enter a valid amount".
        QTest::newRow("letters typed") << "abc" << false << "pw" << "Required" << "";
        QTest::newRow("zero") << "0" << false << "pw" << "Enter a valid amount" << "";
        // A lone point gets past the typing filter, but the check before sending refuses it.
        QTest::newRow("point only") << "." << false << "pw" << "Enter a valid amount" << "";
        QTest::newRow("exponent pasted") << "1e3" << true << "pw" << "Enter a valid amount" << "";
        QTest::newRow("negative pasted") << "-5" << true << "pw" << "Enter a valid amount" << "";
        // setText() bypasses the validator, so only the check before sending catches these pasted
        // texts.
        QTest::newRow("three decimals pasted") << "100.0000001" << true << "pw" << "Enter a valid amount" << "";
    }
    void dialogChecksItsFieldsBeforeAnyRequest()
    {
        QFETCH(QString, amount);
        QFETCH(bool, pasted);
        QFETCH(QString, password);
        QFETCH(QString, amountError);
        QFETCH(QString, passwordError);
        navigator()->push(new GameSelection);
        lobby()->showWithdrawalDialog(QStringLiteral("agent"));
        WithdrawalDialog *dialog = lobby()->withdrawalDialog();
        QCOMPARE(dialog->amountField()->placeholderText(), QStringLiteral("Enter amount"));
        QCOMPARE(dialog->passwordField()->placeholderText(), QStringLiteral("Enter password"));
        QCOMPARE(dialog->passwordField()->echoMode(), QLineEdit::Password);
        const int before = requestsTo(kWithdrawal);
        if (pasted)
            dialog->amountField()->setText(amount);
        else
            QTest::keyClicks(dialog->amountField(), amount);
        QTest::keyClicks(dialog->passwordField(), password);
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QCOMPARE(dialog->amountError(), amountError);
        QCOMPARE(dialog->passwordError(), passwordError);
        // A failed check never enters the submitting state.
        QVERIFY(!dialog->isSubmitting());
        QTest::qWait(100);
        // The count is compared only after a 100 ms wait, so a late request would still show.
        QCOMPARE(requestsTo(kWithdrawal), before);
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!lobby()->withdrawalDialog());
    }

    // The amount field lets through only what may become a plain amount.
    void amountFieldRefusesOtherCharacters_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // Each refused keystroke is dropped alone: "1e3" loses the e, "12.345" its third decimal,
        // "123456789" its ninth digit, and "1.2.3" its second point.
        QTest::newRow("exponent") << "1e3" << "13";
        QTest::newRow("sign") << "-5" << "5";
        QTest::newRow("third decimal") << "12.345" << "12.34";
        QTest::newRow("ninth digit") << "123456789" << "12345678";
        QTest::newRow("group separator") << "1,500" << "1500";
        QTest::newRow("second point") << "1.2.3" << "1.23";
    }
    void amountFieldRefusesOtherCharacters()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        navigator()->push(new GameSelection);
        lobby()->showWithdrawalDialog(QStringLiteral("agent"));
        QTest::keyClicks(lobby()->withdrawalDialog()->amountField(), typed);
        QCOMPARE(lobby()->withdrawalDialog()->amountField()->text(), shown);
    }

    void withdrawalOutcomes_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status"); // 0: the real answer
        QTest::addColumn<QJsonValue>("reply");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("tone");
        QTest::addColumn<QString>("balance");
        const int error = int(TransientMessage::Tone::Error);
        // A null value goes with status 0, where nothing is injected and the backend's real answer
        // is used.
        const QJsonValue real;
        QTest::newRow("accepted") << "TA8301" << "pw-TA8301" << 0 << real
                                  << "Withdrawal request submitted successfully!" << int(TransientMessage::Tone::Success)
                                  << "₹ 900.00";
        QTest::newRow("wrong password") << "TA8302" << "wrong" << 0 << real << "Wrong password" << error
                                        << "₹ 1000.00";
        QTest::newRow("refused without message") << "TA8303" << "pw-TA8303" << 200 << QJsonValue(QJsonObject{{"success", false}})
                                                 << "Request failed" << error << "₹ 1000.00";
        QTest::newRow("http failure") << "TA8304" << "pw-TA8304" << 500
                                      << QJsonValue(QJsonObject{{"success", false}, {"message", "Injected"}})
                                      << "Network error occurred" << error << "₹ 1000.00";
        // No readable answer: it may have gone through. Neutral, the dialog closes (no second
        // request by mistake), and the balance is read again.
        QTest::newRow("no envelope") << "TA8305" << "pw-TA8305" << 502 << QJsonValue("Bad gateway")
                                     << LobbyFlows::kOutcomeUnknown << int(TransientMessage::Tone::Neutral) << "₹ 1000.00";
    }
    void withdrawalOutcomes()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(int, status);
        QFETCH(QJsonValue, reply);
        QFETCH(QString, text);
        QFETCH(int, tone);
        QFETCH(QString, balance);
        QVERIFY(openLobby(user, 1000));
        WithdrawalDialog *dialog = openDialog();
        QVERIFY(dialog);
        // The QPointer turns null when the dialog is deleted, so !guard later proves that it
        // closed.
        QPointer<WithdrawalDialog> guard(dialog);
        if (status)
            inject("POST", kWithdrawal, status, reply);
        QTest::keyClicks(dialog->amountField(), "100");
        QTest::keyClicks(dialog->passwordField(), password);
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        // Right after the click, the dialog is submitting with both buttons disabled, so the
        // request cannot be sent twice or abandoned halfway.
        QVERIFY(dialog->isSubmitting());
        QVERIFY(!dialog->submitButton()->isEnabled());
        QVERIFY(!dialog->cancelButton()->isEnabled());
        QTRY_COMPARE(message()->text(), text);
        QCOMPARE(int(message()->tone()), tone);
        QTRY_COMPARE(lobby()->balanceText(), balance);
        const bool accepted = tone == int(TransientMessage::Tone::Success);
        const bool refused = tone == int(TransientMessage::Tone::Error);
        // Success and neutral outcomes close the dialog. An error keeps it open, re-enabled, with
        // both entries intact for another try.
        if (!refused) {
            QTRY_VERIFY(!guard);
        } else {
            QVERIFY(guard);
            QVERIFY(!dialog->isSubmitting());
            QVERIFY(dialog->submitButton()->isEnabled());
            QVERIFY(dialog->cancelButton()->isEnabled());
            QCOMPARE(dialog->amountField()->text(), QStringLiteral("100"));
            QCOMPARE(dialog->passwordField()->text(), password);
        }
        // The request as sent.
        const QJsonArray all = requests();
        QJsonObject body;
        // If several withdrawal requests are logged, the last one is kept.
        for (const QJsonValue &r : all) {
            if (r.toObject().value("path").toString() == kWithdrawal)
                body = r.toObject().value("body").toObject();
        }
        QCOMPARE(body.value("amount").toDouble(), 100.0);
        QVERIFY(body.contains("password"));
        // The idempotency key must parse as a UUID.
        QVERIFY(!QUuid::fromString(body.value("idempotencyKey").toString()).isNull());
        // Unless refused, the silent sign-in reads the balance after the request.
        int withdrawalAt = -1, signInAfter = -1;
        for (int i = 0; i < all.size(); ++i) {
            const QString path = all[i].toObject().value("path").toString();
            if (path == kWithdrawal)
                withdrawalAt = i;
            else if (withdrawalAt >= 0 && path == QLatin1String("/api/auth/login"))
                signInAfter = i;
        }
        // A sign-in after the withdrawal appears exactly when the outcome was not refused.
        QCOMPARE(signInAfter > withdrawalAt, !refused);
        // The timeout allows kShownMs plus 2 s of slack.
        if (accepted) // the message goes after its time (checked once: it takes seconds)
            QTRY_VERIFY_WITH_TIMEOUT(!message()->isVisible(), TransientMessage::kShownMs + 2000);
    }

    void closeReturnsToTheLoginScreen()
    {
        navigator()->push(new GameSelection);
        QTest::mouseClick(lobby()->closeButton(), Qt::LeftButton);
        // Close pops the lobby, leaving the login screen alone at depth 1.
        QCOMPARE(navigator()->depth(), 1);
        QVERIFY(qobject_cast<LoginScreen *>(navigator()->top()));
    }
};

QTEST_MAIN(TestGameSelection)
#include "tst_gameselection.moc"
