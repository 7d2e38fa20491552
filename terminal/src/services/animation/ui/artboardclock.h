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

    // Frames per second while moving; FrameClock::kMotionFps by default.
    void setFrameRate(int fps) { clock_.setFrameRate(fps); }
    int frameRate() const { return clock_.frameRate(); }
    void watch(QWidget *view) { clock_.watch(view); }
    void unwatch(QWidget *view) { clock_.unwatch(view); }
    bool isTicking() const { return clock_.isTicking(); }

    // Brings the artboard up to the current wall time, e.g. before reading its pose while no
    // view is showing.
    void sync();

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
};

} // namespace tarvo::anim
