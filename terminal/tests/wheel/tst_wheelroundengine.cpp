#include "wheelsimrig.h"

#include <QTest>

using namespace tarvo;
using namespace tarvo::sim;

namespace {

template <class F>
void withWheelGame(int game, F &&f)
{
    if (game == 1)
        f.template operator()<Game1>();
    else
        f.template operator()<Game2>();
}

// A wheel game's engine on a calm fake network, shown, its entry check answered, at `from`.
template <WheelGame G>
struct Table {
    Schedule schedule{1};
    std::unique_ptr<WheelSimRig<G>> rig;
    Millis t{0};

    explicit Table(int from)
    {
        WheelSimRig<G>::prepareProcess();
        rig = std::make_unique<WheelSimRig<G>>(schedule);
        rig->calm = true;
        rig->signIn();
        rig->show();
        settle();
        count(from);
    }
    ~Table()
    {
        rig->hide();
        settle();
    }
    void settle() { QVERIFY(schedule.settle(Millis(30000))); t = schedule.now(); }
    // One count, then what it started has answered.
    void count(int c)
    {
        rig->count(c);
        t += Millis(1000);
        schedule.runUntil(t);
    }
    void countDown(int from, int to)
    {
        for (int c = from; c >= to; --c)
            count(c);
    }
    void stake(const QString &number, int taps)
    {
        for (int i = 0; i < taps; ++i)
            rig->engine().onNumberTap(number);
    }
    size_t ticketsSent() const { return rig->sent().size(); }
};

} // namespace

// The countdown steps of the wheel games on the engine alone, in virtual time: which count
// closes betting, sends the automatic Bet OK, spins the wheel, asks the last-bet check.
class TestWheelRoundEngine : public QObject {
    Q_OBJECT

    static void games()
    {
        QTest::addColumn<int>("game");
        QTest::newRow("Game1") << 1;
        QTest::newRow("Game2") << 2;
    }

    QuietErrorLog quiet_;

private slots:
    // Where betting stands at each count with nothing staked: Game1 locks above 52, Game2 above
    // 53 and from 11 (its automatic Bet OK closes betting stakes or not); both below 11.
    void bettingWindow_data()
    {
        QTest::addColumn<int>("game");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("locked");
        for (const auto &[game, count, locked] : std::vector<std::tuple<int, int, bool>>{
                 {1, 54, true}, {1, 52, false}, {1, 11, false}, {1, 10, true},
                 {2, 54, true}, {2, 52, false}, {2, 12, false}, {2, 11, true}}) {
            QTest::addRow("Game%d at %d", game, count) << game << count << locked;
        }
    }
    void bettingWindow()
    {
        QFETCH(int, game);
        QFETCH(int, count);
        QFETCH(bool, locked);
        withWheelGame(game, [&]<WheelGame G>() {
            Table<G> table(40);
            QVERIFY(!table.rig->flags().betsLocked);
            if (count > 40) {
                table.countDown(count + 1 > 59 ? 59 : count + 1, count); // a new round's counts
            } else {
                table.countDown(39, count);
            }
            QCOMPARE(table.rig->flags().betsLocked, locked);
        });
    }

    // The automatic Bet OK sends the table once at the first count of 11 or below that finds
    // betting open, a skipped 11 included; nothing staked, nothing sent (Game2 closes all the same).
    void automaticBetOk_data()
    {
        QTest::addColumn<int>("game");
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<int>("staked");
        QTest::addColumn<int>("tickets");
        for (int game : {1, 2}) {
            QTest::addRow("Game%d at 11", game) << game << QList<int>{12, 11, 10, 9} << 20 << 1;
            QTest::addRow("Game%d 11 skipped", game) << game << QList<int>{12, 10, 9} << 20 << 1;
            QTest::addRow("Game%d nothing staked", game) << game << QList<int>{12, 11, 10} << 0 << 0;
        }
    }
    void automaticBetOk()
    {
        QFETCH(int, game);
        QFETCH(QList<int>, counts);
        QFETCH(int, staked);
        QFETCH(int, tickets);
        withWheelGame(game, [&]<WheelGame G>() {
            Table<G> table(20);
            table.stake(QStringLiteral("4"), staked / 10);
            for (int c : counts)
                table.count(c);
            table.settle();
            QCOMPARE(int(table.ticketsSent()), tickets);
            QCOMPARE(int(table.rig->backend().tickets().size()), tickets);
            if (tickets == 1)
                QCOMPARE(table.rig->sent().front().bets, WheelBets({{QStringLiteral("4"), staked}}));
            QVERIFY(table.rig->flags().betsLocked);
        });
    }

    // From 10 on a tap or a hold places nothing (betting has closed), and from 9 on Bet OK does
    // nothing either (Game2 would send an empty ticket that the backend stores into the next round).
    void tapsEndAtNine()
    {
        QFETCH(int, game);
        withWheelGame(game, [&]<WheelGame G>() {
            Table<G> table(20);
            table.countDown(19, 10);
            const size_t before = table.ticketsSent();
            table.stake(QStringLiteral("4"), 1);
            table.rig->engine().onNumberHoldStart(QStringLiteral("4"));
            table.schedule.runUntil(table.t + Millis(600));
            table.rig->engine().onNumberHoldEnd(QStringLiteral("4"));
            QVERIFY(!table.rig->engine().isHolding(QStringLiteral("4")));
            table.countDown(9, 9);
            table.rig->engine().betokHandler();
            table.stake(QStringLiteral("3"), 1);
            table.settle();
            QCOMPARE(table.ticketsSent(), before);
            QCOMPARE(table.rig->bets().state().totalAmount, 0);
        });
    }
    void tapsEndAtNine_data() { games(); }

    // The wheel spins at 0 to this round's number, on its arrival when it comes after 0, and
    // never to the round before's number when this round's does not come.
    void spinAtZero_data()
    {
        QTest::addColumn<int>("game");
        QTest::addColumn<QString>("when");
        for (int game : {1, 2}) {
            for (const char *when : {"before 0", "after 0", "the round before's, late"})
                QTest::addRow("Game%d number %s", game, when) << game << QString::fromLatin1(when);
        }
    }
    void spinAtZero()
    {
        QFETCH(int, game);
        QFETCH(QString, when);
        withWheelGame(game, [&]<WheelGame G>() {
            Table<G> table(5);
            if (when == QLatin1String("before 0")) {
                table.countDown(4, 1);
                table.rig->number(7, 2);
                table.count(0);
                table.settle();
                QCOMPARE(table.rig->wheelNumber(), std::optional<int>(7));
            } else if (when == QLatin1String("after 0")) {
                table.countDown(4, 0);
                QCOMPARE(table.rig->wheelNumber(), std::nullopt);
                table.rig->number(6, 1);
                table.settle();
                QCOMPARE(table.rig->wheelNumber(), std::optional<int>(6));
            } else {
                // The round before's number comes at 58 of the next round, after that round's 0
                // spun nothing; this round's number never comes.
                table.countDown(4, 0);
                table.count(59);
                table.rig->number(2, 1);
                table.settle();
                QCOMPARE(table.rig->wheelNumber(), std::optional<int>(2)); // the late spin of its own round
                table.countDown(58, 0);
                table.settle();
                QCOMPARE(table.rig->wheelNumber(), std::optional<int>(2));
                QCOMPARE(table.rig->engine().round().spinWaiting, true);
            }
        });
    }

    // The check at 53 answers while the round's ticket is out: its answer waits for the ticket's
    // reply, so a sent table is not cleared (and a refusal leaves shown = backend − table).
    void checkWaitsForTheTicketInFlight()
    {
        QFETCH(int, game);
        withWheelGame(game, [&]<WheelGame G>() {
            Table<G> table(54);
            table.count(53); // its check answers quickly
            table.settle();
            table.stake(QStringLiteral("5"), 2);
            table.rig->calm = false;
            table.rig->engine().betokHandler();
            QVERIFY(table.rig->engine().round().ticketInFlight);
            table.rig->calm = true;
            // A check started now answers before the ticket (whose reply is random here).
            table.rig->engine().afterFirstFrame();
            table.settle();
            const double unheld = table.rig->bets().stakes().isOpen() ? table.rig->bets().state().totalAmount : 0.0;
            const bool held = !table.rig->backend().tickets().empty();
            QCOMPARE(table.rig->balance().shownBalance(), table.rig->backend().balance() - (held ? 0.0 : unheld));
        });
    }
    void checkWaitsForTheTicketInFlight_data() { games(); }

    // A win found by the check at 53 waits for Take (betting closed, its number stored); Take
    // claims it once and the balance shows it.
    // A refused ticket: Bet OK stops blinking at the tap, the message line shows the refusal for
    // a while, then the line's rules again (betting is open again).
    void refusalShowsForAWhile()
    {
        QFETCH(int, game);
        withWheelGame(game, [&]<WheelGame G>() {
            Table<G> table(40);
            auto &engine = table.rig->engine();
            table.stake(QStringLiteral("4"), 1);
            table.count(39);
            QVERIFY(engine.round().betOkBlinks);
            table.rig->backend().closeRound();
            const Millis tap = table.t;
            engine.betokHandler();
            QVERIFY(!engine.round().betOkBlinks);
            // The calm network answers within 10 to 300 ms.
            table.schedule.runUntil(tap + Millis(301));
            const QString refusal = QStringLiteral("Betting is closed for this round");
            QCOMPARE(engine.round().failure, refusal);
            QCOMPARE(engine.messageText(), refusal);
            QCOMPARE(table.rig->failures, QStringList{refusal});
            table.schedule.runUntil(tap + Millis(10) + WheelRoundEngine<G>::kTicketFailureShown - Millis(1));
            QCOMPARE(engine.messageText(), refusal);
            table.schedule.runUntil(tap + Millis(301) + WheelRoundEngine<G>::kTicketFailureShown);
            QVERIFY(engine.round().failure.isEmpty());
            QVERIFY(!table.rig->flags().betsLocked);
            QCOMPARE(engine.messageText(), QStringLiteral("Please Bet To Start Game. Minimum Bet=5"));
            table.t = table.schedule.now();
        });
    }
    void refusalShowsForAWhile_data() { games(); }

    void winWaitsForTakeAndIsClaimedOnce()
    {
        QFETCH(int, game);
        withWheelGame(game, [&]<WheelGame G>() {
            Table<G> table(30);
            table.stake(QStringLiteral("8"), 1);
            table.countDown(29, 1);
            table.rig->backend().draw(QStringLiteral("8"), 2);
            table.rig->drawn(8, 2);
            table.count(0);
            table.rig->number(8, 2);
            table.countDown(59, 52);
            table.settle();
            QVERIFY(table.rig->flags().takePending);
            QVERIFY(table.rig->flags().betsLocked);
            QVERIFY(table.rig->takeBlinking());
            QVERIFY(table.rig->engine().round().padBlinks == std::set<QString>{QStringLiteral("8")}); // since 54
            QCOMPARE(table.rig->storedWin()->value, QStringLiteral("8"));
            table.rig->engine().takeButtonHandler();
            table.rig->engine().takeButtonHandler();
            table.settle();
            QCOMPARE(table.rig->backend().balance(), 1000.0 - 10 + 180);
            QCOMPARE(table.rig->balance().shownBalance(), table.rig->backend().balance());
            QVERIFY(!table.rig->flags().takePending && !table.rig->flags().betsLocked);
            QVERIFY(!table.rig->storedWin());
            QCOMPARE(table.rig->claimsOfPaidTickets(), 0);
        });
    }
    void winWaitsForTakeAndIsClaimedOnce_data() { games(); }

    // The screen left while betting is open: steps stop, the round is still followed; back on
    // it, a count further on in the same round does not start a new one.
    void roundFollowedWithoutScreen()
    {
        QFETCH(int, game);
        withWheelGame(game, [&]<WheelGame G>() {
            Table<G> table(20);
            table.rig->hide();
            table.countDown(19, 13);
            table.rig->show(); // its entry check answers at 13 and opens betting
            table.settle();
            QVERIFY(!table.rig->flags().betsLocked);
            table.stake(QStringLiteral("1"), 1);
            table.countDown(12, 10);
            table.settle();
            QCOMPARE(int(table.ticketsSent()), 1);
            table.rig->hide();
            table.countDown(9, 0);
            table.count(59); // a new round while no screen shows
            table.rig->show();
            table.settle();
            table.countDown(58, 52);
            QVERIFY(!table.rig->flags().betsLocked);
        });
    }
    void roundFollowedWithoutScreen_data() { games(); }
};

QTEST_GUILESS_MAIN(TestWheelRoundEngine)
#include "tst_wheelroundengine.moc"
