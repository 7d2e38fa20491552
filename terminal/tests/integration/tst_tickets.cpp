/*
 * Integration tests that send tickets and claim wins through the game cubits against a reference
 * backend started by BackendSession. Most tests script the backend's next reply with fail() or a
 * test hook, run a send or claim to completion with awaitTask, and then read the requests the
 * backend saw through requestCount(), bodiesOf() and requestsTo(). They also inspect the cubits'
 * states and the per-game round flags. Before each test, init() seeds every game's flags with one
 * marker mix, so a test can tell which game a send touched. After each test, cleanup() resumes
 * rounds that pauseWhileBettingOpen held open.
 */
#include "round/roundstate.h"
#include "awaittask.h"
#include "backendsession.h"
#include "core/session.h"
#include "gamedispatch.h"
#include "net/dioclient.h"
#include "roulette/amountmap.h"
#include "round/betplacedata.h"
#include "account/authcubit.h"
#include "account/balancecubit.h"
#include "round/wheelbets.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QUuid>

using namespace tarvo;

namespace {

// Stands in for the sign-in container: the same refresh call, counted, and the balance
// refresh after an unknown outcome, counted.
struct CountingAuth {
    int refreshes = 0;
    int balanceRefreshes = 0;
    // Counts the call, then returns the task from RefreshToken::refreshAuthToken(), so the usual
    // refresh still runs.
    QCoro::Task<> refreshAuthToken()
    {
        ++refreshes;
        return RefreshToken::refreshAuthToken();
    }
    // Only counted: the task completes at once and reads nothing from the backend, so the shown
    // balance stays as it was.
    QCoro::Task<> refreshBalance()
    {
        ++balanceRefreshes;
        co_return;
    }
};

// Ten rupees on `number`, in the game's form of "bets".
template <class G>
typename BetPlaceData<G>::Bets tenOn(const QString &number)
{
    // Wheel games take a WheelBets map of number to amount, and the other games take
    // NumberAmounts; the branch is chosen at compile time.
    if constexpr (WheelGame<G>) {
        return WheelBets{{number, 10}};
    } else {
        NumberAmounts amounts;
        amounts.append(number, 10);
        return amounts;
    }
}

// A mix that an accepted ticket of another game must leave as it is.
const RoundFlags kOtherGamesFlags{true, false, true, false, true};

// Compares all five flags one by one.
bool sameFlags(const RoundFlags &a, const RoundFlags &b)
{
    return a.ticketSent == b.ticketSent && a.betsLocked == b.betsLocked && a.takePending == b.takePending
           && a.ticketConfirmed == b.ticketConfirmed && a.betOkBusy == b.betOkBusy;
}

// Called from init() before every test, so any flag that differs from the marker afterwards was
// written during that test.
void resetFlags()
{
    roundFlagsStorage<Game1>() = kOtherGamesFlags;
    roundFlagsStorage<Game2>() = kOtherGamesFlags;
    roundFlagsStorage<Game3>() = kOtherGamesFlags;
    roundFlagsStorage<Game4>() = kOtherGamesFlags;
}

template <class G>
QString ticketId(const StoreTicketCubit<G> &store)
{
    const auto *loaded = std::get_if<StoreTicketLoaded>(&store.state());
    return loaded ? loaded->ticketId : QStringLiteral("<none>");
}

// The failure text, with "(refused)" or "(unknown)" after it; "<accepted>" when there is none.
template <class G>
QString failureOf(QCoro::Task<QJsonObject> task)
{
    // Only BetPlacementError is caught and turned into text; any other exception leaves this
    // function and fails the test.
    try {
        test::awaitTask(std::move(task));
    } catch (const BetPlacementError &e) {
        return e.message() + (e.refused() ? QStringLiteral(" (refused)") : QStringLiteral(" (unknown)"));
    }
    return QStringLiteral("<accepted>");
}

// Games 1 and 2 pay 9 times the 10-rupee stake times xValue; for example, game 1 with xValue 3
// pays 9*10*3 = 270. Games 3 and 4 pay 36*10 = 360 whatever the xValue.
int winOf(int game, int xValue) { return game <= 2 ? 9 * 10 * xValue : 36 * 10; }

// Asks the backend about the last ticket; true once it reports `id` as won.
template <class G>
bool lastBetWon(ChecklastbetCubit<G> &check, const QString &id)
{
    // The check request is awaited on every call, so polling this inside a QTRY loop asks the
    // backend again each time. It is true only for a loaded state with the same ticket id and a
    // positive win.
    test::awaitTask(check.checkLastBetData());
    const auto *loaded = std::get_if<ChecklastbetStateLoaded<G>>(&check.state());
    return loaded && loaded->ticketId == id && loaded->winAmount.toDouble() > 0;
}

} // namespace

// Tickets and claims against the reference backend.
class TestTickets : public QObject {
    Q_OBJECT
    test::BackendSession backend_;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(backend_.start(), qPrintable(backend_.error()));
        // A logged-in session is needed, because every send below goes to authenticated endpoints.
        QVERIFY(!backend_.login().isEmpty());
    }

    void init() { resetFlags(); }

    // Resumes rounds after each test, so a pause taken by one test does not hold later tests'
    // draws.
    void cleanup() { backend_.resumeRounds(); }

    void bodyCarriesBetsGameAndDevice()
    {
        // The body's systemId comes from the session. It is restored to "test-device" at the end,
        // which the later tests keep using.
        session().systemId = QStringLiteral("device-42");
        const QJsonObject wheel = Game2BetPlaceData::toJson(WheelBets{{"3", 50}, {"7", 20}});
        QCOMPARE(wheel, (QJsonObject{{"bets", QJsonObject{{"3", 50}, {"7", 20}}}, {"gameId", 2}, {"systemId", "device-42"}}));

        NumberAmounts amounts;
        amounts.append("0", 2.5);
        amounts.append("00", 2.5);
        const QJsonObject roulette = game4BetPlaceData::toJson(amounts);
        // The gameId sent is not the class's ordinal: Game4 sends 6 and Game3 sends 4.
        QCOMPARE(roulette, (QJsonObject{{"bets", QJsonObject{{"0", 2.5}, {"00", 2.5}}}, {"gameId", 6}, {"systemId", "device-42"}}));
        QCOMPARE(Game3BetPlaceData::toJson(NumberAmounts{})["gameId"].toInt(), 4);
        session().systemId = QStringLiteral("test-device");
    }

    void acceptedTicketLocksOnlyItsGame_data()
    {
        QTest::addColumn<int>("game");
        QTest::addColumn<bool>("confirms");
        QTest::newRow("Game1") << 1 << true;
        QTest::newRow("Game2") << 2 << true;
        QTest::newRow("Game3") << 3 << false;
        QTest::newRow("Game4") << 4 << true;
    }

    void acceptedTicketLocksOnlyItsGame()
    {
        QFETCH(int, game);
        QFETCH(bool, confirms);
        // withGame maps the row's number to a game type G and runs the templated lambda for that
        // type.
        test::withGame(game, [&]<class G>() {
            // Holds the round in its betting phase, so the backend accepts the ticket instead of
            // refusing it as closed.
            QVERIFY(backend_.pauseWhileBettingOpen());
            // Clears this game's round state, so only the effect of this send shows in its flags.
            roundState<G>().reset();
            StoreTicketCubit<G> store;
            BalanceCubit balance;
            CountingAuth auth;
            const QJsonObject reply = test::awaitTask(BetPlaceData<G>::send(tenOn<G>("7"), auth, store, balance));

            QCOMPARE(reply["success"].toBool(), true);
            const QJsonObject data = reply["data"].toObject();
            QCOMPARE(ticketId(store), data["ticketId"].toString());
            QCOMPARE(balance.shownBalance(), data["balance"].toDouble());
            QCOMPARE(session().balance, data["balance"].toDouble());
            QCOMPARE(roundFlags<G>().betsLocked, true);
            // Whether an accepted ticket also marks itself confirmed depends on the game: every
            // game does except Game3.
            QCOMPARE(roundFlags<G>().ticketConfirmed, confirms);
            // ticketSent is already cleared once the reply has been handled.
            QCOMPARE(roundFlags<G>().ticketSent, false);
            QCOMPARE(auth.refreshes, 0);
            int untouched = 0;
            untouched += sameFlags(roundFlags<Game1>(), kOtherGamesFlags);
            untouched += sameFlags(roundFlags<Game2>(), kOtherGamesFlags);
            untouched += sameFlags(roundFlags<Game3>(), kOtherGamesFlags);
            untouched += sameFlags(roundFlags<Game4>(), kOtherGamesFlags);
            // Exactly three games still hold the marker flags: the game that sent changed its own
            // flags and left the others alone.
            QCOMPARE(untouched, 3);
        });
    }

    // Each ticket carries a key of its own, which the backend uses to store a resent ticket once.
    void eachTicketCarriesItsOwnKey()
    {
        QVERIFY(backend_.pauseWhileBettingOpen());
        StoreGame2TicketCubit store;
        BalanceCubit balance;
        CountingAuth auth;
        // Taking the request count first makes bodiesOf return only the requests this test made.
        const int from = backend_.requestCount();
        QStringList tickets;
        for (int i = 0; i < 2; ++i) {
            const QJsonObject reply = test::awaitTask(Game2BetPlaceData::send(tenOn<Game2>("4"), auth, store, balance));
            tickets << reply["data"].toObject()["ticketId"].toString();
        }
        const QList<QJsonObject> sent = backend_.bodiesOf("POST", "/api/game/confirmBet", from);
        QCOMPARE(sent.size(), 2);
        for (const QJsonObject &body : sent)
            QVERIFY2(!QUuid::fromString(body["idempotencyKey"].toString()).isNull(), qPrintable(body["idempotencyKey"].toString()));
        // Two separate sends must carry different keys, even with the same bets.
        QVERIFY(sent[0]["idempotencyKey"] != sent[1]["idempotencyKey"]);
        QVERIFY(tickets[0] != tickets[1]);
    }

    // The reply of a stored ticket is lost (the connection closes): the HTTP stack sends the ticket
    // again, and the backend answers the repeat as the first, so it is stored and charged once.
    void ticketWhoseReplyIsLostIsStoredOnce()
    {
        QVERIFY(backend_.pauseWhileBettingOpen());
        StoreGame1TicketCubit store;
        BalanceCubit balance;
        CountingAuth auth;
        const QString user = backend_.username();
        // Counts this user's tickets straight from the backend's database, independent of what the
        // client reports.
        const auto count = [&] {
            return backend_.backend()
                .queryValue("SELECT COUNT(*) FROM tickets t JOIN users u ON u.id = t.user_id WHERE u.username = ?", {user})
                .toInt();
        };
        const auto stored = [&] {
            return backend_.backend().queryValue("SELECT balance FROM users WHERE username = ?", {user}).toLongLong();
        };
        const int ticketsBefore = count();
        const qint64 before = stored();
        // The hook makes the backend drop the reply to the next confirmBet, so the request is
        // processed but its answer never arrives.
        backend_.backend().hook("POST", "/test/drop-reply", QJsonObject{{"path", "/api/game/confirmBet"}});
        const int from = backend_.requestCount();
        const QJsonObject reply = test::awaitTask(Game1BetPlaceData::send(tenOn<Game1>("6"), auth, store, balance));

        const QList<QJsonObject> sent = backend_.bodiesOf("POST", "/api/game/confirmBet", from);
        QCOMPARE(sent.size(), 2); // the resend
        QCOMPARE(sent[1]["idempotencyKey"], sent[0]["idempotencyKey"]);
        QCOMPARE(count(), ticketsBefore + 1);
        // The stored balance is kept in units of 10,000,000 per rupee: the 10-rupee stake is
        // 100,000,000 units, and it is taken once despite two requests.
        QCOMPARE(stored(), before - 10 * 10'000'000LL);
        QCOMPARE(ticketId(store), reply["data"].toObject()["ticketId"].toString());
        // The shown balance, scaled to the same units, must equal what the database holds.
        QCOMPARE(balance.shownBalance() * 10'000'000, double(stored()));
    }

    void numericTicketIdIsStoredAsText()
    {
        StoreGame1TicketCubit store;
        BalanceCubit balance;
        CountingAuth auth;
        // A scripted 200 reply whose ticketId is a number and whose balance is a string.
        backend_.fail("POST", "/api/game/confirmBet", 200,
                      QJsonObject{{"success", true}, {"data", QJsonObject{{"ticketId", 123}, {"balance", "950.25"}}}});
        test::awaitTask(Game1BetPlaceData::send(WheelBets{{"1", 5}}, auth, store, balance));
        // The numeric id 123 is kept as the text "123", and the balance text "950.25" is read as a
        // number.
        QCOMPARE(ticketId(store), "123");
        QCOMPARE(balance.shownBalance(), 950.25);
    }

    void status401RefreshesOnceAndRepeatsOnce()
    {
        QVERIFY(backend_.pauseWhileBettingOpen());
        StoreGame3TicketCubit store;
        BalanceCubit balance;
        CountingAuth auth;
        // The sign-in container refreshes, as on the game screens.
        AuthCubit signIn(balance, DioClient::instance());
        // With no count given, only one request gets the 401, so the repeat after the refresh
        // reaches the backend and succeeds.
        backend_.fail("POST", "/api/game/confirmBet", 401, QJsonObject{{"success", false}, {"message", "Token expired"}});
        int from = backend_.requestCount();
        test::awaitTask(Game3BetPlaceData::send(tenOn<Game3>("17"), signIn, store, balance));
        QCOMPARE(backend_.requestsTo("POST", "/api/auth/refresh-token", from), 1);
        const QList<QJsonObject> sent = backend_.bodiesOf("POST", "/api/game/confirmBet", from);
        QCOMPARE(sent.size(), 2);
        // The repeat reuses the first key, so the backend treats both as one ticket.
        QCOMPARE(sent[1]["idempotencyKey"], sent[0]["idempotencyKey"]); // the repeat is the same ticket
        QVERIFY(std::holds_alternative<StoreTicketLoaded>(store.state()));

        // A second 401 ends the send with the reply's message.
        store.clearTicket();
        roundState<Game3>().reset();
        // The count of 2 scripts the 401 for both the first send and its repeat.
        backend_.fail("POST", "/api/game/confirmBet", 401, QJsonObject{{"success", false}, {"message", "Token expired"}}, 2);
        from = backend_.requestCount();
        // A 401 is a refusal, so the reply's message is reported with "(refused)".
        QCOMPARE(failureOf<Game3>(Game3BetPlaceData::send(tenOn<Game3>("17"), auth, store, balance)),
                 "Token expired (refused)");
        QCOMPARE(auth.refreshes, 1);
        QCOMPARE(backend_.requestsTo("POST", "/api/auth/refresh-token", from), 1);
        QCOMPARE(backend_.requestsTo("POST", "/api/game/confirmBet", from), 2);
        // After a refused send, the store goes back to its initial state and the game's bets are
        // unlocked.
        QVERIFY(std::holds_alternative<StoreTicketStatInitial>(store.state()));
        QCOMPARE(roundFlags<Game3>().betsLocked, false);

        // A send that is itself the repeat is never repeated again.
        backend_.fail("POST", "/api/game/confirmBet", 401, QJsonObject{{"success", false}, {"message", "Token expired"}});
        from = backend_.requestCount();
        // The trailing true marks this send as a repeat, so a 401 ends it at once: one request and
        // no further refresh.
        QCOMPARE(failureOf<Game3>(Game3BetPlaceData::send(tenOn<Game3>("17"), auth, store, balance, true)),
                 "Token expired (refused)");
        QCOMPARE(auth.refreshes, 1);
        QCOMPARE(backend_.requestsTo("POST", "/api/game/confirmBet", from), 1);
    }

    // Nothing of a refused or unreadable reply is applied. Only an outcome that may have taken the
    // stakes (a 5xx, a reply that does not read, a status without a body) reads the balance again.
    void failuresApplyNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonValue>("reply");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("balanceRefreshes");
        QTest::newRow("refused with message")
            << 200 << QJsonValue(QJsonObject{{"success", false}, {"message", "Betting is closed for this draw"}})
            << "Betting is closed for this draw (refused)" << 0;
        QTest::newRow("refused without message")
            << 200 << QJsonValue(QJsonObject{{"success", false}}) << "Bet placement failed (refused)" << 0;
        // The string "true" is not the boolean true, so the reply counts as refused and the
        // default message is used.
        QTest::newRow("success as text")
            << 200 << QJsonValue(QJsonObject{{"success", "true"}, {"data", QJsonObject{{"ticketId", "9"}, {"balance", 1}}}})
            << "Bet placement failed (refused)" << 0;
        // A reply that is not an object may hide an accepted ticket, so the outcome is unknown and
        // the balance is read again.
        QTest::newRow("reply not an object") << 200 << QJsonValue(QJsonArray{1}) << "Bet placement failed (unknown)" << 1;
        // A 4xx with a message is a refusal: the message is kept and the balance is not read
        // again.
        QTest::newRow("HTTP failure with message")
            << 409 << QJsonValue(QJsonObject{{"success", false}, {"message", "Betting is closed for this draw"}})
            << "Betting is closed for this draw (refused)" << 0;
        // A 5xx proves nothing: the backend may have stored the ticket before its fault.
        QTest::newRow("HTTP failure without message")
            << 500 << QJsonValue(QJsonObject{{"success", false}}) << "Server error (HTTP 500) (unknown)" << 1;
        // A 5xx keeps its message but is still reported as unknown, with a balance refresh.
        QTest::newRow("5xx with a message")
            << 503 << QJsonValue(QJsonObject{{"success", false}, {"message", "Try again later"}})
            << "Try again later (unknown)" << 1;
        QTest::newRow("HTTP failure, body no envelope")
            << 502 << QJsonValue("Bad gateway") << "Server error (HTTP 502) (unknown)" << 1;
    }

    void failuresApplyNothing()
    {
        QFETCH(int, status);
        QFETCH(QJsonValue, reply);
        QFETCH(QString, failure);
        QFETCH(int, balanceRefreshes);
        StoreGame4TicketCubit store;
        BalanceCubit balance;
        // A known starting balance of 500 shows whether any failure wrongly applies a balance.
        balance.updateBalance(500);
        CountingAuth auth;
        roundState<Game4>().reset();
        backend_.fail("POST", "/api/game/confirmBet", status, reply);
        QCOMPARE(failureOf<Game4>(game4BetPlaceData::send(tenOn<Game4>("00"), auth, store, balance)), failure);
        QVERIFY(std::holds_alternative<StoreTicketStatInitial>(store.state()));
        // All flags equal a default RoundFlags: the failed send left nothing locked, sent or
        // confirmed.
        QVERIFY(sameFlags(roundFlags<Game4>(), RoundFlags{}));
        QCOMPARE(balance.shownBalance(), 500.0);
        // No scripted status is a 401, so no token refresh happens.
        QCOMPARE(auth.refreshes, 0);
        QCOMPARE(auth.balanceRefreshes, balanceRefreshes);
    }

    // "success" true: the backend holds the stakes, so the ticket stands; what reads is applied.
    void acceptedTicketWithAFieldThatDoesNotRead_data()
    {
        QTest::addColumn<QJsonObject>("data");
        QTest::addColumn<double>("balanceAfter");
        QTest::addColumn<QString>("ticketId");
        // A missing ticket id still lets the balance of 480 apply; the store has no ticket.
        QTest::newRow("ticket id missing") << QJsonObject{{"balance", 480}} << 480.0 << "<none>";
        // The balance given as text "480" is read, while an object as ticket id is not.
        QTest::newRow("ticket id an object") << QJsonObject{{"balance", "480"}, {"ticketId", QJsonObject{}}} << 480.0
                                             << "<none>";
        // A balance that does not parse leaves the shown 500 in place, while the ticket id "9" is
        // stored.
        QTest::newRow("balance not a number") << QJsonObject{{"ticketId", "9"}, {"balance", "abc"}} << 500.0 << "9";
        QTest::newRow("no data") << QJsonObject{} << 500.0 << "<none>";
    }

    void acceptedTicketWithAFieldThatDoesNotRead()
    {
        QFETCH(QJsonObject, data);
        QFETCH(double, balanceAfter);
        QFETCH(QString, ticketId);
        StoreGame2TicketCubit store;
        BalanceCubit balance;
        balance.updateBalance(500);
        CountingAuth auth;
        roundState<Game2>().reset();
        QJsonObject reply{{"success", true}};
        // An empty row means the reply has no "data" key at all.
        if (!data.isEmpty())
            reply["data"] = data;
        backend_.fail("POST", "/api/game/confirmBet", 200, reply);
        // "<accepted>" means the send threw nothing, even though a field could not be read.
        QCOMPARE(failureOf<Game2>(Game2BetPlaceData::send(WheelBets{{"4", 20}}, auth, store, balance)), "<accepted>");
        QCOMPARE(balance.shownBalance(), balanceAfter);
        // The helper is called as ::ticketId because the local QString ticketId from QFETCH hides
        // it.
        QCOMPARE(::ticketId(store), ticketId);
        QCOMPARE(roundFlags<Game2>().betsLocked, true);
        QCOMPARE(roundFlags<Game2>().ticketConfirmed, true);
    }

    void wonTicketIsClaimed_data()
    {
        QTest::addColumn<int>("game");
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("xValue");
        QTest::newRow("Game1") << 1 << "7" << 3;
        QTest::newRow("Game2") << 2 << "0" << 1;
        QTest::newRow("Game3") << 3 << "17" << 1;
        QTest::newRow("Game4") << 4 << "00" << 1;
    }

    // A ticket on the number the next draw is set to; the check finds the win; Take claims it.
    void wonTicketIsClaimed()
    {
        QFETCH(int, game);
        QFETCH(QString, number);
        QFETCH(int, xValue);
        test::withGame(game, [&]<class G>() {
            QVERIFY(backend_.pauseWhileBettingOpen());
            // Fixes the next draw's winning number and xValue for this game, so the bet on that
            // number wins.
            backend_.backend().hook("POST", "/test/next-winner",
                                    QJsonObject{{"gameId", G::id}, {"winningNumber", number}, {"xValue", xValue}});
            StoreTicketCubit<G> store;
            BalanceCubit balance;
            CountingAuth auth;
            test::awaitTask(BetPlaceData<G>::send(tenOn<G>(number), auth, store, balance));
            const QString id = ticketId(store);
            const double afterStake = balance.shownBalance();
            // Forces the draw now instead of waiting for the round timer.
            QVERIFY(backend_.drawNow());

            ChecklastbetCubit<G> check;
            // Polls the last-bet check for up to 15 seconds until the backend reports this ticket
            // as won.
            QTRY_VERIFY_WITH_TIMEOUT(lastBetWon(check, id), 15000);
            QCOMPARE(std::get<ChecklastbetStateLoaded<G>>(check.state()).winAmount.toDouble(), double(winOf(game, xValue)));

            ClaimTicketCubit<G> claim(check);
            int claims = 0;
            // Counts only emissions of the claim's loaded state, one for each paid claim.
            auto sub = claim.listen([&](const auto &state) {
                claims += std::holds_alternative<ClaimTicketStateLoaded<G>>(state);
            });
            test::awaitTask(claim.initializeClaimTicket(id, balance));
            QCOMPARE(claims, 1);
            QCOMPARE(balance.shownBalance(), afterStake + winOf(game, xValue));
            // A paid claim resets the last-bet check to its initial state.
            QVERIFY(std::holds_alternative<ChecklastbetStateInitial<G>>(check.state()));

            // The backend pays once: a second claim is refused and changes nothing.
            test::awaitTask(claim.initializeClaimTicket(id, balance));
            // The refused second claim emits no loaded state, and the balance stays where the
            // first claim left it.
            QCOMPARE(claims, 1);
            QCOMPARE(balance.shownBalance(), afterStake + winOf(game, xValue));
        });
    }

    // The backend pays and the reply is lost: the network stack sends the claim again and gets
    // "already claimed". The balance is read again, so the win shows at once.
    void claimWhoseReplyIsLostShowsTheWin()
    {
        QVERIFY(backend_.pauseWhileBettingOpen());
        backend_.backend().hook("POST", "/test/next-winner",
                                QJsonObject{{"gameId", Game1::id}, {"winningNumber", "7"}, {"xValue", 2}});
        StoreGame1TicketCubit store;
        BalanceCubit balance;
        AuthCubit signIn(balance, DioClient::instance());
        // A real sign-in is made, so the balance refresh given to the claim reads the backend.
        test::awaitTask(signIn.authenticate(backend_.username(), backend_.password()));
        test::awaitTask(Game1BetPlaceData::send(tenOn<Game1>("7"), signIn, store, balance));
        const QString id = ticketId(store);
        const double afterStake = balance.shownBalance();
        QVERIFY(backend_.drawNow());
        Game1ChecklastbetCubit check;
        QTRY_VERIFY_WITH_TIMEOUT(lastBetWon(check, id), 15000);

        // The claim re-reads the balance through the signed-in cubit.
        Game1ClaimTicketCubit claim(check, [&signIn] { return signIn.refreshBalance(); });
        // The backend pays the claim but drops the reply, so the network stack sends the claim a
        // second time.
        backend_.backend().hook("POST", "/test/drop-reply", QJsonObject{{"path", "/api/game/claimTicket"}});
        const int from = backend_.requestCount();
        test::awaitTask(claim.initializeClaimTicket(id, balance));
        // The original claim plus one resend reach the backend.
        QCOMPARE(backend_.requestsTo("POST", "/api/game/claimTicket", from), 2);
        // The refreshed balance includes the win: winOf(1, 2) = 9*10*2 = 180.
        QCOMPARE(balance.shownBalance(), afterStake + winOf(1, 2));
    }

    void claimRepliesThatChangeNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<int>("balanceRefreshes"); // a claim that may have paid reads the balance again
        // A complete payout reply; each row below breaks one part of it.
        const QJsonObject paid{{"ticketId", "5"}, {"winAmount", 90}, {"xValue", 1}, {"winner", "7"}, {"balance", 2000}};
        // An Undefined value removes the key; any other value replaces it.
        auto with = [&](const char *key, const QJsonValue &value) {
            QJsonObject data = paid;
            if (value.isUndefined())
                data.remove(key);
            else
                data[key] = value;
            return QJsonObject{{"success", true}, {"data", data}};
        };
        // A reply marked success true may already have paid, so each one whose fields do not read
        // triggers one balance refresh.
        QTest::newRow("xValue null") << 200 << with("xValue", QJsonValue::Null) << 1;
        QTest::newRow("xValue as text") << 200 << with("xValue", "1") << 1;
        QTest::newRow("balance not a number") << 200 << with("balance", "lots") << 1;
        QTest::newRow("balance missing") << 200 << with("balance", QJsonValue::Undefined) << 1;
        // Without a boolean success true, the claim counts as refused and the balance is not read
        // again.
        QTest::newRow("success as text") << 200 << QJsonObject{{"success", "true"}, {"data", paid}} << 0;
        QTest::newRow("success false") << 200 << QJsonObject{{"success", false}, {"data", paid}} << 0;
        QTest::newRow("no data") << 200 << QJsonObject{{"success", true}} << 1;
        QTest::newRow("data a list") << 200 << QJsonObject{{"success", true}, {"data", QJsonArray{paid}}} << 1;
        // A 409 "already claimed" suggests a payout happened, so the balance is read again.
        QTest::newRow("conflict") << 409 << QJsonObject{{"success", false}, {"message", "Already claimed"}} << 1;
        QTest::newRow("refused") << 404 << QJsonObject{{"success", false}, {"message", "No such ticket"}} << 0;
        // An empty 500 reply may hide a payout, so it triggers a balance refresh.
        QTest::newRow("server error: perhaps paid before its fault") << 500 << QJsonObject{} << 1;
    }

    void claimRepliesThatChangeNothing()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, reply);
        QFETCH(int, balanceRefreshes);
        game4ChecklastbetCubit check;
        // The check starts loaded with a win for ticket "5", which the claim would reset if it
        // succeeded.
        check.emit(game4ChecklastbetStateLoaded{"90", "5", false});
        CountingAuth auth;
        game4ClaimTicketCubit claim(check, [&auth] { return auth.refreshBalance(); });
        // The claim keeps a reference to the same check object it was built with.
        QCOMPARE(&claim.checkLastBet(), &check);
        BalanceCubit balance;
        balance.updateBalance(100);
        int emissions = 0;
        auto claimSub = claim.listen([&](const auto &) { ++emissions; });
        // Emissions from either cubit are counted together, so any state change fails the test.
        auto checkSub = check.listen([&](const auto &) { ++emissions; });
        backend_.fail("POST", "/api/game/claimTicket", status, reply);
        const int from = backend_.requestCount();
        test::awaitTask(claim.initializeClaimTicket("5", balance));
        // Exactly one request per claim: none of these replies is repeated.
        QCOMPARE(backend_.requestsTo("POST", "/api/game/claimTicket", from), 1); // no repeat
        QCOMPARE(emissions, 0);
        QCOMPARE(balance.shownBalance(), 100.0);
        // The check keeps its loaded state, so the win can still be claimed later.
        QVERIFY(std::holds_alternative<game4ChecklastbetStateLoaded>(check.state()));
        QCOMPARE(auth.balanceRefreshes, balanceRefreshes);
    }
};

QTEST_GUILESS_MAIN(TestTickets)
#include "tst_tickets.moc"
