/*
 * Drives the Game1 and Game2 wheel bet models through placing, limits, undo, clearing, restoring
 * previous stakes and Bet OK, and checks balance, state and live deltas together. Each test builds
 * a Table, which resets the shared session and both games' round state, installs a sender that
 * records every liveDataForBet payload, and listens to the balance and the game states. Because of
 * this, the relative order of "balance", "state" and delta events can be compared. Setup goes
 * through stake() and previous(), which keep the balance where it was. clearRecords() then empties
 * what setup recorded before the action under test.
 */
#include "round/roundstate.h"
#include "core/session.h"
#include "net/livebetsocketservice.h"
#include "round/prevblinkcubit.h"
#include "account/balancecubit.h"
#include "wheel/wheelbetcubit.h"

#include <QJsonObject>
#include <QStringList>
#include <QTest>

#include <memory>

using namespace tarvo;

// Lets WheelBets be used as a QTest data column, as in the clear and restore tests.
Q_DECLARE_METATYPE(tarvo::WheelBets)

namespace {

// One recorded liveDataForBet payload: the game id, "add" or "subtract", and the bets it names.
struct Delta {
    int gameId = 0;
    QString type;
    QJsonObject bets;
};

// One bet model of each wheel game on a fresh balance, with everything they touch recorded:
// live deltas, balance emissions, state emissions and the order in which they happened.
struct Table {
    // Declared before the two games, which take a reference to it, so it is constructed first.
    BalanceCubit balance;
    // Counts calls of the callback both games are given. In refusalsChangeNothing it rises only
    // when a long press is refused for the limit or the balance.
    int holdSoundStops = 0;
    Game1Betcubit game1{balance, [this] { ++holdSoundStops; }};
    Game2Betcubit game2{balance, [this] { ++holdSoundStops; }};
    QList<Delta> deltas;
    QStringList events;
    int balanceEmissions = 0;
    int game1Emissions = 0;
    int game2Emissions = 0;
    // The subscriptions live as long as the Table, beside the counters their listeners update
    // through this.
    Subscription s1, s2, s3;

    explicit Table(double startBalance)
    {
        // The session is global, so each Table starts from a fresh one with user 42, which the
        // sender then checks in every payload.
        session() = Session{};
        session().userid = 42;
        session().balance = startBalance;
        // Resetting clears flags left by an earlier test, such as betsLocked or takePending, which
        // would otherwise refuse placements (gamesAreSeparate relies on this).
        roundState<Game1>().reset();
        roundState<Game2>().reset();
        LiveBetSocketService::setSender([this](const QString &event, const QJsonObject &payload) {
            QCOMPARE(event, QStringLiteral("liveDataForBet"));
            QCOMPARE(payload.value(QStringLiteral("userId")).toInt(), 42);
            const QString type = payload.value(QStringLiteral("type")).toString();
            deltas.append({payload.value(QStringLiteral("gameId")).toInt(), type,
                           payload.value(QStringLiteral("bets")).toObject()});
            // The delta's type goes into events, so it interleaves with the "balance" and "state"
            // entries in the order things happened.
            events.append(type);
        });
        s1 = balance.listen([this](const BalanceState &) {
            ++balanceEmissions;
            events.append(QStringLiteral("balance"));
        });
        s2 = game1.listen([this](const Game1BetState &) {
            ++game1Emissions;
            events.append(QStringLiteral("state"));
        });
        // Game2's state emissions are counted but are not added to events; Game2's deltas still
        // reach events through the sender.
        s3 = game2.listen([this](const Game2BetState &) { ++game2Emissions; });
    }
    // The sender captures this, so it is removed before the Table is destroyed.
    ~Table() { LiveBetSocketService::setSender({}); }

    void clearRecords()
    {
        deltas.clear();
        events.clear();
        balanceEmissions = game1Emissions = game2Emissions = 0;
    }

    // Stakes on the Game1 table, placed with the chips needed; the balance is raised to pay them.
    void stake(const QString &number, int amount)
    {
        // Raising the balance first keeps it unchanged overall. For 4000 on a balance of 9000, the
        // balance goes to 13000, and the placement takes it back to 9000.
        session().balance += amount;
        const int chip = game1.state().currentChipValue;
        // A single chip of exactly `amount` makes the stake in one placement; the chip selected
        // before is restored afterwards.
        game1.selectChip(amount);
        game1.placeBet(number);
        game1.selectChip(chip);
        // Uses >= because the number may already hold a stake.
        QCOMPARE(game1.state().bets.value(number) >= amount, true);
    }

    // Previous stakes as a Bet OK leaves them, with the table cleared and the balance unchanged.
    void previous(const WheelBets &prev)
    {
        // Restoring kept afterwards undoes whatever the clearing did to the balance, so only
        // prevBets differs from a fresh table.
        const double kept = session().balance;
        for (const auto &[number, amount] : prev.entries())
            stake(number, amount);
        game1.betOk();
        game1.clearCurrentBetsAfterBetOk();
        balance.updateBalance(kept);
    }
};

// Expected bets are compared as the JSON the sender received.
QJsonObject json(const WheelBets &bets) { return bets.toJson(); }

} // namespace

class TestWheelBetCubit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initialState()
    {
        // A fresh model has the 10 chip selected and no stakes, previous stakes or last-clicked
        // number.
        Table t(0);
        const Game1BetState &s = t.game1.state();
        QVERIFY(s.bets.isEmpty());
        QCOMPARE(s.totalAmount, 0);
        QCOMPARE(s.currentChipValue, 10);
        QVERIFY(!s.lastClickedChip.has_value());
        QVERIFY(s.prevBets.isEmpty());
        QCOMPARE(t.game1.getTotalPrevAmount(), 0);
    }

    void placeBetLimits_data()
    {
        QTest::addColumn<double>("balance");
        QTest::addColumn<int>("already"); // stake on "7" before the placement
        QTest::addColumn<int>("chip");
        QTest::addColumn<bool>("accepted");

        // The 5000 cap applies to a number's stake after the placement: 4000 + 2000 = 6000 is
        // refused even on a 9000 balance, while 4000 + 1000 = 5000 is allowed.
        QTest::newRow("4000 + 2000 is over 5000 although affordable") << 9000.0 << 4000 << 2000 << false;
        QTest::newRow("4000 + 1000 reaches 5000") << 9000.0 << 4000 << 1000 << true;
        QTest::newRow("4990 + 10 reaches 5000") << 100.0 << 4990 << 10 << true;
        QTest::newRow("5000 + 10 is over") << 100.0 << 5000 << 10 << false;
        QTest::newRow("a single 5000 chip") << 5000.0 << 0 << 5000 << true;
        // The balance must cover the whole chip, fractions included, so 9.99 refuses the 10 chip
        // while 2000.5 takes the 2000 chip.
        QTest::newRow("balance 5 refuses the 10 chip") << 5.0 << 0 << 10 << false;
        QTest::newRow("balance 9.99 refuses the 10 chip") << 9.99 << 0 << 10 << false;
        QTest::newRow("balance exactly 10 takes the 10 chip") << 10.0 << 0 << 10 << true;
        QTest::newRow("balance 1999 refuses the 2000 chip") << 1999.0 << 0 << 2000 << false;
        QTest::newRow("balance 2000.5 takes the 2000 chip") << 2000.5 << 0 << 2000 << true;
    }
    void placeBetLimits()
    {
        QFETCH(double, balance);
        QFETCH(int, already);
        QFETCH(int, chip);
        QFETCH(bool, accepted);

        Table t(balance);
        // stake() leaves the balance at `balance`, so only the placement under test changes it.
        if (already > 0)
            t.stake(QStringLiteral("7"), already);
        t.game1.selectChip(chip);
        // The snapshot is taken after selectChip, so a refusal must leave the selected chip as it
        // was too.
        const Game1BetState before = t.game1.state();
        t.clearRecords();

        t.game1.placeBet(QStringLiteral("7"));

        if (!accepted) {
            // A refusal leaves state and balance as they were, with no emission and no delta.
            QCOMPARE(t.game1.state(), before);
            QCOMPARE(session().balance, balance);
            QVERIFY(t.events.isEmpty());
            return;
        }
        QCOMPARE(t.game1.state().bets.value(QStringLiteral("7")), already + chip);
        QCOMPARE(t.game1.state().totalAmount, already + chip);
        QCOMPARE(t.game1.state().lastClickedChip, std::optional<QString>(QStringLiteral("7")));
        QCOMPARE(session().balance, balance - chip);
        QCOMPARE(t.balance.shownBalance(), balance - chip);
        QCOMPARE(t.deltas.size(), 1);
        QCOMPARE(t.deltas[0].gameId, 1);
        QCOMPARE(t.deltas[0].type, QStringLiteral("add"));
        QCOMPARE(t.deltas[0].bets, json({{QStringLiteral("7"), chip}})); // the chip, not the stake
        // The balance is debited and emitted first, then the state, then the add delta goes out.
        QCOMPARE(t.events, QStringList({"balance", "state", "add"}));
    }

    void tenChipReaches5000Once()
    {
        Table t(10000);
        // 500 taps of the default 10 chip bring "4" to exactly 5000 and the balance from 10000
        // down to 5000.
        for (int i = 0; i < 500; ++i)
            t.game1.placeBet(QStringLiteral("4"));
        QCOMPARE(t.game1.state().bets.value(QStringLiteral("4")), 5000);
        QCOMPARE(session().balance, 5000.0);
        t.clearRecords();

        // The 501st tap would make 5010 and is refused without any event.
        t.game1.placeBet(QStringLiteral("4"));
        QCOMPARE(t.game1.state().bets.value(QStringLiteral("4")), 5000);
        QCOMPARE(session().balance, 5000.0);
        QVERIFY(t.events.isEmpty());

        // The limit is per number.
        t.game1.placeBet(QStringLiteral("5"));
        // 5000 on "4" plus 10 on "5".
        QCOMPARE(t.game1.state().totalAmount, 5010);
    }

    void stakesKeepOrderOfFirstStake()
    {
        Table t(1000);
        // A repeated number adds to its existing entry and keeps its first position, giving the
        // order 9, 2, 0.
        for (const char *n : {"9", "2", "9", "0", "2"})
            t.game1.placeBet(QString::fromLatin1(n));
        const QList<WheelBets::Entry> expected{{"9", 20}, {"2", 20}, {"0", 10}};
        QCOMPARE(t.game1.state().bets.entries(), expected);
        QCOMPARE(t.game1.state().totalAmount, 50);
    }

    // Every refusal leaves balance, state and deltas untouched; only a limit stops the hold sound.
    void refusalsChangeNothing_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("holdSoundStops");

        // Each refusal is tried as a tap and as a long press. A long press stops the hold sound
        // only when the limit or the balance refuses it; a lock, a pending take, a bad number or a
        // zero chip does not stop it.
        for (const char *op : {"placeBet", "placeLongBet"}) {
            const bool hold = QByteArray(op) == "placeLongBet";
            QTest::addRow("%s betsLocked", op) << op << "betsLocked" << 0;
            QTest::addRow("%s takePending", op) << op << "takePending" << 0;
            QTest::addRow("%s over 5000", op) << op << "overLimit" << (hold ? 1 : 0);
            QTest::addRow("%s balance", op) << op << "balance" << (hold ? 1 : 0);
            // Over the limit while locked still expects no stop, so the lock is the refusal that
            // counts here.
            QTest::addRow("%s locked and over limit", op) << op << "lockedOverLimit" << 0;
            QTest::addRow("%s not a wheel number", op) << op << "badNumber" << 0;
            QTest::addRow("%s chip of 0", op) << op << "zeroChip" << 0;
        }
        QTest::newRow("cancelPrevious with no chip placed") << "cancelPrevious" << "fresh" << 0;
        QTest::newRow("cancelPrevious a second time") << "cancelPrevious" << "cancelled" << 0;
        // Restoring the previous 300 costs more than the 299 balance, and there is nothing on the
        // table to refund.
        QTest::newRow("restorePrevBets 300 with balance 299") << "restorePrevBets" << "prev300" << 0;
    }
    void refusalsChangeNothing()
    {
        QFETCH(QString, operation);
        QFETCH(QString, setup);
        QFETCH(int, holdSoundStops);

        Table t(1000);
        QString number = QStringLiteral("7");
        // Every case starts with 100 on "3", which also makes "3" the last clicked number that
        // cancelPrevious targets.
        t.stake(QStringLiteral("3"), 100);
        if (setup == QLatin1String("betsLocked"))
            roundFlagsStorage<Game1>().betsLocked = true;
        else if (setup == QLatin1String("takePending"))
            roundFlagsStorage<Game1>().takePending = true;
        else if (setup == QLatin1String("overLimit"))
            t.stake(number, 5000);
        else if (setup == QLatin1String("balance"))
            session().balance = 9;
        else if (setup == QLatin1String("lockedOverLimit")) {
            t.stake(number, 5000);
            roundFlagsStorage<Game1>().betsLocked = true;
        } else if (setup == QLatin1String("badNumber"))
            number = QStringLiteral("10");
        else if (setup == QLatin1String("zeroChip"))
            t.game1.selectChip(0);
        else if (setup == QLatin1String("fresh"))
            t.game1.clearCurrentBetsAfterBetOk(); // lastClickedChip stays "3", but no stake on it
        else if (setup == QLatin1String("cancelled"))
            t.game1.cancelPrevious();
        else if (setup == QLatin1String("prev300")) {
            // clearBets refunds the 100 on "3", so the table is empty before previous() sets
            // prevBets to 300.
            t.game1.clearBets();
            t.previous({{QStringLiteral("1"), 100}, {QStringLiteral("2"), 200}});
            // One short of the 300 the restore would charge.
            t.balance.updateBalance(299);
        }
        const Game1BetState before = t.game1.state();
        const double balance = session().balance;
        t.clearRecords();
        t.holdSoundStops = 0;

        if (operation == QLatin1String("placeBet"))
            t.game1.placeBet(number);
        else if (operation == QLatin1String("placeLongBet"))
            t.game1.placeLongBet(number);
        else if (operation == QLatin1String("cancelPrevious"))
            t.game1.cancelPrevious();
        else if (operation == QLatin1String("restorePrevBets"))
            t.game1.restorePrevBets();

        QCOMPARE(t.game1.state(), before);
        QCOMPARE(session().balance, balance);
        // On failure, the message lists any unexpected events.
        QVERIFY2(t.events.isEmpty(), qPrintable(t.events.join(u',')));
        QCOMPARE(t.holdSoundStops, holdSoundStops);
    }

    void placeLongBetPlacesLikeATap()
    {
        Table t(100);
        // A long press on a fresh table places one 10 chip, with the same events in the same order
        // as a tap, and leaves the hold sound alone.
        t.game1.placeLongBet(QStringLiteral("6"));
        QCOMPARE(t.game1.state().bets.value(QStringLiteral("6")), 10);
        QCOMPARE(session().balance, 90.0);
        QCOMPARE(t.events, QStringList({"balance", "state", "add"}));
        QCOMPARE(t.holdSoundStops, 0);
    }

    // Each game reads its own flags and reports with its own game id.
    void gamesAreSeparate()
    {
        Table t(1000);
        // Locking Game2 leaves Game1 free, so only Game1's placement lands.
        roundFlagsStorage<Game2>().betsLocked = true;
        t.game1.placeBet(QStringLiteral("1"));
        t.game2.placeBet(QStringLiteral("1"));
        QCOMPARE(t.game1.state().totalAmount, 10);
        QCOMPARE(t.game2.state().totalAmount, 0);

        // Unlocking Game2 and marking Game1 pending swaps which game refuses.
        roundState<Game2>().reset();
        roundFlagsStorage<Game1>().takePending = true;
        t.clearRecords();
        t.game2.selectChip(50);
        t.game2.placeBet(QStringLiteral("8"));
        t.game1.placeBet(QStringLiteral("8"));
        QCOMPARE(t.deltas.size(), 1);
        QCOMPARE(t.deltas[0].gameId, 2);
        QCOMPARE(t.deltas[0].bets, json({{QStringLiteral("8"), 50}}));
        // 1000 minus the earlier 10 on Game1 minus 50 on Game2 gives 940.
        QCOMPARE(session().balance, 940.0);

        t.game2.clearBets();
        QCOMPARE(t.deltas.last().gameId, 2);
        QCOMPARE(t.deltas.last().type, QStringLiteral("subtract"));
        // Clearing Game2 refunds only its own 50, so 940 + 50 = 990, and the subtract delta
        // carries game id 2.
        QCOMPARE(session().balance, 990.0);
    }

    // Flags that guard placing do not guard the other operations; the screen does that.
    void onlyPlacingIsGuarded()
    {
        Table t(1000);
        t.game1.placeBet(QStringLiteral("2"));
        roundFlagsStorage<Game1>().betsLocked = true;
        roundFlagsStorage<Game1>().takePending = true;
        t.game1.selectChip(100);
        QCOMPARE(t.game1.state().currentChipValue, 100);
        // cancelPrevious still refunds the 10 on "2" while both flags are set.
        t.game1.cancelPrevious();
        QCOMPARE(t.game1.state().totalAmount, 0);
        QCOMPARE(session().balance, 1000.0);
    }

    void cancelPreviousUndoesOnce()
    {
        Table t(1000);
        t.game1.placeBet(QStringLiteral("5"));
        for (int i = 0; i < 3; ++i)
            t.game1.placeBet(QStringLiteral("7"));
        // 10 on "5" plus 3 × 10 on "7" takes 40 from 1000.
        QCOMPARE(session().balance, 960.0);
        t.clearRecords();

        // The undo removes the whole stake on the last clicked number, all 30 on "7" in one
        // subtract delta, but keeps "7" as lastClickedChip.
        t.game1.cancelPrevious();
        QCOMPARE(session().balance, 990.0);
        QVERIFY(!t.game1.state().bets.contains(QStringLiteral("7")));
        QCOMPARE(t.game1.state().totalAmount, 10);
        QCOMPARE(t.game1.state().lastClickedChip, std::optional<QString>(QStringLiteral("7")));
        QCOMPARE(t.events, QStringList({"balance", "state", "subtract"}));
        QCOMPARE(t.deltas[0].bets, json({{QStringLiteral("7"), 30}}));

        t.clearRecords();
        // The second undo finds nothing on "7" and emits nothing.
        t.game1.cancelPrevious();
        QVERIFY(t.events.isEmpty());
        QCOMPARE(session().balance, 990.0);

        // A new placement makes its number the target.
        t.game1.placeBet(QStringLiteral("5"));
        // The new tap made 20 on "5" and left the balance at 980; undoing returns all 20, which
        // brings the balance back to 1000.
        t.game1.cancelPrevious();
        QVERIFY(t.game1.state().bets.isEmpty());
        QCOMPARE(session().balance, 1000.0);
    }

    void clearBetsRefundsWithOneDelta_data()
    {
        QTest::addColumn<WheelBets>("stakes");
        QTest::newRow("three numbers") << WheelBets{{"1", 100}, {"9", 2000}, {"0", 10}};
        QTest::newRow("one number") << WheelBets{{"4", 5000}};
        QTest::newRow("empty table") << WheelBets{};
    }
    void clearBetsRefundsWithOneDelta()
    {
        QFETCH(WheelBets, stakes);
        // stake() raises the balance by each amount, so the table holds the stakes while the
        // balance stays at 500.
        Table t(500);
        for (const auto &[number, amount] : stakes.entries())
            t.stake(number, amount);
        QCOMPARE(session().balance, 500.0);
        const auto last = t.game1.state().lastClickedChip;
        t.clearRecords();

        t.game1.clearBets();

        QCOMPARE(session().balance, 500.0 + stakes.total());
        QCOMPARE(t.balance.shownBalance(), 500.0 + stakes.total());
        QVERIFY(t.game1.state().bets.isEmpty());
        QCOMPARE(t.game1.state().totalAmount, 0);
        QCOMPARE(t.game1.state().lastClickedChip, last);
        // An empty table still emits balance and state but sends no delta.
        if (stakes.isEmpty()) {
            QCOMPARE(t.events, QStringList({"balance", "state"}));
            return;
        }
        // On a clear, the subtract delta goes out between the balance and the state emissions,
        // whereas a placement sends its delta last.
        QCOMPARE(t.events, QStringList({"balance", "subtract", "state"}));
        QCOMPARE(t.deltas[0].bets, json(stakes));
        QCOMPARE(t.deltas[0].gameId, 1);
    }

    // Restoring gives back the stakes it replaces before charging the previous ones: however often
    // Previous Bet is tapped, balance + table stays what it was.
    void restorePrevBetsReplacesAndRefunds_data()
    {
        QTest::addColumn<WheelBets>("table");
        QTest::addColumn<double>("balance");
        QTest::addColumn<int>("taps");
        QTest::addColumn<bool>("restored");

        const WheelBets none;
        QTest::newRow("empty table, once") << none << 1000.0 << 1 << true;
        QTest::newRow("empty table, twice") << none << 1000.0 << 2 << true;
        QTest::newRow("empty table, five times") << none << 1000.0 << 5 << true;
        QTest::newRow("other stakes on the table") << WheelBets{{"1", 200}, {"7", 20}} << 1000.0 << 1 << true;
        // A balance of exactly 150 covers prev; each later tap refunds the 150 on the table before
        // charging it again.
        QTest::newRow("exact balance") << none << 150.0 << 2 << true;
        // 100 on the table plus a balance of 60 makes 160, enough for prev's 150 once the 100 is
        // refunded. With 49, the total is 149, one short.
        QTest::newRow("the refund makes it affordable") << WheelBets{{"1", 100}} << 60.0 << 1 << true;
        QTest::newRow("short by one") << WheelBets{{"1", 100}} << 49.0 << 1 << false;
    }
    void restorePrevBetsReplacesAndRefunds()
    {
        QFETCH(WheelBets, table);
        QFETCH(double, balance);
        QFETCH(int, taps);
        QFETCH(bool, restored);

        const WheelBets prev{{"3", 50}, {"7", 100}};
        Table t(balance);
        // previous() leaves prev as prevBets, with an empty table and the balance at `balance`.
        t.previous(prev);
        for (const auto &[number, amount] : table.entries())
            t.stake(number, amount);
        // worth is the balance plus the table; restoring must keep it the same.
        const double worth = session().balance + t.game1.state().totalAmount;
        const Game1BetState before = t.game1.state();
        t.clearRecords();

        for (int i = 0; i < taps; ++i)
            t.game1.restorePrevBets();

        if (!restored) {
            QCOMPARE(t.game1.state(), before);
            QCOMPARE(session().balance, balance);
            QVERIFY(t.events.isEmpty());
            return;
        }
        QCOMPARE(t.game1.state().bets, prev);
        QCOMPARE(t.game1.state().totalAmount, 150);
        QCOMPARE(t.game1.state().prevBets, prev);
        QCOMPARE(t.game1.state().lastClickedChip, before.lastClickedChip);
        QCOMPARE(session().balance + t.game1.state().totalAmount, worth);
        // For the row with 220 on the table, worth is 1220, so the shown balance is 1220 - 150 =
        // 1070.
        QCOMPARE(t.balance.shownBalance(), worth - 150);

        // Each tap: the replaced stakes go back first ("subtract"), then the previous ones ("add").
        QStringList expected;
        QList<Delta> expectedDeltas;
        // Models the table: after the first tap it holds prev, so each later tap subtracts prev
        // before adding it again.
        WheelBets onTable = table;
        for (int i = 0; i < taps; ++i) {
            expected << QStringLiteral("balance");
            if (!onTable.isEmpty()) {
                expected << QStringLiteral("subtract");
                expectedDeltas.append({1, QStringLiteral("subtract"), json(onTable)});
            }
            expected << QStringLiteral("state") << QStringLiteral("add");
            expectedDeltas.append({1, QStringLiteral("add"), json(prev)});
            onTable = prev;
        }
        QCOMPARE(t.events, expected);
        QCOMPARE(t.deltas.size(), expectedDeltas.size());
        for (int i = 0; i < expectedDeltas.size(); ++i) {
            QCOMPARE(t.deltas[i].type, expectedDeltas[i].type);
            QCOMPARE(t.deltas[i].bets, expectedDeltas[i].bets);
            QCOMPARE(t.deltas[i].gameId, 1);
        }

        // Clearing afterwards gives back exactly what the table holds.
        t.game1.clearBets();
        // Clearing refunds the 150, so the balance returns to the full worth.
        QCOMPARE(session().balance, worth);
    }

    void restoreWithNoPreviousEmptiesTheTable()
    {
        Table t(1000);
        t.game1.placeBet(QStringLiteral("2"));
        t.clearRecords();
        // With no previous stakes, restoring refunds the table and places nothing, so no add delta
        // follows.
        t.game1.restorePrevBets();
        QVERIFY(t.game1.state().bets.isEmpty());
        QCOMPARE(session().balance, 1000.0);
        QCOMPARE(t.events, QStringList({"balance", "subtract", "state"}));
    }

    void betOkCopiesTheStakes()
    {
        Table t(1000);
        t.game1.placeBet(QStringLiteral("3"));
        t.game1.placeBet(QStringLiteral("1"));
        t.clearRecords();

        // betOk returns the stakes to send and copies them to prevBets, while the table keeps
        // them; only the state is emitted.
        const WheelBets sent = t.game1.betOk();
        const WheelBets expected{{"3", 10}, {"1", 10}};
        QCOMPARE(sent, expected);
        QCOMPARE(t.game1.state().prevBets, expected);
        QCOMPARE(t.game1.state().bets, expected);
        QCOMPARE(t.game1.getTotalPrevAmount(), 20);
        QCOMPARE(t.events, QStringList({"state"}));

        // After the clear, the balance stays at 980, and two state emissions have been recorded:
        // betOk's and the clear's.
        t.game1.stakes().sent(); // the stakes went out as a ticket
        t.game1.clearCurrentBetsAfterBetOk();
        QVERIFY(t.game1.state().bets.isEmpty());
        QCOMPARE(t.game1.state().totalAmount, 0);
        QCOMPARE(t.game1.state().prevBets, expected);
        QCOMPARE(session().balance, 980.0); // no refund
        QCOMPARE(t.events, QStringList({"state", "state"}));

        // Bet OK on an empty table empties the previous stakes.
        t.game1.betOk();
        // betOk on the now empty table overwrites prevBets with nothing.
        QVERIFY(t.game1.state().prevBets.isEmpty());
        QCOMPARE(t.game1.getTotalPrevAmount(), 0);

        // previous() refills prevBets, so clearPrevBets has something to empty.
        t.previous(expected);
        t.game1.clearPrevBets();
        QVERIFY(t.game1.state().prevBets.isEmpty());
    }

    // The wheel states are plain values: an emission equal to the last still notifies.
    void everyEmissionNotifies()
    {
        Table t(0);
        t.game1.selectChip(10);
        t.game1.clearPrevBets();
        t.game1.clearCurrentBetsAfterBetOk();
        t.game1.betOk();
        // Each of the four calls emits once, even those that leave the state unchanged.
        QCOMPARE(t.game1Emissions, 4);

        Game1PrevBlinkCubit blink;
        QVERIFY(std::holds_alternative<Game1PrevBlinkStateInitial>(blink.state()));
        QStringList heard;
        auto sub = blink.listen([&](const Game1PrevBlinkCubit::State &s) {
            heard << (std::holds_alternative<Game1PrevBlinkStateLoaded>(s) ? QStringLiteral("loaded")
                                                                           : QStringLiteral("initial"));
        });
        // Two resets and two initializes, each repeating the state it follows, are all heard.
        blink.resetPrevBlink();
        blink.initializePrevBlink();
        blink.initializePrevBlink();
        blink.resetPrevBlink();
        QCOMPARE(heard, QStringList({"initial", "loaded", "loaded", "initial"}));
    }
};

QTEST_GUILESS_MAIN(TestWheelBetCubit)
#include "tst_wheelbetcubit.moc"
