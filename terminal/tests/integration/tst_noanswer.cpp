#include "round/roundstate.h"
#include "awaittask.h"
#include "backendsession.h"
#include "core/session.h"
#include "net/dioclient.h"
#include "round/betplacedata.h"
#include "round/roundqueries.h"
#include "account/authcubit.h"
#include "account/balancecubit.h"
#include "round/wheelbets.h"

#include <QTest>
#include <QTimer>

#include <chrono>

using namespace tarvo;
using namespace std::chrono_literals;

namespace {

// Short enough for a test, long enough for a loaded machine to answer a live backend.
constexpr auto kTimeout = 1500ms;

} // namespace

// A backend that stops answering (SIGSTOP) mid-request: every request ends in its time-out and
// settles as a failure; where money may have moved the outcome is unknown, never a refusal, and
// the balance is read again once the backend answers.
class TestNoAnswer : public QObject {
    Q_OBJECT
    test::BackendSession backend_;
    QTimer thaw_;

    // Stops the backend; it answers again after `after`. New connections only, so that no request
    // rides on a connection the server read before it stopped.
    void freezeFor(std::chrono::milliseconds after)
    {
        DioClient::instance().dio().clearConnectionCache();
        backend_.backend().freeze();
        thaw_.start(after);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(backend_.start(5000), qPrintable(backend_.error()));
        QVERIFY(!backend_.login().isEmpty());
        thaw_.setSingleShot(true);
        connect(&thaw_, &QTimer::timeout, this, [this] { backend_.backend().thaw(); });
    }

    void init() { DioClient::instance().setDefaultTimeout(kTimeout); }

    void cleanup()
    {
        thaw_.stop();
        backend_.backend().thaw();
        DioClient::instance().setDefaultTimeout(DioClient::kDefaultTimeout);
        backend_.resumeRounds();
    }

    void signInSettlesWithATimeOut()
    {
        BalanceCubit balance;
        AuthCubit auth(balance, DioClient::instance());
        freezeFor(kTimeout + 2s);
        QCoro::Task<> signIn = auth.authenticate(backend_.username(), backend_.password());
        QVERIFY(std::holds_alternative<AuthLoading>(auth.state()));
        test::awaitTask(std::move(signIn));
        const auto *failure = std::get_if<AuthFailure>(&auth.state());
        QVERIFY(failure);
        QCOMPARE(failure->message, QStringLiteral("No answer in time"));
    }

    // The stakes may have been taken: not a refusal, and the silent sign-in reads the balance.
    void ticketTimeOutIsAnUnknownOutcomeAndReadsTheBalance()
    {
        QVERIFY(backend_.pauseWhileBettingOpen());
        BalanceCubit balance;
        AuthCubit auth(balance, DioClient::instance());
        test::awaitTask(auth.authenticate(backend_.username(), backend_.password()));
        QVERIFY(std::holds_alternative<AuthSuccess>(auth.state()));
        const double before = balance.shownBalance();
        balance.updateBalance(before - 10); // the bet model took the chip from the shown balance
        StoreGame2TicketCubit store;
        roundState<Game2>().reset();
        const int from = backend_.requestCount();

        // Still stopped when the ticket times out; answering again before the sign-in does.
        freezeFor(kTimeout + 500ms);
        QString failure;
        bool refused = true;
        try {
            test::awaitTask(Game2BetPlaceData::send(WheelBets{{"5", 10}}, auth, store, balance));
        } catch (const BetPlacementError &e) {
            failure = e.message();
            refused = e.refused();
        }
        QCOMPARE(failure, QStringLiteral("No answer in time"));
        QCOMPARE(refused, false);
        QVERIFY(std::holds_alternative<StoreTicketStatInitial>(store.state()));
        // The ticket never reached the server (its connection never opened), so the balance read
        // again is the one before the stake.
        QCOMPARE(backend_.requestsTo("POST", "/api/game/confirmBet", from), 0);
        QCOMPARE(backend_.requestsTo("POST", "/api/auth/login", from), 1);
        QCOMPARE(balance.shownBalance(), before);
        QCOMPARE(session().balance, before);
    }

    void claimTimeOutReadsTheBalance()
    {
        BalanceCubit balance;
        AuthCubit auth(balance, DioClient::instance());
        test::awaitTask(auth.authenticate(backend_.username(), backend_.password()));
        const double before = balance.shownBalance();
        balance.updateBalance(1);
        Game1ChecklastbetCubit check;
        check.emit(Game1ChecklastbetStateLoaded{"90", "5", false});
        Game1ClaimTicketCubit claim(check, [&auth] { return auth.refreshBalance(); });
        int claims = 0;
        auto sub = claim.listen([&](const auto &) { ++claims; });
        const int from = backend_.requestCount();
        freezeFor(kTimeout + 500ms);
        test::awaitTask(claim.initializeClaimTicket(QStringLiteral("5"), balance));
        QCOMPARE(claims, 0);
        QVERIFY(std::holds_alternative<Game1ChecklastbetStateLoaded>(check.state()));
        QCOMPARE(backend_.requestsTo("POST", "/api/auth/login", from), 1);
        QCOMPARE(balance.shownBalance(), before);
    }

    // A query that times out keeps the last good answer.
    void roundQueryTimeOutKeepsItsState()
    {
        game4Last10dataCubit results;
        test::awaitTask(results.fetchLast10Results());
        QVERIFY(std::holds_alternative<game4Last10dataStateLoaded>(results.state()));
        freezeFor(kTimeout + 2s);
        int emissions = 0;
        auto sub = results.listen([&](const auto &) { ++emissions; });
        test::awaitTask(results.fetchLast10Results());
        QCOMPARE(emissions, 0);
    }
};

QTEST_GUILESS_MAIN(TestNoAnswer)
#include "tst_noanswer.moc"
