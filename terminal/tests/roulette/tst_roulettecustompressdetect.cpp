#include "core/error.h"
#include "core/timersource.h"
#include "presshost.h"
#include "roulette/ui/roulettecustompressdetect.h"

#include <QMouseEvent>
#include <QPointer>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;
using namespace tarvo;

// One detector on its own: calls, sounds and timing in virtual time.
class TestRouletteCustomPressDetect : public QObject {
    Q_OBJECT

    std::unique_ptr<VirtualTimerSource> timers;
    std::unique_ptr<PressEnvironment> env;
    std::unique_ptr<tarvo::test::PressHost> host;
    QPointer<RouletteCustomPressDetect> detector;
    QStringList calls;
    std::optional<int> countdown;
    bool locked = false;
    bool canPress = true;

    static constexpr QPoint kCentre{50, 50};

    void make(bool withCanPress = true)
    {
        RouletteCustomPressDetect::Callbacks c;
        c.onTapDown = [this] { calls << "down"; };
        c.onTapAccepted = [this] { calls << "accepted"; };
        c.onLongPressStart = [this] { calls << "holdStart"; };
        c.onLongPressEnd = [this] { calls << "holdEnd"; };
        c.onTapUp = [this] { calls << "up"; };
        if (withCanPress)
            c.canPress = [this] { return canPress; };
        delete detector;
        detector = new RouletteCustomPressDetect(new QWidget, c, *env, RouletteCustomPressDetect::kDebounce, host.get());
        detector->setGeometry(0, 0, 100, 100);
        detector->show();
    }

    void wait(int ms) { timers->advance(std::chrono::milliseconds(ms)); }
    void press(QPoint at = kCentre) { QTest::mousePress(host->windowHandle(), Qt::LeftButton, {}, at); }
    void release(QPoint at = kCentre) { QTest::mouseRelease(host->windowHandle(), Qt::LeftButton, {}, at); }

private Q_SLOTS:
    void init()
    {
        calls.clear();
        countdown.reset();
        locked = false;
        canPress = true;
        timers = std::make_unique<VirtualTimerSource>();
        env = std::make_unique<PressEnvironment>();
        env->timers = timers.get();
        env->countdown = [this] { return countdown; };
        env->betsLocked = [this] { return locked; };
        env->closedBelow = 10;
        env->sounds = {[this] { calls << "tapSound"; }, [this] { calls << "loopSound"; },
                       [this] { calls << "stopLoop"; }};
        host = std::make_unique<tarvo::test::PressHost>();
        host->resize(300, 100);
        make();
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
    }

    void cleanup()
    {
        host.reset();
        env.reset();
        timers.reset();
    }

    void requiresTapDownAndUp()
    {
        RouletteCustomPressDetect::Callbacks c;
        c.onTapDown = [] {};
        QVERIFY_THROWS_EXCEPTION(Error, RouletteCustomPressDetect(nullptr, c, *env));
    }

    // Press, hold at 100 ms, release: the raw pointer up and the tap up both end the hold.
    void callingOrder_data()
    {
        QTest::addColumn<int>("holdFor");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("tap") << 99 << QStringList{"down", "tapSound", "accepted", "up", "up"};
        QTest::newRow("hold") << 100
                              << QStringList{"down", "tapSound", "accepted", "loopSound", "holdStart",
                                             "stopLoop", "holdEnd", "up", "stopLoop", "holdEnd", "up"};
    }

    void callingOrder()
    {
        QFETCH(int, holdFor);
        QFETCH(QStringList, expected);
        press();
        wait(holdFor);
        QCOMPARE(detector->isLongPressing(), holdFor >= 100);
        release();
        QCOMPARE(calls, expected);
        QVERIFY(!detector->isLongPressing());
        // A release cancels the pending hold: no hold start follows it.
        calls.clear();
        wait(500);
        QVERIFY(calls.isEmpty());
        QCOMPARE(timers->activeTimers(), 0);
    }

    // Only the tap that begins 120 ms or more after the last accepted one is accepted; every press
    // still calls onTapDown and can still become a hold.
    void debounce_data()
    {
        QTest::addColumn<int>("gap");
        QTest::addColumn<int>("accepted");
        QTest::newRow("80 ms") << 80 << 1;
        QTest::newRow("119 ms") << 119 << 1;
        QTest::newRow("120 ms") << 120 << 2;
        QTest::newRow("130 ms") << 130 << 2;
    }

    void debounce()
    {
        QFETCH(int, gap);
        QFETCH(int, accepted);
        press();
        wait(30);
        release();
        wait(gap - 30);
        press();
        QCOMPARE(calls.count("down"), 2);
        QCOMPARE(calls.count("accepted"), accepted);
        QCOMPARE(calls.count("tapSound"), accepted);
        wait(100);
        QVERIFY(detector->isLongPressing());
        release();
    }

    // A debounced tap does not move the window: the third tap counts from the first.
    void debounceCountsFromTheLastAcceptedTap()
    {
        for (int i = 0; i < 3; ++i) {
            press();
            release();
            wait(60);
        }
        QCOMPARE(calls.count("accepted"), 2); // at 0 and 120 ms
    }

    // Closed by the countdown: no sound and no accepted tap, yet onTapDown and the hold start
    // still run (the spot callbacks decide by their own test). Locked or refused: no sound, and
    // no accepted tap; the hold start still runs.
    void closedRules_data()
    {
        QTest::addColumn<std::optional<int>>("count");
        QTest::addColumn<bool>("isLocked");
        QTest::addColumn<bool>("may");
        QTest::addColumn<QStringList>("expected");
        const QStringList open{"down", "tapSound", "accepted", "loopSound", "holdStart"};
        const QStringList closed{"down", "holdStart"};
        QTest::newRow("not loaded") << std::optional<int>() << false << true << open;
        QTest::newRow("countdown 10") << std::optional<int>(10) << false << true << open;
        QTest::newRow("countdown 9") << std::optional<int>(9) << false << true << closed;
        QTest::newRow("locked") << std::optional<int>(30) << true << true << closed;
        QTest::newRow("refused stake") << std::optional<int>(30) << false << false << closed;
    }

    void closedRules()
    {
        QFETCH(std::optional<int>, count);
        QFETCH(bool, isLocked);
        QFETCH(bool, may);
        QFETCH(QStringList, expected);
        countdown = count;
        locked = isLocked;
        canPress = may;
        press();
        wait(100);
        QCOMPARE(calls, expected);
        release();
    }

    // Game4 closes at 10 and has no canPress: the sound plays whenever betting is not locked.
    void game4Rules()
    {
        env->closedBelow = 11;
        make(false);
        calls.clear();
        countdown = 10;
        press();
        wait(100);
        release();
        QCOMPARE(calls.mid(0, 2), (QStringList{"down", "holdStart"}));
        calls.clear();
        countdown = 11;
        wait(200);
        press();
        QCOMPARE(calls, (QStringList{"down", "tapSound", "accepted"}));
        release();
    }

    void removalDuringAHoldEndsIt()
    {
        press();
        wait(150);
        calls.clear();
        delete detector;
        QCOMPARE(calls, (QStringList{"stopLoop", "holdEnd"}));
        wait(500);
        QCOMPARE(timers->activeTimers(), 0);
    }

    void removalBeforeTheHoldStartsNothing()
    {
        press();
        wait(50);
        calls.clear();
        delete detector;
        wait(500);
        QCOMPARE(calls, (QStringList{"stopLoop"}));
    }

    // Sliding off cancels the tap: the hold ends at once and the raw release only repeats onTapUp.
    void slidingOffCancels()
    {
        press();
        wait(150);
        QTest::mouseMove(host->windowHandle(), QPoint(200, 50));
        QCOMPARE(calls.mid(5), (QStringList{"stopLoop", "holdEnd", "up"}));
        QVERIFY(!detector->isLongPressing());
        calls.clear();
        release(QPoint(200, 50));
        QCOMPARE(calls, (QStringList{"up"}));
    }

    void hidingWhilePressedEndsThePress()
    {
        press();
        wait(150);
        calls.clear();
        detector->hide();
        QCOMPARE(calls, (QStringList{"stopLoop", "holdEnd", "up"}));
    }

    void touchesPassThrough()
    {
        press();
        release();
        QCOMPARE(host->seen, (QStringList{"press", "release"}));
    }
};

QTEST_MAIN(TestRouletteCustomPressDetect)
#include "tst_roulettecustompressdetect.moc"
