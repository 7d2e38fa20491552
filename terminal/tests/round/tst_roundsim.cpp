/*
 * Tests the round simulator's building blocks. One is FakeBackend, which keeps a balance and a
 * ticket ledger and answers placement, draw, check and claim calls. The other is Schedule, which
 * runs timed events and the coroutines waiting on them in virtual time and draws seeded random
 * choices. A helper builds the fake with a stake total and a payout rule. Another starts a
 * coroutine that marks itself done once the schedule resumes it. seedPlan is checked both with a
 * replay seed from the environment and without one.
 */
#include "roundsim.h"

#include <QCoro/QCoroTask>
#include <QTest>

#include <map>

using namespace tarvo;
using namespace tarvo::sim;

namespace {
using Bets = std::map<QString, int>;

// The stake total sums the amounts. The payout is the stake on the drawn number times 9 times the
// multiplier, or 0 if nothing was bet on it: 10 on "5" at multiplier 2 pays 180.
FakeBackend<Bets> backend(double balance)
{
    auto total = [](const Bets &bets) {
        double sum = 0;
        for (const auto &[number, amount] : bets)
            sum += amount;
        return sum;
    };
    auto payout = [](const Bets &bets, const QString &number, int multiplier) {
        const auto it = bets.find(number);
        return it == bets.end() ? 0.0 : it->second * 9.0 * multiplier;
    };
    return FakeBackend<Bets>(balance, total, payout);
}

// The coroutine suspends in schedule.wait and sets done only when the schedule resumes it.
QCoro::Task<> waitThenMark(Schedule &schedule, Millis delay, bool &done)
{
    co_await schedule.wait(delay);
    done = true;
}
} // namespace

// The simulator's own parts: a fake that keeps its ledger like the reference backend, and a
// schedule whose events and coroutines run in virtual time.
class TestRoundSim : public QObject {
    Q_OBJECT

private slots:
    void keyedRepeatAnswersAsTheFirst()
    {
        auto fake = backend(100);
        // Placing 40 from 100 leaves 60. The repeat with key k1 returns the same ticket without a
        // second ticket or deduction.
        const auto first = fake.place(QStringLiteral("k1"), {{QStringLiteral("3"), 40}});
        const auto repeat = fake.place(QStringLiteral("k1"), {{QStringLiteral("3"), 40}});
        QVERIFY(first.stored);
        QCOMPARE(repeat.ticketId, first.ticketId);
        QCOMPARE(fake.tickets().size(), size_t(1));
        QCOMPARE(fake.balance(), 60.0);
        // A stake of 80 exceeds the 60 left, so it is refused. The repeat with key k2 and no bets
        // gets the same refusal, so the key alone decides the answer.
        const auto refused = fake.place(QStringLiteral("k2"), {{QStringLiteral("3"), 80}});
        QVERIFY(!refused.stored);
        QCOMPARE(fake.place(QStringLiteral("k2"), {}).refusal, refused.refusal); // a repeat of a refusal too
    }

    void closedRoundRefusesAndDrawPaysOnce()
    {
        auto fake = backend(100);
        const auto placed = fake.place(QStringLiteral("a"), {{QStringLiteral("5"), 10}});
        fake.closeRound();
        QVERIFY(!fake.place(QStringLiteral("b"), {{QStringLiteral("5"), 10}}).stored);
        fake.draw(QStringLiteral("5"), 2);
        QCOMPARE(fake.check().ticketId, placed.ticketId);
        // The win is 10 × 9 × 2 = 180. The claim returns the new balance, 90 + 180 = 270. A second
        // claim gets nothing and is not counted.
        QCOMPARE(fake.check().win, 180.0);
        QCOMPARE(fake.claim(placed.ticketId), std::optional<double>(270.0));
        QCOMPARE(fake.claim(placed.ticketId), std::nullopt);
        QCOMPARE(fake.claimsOf(placed.ticketId), 1);
        QVERIFY(fake.check().ticketId.isEmpty()); // the claimed win is gone, the loss list is empty
    }

    void lossIsReportedOnce()
    {
        auto fake = backend(100);
        const auto placed = fake.place(QStringLiteral("a"), {{QStringLiteral("5"), 10}});
        // Drawing "6" makes the ticket on "5" a loss. The first check reports it with win 0, and
        // the next check is empty.
        fake.draw(QStringLiteral("6"), 1);
        QCOMPARE(fake.check().ticketId, placed.ticketId);
        QCOMPARE(fake.check().win, 0.0);
        QVERIFY(fake.check().ticketId.isEmpty());
    }

    void scheduleResumesCoroutinesInVirtualTimeAndSettles()
    {
        Schedule schedule(42);
        bool done = false;
        (void)waitThenMark(schedule, Millis(2500), done);
        // One millisecond before the 2500 ms delay, the coroutine has not resumed.
        schedule.runUntil(Millis(2499));
        QVERIFY(!done);
        QCOMPARE(schedule.pendingEvents(), 1);
        // settle returns true here, having run the pending event within the 10000 ms limit.
        QVERIFY(schedule.settle(Millis(10000)));
        QVERIFY(done);
        QCOMPARE(schedule.pendingEvents(), 0);
    }

    void sameSeedSameChoices()
    {
        // Two schedules with the same seed give the same 20 picks.
        Schedule a(7), b(7);
        for (int i = 0; i < 20; ++i)
            QCOMPARE(a.pick(0, 1000), b.pick(0, 1000));
        qputenv("TARVO_SIM_TEST_SEED", "12345");
        // With the seed variable set, the plan replays just that seed. Once it is unset, the plan
        // draws 50 seeds, the default count passed in.
        const SeedPlan one = seedPlan("TARVO_SIM_TEST_SEED", "TARVO_SIM_TEST_COUNT", 50, 1);
        QVERIFY(one.replay);
        QCOMPARE(one.seeds, std::vector<quint64>{12345});
        qunsetenv("TARVO_SIM_TEST_SEED");
        QCOMPARE(seedPlan("TARVO_SIM_TEST_SEED", "TARVO_SIM_TEST_COUNT", 50, 1).seeds.size(), size_t(50));
    }
};

QTEST_GUILESS_MAIN(TestRoundSim)
#include "tst_roundsim.moc"
