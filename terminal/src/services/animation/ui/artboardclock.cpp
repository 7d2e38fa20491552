/*
 * Gives each artboard one shared clock, kept as its direct child and found by of(). The artboard's
 * aboutToChange signal calls sync, which advances the artboard by the wall time since the last
 * sync and measures wheel speed to choose the frame rate. changed starts or stops the FrameClock
 * depending on whether the artboard moves. Each tick syncs, emits frame, and stops the clock once
 * motion ends.
 */
#include "services/animation/ui/artboardclock.h"

#include "services/animation/artboard.h"

#include <cmath>

namespace tarvo::anim {

ArtboardClock *ArtboardClock::of(Artboard *artboard)
{
    if (!artboard)
        return nullptr;
    if (auto *clock = artboard->findChild<ArtboardClock *>(QString(), Qt::FindDirectChildrenOnly))
        return clock;
    return new ArtboardClock(artboard);
}

ArtboardClock::ArtboardClock(Artboard *artboard) : QObject(artboard), artboard_(artboard)
{
    clock_.setFrameRate(FrameClock::kAmbientFps);
    connect(artboard, &Artboard::aboutToChange, this, &ArtboardClock::sync);
    connect(artboard, &Artboard::changed, this, &ArtboardClock::changed);
    connect(&clock_, &FrameClock::tick, this, &ArtboardClock::tick);
    // Called once here, so an artboard that is already moving starts ticking.
    changed();
}

void ArtboardClock::sync()
{
    // A clock that is stopped and not frozen has no time to catch up.
    if (!clock_.isRunning() && !clock_.isFrozen())
        return;
    const qint64 now = clock_.elapsedMs();
    // Requiring time to pass keeps the speed division below from dividing by zero.
    if (now <= syncedMs_)
        return;
    artboard_->advance(double(now - syncedMs_) / 1000.0);
    const double rotation = at(artboard_->pose(), Property::WheelRotation);
    // Example: a turn of 10 degrees over 40 ms gives 250 degrees per second. That is above 45, so
    // the clock switches to the motion frame rate.
    speed_ = std::abs(rotation - rotation_) * 1000.0 / double(now - syncedMs_);
    rotation_ = rotation;
    syncedMs_ = now;
    const int fps = speed_ >= kFastDegreesPerSecond ? FrameClock::kMotionFps : FrameClock::kAmbientFps;
    if (fps != clock_.frameRate())
        clock_.setFrameRate(fps);
}

void ArtboardClock::changed()
{
    if (artboard_->isMoving()) {
        if (!clock_.isRunning()) {
            // start() goes on from a frozen time, else from 0, and may send a frame at once.
            syncedMs_ = clock_.isFrozen() ? clock_.elapsedMs() : 0;
            startMs_ = syncedMs_;
            rotation_ = at(artboard_->pose(), Property::WheelRotation);
            clock_.setFrameRate(FrameClock::kMotionFps); // until the first frame shows the speed
            clock_.start();
        }
    } else {
        clock_.stop();
        speed_ = 0;
    }
    Q_EMIT frame();
}

void ArtboardClock::tick()
{
    sync();
    Q_EMIT frame();
    if (!artboard_->isMoving()) {
        clock_.stop(); // this frame still shows the final pose
        speed_ = 0;
    }
}

} // namespace tarvo::anim
