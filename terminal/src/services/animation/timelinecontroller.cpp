/*
 * Holds one controller's playback state: its time, active flag, and the artboard and timeline it
 * is bound to. setActive wraps its change in the artboard's aboutToChange and changed signals.
 * Artboard is a friend, so it can call advance and read localTime, which the public interface
 * cannot.
 */
#include "services/animation/timelinecontroller.h"

#include "services/animation/artboard.h"

#include <algorithm>
#include <cmath>

namespace tarvo::anim {

TimelineController::TimelineController(QString animationName, bool autoplay, double mix)
    : name_(std::move(animationName)), autoplay_(autoplay), mix_(mix)
{
}

TimelineController::~TimelineController()
{
    if (artboard_)
        artboard_->detach(*this);
}

void TimelineController::setActive(bool active)
{
    // Setting the current value again sends no signals.
    if (active_ == active)
        return;
    // aboutToChange goes out while the old flag still holds, so a listener can bring the artboard
    // up to date under the old state first.
    if (artboard_)
        Q_EMIT artboard_->aboutToChange();
    active_ = active;
    if (artboard_)
        Q_EMIT artboard_->changed();
}

bool TimelineController::isMoving() const
{
    if (!artboard_ || !active_ || !timeline_)
        return false;
    // A looping timeline of positive length never finishes; a looping timeline of zero length
    // never moves.
    if (timeline_->loop == Loop::Loop)
        return timeline_->duration > 0;
    return time_ < timeline_->duration;
}

void TimelineController::advance(double seconds)
{
    if (active_ && timeline_)
        time_ += seconds;
}

double TimelineController::localTime() const
{
    // Needs a bound timeline, since timeline_ is used without a check. Looping wraps, e.g. time
    // 5.5 over duration 2 gives 1.5; otherwise time stays at the duration once it passes it.
    if (timeline_->loop == Loop::Loop && timeline_->duration > 0)
        return std::fmod(time_, timeline_->duration);
    return std::min(time_, timeline_->duration);
}

} // namespace tarvo::anim
