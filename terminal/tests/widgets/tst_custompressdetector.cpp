/*
 * Checks how CustomPressDetector turns left-button presses into its three callbacks: "tap" for a
 * short press, and "start" then "end" for a press held past the hold delay. Each test gets a fresh
 * PressHost with a detector laid over a 100 × 100 child. Input is sent through the host's window,
 * and the test checks both the order of the recorded callback names and the detector's
 * isHoldPending and isLongPressing states. Held presses use lengthened or shortened delays so that
 * timing on a slow machine cannot change which branch a press takes.
 */
#include "core/error.h"
#include "presshost.h"
#include "widgets/custompressdetector.h"

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;
using tarvo::CustomPressDetector;

class TestCustomPressDetector : public QObject {
    Q_OBJECT

private:
    // Owns the top-level widget; resetting it in cleanup() tears down the detector and child along
    // with it.
    std::unique_ptr<tarvo::test::PressHost> host;
    // QPointer reads null once the widget is deleted, so removal tests can delete the detector
    // directly without leaving a dangling pointer here.
    QPointer<CustomPressDetector> detector;
    QPointer<QWidget> child;
    QStringList calls;

    // Lies inside the detector's 100 × 100 geometry, while x = 150 is still inside the 300-wide
    // window but off the element.
    static constexpr QPoint kCentre{50, 50};

    // Events go through the window so that Qt routes them as it routes real input.
    QWindow *window() const { return host->windowHandle(); }

private Q_SLOTS:
    // Runs before every test row, so each row starts with an empty call list and a detector that
    // has never been pressed.
    void init()
    {
        calls.clear();
        host = std::make_unique<tarvo::test::PressHost>();
        host->resize(300, 100);
        child = new QWidget;
        detector = new CustomPressDetector(
            child, [this] { calls << QStringLiteral("tap"); }, [this] { calls << QStringLiteral("start"); },
            [this] { calls << QStringLiteral("end"); }, host.get());
        detector->setGeometry(0, 0, 100, 100);
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
    }

    // Deletes the window and everything parented to it, so no pending hold timer outlives the row.
    void cleanup() { host.reset(); }

    // Times are fractions of the hold delay, which is lengthened here so that a busy machine
    // cannot push a short press past it; holdUsesTheGivenDelay checks the real 250 ms.
    void pressSequences_data()
    {
        QTest::addColumn<double>("releaseAt");
        QTest::addColumn<double>("moveAt");
        QTest::addColumn<QPoint>("moveTo");
        QTest::addColumn<QStringList>("expected");

        // Placeholder for rows without a move; pressSequences only reads moveTo when moveAt is not
        // negative.
        const QPoint none(-1, -1);
        QTest::newRow("released at once") << 0.0 << -1.0 << none << QStringList{"tap"};
        QTest::newRow("released at 200 of 250") << 0.8 << -1.0 << none << QStringList{"tap"};
        QTest::newRow("released at 300 of 250") << 1.2 << -1.0 << none << QStringList{"start", "end", "end"};
        // A move of (10, 5) from the centre still counts as a tap, but a move of (25, 0) cancels
        // the press, so the slop lies between these distances.
        QTest::newRow("wobble inside the slop") << 0.8 << 0.4 << QPoint(60, 55) << QStringList{"tap"};
        QTest::newRow("slid beyond the slop before the hold") << 0.8 << 0.4 << QPoint(75, 50) << QStringList{};
        // Leaving the element before the hold fires cancels without any callback, even though the
        // release lands inside the window.
        QTest::newRow("slid off the element before the hold") << 0.8 << 0.4 << QPoint(150, 50) << QStringList{};
        // Once the hold has started, moving off the element does not cancel it; the release still
        // ends the hold.
        QTest::newRow("slid off during the hold") << 1.6 << 1.2 << QPoint(150, 50)
                                                  << QStringList{"start", "end", "end"};
    }

    void pressSequences()
    {
        QFETCH(double, releaseAt);
        QFETCH(double, moveAt);
        QFETCH(QPoint, moveTo);
        QFETCH(QStringList, expected);

        const auto hold = 500ms;
        detector->setHoldDelay(hold);
        // Sleeps until a fraction of the hold has passed since the press. For example, releaseAt
        // 0.8 gives due = 0.8 × 500 = 400 ms, so the test waits only for what remains of those 400
        // ms.
        auto waitUntil = [&](QElapsedTimer &clock, double fraction) {
            const qint64 due = qint64(fraction * double(hold.count()));
            if (due > clock.elapsed())
                QTest::qWait(int(due - clock.elapsed()));
            // Past the hold, the test also waits for the detector to report the hold, so a late
            // timer on a busy machine cannot make the release arrive first.
            if (fraction > 1.0)
                QTRY_VERIFY(detector->isLongPressing());
        };

        QElapsedTimer clock;
        QTest::mousePress(window(), Qt::LeftButton, {}, kCentre);
        clock.start();
        // The hold timer must be armed by the press itself, before any time passes.
        QVERIFY(detector->isHoldPending());
        if (moveAt >= 0) {
            waitUntil(clock, moveAt);
            QTest::mouseMove(window(), moveTo);
        }
        waitUntil(clock, releaseAt);
        QTest::mouseRelease(window(), Qt::LeftButton, {}, moveAt >= 0 ? moveTo : kCentre);
        // Gives queued events and timers time to deliver before the calls are compared.
        QTest::qWait(50);
        QCOMPARE(calls, expected);
        // Every sequence, whether tapped, cancelled or held, must leave no timer pending.
        QVERIFY(!detector->isHoldPending());
    }

    void holdUsesTheGivenDelay()
    {
        QCOMPARE(detector->holdDelay(), 250ms);
        QCOMPARE(CustomPressDetector::kHoldDelay, 250ms);
        QElapsedTimer clock;
        QTest::mousePress(window(), Qt::LeftButton, {}, kCentre);
        clock.start();
        QTRY_COMPARE(calls, QStringList{"start"});
        // The elapsed time is printed on failure; this checks that the hold does not fire before
        // its 250 ms.
        QVERIFY2(clock.elapsed() >= 250, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(detector->isLongPressing());
        QTest::mouseRelease(window(), Qt::LeftButton, {}, kCentre);
        QCOMPARE(calls, (QStringList{"start", "end", "end"}));
    }

    void nextPressStartsAfresh()
    {
        detector->setHoldDelay(100ms);
        QTest::mousePress(window(), Qt::LeftButton, {}, kCentre);
        QTRY_VERIFY(detector->isLongPressing());
        QTest::mouseRelease(window(), Qt::LeftButton, {}, kCentre);
        // Lengthening the delay before the second press shows that it is read per press: an
        // immediate release must then be a tap, with no long-press state left over.
        detector->setHoldDelay(10s);
        QTest::mousePress(window(), Qt::LeftButton, {}, kCentre);
        QVERIFY(!detector->isLongPressing());
        QTest::mouseRelease(window(), Qt::LeftButton, {}, kCentre);
        QCOMPARE(calls, (QStringList{"start", "end", "end", "tap"}));
    }

    void removalEndsAHold()
    {
        detector->setHoldDelay(50ms);
        QTest::mousePress(window(), Qt::LeftButton, {}, kCentre);
        QTRY_VERIFY(detector->isLongPressing());
        // Deleting the detector mid-hold must close the hold with a single "end".
        delete detector.data();
        QCOMPARE(calls, (QStringList{"start", "end"}));
    }

    void removalWithoutHoldCallsNothing()
    {
        QTest::mousePress(window(), Qt::LeftButton, {}, kCentre);
        delete detector.data();
        // Waits past the default 250 ms delay so that a timer surviving deletion would have fired
        // "start".
        QTest::qWait(300);
        QCOMPARE(calls, QStringList{});
    }

    void hidingCancelsThePress_data()
    {
        QTest::addColumn<bool>("afterHold");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("before the hold") << false << QStringList{};
        QTest::newRow("during the hold") << true << QStringList{"start", "end"};
    }

    void hidingCancelsThePress()
    {
        QFETCH(bool, afterHold);
        QFETCH(QStringList, expected);
        detector->setHoldDelay(100ms);
        QTest::mousePress(window(), Qt::LeftButton, {}, kCentre);
        if (afterHold)
            QTRY_VERIFY(detector->isLongPressing());
        detector->hide();
        // 150 ms is longer than the 100 ms delay, so a hold timer not stopped by hide() would have
        // fired by now.
        QTest::qWait(150);
        QTest::mouseRelease(window(), Qt::LeftButton, {}, kCentre);
        QCOMPARE(calls, expected);
    }

    void touchesGoThrough()
    {
        // The child ignores the mouse, so the press reaches the detector. The host's own record
        // then shows that the detector lets both events through as well.
        QVERIFY(child->testAttribute(Qt::WA_TransparentForMouseEvents));
        QTest::mouseClick(window(), Qt::LeftButton, {}, kCentre);
        QCOMPARE(calls, QStringList{"tap"});
        QCOMPARE(host->seen, (QStringList{"press", "release"}));
    }

    void touchScreenTap()
    {
        // Kept static so that every run of this row reuses one registered touch device.
        static QPointingDevice *touchscreen = QTest::createTouchDevice();
        QTest::touchEvent(window(), touchscreen).press(0, kCentre);
        QTest::touchEvent(window(), touchscreen).release(0, kCentre);
        QTRY_COMPARE(calls, QStringList{"tap"});
    }

    void otherButtonsDoNothing()
    {
        QTest::mousePress(window(), Qt::RightButton, {}, kCentre);
        QVERIFY(!detector->isHoldPending());
        QTest::mouseRelease(window(), Qt::RightButton, {}, kCentre);
        QCOMPARE(calls, QStringList{});
    }

    void allCallbacksAreRequired()
    {
        auto noop = [] {};
        // An empty std::function for any of the three callbacks must make the constructor throw
        // tarvo::Error.
        QVERIFY_THROWS_EXCEPTION(tarvo::Error, CustomPressDetector(nullptr, {}, noop, noop));
        QVERIFY_THROWS_EXCEPTION(tarvo::Error, CustomPressDetector(nullptr, noop, {}, noop));
        QVERIFY_THROWS_EXCEPTION(tarvo::Error, CustomPressDetector(nullptr, noop, noop, {}));
    }
};

QTEST_MAIN(TestCustomPressDetector)
#include "tst_custompressdetector.moc"
