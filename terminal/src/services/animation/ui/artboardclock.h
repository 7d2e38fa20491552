#pragma once

#include "widgets/frameclock.h"

#include <QObject>

class QWidget;

namespace tarvo::anim {

class Artboard;

// The one clock of an artboard, however many views show it. While a timeline moves and one of
// its views is showing, it advances the artboard by the wall time since the last frame and
// sends frame(); its views only repaint. Time passes while no view is showing (the next frame
// catches up), so a spin that was covered is where it should be when it shows again.
class ArtboardClock : public QObject {
    Q_OBJECT
public:
    // The clock of `artboard`, made on first use as its child (it goes with the artboard).
    static ArtboardClock *of(Artboard *artboard);

    // The eye decides the rate: kMotionFps while the wheel turns fast, kAmbientFps while it turns
    // slowly or something else moves (lamps, band, highlight).
    static constexpr double kFastDegreesPerSecond = 45;
    int frameRate() const { return clock_.frameRate(); }
    // The wheel's turn in degrees per second over the last frame; 0 at rest.
    double rotationSpeed() const { return speed_; }
    void watch(QWidget *view) { clock_.watch(view); }
    void unwatch(QWidget *view) { clock_.unwatch(view); }
    bool isTicking() const { return clock_.isTicking(); }

    // Brings the artboard up to the current wall time, e.g. before reading its pose while no
    // view is showing.
    void sync();
    // Tests and screenshots: the artboard stands at `ms` after the start of what moves now and
    // gets one frame; wall time takes over again when something new starts.
    void freezeAt(qint64 ms) { clock_.freezeAt(startMs_ + ms); }

Q_SIGNALS:
    // The artboard moved or changed: views repaint.
    void frame();

private:
    explicit ArtboardClock(Artboard *artboard);
    void changed();
    void tick();

    Artboard *artboard_;
    FrameClock clock_;
    qint64 syncedMs_ = 0;
    qint64 startMs_ = 0; // clock time when the current motion started
    double rotation_ = 0;
    double speed_ = 0;
};

} // namespace tarvo::anim
