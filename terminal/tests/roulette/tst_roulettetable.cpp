/*
 * Tests the roulette table widget of both games the way a screen places it at 1920 × 1080, tapping
 * and holding points given in table units and reading bets, highlights, sounds and timers from its
 * containers. Rig owns the containers, a virtual timer source and the window; the table is built
 * on them and deleted before them. Time moves only through Rig::wait, so chip arrival times are
 * exact milliseconds. A Where turns the laid-out table units into a point, so each position is
 * worked out after layout, including after the table is enlarged. Data-driven slots list touch
 * points, hold timelines, double taps and closed-betting cases.
 */
#include "round/roundstate.h"
#include "core/session.h"
#include "core/timersource.h"
#include "net/livebetsocketservice.h"
#include "roulette/betkeys.h"
#include "roulette/ui/betspotview.h"
#include "roulette/ui/roulettetable.h"
#include "screenshots.h"
#include "account/balancecubit.h"

#include <QLabel>
#include <QPainter>
#include <QSet>
#include <QTest>

#include <functional>
#include <memory>

using namespace tarvo;
namespace tl = tarvo::tablelayout;
using Where = std::function<QPointF(const tl::Units &)>;
// Lets QTest data columns hold a Where, so QTest::addColumn<Where> and QFETCH(Where, ...) work in
// the data-driven slots.
Q_DECLARE_METATYPE(Where)

namespace {

// A table as a screen places it at 1920 × 1080, with its own containers and virtual time.
template <class G>
struct Rig {
    using Game = G;
    // Virtual time: no timer of the table or the bets fires until wait() advances it, which makes
    // the timings in chipTimes exact.
    VirtualTimerSource timers;
    BalanceCubit balance;
    // Members are built in declaration order, so balance and timers exist before bets is given
    // references to them.
    RouletteBetCubit<G> bets{balance, timers};
    Cubit<TimerState<G>> timer{TimerStateInitial<G>{}};
    PrevBlinkCubit<G> prevBlink;
    OverlayCubit<G, TableOverlay> overlay;
    Cubit<Last10dataState<G>> last10{Last10dataInitial<G>{}};
    // Counted by the first TableSounds callback; loopSounds is counted by the second and the third
    // does nothing.
    int tapSounds = 0;
    int loopSounds = 0;
    QWidget window;
    // Parented to window, but deleted in the destructor body, so it goes before every member, the
    // window and the containers alike.
    RouletteTable<G> *table = nullptr;

    explicit Rig(bool show = true)
    {
        // Round state is reset here and again in the destructor, so flags that one test sets, such
        // as closedBetting's betsLocked, do not leak into the next rig.
        roundState<G>().reset();
        // Set before the table is built; the enlarged sizes in tableBox, such as the strip's 0.09
        // × 1080 = 97, depend on the screen height.
        session().screenWidth = 1920;
        session().screenHeight = 1080;
        // A balance far above any stake these tests place.
        balance.updateBalance(100000);
        TableSounds sounds{[this] { ++tapSounds; }, [this] { ++loopSounds; }, [] {}};
        table = new RouletteTable<G>({bets, timer, prevBlink, overlay, &last10, &timers, sounds}, &window);
        table->setGeometry(screenPlace());
        window.resize(1920, 1080);
        if (show) {
            window.show();
            // Only shown rigs wait for exposure; QVERIFY failing here returns from the constructor
            // early.
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
    }
    ~Rig()
    {
        delete table; // before the containers it calls
        roundState<G>().reset();
    }

    // Game3: the bottom 0.42 of the screen; Game4: 0.22 W, 0.14 H, 0.75 W × 0.6 H.
    static QRect screenPlace()
    {
        // Game3: 0.42 × 1080 = 453.6, so 454 high at y = 1080 − 454 = 626. Game4: 0.22 × 1920 =
        // 422.4 → 422, 0.14 × 1080 = 151.2 → 151, 0.75 × 1920 = 1440, 0.6 × 1080 = 648.
        if constexpr (std::same_as<G, Game3>)
            return {0, 1080 - 454, 1920, 454};
        else
            return {422, 151, 1440, 648};
    }

    // Units come from the table box, not the whole widget, so grid points follow the box when it
    // moves or grows.
    tl::Units units() const { return tl::Units(QSizeF(table->tableBox().size())); }
    QPoint at(const Where &where) const
    {
        // A Where gives a point inside the table box; adding the box's top-left makes it table
        // coordinates, and mapTo turns that into window coordinates, which QTest's events on the
        // window handle need.
        const QPointF p = where(units()) + table->tableBox().topLeft();
        return table->mapTo(&window, p.toPoint());
    }
    void press(const Where &where) { QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, at(where)); }
    void release(const Where &where) { QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, at(where)); }
    // The only way time passes in a rig; every timer due within ms fires during this call.
    void wait(int ms) { timers.advance(std::chrono::milliseconds(ms)); }
    void setCountdown(int count) { timer.emit(TimerStateLoaded<G>{count}); }

    // The times at which each chip of `key` arrived.
    QList<int> chipTimes(const Where &where, int key, int holdFor)
    {
        // Each chip is 10, so the amount on key divided by 10 is the chip count; every new chip is
        // stamped with the current virtual time. If one update adds two chips, both get the same
        // time.
        QList<int> seen;
        auto sub = bets.listen([&](const RouletteBetState<G> &s) {
            const int chips = s.numberBets.value(key) / 10;
            while (seen.size() < chips)
                seen << int(timers.now().count());
        });
        // Times are returned relative to the press: a chip at 1200 ms after a press at 1000 ms is
        // reported as 200.
        const int start = int(timers.now().count());
        press(where);
        wait(holdFor);
        release(where);
        // A full second after release lets any late chip show up, so the comparison catches chips
        // that should not have come.
        wait(1000);
        for (int &t : seen)
            t -= start;
        return seen;
    }
};

// Points in table units: grid positions are in cell widths from the grid's left edge and in row
// heights from the top.
Where grid(double col, double row, double dyA = 0)
{
    // x counts cells from the grid's left edge x0, y counts rows from the box top, and dyA adds a
    // fraction of A. grid(1.5, 3, 0.3) is one and a half cells right, three rows down, plus 0.3 A.
    return [=](const tl::Units &u) { return QPointF(u.x0 + col * u.cw, row * u.ch + dyA * u.A); };
}
Where centreOf(std::function<QRectF(const tl::Units &)> rect)
{
    return [rect](const tl::Units &u) { return rect(u).center(); };
}

} // namespace

// Every slot builds fresh rigs, so a test starts from a reset round state and its own virtual
// clock.
class TestRouletteTable : public QObject {
    Q_OBJECT

    template <class G>
    void checkTouch(const Where &where, int key)
    {
        Rig<G> rig;
        // One tap must give exactly one 10-chip on key, nothing on any other spot, and no number
        // left highlighted after release.
        rig.press(where);
        rig.release(where);
        rig.wait(50);
        const BetMap expected{{key, 10}};
        QVERIFY2(rig.bets.state().numberBets == expected,
                 qPrintable(QStringLiteral("got %1 entries, first key %2")
                                .arg(rig.bets.state().numberBets.size())
                                .arg(rig.bets.state().numberBets.isEmpty() ? -1 : rig.bets.state().numberBets.begin()->first)));
        QVERIFY(rig.bets.state().pressedNumbers.empty());
    }

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("TARVO_ASSET_DIR", QByteArrayLiteral(TARVO_ASSET_DIR));
        // Replaces the live-bet sender with one that does nothing; cleanupTestCase sets it back to
        // empty.
        LiveBetSocketService::setSender([](const QString &, const QJsonObject &) {});
        session().userid = 7;
    }

    void cleanupTestCase() { LiveBetSocketService::setSender({}); }

    // Every spot of the layout is built, each with a key of its own.
    void spotsAndKeys()
    {
        // Built without showing the window; spot building does not wait for exposure.
        Rig<Game3> g3(false);
        Rig<Game4> g4(false);
        QCOMPARE(int(g3.table->spots().size()), 145);
        QCOMPARE(int(g4.table->spots().size()), 149);
        QSet<int> keys3;
        for (const auto &s : g3.table->spots())
            keys3.insert(s.key);
        // A key set as large as the spot list proves no two spots share a key.
        QCOMPARE(int(keys3.size()), 145);
        QSet<int> keys4;
        for (const auto &s : g4.table->spots())
            keys4.insert(s.key);
        QCOMPARE(int(keys4.size()), 149);
        // 37 is the 00 spot and groupKey(2008) the 0-2-00 spot, as the touches data uses them.
        QVERIFY(keys4.contains(37));
        QVERIFY(keys4.contains(groupKey(2008)));
        // The even-money spot "RED" covers the red numbers in their fixed order.
        const auto red = std::find_if(g3.table->spots().begin(), g3.table->spots().end(),
                                      [](const auto &s) { return s.key == groupKey(kRed); });
        QCOMPARE(QList<int>(red->place.numbers.begin(), red->place.numbers.end()), groupNumbers<Game3>(kRed));
        QVERIFY(tl::numbersForRowBIndex(6).empty());
    }

    // A touch reaches the topmost spot under it.
    void touches_data()
    {
        QTest::addColumn<int>("game");
        QTest::addColumn<Where>("where");
        QTest::addColumn<int>("key");
        for (int game : {3, 4}) {
            // QTest::addRow returns a reference; the lambda hands back its address so each row can
            // be streamed with *row(...).
            auto row = [game](const char *name) { return &QTest::addRow("G%d %s", game, name); };
            *row("17") << game << grid(5.5, 1.5) << 17;
            *row("corner of 1, 2, 4, 5: the quad") << game << grid(1, 2) << 21020405;
            *row("near the corner, still the quad") << game << grid(1.2, 1.9) << 21020405;
            *row("lower edge under 4: the street") << game << grid(1.5, 3) << 3040506;
            *row("street where it reaches into the dozen row") << game << grid(1.5, 3, 0.3) << 3040506;
            *row("dozen row beside the street") << game << grid(2, 3, 0.6) << groupKey(kFirstDozen);
            *row("split 3-6 in row 0") << game << grid(1, 0.4) << 1306;
            *row("split 2-3 in column 0") << game << grid(0.5, 1) << 1203;
            *row("column of row 0") << game << centreOf([](auto &u) { return tl::columnSpot(u, 0); }) << groupKey(kTopColumn);
            *row("RED") << game << centreOf([](auto &u) { return tl::evenMoneySpot(u, 2); }) << groupKey(kRed);
            *row("3RD 12") << game << centreOf([](auto &u) { return tl::dozenSpot(u, 2); }) << groupKey(kThirdDozen);
        }
        // Game3 zero line: one spot per record on the grid's left edge.
        QTest::newRow("G3 zero line 0-3") << 3 << grid(0, 0.5) << 1003;
        QTest::newRow("G3 zero line 0-2-3") << 3 << grid(0, 1.0) << 3000203;
        QTest::newRow("G3 zero line 0-2") << 3 << grid(0, 1.5) << 1002;
        QTest::newRow("G3 zero line 0-1-2") << 3 << grid(0, 2.0) << 3000102;
        QTest::newRow("G3 zero line 0-1") << 3 << grid(0, 2.5) << 1001;
        // Negative columns reach left of the grid into the zero cells.
        QTest::newRow("G3 zero") << 3 << grid(-0.4, 1.4) << 0;
        // Game4: 0, 00 (number 37) and the zero-line groups.
        QTest::newRow("G4 zero") << 4 << grid(-0.4, 0.7) << 0;
        QTest::newRow("G4 00 stakes on 37") << 4 << grid(-0.4, 2.2) << 37;
        QTest::newRow("G4 0/00 between the zeros") << 4 << grid(-0.375, 1.45) << groupKey(2001);
        QTest::newRow("G4 0-3") << 4 << grid(0, 0.5) << groupKey(2002);
        QTest::newRow("G4 0-2-3") << 4 << grid(0, 1.0) << groupKey(2003);
        QTest::newRow("G4 0-2") << 4 << grid(0, 1.25) << groupKey(2004);
        QTest::newRow("G4 0-2-00") << 4 << grid(0, 1.5) << groupKey(2008);
        QTest::newRow("G4 00-2") << 4 << grid(0, 1.75) << groupKey(2005);
        QTest::newRow("G4 00-1-2") << 4 << grid(0, 2.0) << groupKey(2006);
        QTest::newRow("G4 00-1") << 4 << grid(0, 2.5) << groupKey(2007);
        // The zero cells end at the grid: the left part of a printed 3 is the 3.
        QTest::newRow("G4 left edge of 3") << 4 << grid(0.2, 0.7) << 3;
        QTest::newRow("G4 left edge of 1") << 4 << grid(0.2, 2.3) << 1;
    }

    void touches()
    {
        QFETCH(int, game);
        QFETCH(Where, where);
        QFETCH(int, key);
        if (game == 3)
            checkTouch<Game3>(where, key);
        else
            checkTouch<Game4>(where, key);
    }

    // Chips of a held spot, in ms from the press, until a release at `releaseAt`.
    void holdTimelines_data()
    {
        QTest::addColumn<int>("game");
        QTest::addColumn<Where>("where");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("releaseAt");
        QTest::addColumn<QList<int>>("chipsAt");
        // Straight numbers: a chip at the press, the next at 200 ms, then every 100 ms. Outside
        // spots: 0 and 100, then a pause until 400. Combinations: 0, then 300, then every 100. A
        // release at 650 ms leaves 600 as the last chip.
        const QList<int> straight{0, 200, 300, 400, 500, 600};
        const QList<int> outside{0, 100, 400, 500, 600};
        const QList<int> combination{0, 300, 400, 500, 600};
        struct Spot {
            const char *name;
            Where where;
            int key;
            QList<int> held;
        };
        const std::vector<Spot> common{
            {"17", grid(5.5, 1.5), 17, straight},
            {"1ST 12", grid(2, 3, 0.6), groupKey(kFirstDozen), outside},
            {"RED", centreOf([](auto &u) { return tl::evenMoneySpot(u, 2); }), groupKey(kRed), outside},
            {"split 3-6", grid(1, 0.4), 1306, combination},
            {"quad 1-2-4-5", grid(1, 2), 21020405, combination},
            {"street 4-5-6", grid(1.5, 3), 3040506, combination},
            {"column", centreOf([](auto &u) { return tl::columnSpot(u, 1); }), groupKey(kMiddleColumn), combination},
        };
        for (int game : {3, 4}) {
            for (const Spot &s : common) {
                // A 99 ms tap is shorter than the first repeat in every timeline, so it gives only
                // the chip at 0.
                QTest::addRow("G%d %s held", game, s.name) << game << s.where << s.key << 650 << s.held;
                QTest::addRow("G%d %s tapped", game, s.name) << game << s.where << s.key << 99 << QList<int>{0};
            }
        }
        QTest::newRow("G3 zero line 0-2-3 held") << 3 << grid(0, 1.0) << 3000203 << 650 << combination;
        QTest::newRow("G3 zero held") << 3 << grid(-0.4, 1.4) << 0 << 650 << straight;
        QTest::newRow("G4 0-2-00 held") << 4 << grid(0, 1.5) << groupKey(2008) << 650 << combination;
        QTest::newRow("G4 00 held") << 4 << grid(-0.4, 2.2) << 37 << 650 << straight;
    }

    void holdTimelines()
    {
        QFETCH(int, game);
        QFETCH(Where, where);
        QFETCH(int, key);
        QFETCH(int, releaseAt);
        QFETCH(QList<int>, chipsAt);
        auto run = [&](auto &rig) {
            QCOMPARE(rig.chipTimes(where, key, releaseAt), chipsAt);
            QCOMPARE(rig.bets.state().numberBets.size(), 1);
            // No active timer left means the hold's repeats stopped at the release.
            QCOMPARE(rig.timers.activeTimers(), 0);
            QVERIFY(rig.bets.state().pressedNumbers.empty());
            QCOMPARE(rig.tapSounds, 1);
            // The loop sound plays once for any hold of 100 ms or more and never for the 99 ms
            // tap.
            QCOMPARE(rig.loopSounds, releaseAt >= 100 ? 1 : 0);
        };
        if (game == 3) {
            Rig<Game3> rig;
            run(rig);
        } else {
            Rig<Game4> rig;
            run(rig);
        }
    }

    // Two taps on one spot: a number debounces the second (one chip, one sound) unless 120 ms
    // have passed; a split bets on every press but plays one sound.
    void doubleTaps_data()
    {
        QTest::addColumn<Where>("where");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("gap");
        QTest::addColumn<int>("chips");
        QTest::addColumn<int>("sounds");
        // gap runs from first press to second press: 40 ms held, then gap − 40 released. At 80 ms
        // the number's second tap is debounced; at 130 ms it counts.
        QTest::newRow("number 80 ms") << grid(5.5, 1.5) << 17 << 80 << 1 << 1;
        QTest::newRow("number 130 ms") << grid(5.5, 1.5) << 17 << 130 << 2 << 2;
        QTest::newRow("split 80 ms") << grid(1, 0.4) << 1306 << 80 << 2 << 1;
        QTest::newRow("split 130 ms") << grid(1, 0.4) << 1306 << 130 << 2 << 2;
        QTest::newRow("dozen 80 ms") << grid(2, 3, 0.6) << groupKey(kFirstDozen) << 80 << 1 << 1;
    }

    void doubleTaps()
    {
        QFETCH(Where, where);
        QFETCH(int, key);
        QFETCH(int, gap);
        QFETCH(int, chips);
        QFETCH(int, sounds);
        Rig<Game3> rig;
        rig.press(where);
        rig.wait(40);
        rig.release(where);
        rig.wait(gap - 40);
        rig.press(where);
        // The second press highlights its numbers whether or not it is debounced.
        const int n = decodeKey(key).numbers.value(0, -1);
        if (key < 1000)
            QVERIFY(rig.bets.state().pressedNumbers.count(n));
        rig.wait(40);
        rig.release(where);
        rig.wait(1000);
        QCOMPARE(rig.bets.state().numberBets.value(key), 10 * chips);
        QCOMPARE(rig.tapSounds, sounds);
    }

    // After a hold the release reaches the end steps twice; bets and highlights end as after one.
    void doubleReleaseAfterAHold_data()
    {
        QTest::addColumn<Where>("where");
        QTest::newRow("number") << grid(5.5, 1.5);
        QTest::newRow("dozen") << grid(2, 3, 0.6);
        QTest::newRow("split") << grid(1, 0.4);
        QTest::newRow("quad") << grid(1, 2);
        QTest::newRow("street") << grid(1.5, 3);
        QTest::newRow("column") << centreOf([](auto &u) { return tl::columnSpot(u, 2); });
        QTest::newRow("zero line") << grid(0, 2.0);
    }

    void doubleReleaseAfterAHold()
    {
        QFETCH(Where, where);
        // twice == false ends the hold with one direct handleTapUp; twice == true releases through
        // the mouse, which reaches the end steps a second time. Both must leave the same state.
        auto ended = [&](bool twice) {
            Rig<Game3> rig;
            rig.press(where);
            rig.wait(450);
            if (twice) {
                rig.release(where); // raw pointer up, then the tap up
            } else {
                const auto *spot = rig.table->spotAt(rig.table->mapFrom(&rig.window, rig.at(where)));
                spot->detector->handleTapUp();
            }
            const Game3State after = rig.bets.state();
            rig.wait(1000);
            // QVERIFY and QCOMPARE return on failure, which the enclosing lambda (returning a
            // Game3State) cannot do, so they run inside lambdas that return void.
            [&] { QVERIFY(rig.bets.state() == after); }();
            [&] { QCOMPARE(rig.timers.activeTimers(), 0); }();
            return after;
        };
        const Game3State once = ended(false);
        const Game3State twice = ended(true);
        QVERIFY(once == twice);
        QVERIFY(twice.pressedNumbers.empty());
        // A 450 ms hold gives at least three chips in every timeline (combination 0, 300, 400;
        // outside 0, 100, 400), so 30 or more.
        QVERIFY(twice.numberBets.total() >= 30);
    }

    // While betting is closed no press changes the bets, highlights a number or plays a sound.
    void closedBetting_data()
    {
        QTest::addColumn<int>("game");
        QTest::addColumn<int>("countdown");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("takePending");
        QTest::addColumn<bool>("closed");
        QTest::newRow("G3 countdown 10") << 3 << 10 << false << false << false;
        QTest::newRow("G3 countdown 9") << 3 << 9 << false << false << true;
        QTest::newRow("G3 after Bet OK") << 3 << 40 << true << false << true;
        QTest::newRow("G3 a win waiting") << 3 << 40 << false << true << true;
        QTest::newRow("G4 countdown 11") << 4 << 11 << false << false << false;
        // The Game4 round flow locks betting below 11; the detector adds the countdown.
        QTest::newRow("G4 countdown 10") << 4 << 10 << true << false << true;
        QTest::newRow("G4 after Bet OK") << 4 << 40 << true << false << true;
        QTest::newRow("G4 a win waiting") << 4 << 40 << false << true << true;
    }

    void closedBetting()
    {
        QFETCH(int, game);
        QFETCH(int, countdown);
        QFETCH(bool, locked);
        QFETCH(bool, takePending);
        QFETCH(bool, closed);
        const std::vector<Where> spots{grid(5.5, 1.5), grid(1, 0.4), grid(1, 2), grid(1.5, 3), grid(2, 3, 0.6),
                                       centreOf([](auto &u) { return tl::evenMoneySpot(u, 0); }),
                                       centreOf([](auto &u) { return tl::columnSpot(u, 0); }), grid(0, 1.0)};
        auto run = [&](auto &rig) {
            rig.setCountdown(countdown);
            // rig is auto&, so the game type comes from the rig type with its reference removed.
            auto &flags = roundFlagsStorage<typename std::remove_cvref_t<decltype(rig)>::Game>();
            flags.betsLocked = locked;
            flags.takePending = takePending;
            bool highlighted = false;
            // Records whether numbers were ever highlighted, not just at the end, since a release
            // clears the highlight.
            auto sub = rig.bets.listen([&](const auto &s) { highlighted |= !s.pressedNumbers.empty(); });
            for (const Where &w : spots) {
                rig.press(w);
                // 450 ms is long enough for a loop sound and repeat chips if betting were open.
                rig.wait(450);
                rig.release(w);
                rig.wait(200);
            }
            QCOMPARE(rig.bets.state().numberBets.isEmpty(), closed);
            QCOMPARE(highlighted, !closed);
            QCOMPARE(rig.tapSounds == 0, closed);
            QCOMPARE(rig.loopSounds == 0, closed);
            QCOMPARE(rig.timers.activeTimers(), 0);
        };
        if (game == 3) {
            Rig<Game3> rig;
            run(rig);
        } else {
            Rig<Game4> rig;
            run(rig);
        }
    }

    // Enlarged and the countdown drops below 10: the table returns to normal size.
    void overlayGuard()
    {
        Rig<Game3> rig;
        rig.overlay.showOverlay();
        // At 10 the overlay stays; the drop to 9 must hide it.
        rig.setCountdown(10);
        QVERIFY(rig.overlay.state());
        rig.setCountdown(9);
        QVERIFY(!rig.overlay.state());

        // The same test runs once after the first frame.
        Rig<Game4> late(false);
        // The countdown is already below 10 when the overlay opens on a hidden window; the check
        // runs once the window is shown, hence QTRY.
        late.setCountdown(5);
        late.overlay.showOverlay();
        QVERIFY(late.overlay.state());
        late.window.show();
        QTRY_VERIFY(!late.overlay.state());
    }

    void tableBox()
    {
        Rig<Game3> g3;
        auto *strip = new QLabel(QStringLiteral("last results"));
        auto *message = new QLabel(QStringLiteral("message"));
        message->setFixedHeight(30);
        g3.table->setLastResultsStrip(strip);
        g3.table->setMessageLine(message);
        // 0.9 × 454 = 408.6, rounded to 409; x = (1920 − 1344) / 2.
        QCOMPARE(g3.table->tableBox(), QRect(288, 0, 1344, 409)); // 0.7 × 1920, 0.9 × 454
        QVERIFY(!strip->isVisible());
        // The message line takes the bottom 30 px of the table's 454.
        QCOMPARE(message->geometry(), QRect(0, 454 - 30, 1920, 30));

        // Enlarged: 0.98 × maxW by maxH − (0.1 maxH + 8) − 0.09 screen height − 10.
        g3.table->setGeometry(96, 162, 1728, 864);
        g3.overlay.showOverlay();
        // 0.98 × 1728 = 1693.4 → 1693 wide at x = (1728 − 1693) / 2 = 17; 864 − (86.4 + 8) − 97.2
        // − 10 = 662.4 → 662 high.
        QCOMPARE(g3.table->tableBox(), QRect(17, 0, 1693, 662));
        QVERIFY(!strip->isVisible()); // Game3: only once the last results are loaded
        g3.last10.emit(Last10dataStateLoaded<Game3>{});
        QVERIFY(strip->isVisible());
        // 0.1 × 864 = 86.4 → 86 high, with the box's own left edge and width.
        QCOMPARE(strip->geometry(), QRect(17, 0, 1693, 86));
        // With the strip shown the box starts below it plus an 8 px gap.
        QCOMPARE(g3.table->tableBox().top(), 86 + 8);
        g3.overlay.hideOverlay();
        QVERIFY(!strip->isVisible());

        Rig<Game4> g4;
        auto *strip4 = new QLabel(QStringLiteral("last results"));
        g4.table->setLastResultsStrip(strip4);
        // 0.82 × 1440 = 1180.8 → 1181, 0.82 × 648 = 531.4 → 531, x = (1440 − 1181) / 2 = 129.5 →
        // 130.
        QCOMPARE(g4.table->tableBox(), QRect(130, 0, 1181, 531)); // 0.82 × 1440 by 0.82 × 648
        g4.table->setGeometry(96, 162, 1728, 864);
        g4.overlay.showOverlay();
        QVERIFY(strip4->isVisible());
        QCOMPARE(strip4->geometry().height(), 97); // 0.09 × 1080
        QCOMPARE(g4.table->tableBox(), QRect(17, 97 + 5, 1693, 757)); // 864 − (97.2 + 5) − 5
    }

    // The amount of a spot is shown on it; numbers light up while pressed.
    void spotContent()
    {
        Rig<Game4> rig;
        // The 00 spot, staked on 37.
        const Where zz = grid(-0.4, 2.2);
        rig.press(zz);
        const auto *spot = rig.table->spotAt(rig.table->mapFrom(&rig.window, rig.at(zz)));
        QVERIFY(spot->view->isHighlighted());
        rig.release(zz);
        QVERIFY(!spot->view->isHighlighted());
        // One tap leaves one 10 chip shown on the spot.
        QCOMPARE(spot->view->amount(), 10);
        rig.bets.placeBet(groupKey(kRed), 50);
        const auto red = std::find_if(rig.table->spots().begin(), rig.table->spots().end(),
                                      [](const auto &s) { return s.key == groupKey(kRed); });
        QCOMPARE(red->view->amount(), 50);
        // The blinking winning number uses the same highlight.
        rig.bets.startBlink(QStringLiteral("00"));
        // After 500 ms of virtual time the blinking 00 lights the same spot as a press does.
        rig.wait(500);
        QVERIFY(spot->view->isHighlighted());
    }

    // A chip repaints its spot only: the picture beneath is blitted for that rectangle, never redrawn whole.
    void chipsRepaintOnlyTheirSpot()
    {
        Rig<Game3> rig;
        // The first paint happens before the recorder is installed, so only later repaints are
        // recorded.
        QCoreApplication::processEvents();
        struct Recorder : QObject {
            QRegion painted;
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::Paint)
                    painted += static_cast<QPaintEvent *>(e)->region();
                return false;
            }
        } recorder;
        rig.table->installEventFilter(&recorder);
        // The table's picture is rendered once on the first paint; later chips must not render it
        // again.
        QCOMPARE(rig.table->pictureRenders(), 1);
        rig.bets.placeBet(17, 10);
        const auto *spot = rig.table->spotAt(rig.table->mapFrom(&rig.window, rig.at(grid(5.5, 1.5))));
        QTRY_VERIFY(!recorder.painted.isEmpty());
        // Removing the spot's rectangle from all painted regions must leave nothing.
        QVERIFY((recorder.painted - spot->detector->geometry()).isEmpty());
        rig.press(grid(5.5, 1.5)); // a highlight and a chip more
        rig.release(grid(5.5, 1.5));
        QCoreApplication::processEvents();
        // Still one render after a press and release that add a highlight and a chip.
        QCOMPARE(rig.table->pictureRenders(), 1);
    }

    // Both tables at 1920 × 1080 with every spot's outline over the picture, for a look by eye.
    void screenshots_data()
    {
        QTest::addColumn<int>("game");
        QTest::addColumn<bool>("enlarged");
        QTest::newRow("game3") << 3 << false;
        QTest::newRow("game4") << 4 << false;
        QTest::newRow("game3 enlarged") << 3 << true;
        QTest::newRow("game4 enlarged") << 4 << true;
    }

    void screenshots()
    {
        QFETCH(int, game);
        QFETCH(bool, enlarged);
        auto shoot = [&](auto &rig, const QString &name) {
            QPalette palette = rig.window.palette();
            // A dark background so the table's edges show in the picture.
            palette.setColor(QPalette::Window, QColor(43, 26, 16));
            rig.window.setPalette(palette);
            rig.window.setAutoFillBackground(true);
            if (enlarged) {
                rig.table->setGeometry(96, 162, 1728, 864);
                rig.overlay.showOverlay();
            }
            // A few stakes, so that chips show.
            for (const Where &w : {grid(5.5, 1.5), grid(1, 2), grid(1.5, 3), grid(0, 1.0), grid(8.5, 0.5)}) {
                rig.press(w);
                rig.release(w);
                rig.wait(200);
            }
            rig.bets.placeBet(groupKey(kRed), 500);
            // Highlights 32 so the shot shows a pressed number.
            rig.bets.pressNumbersDown({32});
            QImage shot = rig.window.grab().toImage();
            QCOMPARE(shot.size(), QSize(1920, 1080));
            if (!enlarged) {
                QPainter p(&shot);
                p.setRenderHint(QPainter::Antialiasing);
                for (const auto &s : rig.table->spots()) {
                    const QRect r(rig.table->mapTo(&rig.window, s.detector->geometry().topLeft()), s.detector->size());
                    // Steps of 67 degrees give neighbouring spot kinds clearly different hues.
                    const int hue = (int(s.place.kind) * 67) % 360;
                    p.setPen(QPen(QColor::fromHsv(hue, 255, 255), 1.5));
                    p.setBrush(Qt::NoBrush);
                    // Inset by half a pixel so the 1.5 px pen stays inside the spot.
                    p.drawRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5));
                }
            }
            QVERIFY(shot.save(test::screenshotPath(name, shot.size())));
        };
        const QString name = QStringLiteral("roulettetable_game%1%2").arg(game).arg(enlarged ? "_enlarged" : "");
        if (game == 3) {
            Rig<Game3> rig;
            shoot(rig, name);
        } else {
            Rig<Game4> rig;
            shoot(rig, name);
        }
    }
};

// QTEST_MAIN, with a full GUI application, since the rigs show real windows.
QTEST_MAIN(TestRouletteTable)
#include "tst_roulettetable.moc"
