/*
 * Exercises the Game3 and Game4 bet cubits. It covers chip selection, the keys each kind of bet
 * lands on, Game3's per-number limit of 5000, the balance checks, the deltas sent for the live-bet
 * socket, undo, reset, restoring previous bets, highlights, blinking and the hold-to-repeat
 * timers. init builds fresh cubits for each test, on a VirtualTimerSource so that time moves only
 * through wait, and on a BalanceCubit at 10000. It also installs a socket sender that records each
 * delta in deltas instead of sending it. The round state of both games is reset before and after
 * every test, so flags set in one test cannot leak into the next. Snapshot and verifyUnchanged
 * capture the balance, the state and the delta count, so a test can show that a refused call
 * changed none of them.
 */
#include "round/roundstate.h"
#include "core/games.h"
#include "core/session.h"
#include "core/timersource.h"
#include "net/livebetsocketservice.h"
#include "roulette/betkeys.h"
#include "roulette/roulettebetcubit.h"
#include "account/balancecubit.h"

#include <QJsonObject>
#include <QTest>

#include <array>
#include <functional>
#include <memory>

using namespace tarvo;

namespace {

// One recorded liveDataForBet payload: the game id, the amounts keyed by number text, and the
// type, either "add" or "subtract".
struct Delta {
    int gameId;
    QJsonObject bets;
    QString type;
};

// What a refused operation must leave alone.
struct Snapshot {
    double balance;
    Game3State state;
    int deltas;
};

using Bets = QList<QPair<int, int>>;

} // namespace

class TestRouletteBetCubit : public QObject {
    Q_OBJECT

    std::unique_ptr<VirtualTimerSource> timers;
    // Built before the cubits in init and destroyed after them in cleanup, because each cubit is
    // constructed on *balance and *timers.
    std::unique_ptr<BalanceCubit> balance;
    std::unique_ptr<Game3Cubit> g3;
    std::unique_ptr<game4Cubit> g4;
    // Filled by the sender installed in init, one entry per payload; tests clear it so that they
    // count only what follows.
    QList<Delta> deltas;
    // Raised by sub on every Game3 state notification.
    int notifications = 0;
    Subscription sub;

    // Goes through the BalanceCubit; the tests then read the result from session().balance, even
    // when bets are already on the table.
    void setBalance(double b) { balance->updateBalance(b); }
    Snapshot snapshot() const { return {session().balance, g3->state(), int(deltas.size())}; }
    // State equality compares content, as equalStatesNotifyNobody shows.
    void verifyUnchanged(const Snapshot &before) const
    {
        QCOMPARE(session().balance, before.balance);
        QVERIFY(g3->state() == before.state);
        QCOMPARE(int(deltas.size()), before.deltas);
    }

private Q_SLOTS:
    void init()
    {
        // The sender below checks this id on every payload.
        session().userid = 42;
        balance = std::make_unique<BalanceCubit>();
        setBalance(10000);
        timers = std::make_unique<VirtualTimerSource>();
        // Reset before the cubits are built, so each cubit starts on a clean round.
        roundState<Game3>().reset();
        roundState<Game4>().reset();
        g3 = std::make_unique<Game3Cubit>(*balance, *timers);
        g4 = std::make_unique<game4Cubit>(*balance, *timers);
        deltas.clear();
        notifications = 0;
        // Nothing leaves the test: each payload's event name and user id are checked, and the rest
        // is stored in deltas.
        LiveBetSocketService::setSender([this](const QString &event, const QJsonObject &p) {
            QCOMPARE(event, QStringLiteral("liveDataForBet"));
            QCOMPARE(p.value("userId").toInt(), 42);
            deltas.append({p.value("gameId").toInt(), p.value("bets").toObject(), p.value("type").toString()});
        });
        // Cancelled first in cleanup, before g3 is destroyed.
        sub = g3->listen([this](const Game3State &) { ++notifications; });
    }

    void cleanup()
    {
        sub.cancel();
        LiveBetSocketService::setSender({});
        // The cubits go before the balance and timers they were built on.
        g3.reset();
        g4.reset();
        balance.reset();
        timers.reset();
        roundState<Game3>().reset();
        roundState<Game4>().reset();
    }

    // All cubit timers run on this virtual clock, so tick times in the tests are exact.
    void wait(int ms) { timers->advance(std::chrono::milliseconds(ms)); }

    void initialState()
    {
        // A new cubit has chip index 0 selected, worth 10, and nothing on the table or saved.
        QCOMPARE(g3->state().selectedIndex, 0);
        QCOMPARE(g3->state().selectedAmount, 10);
        QVERIFY(g3->state().numberBets.isEmpty());
        QVERIFY(g3->state().pressedNumbers.empty());
        QCOMPARE(g3->getTotalPreviousBetsAmount(), 0);
    }

    void chipSelection()
    {
        // Index 3 is the 500 chip; 6 and -1 are rejected and leave the selection at 3.
        g3->selectByIndex(3);
        QCOMPARE(g3->state().selectedAmount, 500);
        g3->selectByIndex(6);
        g3->selectByIndex(-1);
        QCOMPARE(g3->state().selectedIndex, 3);
        // Toggling the selected index deselects it, giving -1 and amount 0; toggling another index
        // selects it, and index 5 is 2000.
        g3->toggleIndex(3);
        QCOMPARE(g3->state().selectedIndex, -1);
        QCOMPARE(g3->state().selectedAmount, 0);
        g3->toggleIndex(5);
        QCOMPARE(g3->state().selectedAmount, 2000);
    }

    void placingTakesTheChipAndSendsADelta()
    {
        // The chip of 10 is taken from both session().balance and the BalanceCubit state; Game3
        // deltas carry game id 4.
        g3->placeOneTapBet({17});
        QCOMPARE(g3->state().numberBets.value(17), 10);
        QCOMPARE(session().balance, 9990.0);
        QVERIFY(std::holds_alternative<BalanceLoaded>(balance->state()));
        QCOMPARE(std::get<BalanceLoaded>(balance->state()).balance, 9990.0);
        QCOMPARE(deltas.size(), 1);
        QCOMPARE(deltas[0].gameId, 4);
        QCOMPARE(deltas[0].type, QStringLiteral("add"));
        QCOMPARE(deltas[0].bets, (QJsonObject{{"17", 10.0}}));

        // The delta carries only the chip just placed, shared over its numbers.
        g3->trioBet({1, 2, 3});
        QCOMPARE(deltas.size(), 2);
        // Worked example: 10/3 is 3.3333333 to seven decimals, and three of those make 9.9999999,
        // so the first number also takes the leftover 0.0000001 and the delta sums to exactly 10.
        QCOMPARE(deltas[1].bets, (QJsonObject{{"1", 3.3333334}, {"2", 3.3333333}, {"3", 3.3333333}}));
        QCOMPARE(g3->lastActionKey(), std::optional<int>(3010203));
        QCOMPARE(session().balance, 9980.0);
    }

    void everyKindLandsOnItsKey()
    {
        // Both orders of a pair land on one key, so 1708 holds 20; shuffled trio and quad lists do
        // the same. Five chips of 10 leave 9950.
        g3->splitBet(8, 7);
        g3->splitBet(7, 8);
        g3->trioBet({3, 1, 2});
        g3->quadBet({5, 1, 4, 2});
        g3->groupBet(kRed);
        const BetMap expected{{1708, 20}, {3010203, 10}, {21020405, 10}, {groupKey(kRed), 10}};
        QVERIFY(g3->state().numberBets == expected);
        QCOMPARE(g3->getGroupDisplayedAmount(kRed), 10);
        QCOMPARE(g3->getGroupDisplayedAmount(kBlack), 0);
        QCOMPARE(session().balance, 9950.0);
    }

    // The per-number limit counts the share of every bet covering a number; exactly 5000 passes.
    void limits_data()
    {
        QTest::addColumn<Bets>("before");
        QTest::addColumn<double>("balance");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("amount");
        QTest::addColumn<bool>("accepted");

        // Each row sets the balance, places the earlier bets, and then checks key and amount with
        // both canPlaceBet and placeBet.
        QTest::newRow("straight to 5000") << Bets{{7, 4990}} << 10000.0 << 7 << 10 << true;
        QTest::newRow("straight over 5000") << Bets{{7, 5000}} << 10000.0 << 7 << 10 << false;
        QTest::newRow("one bet of 5000") << Bets{} << 10000.0 << 7 << 5000 << true;
        QTest::newRow("one bet of 5010") << Bets{} << 10000.0 << 7 << 5010 << false;
        QTest::newRow("split share to 5000") << Bets{{7, 4000}} << 10000.0 << 1708 << 2000 << true;
        QTest::newRow("split share over 5000") << Bets{{7, 4000}} << 10000.0 << 1708 << 2010 << false;
        QTest::newRow("straight after split share") << Bets{{7, 4000}, {1708, 2000}} << 10000.0 << 7 << 10
                                                    << false;
        QTest::newRow("other split number is free") << Bets{{7, 4000}, {1708, 2000}} << 10000.0 << 8 << 10
                                                    << true;
        // Red spreads 180 over its 18 numbers, 10 each, which brings 1 to exactly 5000; 190 gives
        // about 10.56 each and is refused.
        QTest::newRow("group share to 5000") << Bets{{1, 4990}} << 10000.0 << groupKey(kRed) << 180 << true;
        QTest::newRow("group share over 5000") << Bets{{1, 4990}} << 10000.0 << groupKey(kRed) << 190 << false;
        QTest::newRow("trio share to 5000") << Bets{{2, 4990}} << 10000.0 << 3010203 << 30 << true;
        // 120 on a column is 10 per number and would take 36 to 5005, so the whole bet is refused
        // rather than trimmed.
        QTest::newRow("whole bet refused, not cut") << Bets{{36, 4995}} << 10000.0 << groupKey(kTopColumn)
                                                    << 120 << false;
        QTest::newRow("balance exactly the bet") << Bets{} << 100.0 << 7 << 100 << true;
        QTest::newRow("balance below the bet") << Bets{} << 99.5 << 7 << 100 << false;
        // The earlier 50 already left a balance of 50, so another 50 fits; after an earlier 60
        // only 40 remain.
        QTest::newRow("balance edge after earlier chips") << Bets{{5, 50}} << 100.0 << 7 << 50 << true;
        QTest::newRow("balance short after earlier chips") << Bets{{5, 60}} << 100.0 << 7 << 50 << false;
        // groupKey(999) covers no number, so only the balance applies and no delta is sent.
        QTest::newRow("unknown group: balance only") << Bets{} << 10000.0 << groupKey(999) << 6000 << true;
    }

    void limits()
    {
        QFETCH(Bets, before);
        QFETCH(double, balance);
        QFETCH(int, key);
        QFETCH(int, amount);
        QFETCH(bool, accepted);

        // The balance is set before the earlier bets, so their chips come out of it.
        setBalance(balance);
        for (const auto &[k, a] : before)
            g3->placeBet(k, a);
        // Every earlier bet must have been accepted on its own key, or the row's set-up is not
        // what it claims.
        QCOMPARE(int(g3->state().numberBets.size()), int(before.size()));
        QCOMPARE(g3->canPlaceBet(key, amount), accepted);

        const Snapshot s = snapshot();
        g3->placeBet(key, amount);
        if (accepted) {
            QCOMPARE(session().balance, s.balance - amount);
            // A key that covers no number has nothing to report.
            QCOMPARE(int(deltas.size()), s.deltas + (coveredNumbers<Game3>(key).isEmpty() ? 0 : 1));
            // An accepted stake adds to any amount already on the key.
            QCOMPARE(g3->state().numberBets.value(key), s.state.numberBets.value(key) + amount);
        } else {
            verifyUnchanged(s);
        }
    }

    void game4HasOnlyTheBalanceCheck()
    {
        g4->placeBet(7, 5000);
        g4->placeBet(7, 10);
        QCOMPARE(g4->state().numberBets.value(7), 5010);
        setBalance(5);
        const game4State before = g4->state();
        const int sent = deltas.size();
        g4->placeOneTapBet({7});
        QVERIFY(g4->state() == before);
        QCOMPARE(session().balance, 5.0);
        QCOMPARE(deltas.size(), sent);
    }

    void game4DeltasUseItsIdAndDoubleZero()
    {
        g4->placeOneTapBet({37});
        g4->groupBet(2001);
        QCOMPARE(deltas.size(), 2);
        QCOMPARE(deltas[0].gameId, 6);
        QCOMPARE(deltas[0].bets, (QJsonObject{{"00", 10.0}}));
        QCOMPARE(deltas[1].bets, (QJsonObject{{"0", 5.0}, {"00", 5.0}}));
        const NumberAmounts m = g4->getNumberAmountsMap();
        QCOMPARE(m.value("00"), 15.0);
        QCOMPARE(m.value("0"), 5.0);
    }

    // Every refused operation leaves balance, state and deltas as they were.
    void refusals_data()
    {
        QTest::addColumn<int>("which");
        // Rows carry only an index into refusalCases, because the std::function cases are not
        // stored as test data.
        for (int i = 0; i < int(refusalCases().size()); ++i)
            QTest::newRow(refusalCases()[i].first) << i;
    }

    void refusals()
    {
        QFETCH(int, which);
        // The 30 on 20, saved as previous bets, gives undo and restore something to act on;
        // clearing deltas makes the snapshot count from zero.
        g3->placeBet(20, 30); // something on the table
        g3->saveCurrentPreviousBets();
        deltas.clear();
        const auto &act = refusalCases()[which].second;
        Snapshot s = snapshot();
        QVERIFY(!act(*this, s)); // a refusal never reports success
        verifyUnchanged(s);
    }

    void undoRemovesTheWholeSpotOnce()
    {
        // Each tap down and up pair places one chip, and splitBet adds another, so 1708 holds 30.
        g3->handleSplitTapDown(7, 8);
        g3->handleSplitTapUp();
        g3->handleSplitTapDown(8, 7);
        g3->handleSplitTapUp();
        g3->splitBet(7, 8);
        QCOMPARE(g3->state().numberBets.value(1708), 30);
        g3->placeOneTapBet({0}); // another spot, not undone
        // The split is pressed again after 0, so it is the last action: undo removes all 40 on
        // 1708, refunds up to 9990, and leaves 0 alone.
        g3->splitBet(7, 8);
        QCOMPARE(session().balance, 9950.0);
        deltas.clear();

        QVERIFY(g3->previousCancel());
        QVERIFY(!g3->state().numberBets.contains(1708));
        QCOMPARE(g3->state().numberBets.value(0), 10);
        QCOMPARE(session().balance, 9990.0);
        QCOMPARE(deltas.size(), 1);
        QCOMPARE(deltas[0].type, QStringLiteral("subtract"));
        QCOMPARE(deltas[0].bets, (QJsonObject{{"7", 20.0}, {"8", 20.0}}));

        const Snapshot s = snapshot();
        // Only one undo step is kept.
        QVERIFY(!g3->previousCancel());
        verifyUnchanged(s);
    }

    void undoOfARefusedSpotChangesNothingButIsUsed()
    {
        setBalance(5);
        // With 5 left, the chip of 10 is refused, but the spot still becomes lastActionKey.
        g3->handleSplitTapDown(7, 8); // refused, yet the undo target
        g3->handleSplitTapUp();
        QCOMPARE(g3->lastActionKey(), std::optional<int>(1708));
        const Snapshot s = snapshot();
        const int heard = notifications;
        // Undo reports true yet changes nothing and notifies nobody.
        QVERIFY(g3->previousCancel());
        verifyUnchanged(s);
        QCOMPARE(notifications, heard);
        QVERIFY(!g3->previousCancel());
    }

    void resetRefundsWithOneSubtract()
    {
        // Chip index 2 puts 100 on 5, index 1 puts 50 on the split, and red takes 10: 160 in all.
        g3->selectByIndex(2);
        g3->placeOneTapBet({5});
        g3->selectByIndex(1);
        g3->splitBet(1, 2);
        g3->placeBet(groupKey(kRed), 10);
        QCOMPARE(g3->state().numberBets.total(), 160);
        QCOMPARE(session().balance, 9840.0);
        deltas.clear();

        g3->resetState();
        QCOMPARE(session().balance, 10000.0);
        QCOMPARE(std::get<BalanceLoaded>(balance->state()).balance, 10000.0);
        QCOMPARE(deltas.size(), 1);
        QCOMPARE(deltas[0].type, QStringLiteral("subtract"));
        // The sum is compared through qRound64 at seven decimals, because the shares need not add
        // up exactly as doubles.
        double sent = 0;
        for (auto v : deltas[0].bets)
            sent += v.toDouble();
        QCOMPARE(qRound64(sent * 1e7), qint64(160) * 10000000);
        // 5 gets its 100 plus red's share, 10/18 = 0.5555555. 1 gets 25 from the split plus red's
        // leftover, 10 − 17 × 0.5555555 = 0.5555565.
        QCOMPARE(deltas[0].bets.value("5").toDouble(), 100.5555555);
        QCOMPARE(deltas[0].bets.value("1").toDouble(), 25.5555565); // first red number: the remainder
        // Reset also returns the chip selection to its default and clears the undo target.
        QVERIFY(g3->state() == Game3State{});
        QVERIFY(!g3->previousCancel());

        deltas.clear();
        g3->resetState(); // nothing on the table: no refund, no delta
        QCOMPARE(session().balance, 10000.0);
        QVERIFY(deltas.isEmpty());
    }

    void resetAfterBetPlaceKeepsTheMoney()
    {
        g3->placeOneTapBet({5});
        g3->selectByIndex(4);
        deltas.clear();
        g3->stakes().sent(); // the stakes went out as a ticket
        // After stakes().sent() the reset keeps the money charged: no refund and no delta. Even
        // the selected index 4 goes back to the default.
        g3->resetStateAfterBetPlace();
        QCOMPARE(session().balance, 9990.0);
        QVERIFY(deltas.isEmpty());
        QVERIFY(g3->state() == Game3State{});
        QVERIFY(!g3->previousCancel());
    }

    void restorePlacesThePreviousBetsOnce()
    {
        g3->placeOneTapBet({5});
        g3->splitBet(1, 2);
        g3->saveCurrentPreviousBets();
        g3->stakes().sent(); // the stakes went out as a ticket
        g3->resetStateAfterBetPlace(); // the round is over
        // 10 on 5 plus 10 on the split gives 20.
        QCOMPARE(g3->getTotalPreviousBetsAmount(), 20);
        QCOMPARE(session().balance, 9980.0);
        deltas.clear();
        const auto undoKey = g3->lastActionKey();

        // Restore charges 20 and sends one add delta with the split shared over 1 and 2. It leaves
        // the undo target as it was and empties the previous bets, so the second call changes
        // nothing.
        g3->restorePreviousBets();
        QVERIFY((g3->state().numberBets == BetMap{{5, 10}, {1102, 10}}));
        QCOMPARE(session().balance, 9960.0);
        QCOMPARE(deltas.size(), 1);
        QCOMPARE(deltas[0].type, QStringLiteral("add"));
        QCOMPARE(deltas[0].bets, (QJsonObject{{"1", 5.0}, {"2", 5.0}, {"5", 10.0}}));
        QCOMPARE(g3->lastActionKey(), undoKey);
        QCOMPARE(g3->getTotalPreviousBetsAmount(), 0);

        const Snapshot s = snapshot();
        g3->restorePreviousBets();
        verifyUnchanged(s);
    }

    void restoreWithTooLittleBalanceChangesNothing()
    {
        g3->placeBet(5, 300);
        g3->saveCurrentPreviousBets();
        g3->stakes().sent(); // the stakes went out as a ticket
        g3->resetStateAfterBetPlace();
        // 299 is one short of the 300 saved; the refusal keeps the saved bets, so the retry at
        // exactly 300 succeeds and leaves 0.
        setBalance(299);
        deltas.clear();
        const Snapshot s = snapshot();
        g3->restorePreviousBets();
        verifyUnchanged(s);
        QCOMPARE(g3->getTotalPreviousBetsAmount(), 300);
        setBalance(300);
        g3->restorePreviousBets();
        QCOMPARE(session().balance, 0.0);
    }

    // Stakes still on the table are given back before the restored ones are charged, so the
    // balance shown always equals the balance minus the table.
    void restoreGivesBackWhatItReplaces()
    {
        g3->placeBet(5, 100);
        g3->saveCurrentPreviousBets();
        g3->stakes().sent(); // the stakes went out as a ticket
        g3->resetStateAfterBetPlace();
        // The table now holds 40 on 9 and 20 on the split of 7 and 8, that is 60 on top of the 100
        // already charged.
        g3->placeBet(9, 40);
        g3->placeBet(1708, 20);
        QCOMPARE(session().balance, 9840.0);
        deltas.clear();

        g3->restorePreviousBets();
        QVERIFY((g3->state().numberBets == BetMap{{5, 100}}));
        // Worked example: 9840 plus the 60 given back is 9900, minus the restored 100 is 9800. The
        // subtract delta comes before the add.
        QCOMPARE(session().balance, 9800.0);
        QCOMPARE(deltas.size(), 2);
        QCOMPARE(deltas[0].type, QStringLiteral("subtract"));
        QCOMPARE(deltas[0].bets, (QJsonObject{{"7", 10.0}, {"8", 10.0}, {"9", 40.0}}));
        QCOMPARE(deltas[1].type, QStringLiteral("add"));
        QCOMPARE(deltas[1].bets, (QJsonObject{{"5", 100.0}}));

        // Enough once the table is given back: 100 on the table, 50 left, 120 to restore.
        g3->saveCurrentPreviousBets();
        g3->placeBet(1, 20);
        g3->saveCurrentPreviousBets(); // {5: 100, 1: 20}
        g3->resetState();
        g3->placeBet(3, 100);
        setBalance(50);
        // resetState refunds the table, then 100 goes on 3 and the balance is set to 50. 50 plus
        // 100 given back is 150, which covers 120 and leaves 30.
        g3->restorePreviousBets();
        QVERIFY((g3->state().numberBets == BetMap{{5, 100}, {1, 20}}));
        QCOMPARE(session().balance, 30.0);
    }

    void anyPressDiscardsThePreviousBets()
    {
        g3->placeBet(5, 100);
        g3->saveCurrentPreviousBets();
        g3->stakes().sent(); // the stakes went out as a ticket
        g3->resetStateAfterBetPlace();
        // Any new interaction drops the saved previous bets, so the restore below changes nothing.
        g3->startNewInteraction();
        QCOMPARE(g3->getTotalPreviousBetsAmount(), 0);
        const Snapshot s = snapshot();
        g3->restorePreviousBets();
        verifyUnchanged(s);
    }

    // Only the roulette states compare by content: an equal state notifies nobody.
    void equalStatesNotifyNobody()
    {
        // Only the first press of 5 changes the state. Repeated presses, selecting chip 0 again
        // and releasing 6 and 7, which were never pressed, all leave it equal.
        g3->pressNumberDown(5);
        g3->pressNumberDown(5);
        g3->pressNumbersDown({5});
        QCOMPARE(notifications, 1);
        g3->selectByIndex(0); // already selected
        QCOMPARE(notifications, 1);
        g3->pressNumbersUp({6, 7});
        QCOMPARE(notifications, 1);
        // Releasing 5 changes the state, so this is the second notification.
        g3->pressNumbersUp({5, 6});
        QCOMPARE(notifications, 2);
        g3->stopAllBlink(); // nothing highlighted any more
        g3->stakes().sent(); // the stakes went out as a ticket
        g3->resetStateAfterBetPlace();
        QCOMPARE(notifications, 2);

        // Content, not order: the same bets placed in another order are the same state.
        g3->placeBet(1, 10);
        g3->placeBet(2, 10);
        // other uses the one-argument constructor on the same balance, so its chips also come out
        // of that balance.
        Game3Cubit other(*balance);
        other.placeBet(2, 10);
        other.placeBet(1, 10);
        QVERIFY(other.state() == g3->state());
    }

    void highlights()
    {
        g3->pressNumbersDown({1, 2, 3});
        QCOMPARE(g3->state().pressedNumbers, (std::set<int>{1, 2, 3}));
        g3->pressNumberUp(2);
        QCOMPARE(g3->state().pressedNumbers, (std::set<int>{1, 3}));
        g3->startNewInteraction();
        QVERIFY(g3->state().pressedNumbers.empty());
    }

    void winningNumberBlinks()
    {
        g3->pressNumberDown(5);
        // The blink turns 17 on at 500, off at 1000 and on again at 1500, while the pressed 5
        // stays on throughout.
        g3->startBlink(17);
        QVERIFY(g3->isBlinking());
        wait(499);
        QVERIFY(!g3->state().pressedNumbers.count(17));
        wait(1);
        QVERIFY(g3->state().pressedNumbers.count(17));
        QVERIFY(g3->state().pressedNumbers.count(5));
        wait(500);
        QVERIFY(!g3->state().pressedNumbers.count(17));
        wait(500);
        QVERIFY(g3->state().pressedNumbers.count(17));

        // Game3: stopping the blink drops every highlight.
        g3->stopAllBlink();
        QVERIFY(!g3->isBlinking());
        QVERIFY(g3->state().pressedNumbers.empty());
        QVERIFY(g3->blinkingNumbers().empty());
        const int heard = notifications;
        // After the blink stops, no timer is left to notify.
        wait(2000);
        QCOMPARE(notifications, heard);
    }

    void startNewInteractionStopsTheBlink()
    {
        g3->startBlink(3);
        wait(500);
        QVERIFY(g3->state().pressedNumbers.count(3));
        g3->startNewInteraction();
        QVERIFY(!g3->isBlinking());
        QVERIFY(g3->state().pressedNumbers.empty());
    }

    void game4BlinkTakesTextAndKeepsOtherHighlights()
    {
        g4->startBlink(QStringLiteral("00"));
        g4->startBlink(QStringLiteral("12"));
        g4->startBlink(QStringLiteral("x"));
        // "00" is held as 37, and text that is no number becomes -1.
        QCOMPARE(g4->blinkingNumbers(), (std::set<int>{-1, 12, 37}));
        wait(500);
        QVERIFY(g4->state().pressedNumbers.count(37));
        QVERIFY(g4->state().pressedNumbers.count(12));
        g4->pressNumberDown(5);
        // Unlike Game3, Game4's stopAllBlink keeps other highlights, so 5 remains.
        g4->stopAllBlink();
        QCOMPARE(g4->state().pressedNumbers, (std::set<int>{5}));
        QVERIFY(!g4->isBlinking());
        QVERIFY(g4->blinkingNumbers().empty());
    }

    // A combination press places a chip at once; held, the press delay ends at 200 ms and one chip
    // follows every 100 ms from 300 ms until release. A release before 200 ms leaves one chip.
    void holdTimeline_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("releaseAt");
        QTest::addColumn<QList<int>>("chipsAt");
        // A hold released at 950: one chip at 0, then one every 100 from 300 to 900, eight chips
        // in all.
        const QList<int> held{0, 300, 400, 500, 600, 700, 800, 900};
        for (int kind = 0; kind < 4; ++kind) {
            const char *name = std::array{"split", "trio", "quad", "group"}[kind];
            QTest::addRow("%s held 950 ms", name) << kind << 950 << held;
            QTest::addRow("%s tap of 99 ms", name) << kind << 99 << QList<int>{0};
            QTest::addRow("%s released at 250 ms", name) << kind << 250 << QList<int>{0};
            // wait(300) runs the tick at 300 before pressUp, which gives a second chip.
            QTest::addRow("%s released at 300 ms", name) << kind << 300 << QList<int>{0, 300};
        }
    }

    void holdTimeline()
    {
        QFETCH(int, kind);
        QFETCH(int, releaseAt);
        QFETCH(QList<int>, chipsAt);
        QList<int> seen;
        const int key = std::array{1708, 3010203, 21020405, groupKey(kOdd)}[kind];
        auto sub = g3->listen([&](const Game3State &s) {
            // Each chip is 10, so the amount divided by 10 counts chips; each new chip is stamped
            // with the virtual time of the notification that added it.
            const int chips = s.numberBets.value(key) / 10;
            while (seen.size() < chips)
                seen << int(timers->now().count());
        });
        QCOMPARE(pressDown(kind), key);
        wait(releaseAt);
        pressUp(kind);
        wait(1000);
        QCOMPARE(seen, chipsAt);
        // 10 per chip and one delta each, and no timer may survive the release.
        QCOMPARE(session().balance, 10000.0 - 10 * chipsAt.size());
        QCOMPARE(int(deltas.size()), int(chipsAt.size()));
        QCOMPARE(g3->lastActionKey(), std::optional<int>(key));
        QCOMPARE(timers->activeTimers(), 0);
    }

    // The straight repeat has no press delay: a chip every 100 ms from its start, of the chip
    // selected at each tick.
    void straightRepeat()
    {
        // onNumberLongPressStart places nothing itself; the first repeat chip lands at 100.
        g3->onNumberLongPressStart({17});
        QCOMPARE(g3->lastActionKey(), std::optional<int>(17));
        QCOMPARE(g3->state().numberBets.value(17), 0); // the table already placed the tap's chip
        wait(99);
        QCOMPARE(g3->state().numberBets.value(17), 0);
        wait(1);
        QCOMPARE(g3->state().numberBets.value(17), 10);
        wait(200);
        QCOMPARE(g3->state().numberBets.value(17), 30);
        // Each tick uses the chip selected at that moment: after index 1 the tick at 400 adds 50,
        // giving 30 + 50 = 80.
        g3->selectByIndex(1);
        wait(100);
        QCOMPARE(g3->state().numberBets.value(17), 80);
        g3->stopIncrementing();
        wait(500);
        QCOMPARE(g3->state().numberBets.value(17), 80);
        QCOMPARE(g3->lastActionKey(), std::optional<int>(17));
        // Repeat ticks are not undo targets of their own: undo takes the whole spot.
        QVERIFY(g3->previousCancel());
        QVERIFY(g3->state().numberBets.isEmpty());
        QCOMPARE(session().balance, 10000.0);
    }

    // A spot still held when betting closes places nothing more, and its repeat ends: opening
    // betting again does not revive it.
    void heldSpotsStopWhenBettingCloses_data()
    {
        QTest::addColumn<int>("kind"); // 0-3 as pressDown, 4 straight
        QTest::addColumn<int>("closeAt");
        QTest::addColumn<bool>("takePending");
        QTest::addColumn<int>("chips");
        for (int kind : {0, 3, 4}) {
            const char *name = std::array{"split", "", "", "group", "straight"}[kind];
            // Combinations: chip at 0, delay ends at 200, repeat from 300. Straight: from 100.
            const int during = kind == 4 ? 50 : 150;
            // Closing at 50 comes before the straight's first tick, so it has 0 chips; at 150 a
            // combination has only its immediate chip.
            QTest::addRow("%s: Bet OK before the first tick", name) << kind << during << false << (kind == 4 ? 0 : 1);
            // By 350 the straight has ticked at 100, 200 and 300, while a combination has chips at
            // 0 and 300.
            QTest::addRow("%s: Bet OK while repeating", name) << kind << 350 << false << (kind == 4 ? 3 : 2);
            QTest::addRow("%s: a win waiting", name) << kind << 350 << true << (kind == 4 ? 3 : 2);
        }
    }

    void heldSpotsStopWhenBettingCloses()
    {
        QFETCH(int, kind);
        QFETCH(int, closeAt);
        QFETCH(bool, takePending);
        QFETCH(int, chips);
        int key = 17;
        if (kind == 4)
            g3->onNumberLongPressStart({17});
        else
            key = pressDown(kind);
        wait(closeAt);
        (takePending ? roundFlagsStorage<Game3>().takePending : roundFlagsStorage<Game3>().betsLocked) = true;
        // Either flag closes betting. Within the next 100 ms every timer has ended, and clearing
        // the flag afterwards restarts none of them.
        wait(100);
        QCOMPARE(timers->activeTimers(), 0);
        (takePending ? roundFlagsStorage<Game3>().takePending : roundFlagsStorage<Game3>().betsLocked) = false;
        wait(1000);
        QCOMPARE(g3->state().numberBets.value(key), 10 * chips);
        QCOMPARE(session().balance, 10000.0 - 10 * chips);
    }

    void game4HeldSpotStopsWhenBettingCloses()
    {
        g4->handleGroupTapDown(2003);
        wait(350);
        roundFlagsStorage<Game4>().betsLocked = true;
        wait(500);
        // Chips at 0 and 300, then the lock at 350, leave 20.
        QCOMPARE(g4->state().numberBets.value(groupKey(2003)), 20);
        QCOMPARE(timers->activeTimers(), 0);
    }

    // The limit is checked on the map the ticket carries: here the remainders of the integer
    // sharing would put 5000.0000003 on 2, which the backend refuses.
    void limitCountsTheTicketsRemainders()
    {
        const BetMap before{{2, 4960}, {3010203, 50}, {3000203, 60}, {groupKey(kFirstDozen), 30}};
        for (const auto &[key, amount] : before)
            g3->placeBet(key, amount);
        QVERIFY(g3->state().numberBets == before);
        BetMap after = before;
        after.add(groupKey(kMiddleColumn), 10);
        // The ticket map puts the sharing leftovers on 2 and takes it just past 5000, so
        // canPlaceBet refuses on that map rather than on the plain shares.
        QVERIFY(g3->getNumberAmountsMap(after).value("2") > 5000.0);

        QVERIFY(!g3->canPlaceBet(groupKey(kMiddleColumn), 10));
        const Snapshot s = snapshot();
        g3->groupBet(kMiddleColumn);
        verifyUnchanged(s);
        // The same stake where the remainder lands elsewhere stays within the limit.
        QVERIFY(g3->canPlaceBet(groupKey(kBottomColumn), 10));
    }

    // A refused tick does not stop the repeat; each kind has its own timers.
    void holdsAreIndependentAndSurviveRefusals()
    {
        g3->handleSplitTapDown(7, 8);
        g3->handleGroupTapDown(kRed);
        // With balance 0 the ticks at 300 and 400 are refused, yet both timers keep running; back
        // at 10000, the tick at 500 adds a chip to each.
        setBalance(0);
        wait(400);
        QCOMPARE(g3->state().numberBets.value(1708), 10);
        setBalance(10000);
        wait(100);
        QCOMPARE(g3->state().numberBets.value(1708), 20);
        QCOMPARE(g3->state().numberBets.value(groupKey(kRed)), 20);
        // Releasing the split stops only its own timer: the group still ticks at 600 to reach 30.
        g3->handleSplitTapUp();
        wait(100);
        QCOMPARE(g3->state().numberBets.value(1708), 20);
        QCOMPARE(g3->state().numberBets.value(groupKey(kRed)), 30);
        g3->stopGroupIncrementing();
        const BetMap settled = g3->state().numberBets;
        wait(300);
        QVERIFY(g3->state().numberBets == settled);
    }

    void noChipNoPress()
    {
        // Toggling the selected index 0 leaves no chip, so no tap, hold or long press places
        // anything and nothing becomes undoable.
        g3->toggleIndex(0);
        deltas.clear();
        const Snapshot s = snapshot();
        g3->handleSplitTapDown(7, 8);
        g3->handleGroupTapDown(kRed);
        g3->onNumberLongPressStart({3});
        g3->placeOneTapBet({3});
        wait(400);
        verifyUnchanged(s);
        QVERIFY(!g3->previousCancel());
    }

    void stopAllInteractionTimersEndsEverything()
    {
        g3->handleQuadTapDown({1, 2, 4, 5});
        g3->onNumberLongPressStart({9});
        g3->startBlink(9);
        wait(250);
        // By 250 the quad chip from 0 and straight ticks at 100 and 200 have landed. The stop ends
        // holds and the blink, clears highlights and drops the undo target.
        g3->stopAllInteractionTimers();
        const BetMap settled = g3->state().numberBets;
        QVERIFY(!g3->isBlinking());
        QVERIFY(g3->state().pressedNumbers.empty());
        QVERIFY(!g3->hasNewAction());
        QVERIFY(!g3->previousCancel());
        QCOMPARE(timers->activeTimers(), 0);
        wait(350);
        QVERIFY(g3->state().numberBets == settled);
    }

    void closeStopsTimersAndLaterCalls()
    {
        g3->handleTrioTapDown({1, 2, 3});
        g3->onNumberLongPressStart({9});
        // After close, pending ticks never fire, and later placing and reset calls are ignored.
        g3->close();
        QVERIFY(g3->isClosed());
        const Snapshot s = snapshot();
        wait(350);
        g3->placeOneTapBet({4});
        g3->resetState();
        verifyUnchanged(s);
    }

private:
    int pressDown(int kind)
    {
        switch (kind) {
        // Each press gets its numbers in a shuffled order and returns the key they must land on.
        case 0: g3->handleSplitTapDown(8, 7); return 1708;
        case 1: g3->handleTrioTapDown({3, 1, 2}); return 3010203;
        case 2: g3->handleQuadTapDown({5, 1, 4, 2}); return 21020405;
        default: g3->handleGroupTapDown(kOdd); return groupKey(kOdd);
        }
    }

    void pressUp(int kind)
    {
        switch (kind) {
        case 0: g3->handleSplitTapUp(); break;
        case 1: g3->handleTrioTapUp(); break;
        case 2: g3->handleQuadTapUp(); break;
        default: g3->handleGroupTapUp(); break;
        }
    }

    // Each case may adjust the snapshot for its own set-up; it returns what the refused call
    // reported (false for operations without a result).
    using Refusal = std::pair<const char *, std::function<bool(TestRouletteBetCubit &, Snapshot &)>>;
    static const std::vector<Refusal> &refusalCases()
    {
        // Built once; refusals_data and refusals both index into the same list.
        static const std::vector<Refusal> list{
            {"amount 0", [](auto &t, auto &) { t.g3->placeBet(7, 0); return false; }},
            {"trio of two", [](auto &t, auto &) { t.g3->trioBet({1, 2}); t.g3->handleTrioTapDown({1, 2}); return false; }},
            {"quad of three", [](auto &t, auto &) { t.g3->quadBet({1, 2, 4}); t.g3->handleQuadTapDown({1, 2, 4, 5, 6}); return false; }},
            {"empty straight list", [](auto &t, auto &) { t.g3->placeOneTapBet({}); t.g3->onNumberLongPressStart({}); return false; }},
            {"balance", [](auto &t, auto &s) {
                 t.setBalance(5);
                 // Cases that set the balance themselves update the snapshot, so only the refused
                 // calls are judged.
                 s.balance = 5;
                 t.g3->placeOneTapBet({7});
                 t.g3->splitBet(7, 8);
                 t.g3->groupBet(kRed);
                 return false;
             }},
            {"limit", [](auto &t, auto &) { t.g3->placeBet(20, 4980); return false; }},
            {"limit through a group", [](auto &t, auto &s) {
                 t.setBalance(100000);
                 s.balance = 100000;
                 // 59760 over the 12 numbers is 4980 each, and with the set-up's 30 on 20 that
                 // would be 5010.
                 t.g3->placeBet(groupKey(kSecondDozen), 59760); // 4980 on 20, which holds 30
                 return false;
             }},
            {"restore with too little balance", [](auto &t, auto &s) {
                 t.g3->stakes().sent(); // the stakes went out as a ticket
                 t.g3->resetStateAfterBetPlace();
                 // The state after resetStateAfterBetPlace is the baseline; the 30 saved needs
                 // more than 29.
                 s.state = t.g3->state();
                 t.setBalance(29);
                 s.balance = 29;
                 t.g3->restorePreviousBets();
                 return false;
             }},
            {"restore with nothing saved", [](auto &t, auto &) { t.g3->clearPreviousBets(); t.g3->restorePreviousBets(); return false; }},
            {"undo without an action", [](auto &t, auto &s) {
                 t.g3->previousCancel(); // undoes the set-up's chip
                 s = t.snapshot();
                 // With the set-up's chip gone, this second undo must report false.
                 return t.g3->previousCancel();
             }},
        };
        return list;
    }
};

QTEST_GUILESS_MAIN(TestRouletteBetCubit)
#include "tst_roulettebetcubit.moc"
