#include "wheelsimrig.h"

#include <QElapsedTimer>
#include <QTest>

#include <cmath>

using namespace tarvo;
using namespace tarvo::sim;

namespace {

// One random schedule: a few rounds with skipped counts, draw numbers early, late or missing,
// replies slow, lost, refused or 5xx after commit, the screen left and entered and every button
// tapped at random moments; then a calm round and the next round's check. Returns what broke.
template <WheelGame G>
QStringList runSchedule(quint64 seed, bool tracing, QStringList *trace)
{
    WheelSimRig<G>::prepareProcess();
    Schedule schedule(seed, tracing);
    auto rig = std::make_unique<WheelSimRig<G>>(schedule);
    WheelSimRig<G> &r = *rig;
    r.signIn();
    r.show();

    Millis t = schedule.now();
    auto second = [&] {
        t += Millis(1000);
        schedule.runUntil(t);
    };
    const QStringList numbers{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    auto tapSomething = [&] {
        auto &e = r.engine();
        switch (schedule.pick(0, 11)) {
        case 0: case 1: case 2: e.onNumberTap(schedule.oneOf(std::vector<QString>(numbers.begin(), numbers.end()))); break;
        case 3: e.betokHandler(); break;
        case 4: e.takeButtonHandler(); break;
        case 5: e.onCancel(); break;
        case 6: e.onPreviousBet(); break;
        case 7: e.onChip(schedule.oneOf(std::vector<int>{5, 10, 20, 50})); break;
        case 8: {
            const QString n = numbers.at(schedule.pick(0, 9));
            e.onNumberHoldStart(n);
            schedule.after(Millis(schedule.pick(50, 900)), [&r, n] { r.engine().onNumberHoldEnd(n); });
            break;
        }
        case 9: e.onPreviousCancel(); break;
        case 10: if (r.shown()) r.hide(); else r.show(); break;
        case 11: e.betokHandler(); break;
        }
    };

    // One round: counts from `from` to 0 (some skipped), the backend closes betting below 10 and
    // draws at 0; the draw's number reaches the terminal early, late or (not in the last round) never.
    auto playRound = [&](int from, bool calm, bool numberMayBeMissing) {
        r.calm = calm;
        const int winner = schedule.pick(0, 9);
        const int xValue = schedule.pick(1, 4);
        int lead = 0; // seconds the number comes before (negative) or after 0
        bool missing = false;
        if (!calm) {
            lead = schedule.pick(-2, 8);
            missing = numberMayBeMissing && schedule.chance(0.1);
        }
        bool drawn = false;
        auto draw = [&] {
            if (std::exchange(drawn, true))
                return;
            r.backend().draw(QString::number(winner), xValue);
            r.drawn(winner, xValue);
            schedule.note(QStringLiteral("drawn %1 x%2").arg(winner).arg(xValue));
        };
        for (int c = from; c >= 0; --c) {
            if (!calm && c > 0 && c < from && schedule.chance(0.04))
                continue; // a skipped count
            if (c == 9)
                r.backend().closeRound();
            if (c == 0)
                draw();
            if (!missing && c == -lead && lead < 0) {
                draw();
                r.number(winner, xValue);
            }
            schedule.note(QStringLiteral("count %1").arg(c));
            r.count(c);
            if (c == 0 && !missing && lead == 0)
                r.number(winner, xValue);
            if (!calm) {
                const int taps = schedule.pick(0, 2);
                for (int i = 0; i < taps; ++i)
                    schedule.after(Millis(schedule.pick(1, 999)), tapSomething);
            }
            second();
        }
        if (!missing && lead > 0) {
            schedule.after(Millis(lead * 1000 - 500), [&r, winner, xValue] { r.number(winner, xValue); });
        }
    };

    const int rounds = schedule.pick(2, 4);
    playRound(schedule.pick(12, 59), false, true);
    for (int i = 1; i < rounds; ++i)
        playRound(59, false, true);
    // Calm: the screen shows, a round without faults, and the next round's check.
    if (!r.shown())
        r.show();
    playRound(59, true, false);
    r.calm = true;
    for (int c = 59; c >= 50; --c) {
        schedule.note(QStringLiteral("count %1").arg(c));
        r.count(c);
        second();
    }
    const bool settled = schedule.settle(Millis(60000));

    QStringList broken;
    if (!settled)
        broken << QStringLiteral("did not come to rest (%1 events pending)").arg(schedule.pendingEvents());
    // I1: no table's stakes in two stored tickets; each stored ticket holds the stakes shown when sent.
    std::map<unsigned, int> storedPerTable;
    for (const auto &ticket : r.backend().tickets()) {
        const auto sent = std::find_if(r.sent().begin(), r.sent().end(), [&](const auto &s) { return s.key == ticket.key; });
        if (sent == r.sent().end()) {
            broken << QStringLiteral("I1: stored ticket %1 was never sent").arg(ticket.id);
            continue;
        }
        if (++storedPerTable[sent->table] == 2)
            broken << QStringLiteral("I1: one table's stakes in two stored tickets (table %1)").arg(sent->table);
        if (!(sent->bets == sent->shown))
            broken << QStringLiteral("I1: ticket %1 holds other stakes than the table showed").arg(ticket.id);
    }
    // I2: shown = backend − stakes on the table the backend does not hold.
    const bool tableHeld = storedPerTable.count(r.table()) > 0 && !r.bets().stakes().isOpen();
    const double unheld = tableHeld ? 0.0 : r.bets().state().totalAmount;
    const double expected = r.backend().balance() - unheld;
    if (std::abs(r.balance().shownBalance() - expected) > 0.001)
        broken << QStringLiteral("I2: shown %1, backend %2, unheld stakes %3").arg(r.balance().shownBalance()).arg(r.backend().balance()).arg(unheld);
    // I3: the wheel rests on the last drawn round's number (or on the win waiting for Take).
    const auto last = r.lastDrawn();
    const bool onPending = r.storedWin() && r.wheelNumber() && QString::number(*r.wheelNumber()) == r.storedWin()->value;
    if (last && r.wheelNumber() != last->first && !onPending)
        broken << QStringLiteral("I3: wheel on %1, the last round drew %2 (pending win: %3)")
                      .arg(r.wheelNumber() ? QString::number(*r.wheelNumber()) : QStringLiteral("nothing"))
                      .arg(last->first)
                      .arg(r.storedWin() ? r.storedWin()->value : QStringLiteral("none"));
    // I4: nothing stays locked past the next round's check unless a win waits for Take.
    if (r.flags().betsLocked && !r.flags().takePending)
        broken << QStringLiteral("I4: betting still closed at 50 with no win waiting");
    if (r.flags().takePending && !r.takeBlinking())
        broken << QStringLiteral("I4: a win waits but Take does not blink");
    // I5: each win claimed at most once, and one not claimed waits for Take.
    if (r.claimsOfPaidTickets() > 0)
        broken << QStringLiteral("I5: %1 claim(s) of a ticket already paid").arg(r.claimsOfPaidTickets());
    if (r.backend().unclaimedWins() > 0 && !r.flags().takePending)
        broken << QStringLiteral("I5: a win of %1 is neither claimed nor waiting for Take").arg(r.backend().unclaimedWins());
    if (trace)
        *trace = schedule.trace();
    r.hide();
    rig.reset();
    return broken;
}

} // namespace

// Random schedules against each wheel game's engine; at rest, the round's money invariants hold.
// TARVO_WHEEL_SIM_SEED replays one schedule with a trace; TARVO_WHEEL_SIM_SCHEDULES sets the count.
class TestWheelRoundSim : public QObject {
    Q_OBJECT

    template <WheelGame G>
    void run(quint64 start)
    {
        const SeedPlan plan = seedPlan("TARVO_WHEEL_SIM_SEED", "TARVO_WHEEL_SIM_SCHEDULES", 5000, start);
        QElapsedTimer clock;
        clock.start();
        int failures = 0;
        QStringList report;
        for (const quint64 seed : plan.seeds) {
            QStringList trace;
            const QStringList broken = runSchedule<G>(seed, plan.replay, plan.replay ? &trace : nullptr);
            if (plan.replay)
                qInfo().noquote() << trace.join(QLatin1Char('\n'));
            if (!broken.isEmpty() && ++failures <= 5)
                report << QStringLiteral("%1 seed %2: %3").arg(QString(G::name)).arg(seed).arg(broken.join(QStringLiteral("; ")));
        }
        qInfo().noquote() << QStringLiteral("%1: %2 schedules in %3 ms, %4 broken").arg(QString(G::name)).arg(plan.seeds.size()).arg(clock.elapsed()).arg(failures);
        QVERIFY2(failures == 0, qPrintable(report.join(QLatin1Char('\n')) + QStringLiteral("\n(replay: TARVO_WHEEL_SIM_SEED=<seed>)")));
    }

private slots:
    void game1() { run<Game1>(1); }
    void game2() { run<Game2>(2); }
};

QTEST_GUILESS_MAIN(TestWheelRoundSim)
#include "tst_wheelroundsim.moc"
