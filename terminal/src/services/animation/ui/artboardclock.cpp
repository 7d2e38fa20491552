#include "services/animation/ui/artboardclock.h"

#include "services/animation/artboard.h"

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
    clock_.setFrameRate(FrameClock::kMotionFps);
    connect(artboard, &Artboard::aboutToChange, this, &ArtboardClock::sync);
    connect(artboard, &Artboard::changed, this, &ArtboardClock::changed);
    connect(&clock_, &FrameClock::tick, this, &ArtboardClock::tick);
    changed();
}

void ArtboardClock::sync()
{
    if (!clock_.isRunning())
        return;
    const qint64 now = clock_.elapsedMs();
    if (now > syncedMs_)
        artboard_->advance(double(now - syncedMs_) / 1000.0);
    syncedMs_ = now;
}

void ArtboardClock::changed()
{
    if (artboard_->isMoving()) {
        if (!clock_.isRunning()) {
            syncedMs_ = 0;
            clock_.start();
        }
    } else {
        clock_.stop();
    }
    Q_EMIT frame();
}

void ArtboardClock::tick()
{
    sync();
    Q_EMIT frame();
    if (!artboard_->isMoving())
        clock_.stop(); // this frame still shows the final pose
}

} // namespace tarvo::anim
