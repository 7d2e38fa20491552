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

using namespace tarvo;

namespace {

// Stands in for the sign-in container: the same refresh call, counted.
struct CountingAuth {
    int refreshes = 0;
    QCoro::Task<> refreshAuthToken()
    {
        ++refreshes;
        return RefreshToken::refreshAuthToken();
    }
};

// Ten rupees on `number`, in the game's form of "bets".
template <class G>
typename BetPlaceData<G>::Bets tenOn(const QString &number)
{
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

bool sameFlags(const RoundFlags &a, const RoundFlags &b)
{
    return a.ticketSent == b.ticketSent && a.betsLocked == b.betsLocked && a.takePending == b.takePending
           && a.ticketConfirmed == b.ticketConfirmed && a.betOkBusy == b.betOkBusy;
}

void resetFlags()
{
    roundFlags<Game1>() = kOtherGamesFlags;
    roundFlags<Game2>() = kOtherGamesFlags;
    roundFlags<Game3>() = kOtherGamesFlags;
    roundFlags<Game4>() = kOtherGamesFlags;
}

template <class G>
QString ticketId(const StoreTicketCubit<G> &store)
{
    const auto *loaded = std::get_if<StoreTicketLoaded>(&store.state());
    return loaded ? loaded->ticketId : QStringLiteral("<none>");
}

template <class G>
QString failureOf(QCoro::Task<QJsonObject> task)
{
    try {
        test::awaitTask(std::move(task));
    } catch (const BetPlacementError &e) {
        return e.message();
    }
    return QStringLiteral("<accepted>");
}

int winOf(int game, int xValue) { return game <= 2 ? 9 * 10 * xValue : 36 * 10; }

} // namespace

// Tickets and claims against the reference backend.
class TestTickets : public QObject {
    Q_OBJECT
    test::BackendSession backend_;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(backend_.start(), qPrintable(backend_.error()));
        QVERIFY(!backend_.login().isEmpty());
    }

    void init() { resetFlags(); }

    void cleanup() { backend_.resumeRounds(); }

    void bodyCarriesBetsGameAndDevice()
    {
        session().systemId = QStringLiteral("device-42");
        const QJsonObject wheel = Game2BetPlaceData::toJson(WheelBets{{"3", 50}, {"7", 20}});
        QCOMPARE(wheel, (QJsonObject{{"bets", QJsonObject{{"3", 50}, {"7", 20}}}, {"gameId", 2}, {"systemId", "device-42"}}));

        NumberAmounts amounts;
        amounts.append("0", 2.5);
        amounts.append("00", 2.5);
        const QJsonObject roulette = game4BetPlaceData::toJson(amounts);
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
        test::withGame(game, [&]<class G>() {
            QVERIFY(backend_.pauseWhileBettingOpen());
            roundFlags<G>() = RoundFlags{};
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
            QCOMPARE(roundFlags<G>().ticketConfirmed, confirms);
            QCOMPARE(roundFlags<G>().ticketSent, false);
            QCOMPARE(auth.refreshes, 0);
            int untouched = 0;
            untouched += sameFlags(roundFlags<Game1>(), kOtherGamesFlags);
            untouched += sameFlags(roundFlags<Game2>(), kOtherGamesFlags);
            untouched += sameFlags(roundFlags<Game3>(), kOtherGamesFlags);
            untouched += sameFlags(roundFlags<Game4>(), kOtherGamesFlags);
            QCOMPARE(untouched, 3);
        });
    }

    void numericTicketIdIsStoredAsText()
    {
        StoreGame1TicketCubit store;
        BalanceCubit balance;
        CountingAuth auth;
        backend_.fail("POST", "/api/game/confirmBet", 200,
                      QJsonObject{{"success", true}, {"data", QJsonObject{{"ticketId", 123}, {"balance", "950.25"}}}});
        test::awaitTask(Game1BetPlaceData::send(WheelBets{{"1", 5}}, auth, store, balance));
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
        backend_.fail("POST", "/api/game/confirmBet", 401, QJsonObject{{"success", false}, {"message", "Token expired"}});
        int from = backend_.requestCount();
        test::awaitTask(Game3BetPlaceData::send(tenOn<Game3>("17"), signIn, store, balance));
        QCOMPARE(backend_.requestsTo("POST", "/api/auth/refresh-token", from), 1);
        QCOMPARE(backend_.requestsTo("POST", "/api/game/confirmBet", from), 2);
        QVERIFY(std::holds_alternative<StoreTicketLoaded>(store.state()));

        // A second 401 ends the send with the reply's message.
        store.clearTicket();
        roundFlags<Game3>() = RoundFlags{};
        backend_.fail("POST", "/api/game/confirmBet", 401, QJsonObject{{"success", false}, {"message", "Token expired"}}, 2);
        from = backend_.requestCount();
        QCOMPARE(failureOf<Game3>(Game3BetPlaceData::send(tenOn<Game3>("17"), auth, store, balance)), "Token expired");
        QCOMPARE(auth.refreshes, 1);
        QCOMPARE(backend_.requestsTo("POST", "/api/auth/refresh-token", from), 1);
        QCOMPARE(backend_.requestsTo("POST", "/api/game/confirmBet", from), 2);
        QVERIFY(std::holds_alternative<StoreTicketStatInitial>(store.state()));
        QCOMPARE(roundFlags<Game3>().betsLocked, false);

        // A send that is itself the repeat is never repeated again.
        backend_.fail("POST", "/api/game/confirmBet", 401, QJsonObject{{"success", false}, {"message", "Token expired"}});
        from = backend_.requestCount();
        QCOMPARE(failureOf<Game3>(Game3BetPlaceData::send(tenOn<Game3>("17"), auth, store, balance, true)),
                 "Token expired");
        QCOMPARE(auth.refreshes, 1);
        QCOMPARE(backend_.requestsTo("POST", "/api/game/confirmBet", from), 1);
    }

    void refusalsFailWithTheirText_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonValue>("reply");
        QTest::addColumn<QString>("message");
        QTest::addColumn<double>("balanceAfter");
        const QString unexpected = QStringLiteral("Unexpected error during bet placement");
        QTest::newRow("refused with message")
            << 200 << QJsonValue(QJsonObject{{"success", false}, {"message", "Betting is closed for this draw"}})
            << "Betting is closed for this draw" << 500.0;
        QTest::newRow("refused without message")
            << 200 << QJsonValue(QJsonObject{{"success", false}}) << "Bet placement failed" << 500.0;
        QTest::newRow("success as text")
            << 200 << QJsonValue(QJsonObject{{"success", "true"}, {"data", QJsonObject{{"ticketId", "9"}, {"balance", 1}}}})
            << "Bet placement failed" << 500.0;
        QTest::newRow("reply not an object") << 200 << QJsonValue(QJsonArray{1}) << "Bet placement failed" << 500.0;
        QTest::newRow("HTTP failure with message")
            << 409 << QJsonValue(QJsonObject{{"success", false}, {"message", "Betting is closed for this draw"}})
            << "Betting is closed for this draw" << 500.0;
        QTest::newRow("balance not a number")
            << 200 << QJsonValue(QJsonObject{{"success", true}, {"data", QJsonObject{{"ticketId", "9"}, {"balance", "abc"}}}})
            << unexpected << 500.0;
        // The backend took the stake: the new balance is shown although the reply lacks an id.
        QTest::newRow("ticket id missing")
            << 200 << QJsonValue(QJsonObject{{"success", true}, {"data", QJsonObject{{"balance", 480}}}}) << unexpected
            << 480.0;
    }

    void refusalsFailWithTheirText()
    {
        QFETCH(int, status);
        QFETCH(QJsonValue, reply);
        QFETCH(QString, message);
        QFETCH(double, balanceAfter);
        StoreGame4TicketCubit store;
        BalanceCubit balance;
        balance.updateBalance(500);
        CountingAuth auth;
        roundFlags<Game4>() = RoundFlags{};
        backend_.fail("POST", "/api/game/confirmBet", status, reply);
        QCOMPARE(failureOf<Game4>(game4BetPlaceData::send(tenOn<Game4>("00"), auth, store, balance)), message);
        QVERIFY(std::holds_alternative<StoreTicketStatInitial>(store.state()));
        QVERIFY(sameFlags(roundFlags<Game4>(), RoundFlags{}));
        QCOMPARE(balance.shownBalance(), balanceAfter);
        QCOMPARE(auth.refreshes, 0);
    }

    void httpFailureWithoutMessageUsesTheClientsDescription()
    {
        StoreGame1TicketCubit store;
        BalanceCubit balance;
        CountingAuth auth;
        backend_.fail("POST", "/api/game/confirmBet", 500, QJsonObject{{"success", false}});
        const QString message = failureOf<Game1>(Game1BetPlaceData::send(WheelBets{{"1", 5}}, auth, store, balance));
        QVERIFY2(message.contains("Internal Server Error", Qt::CaseInsensitive), qPrintable(message));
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
            backend_.backend().hook("POST", "/test/next-winner",
                                    QJsonObject{{"gameId", G::id}, {"winningNumber", number}, {"xValue", xValue}});
            StoreTicketCubit<G> store;
            BalanceCubit balance;
            CountingAuth auth;
            test::awaitTask(BetPlaceData<G>::send(tenOn<G>(number), auth, store, balance));
            const QString id = ticketId(store);
            const double afterStake = balance.shownBalance();
            backend_.resumeRounds();

            ChecklastbetCubit<G> check;
            auto won = [&] {
                test::awaitTask(check.checkLastBetData());
                const auto *loaded = std::get_if<ChecklastbetStateLoaded<G>>(&check.state());
                return loaded && loaded->ticketId == id && loaded->winAmount.toDouble() > 0;
            };
            QTRY_VERIFY_WITH_TIMEOUT(won(), 15000);
            QCOMPARE(std::get<ChecklastbetStateLoaded<G>>(check.state()).winAmount.toDouble(), double(winOf(game, xValue)));

            ClaimTicketCubit<G> claim(check);
            int claims = 0;
            auto sub = claim.listen([&](const auto &state) {
                claims += std::holds_alternative<ClaimTicketStateLoaded<G>>(state);
            });
            test::awaitTask(claim.initializeClaimTicket(id, balance));
            QCOMPARE(claims, 1);
            QCOMPARE(balance.shownBalance(), afterStake + winOf(game, xValue));
            QVERIFY(std::holds_alternative<ChecklastbetStateInitial<G>>(check.state()));

            // The backend pays once: a second claim is refused and changes nothing.
            test::awaitTask(claim.initializeClaimTicket(id, balance));
            QCOMPARE(claims, 1);
            QCOMPARE(balance.shownBalance(), afterStake + winOf(game, xValue));
        });
    }

    void claimRepliesThatChangeNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("reply");
        const QJsonObject paid{{"ticketId", "5"}, {"winAmount", 90}, {"xValue", 1}, {"winner", "7"}, {"balance", 2000}};
        auto with = [&](const char *key, const QJsonValue &value) {
            QJsonObject data = paid;
            if (value.isUndefined())
                data.remove(key);
            else
                data[key] = value;
            return QJsonObject{{"success", true}, {"data", data}};
        };
        QTest::newRow("xValue null") << 200 << with("xValue", QJsonValue::Null);
        QTest::newRow("xValue as text") << 200 << with("xValue", "1");
        QTest::newRow("balance not a number") << 200 << with("balance", "lots");
        QTest::newRow("balance missing") << 200 << with("balance", QJsonValue::Undefined);
        QTest::newRow("success as text") << 200 << QJsonObject{{"success", "true"}, {"data", paid}};
        QTest::newRow("success false") << 200 << QJsonObject{{"success", false}, {"data", paid}};
        QTest::newRow("no data") << 200 << QJsonObject{{"success", true}};
        QTest::newRow("data a list") << 200 << QJsonObject{{"success", true}, {"data", QJsonArray{paid}}};
        QTest::newRow("refused") << 409 << QJsonObject{{"success", false}, {"message", "Already claimed"}};
        QTest::newRow("server error") << 500 << QJsonObject{};
    }

    void claimRepliesThatChangeNothing()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, reply);
        game4ChecklastbetCubit check;
        check.emit(game4ChecklastbetStateLoaded{"90", "5", false});
        game4ClaimTicketCubit claim(check);
        QCOMPARE(&claim.checkLastBet(), &check);
        BalanceCubit balance;
        balance.updateBalance(100);
        int emissions = 0;
        auto claimSub = claim.listen([&](const auto &) { ++emissions; });
        auto checkSub = check.listen([&](const auto &) { ++emissions; });
        backend_.fail("POST", "/api/game/claimTicket", status, reply);
        const int from = backend_.requestCount();
        test::awaitTask(claim.initializeClaimTicket("5", balance));
        QCOMPARE(backend_.requestsTo("POST", "/api/game/claimTicket", from), 1); // no repeat
        QCOMPARE(emissions, 0);
        QCOMPARE(balance.shownBalance(), 100.0);
        QVERIFY(std::holds_alternative<game4ChecklastbetStateLoaded>(check.state()));
    }
};

QTEST_GUILESS_MAIN(TestTickets)
#include "tst_tickets.moc"
