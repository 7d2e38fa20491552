/*
 * Checks that a status 200 reply whose body is HTML is treated as unreadable. Before each test, a
 * fake HTTP server is set to answer every request that way. Each test then drives one cubit or the
 * bet sender against that server. It checks the resulting state, and counts recorded requests by
 * the start of their request line to prove nothing was repeated or refreshed.
 */
#include "round/roundstate.h"
#include "awaittask.h"
#include "net/backendorigin.h"
#include "core/session.h"
#include "fakehttpserver.h"
#include "round/betplacedata.h"
#include "round/roundqueries.h"
#include "account/balancecubit.h"
#include "round/wheelbets.h"

#include <QTest>

using namespace tarvo;

namespace {

// Stands in for the auth object that Game1BetPlaceData::send takes. Each coroutine only counts its
// calls, so the test can require zero token refreshes and exactly one balance refresh.
struct CountingAuth {
    int refreshes = 0;
    int balanceRefreshes = 0;
    QCoro::Task<> refreshAuthToken()
    {
        ++refreshes;
        co_return;
    }
    QCoro::Task<> refreshBalance()
    {
        ++balanceRefreshes;
        co_return;
    }
};

} // namespace

// A reply with status 200 whose body is not JSON is an unreadable reply, not an HTTP failure:
// no token refresh, no repeat.
class TestNotJsonReplies : public QObject {
    Q_OBJECT
    test::FakeHttpServer server_;

    // Counts recorded requests whose head starts with the given text. The callers end the text
    // with a space so that a path such as "/checkLastBet/4" cannot also match a longer one like
    // "/checkLastBet/40".
    int requestsTo(const QByteArray &line) const
    {
        int n = 0;
        for (const auto &request : server_.requests)
            n += request.head.startsWith(line);
        return n;
    }

private Q_SLOTS:
    // Runs before every test function, so the request log is emptied and counts start from zero in
    // each test.
    void init()
    {
        setBackendOrigin(server_.origin());
        server_.requests.clear();
        server_.answer(200, "<html>maintenance</html>");
    }

    void lastResultsShowTheErrorState()
    {
        Game1Last10dataCubit results;
        // Exactly one request shows that the unreadable reply was not retried.
        test::awaitTask(results.fetchLast10Results());
        QVERIFY(std::holds_alternative<SkyduelErrorState<Game1>>(results.state()));
        QCOMPARE(server_.requests.size(), 1);
    }

    void lastBetCheckIsNotRepeated()
    {
        Game3ChecklastbetCubit check;
        // The cubit is seeded with a loaded state so that the check afterwards shows an unreadable
        // reply leaves the previous state in place.
        check.emit(Game3ChecklastbetStateLoaded{"90", "5", false});
        test::awaitTask(check.checkLastBetData());
        QVERIFY(std::holds_alternative<Game3ChecklastbetStateLoaded>(check.state()));
        QCOMPARE(requestsTo("GET /api/game/checkLastBet/4 "), 1);
        QCOMPARE(requestsTo("POST /api/auth/refresh-token "), 0);
    }

    // The backend may have taken the stakes: an unknown outcome, and the balance is read again.
    void ticketIsAnUnknownOutcome()
    {
        StoreGame1TicketCubit store;
        BalanceCubit balance;
        balance.updateBalance(300);
        CountingAuth auth;
        // Resets the shared Game1 round flags so that the final betsLocked check starts from a
        // known state.
        roundState<Game1>().reset();
        try {
            test::awaitTask(Game1BetPlaceData::send(WheelBets{{"2", 10}}, auth, store, balance));
            QFAIL("must fail");
        } catch (const BetPlacementError &e) {
            QCOMPARE(e.refused(), false);
            QCOMPARE(e.message(), QStringLiteral("Unexpected error during bet placement"));
        }
        QCOMPARE(auth.refreshes, 0);
        QCOMPARE(auth.balanceRefreshes, 1);
        QCOMPARE(requestsTo("POST /api/game/confirmBet "), 1);
        // The shown balance stays at 300, so the stake of 10 was not taken off locally after an
        // unknown outcome.
        QCOMPARE(balance.shownBalance(), 300.0);
        QCOMPARE(roundFlags<Game1>().betsLocked, false);
    }
};

QTEST_GUILESS_MAIN(TestNotJsonReplies)
#include "tst_notjsonreplies.moc"
