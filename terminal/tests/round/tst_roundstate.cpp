/*
 * Tests the round flags kept by RoundState, which change only through its named transitions. A
 * VirtualTimerSource lets the tests advance time by hand and count live timers. They check that
 * the Bet OK busy mark lasts exactly kBetOkBusyTime and that an early release or a reset cancels
 * its timer. They also check where each game marks a ticket as confirmed, and the order of the
 * win-pending, settle and round-end steps.
 */
#include "core/timersource.h"
#include "round/roundstate.h"

#include <QTest>

using namespace tarvo;

// The round flags change only through these transitions; the Bet OK busy mark is released by
// the game's own timer, in virtual time here.
class TestRoundState : public QObject {
    Q_OBJECT

private slots:
    void busyMarkReleasesItselfOnce()
    {
        VirtualTimerSource timers;
        RoundState<Game2> state(timers);
        state.reset();
        state.markBetOkBusy();
        // One millisecond short of kBetOkBusyTime the mark still holds, and at exactly that time
        // it clears.
        timers.advance(kBetOkBusyTime - Millis(1));
        QVERIFY(state.flags().betOkBusy);
        timers.advance(Millis(1));
        QVERIFY(!state.flags().betOkBusy);
        // No timer is left once the mark has released itself.
        QCOMPARE(timers.activeTimers(), 0);
    }

    void releasedMarkIsNotClearedLaterByTheOldTimer()
    {
        VirtualTimerSource timers;
        RoundState<Game1> state(timers);
        state.reset();
        state.markBetOkBusy();
        timers.advance(Millis(2000));
        state.releaseBetOkBusy();
        // The early release cancels the first timer, so it cannot later clear the second mark.
        QCOMPARE(timers.activeTimers(), 0);
        state.markBetOkBusy(); // a second Bet OK: its own full time
        timers.advance(Millis(2000));
        QVERIFY(state.flags().betOkBusy);
        // A reset clears the mark and its timer together.
        state.reset();
        QVERIFY(!state.flags().betOkBusy);
        QCOMPARE(timers.activeTimers(), 0);
    }

    void acceptedTicketConfirmsWhereTheGameDoes()
    {
        VirtualTimerSource timers;
        RoundState<Game3> roulette(timers);
        RoundState<Game4> doubleZero(timers);
        roulette.reset();
        doubleZero.reset();
        roulette.ticketAccepted();
        doubleZero.ticketAccepted();
        // An accepted ticket locks bets in both games, but only Game4 also marks it confirmed.
        QVERIFY(roulette.flags().betsLocked && !roulette.flags().ticketConfirmed);
        QVERIFY(doubleZero.flags().betsLocked && doubleZero.flags().ticketConfirmed);
    }

    void winPendingThenSettledWithoutReopening()
    {
        VirtualTimerSource timers;
        RoundState<Game1> state(timers);
        state.reset();
        state.ticketSent();
        state.winPending();
        // A pending win locks bets and closes betting.
        QVERIFY(state.flags().takePending && state.flags().betsLocked && !state.bettingOpen());
        // Settling with false clears the pending take but keeps bets locked. Only settling with
        // true reopens betting.
        state.resultSettled(false);
        QVERIFY(!state.flags().takePending && state.flags().betsLocked);
        state.resultSettled(true);
        QVERIFY(state.bettingOpen());
        QVERIFY(state.flags().ticketSent); // ends with the countdown, not with the result
        state.ticketRoundEnded();
        QVERIFY(!state.flags().ticketSent);
    }
};

QTEST_GUILESS_MAIN(TestRoundState)
#include "tst_roundstate.moc"
