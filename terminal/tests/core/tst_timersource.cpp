/*
 * Covers the TimerSource interface in two forms. VirtualTimerSource moves now() only when
 * advance() is called and fires due callbacks synchronously, in due-time order; the real source
 * fires on the event loop. Callers own their timers as unique_ptrs, which stay usable after the
 * source is gone, and callbacks may change any timer mid-advance.
 */
#include "core/timersource.h"

#include <QTest>

#include <memory>

using namespace std::chrono_literals;
using namespace tarvo;

class TestTimerSource : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Due timers fire in order of their due time, ties in the order they were scheduled, each
    // seeing now() at its due time.
    void virtualTimeFiresInOrder()
    {
        VirtualTimerSource source;
        QStringList fired;
        // Each note records the callback's name and the virtual time it saw, e.g. "repeat@100".
        // The name is captured by value and the source by reference.
        auto note = [&](const char *name) { return [&, name] { fired << QStringLiteral("%1@%2").arg(name).arg(source.now().count()); }; };
        auto repeat = source.createTimer(note("repeat"));
        auto once = source.createTimer(note("once"));
        auto tie = source.createTimer(note("tie"));
        repeat->start(100ms, true);
        once->start(250ms, false);
        tie->start(200ms, false);
        source.advance(99ms);
        QVERIFY(fired.isEmpty());
        source.advance(251ms);
        // 99 ms plus 251 ms reaches 350 ms. Both "tie" and the second repeat fall due at 200, and
        // tie goes first: it was scheduled at time 0, while repeat's next due time was only set
        // when it fired at 100.
        QCOMPARE(fired, (QStringList{"repeat@100", "tie@200", "repeat@200", "once@250", "repeat@300"}));
        QCOMPARE(source.now(), 350ms);
        QVERIFY(repeat->isActive());
        QVERIFY(!once->isActive());
        QCOMPARE(source.activeTimers(), 1);
    }

    // A callback may stop, restart, create or destroy other timers; changes take effect at once.
    void callbacksChangeTimers()
    {
        VirtualTimerSource source;
        QList<qint64> ticks;
        std::unique_ptr<SourceTimer> victim;
        std::unique_ptr<SourceTimer> late;
        bool victimFired = false;
        std::unique_ptr<SourceTimer> repeat;
        int repeats = 0;
        repeat = source.createTimer([&] {
            ticks << source.now().count();
            if (++repeats == 2)
                repeat->stop();
        });
        victim = source.createTimer([&] { victimFired = true; });
        auto killer = source.createTimer([&] {
            victim.reset();
            late = source.createTimer([&] { ticks << -source.now().count(); });
            late->start(10ms, false);
        });
        repeat->start(50ms, true);
        killer->start(60ms, false);
        victim->start(70ms, false);
        source.advance(1s);
        // At 60 ms the killer destroys victim before its 70 ms due time and schedules late for 70
        // ms, which logs -70. Repeat stops itself on its second tick at 100, leaving no timer
        // active.
        QCOMPARE(ticks, (QList<qint64>{50, -70, 100}));
        QVERIFY(!victimFired);
        QCOMPARE(source.activeTimers(), 0);

        // Restarting moves the due time from now.
        repeat->start(30ms, false);
        // Time is 1000 ms here. The first start fell due at 1030, but restarting at 1020 moves it
        // to 1050, so nothing fires by 1040 and the tick lands at 1050.
        source.advance(20ms);
        repeat->start(30ms, false);
        source.advance(20ms);
        QCOMPARE(ticks.size(), 3);
        source.advance(10ms);
        QCOMPARE(ticks.last(), 1050);
    }

    void timersOutliveTheirSource()
    {
        auto source = std::make_unique<VirtualTimerSource>();
        auto timer = source->createTimer([] {});
        timer->start(10ms, true);
        // Destroying the source deactivates the timer; the test requires only that start() and
        // reset() afterwards do not crash.
        source.reset();
        QVERIFY(!timer->isActive());
        timer->start(10ms, false); // harmless
        timer.reset();
    }

    void realTimersFire()
    {
        TimerSource &real = realTimerSource();
        int fired = 0;
        auto timer = real.createTimer([&] { ++fired; });
        const Millis start = real.now();
        timer->start(20ms, false);
        QVERIFY(timer->isActive());
        // QTRY_COMPARE spins the event loop, which the real source needs before its timer can
        // fire.
        QTRY_COMPARE(fired, 1);
        QVERIFY(real.now() - start >= 20ms);
        QVERIFY(!timer->isActive());
    }
};

QTEST_GUILESS_MAIN(TestTimerSource)
#include "tst_timersource.moc"
