/*
 * Keeps the list of TimelineControllers attached to one artboard and, as their friend, sets their
 * artboard, timeline, time and active fields directly on attach, detach and destruction. A
 * controller is therefore in the list of the artboard it points at. pose() starts from the default
 * values and applies each controller's tracks in attach order, so a later controller overrides an
 * earlier one as its mix grows. Attach and detach emit aboutToChange before the change and changed
 * after it.
 */
#include "services/animation/artboard.h"

#include "services/animation/timelinecontroller.h"

#include <algorithm>
#include <cmath>

namespace tarvo::anim {

Artboard::Artboard(ArtboardDesc desc, QObject *parent) : QObject(parent), desc_(std::move(desc)) {}

Artboard::~Artboard()
{
    // The destructor resets every attached controller so that none keeps a pointer to this
    // artboard. No signals are sent.
    for (TimelineController *c : attached_) {
        c->artboard_ = nullptr;
        c->timeline_ = nullptr;
        c->active_ = false;
        c->time_ = 0;
    }
}

bool Artboard::attach(TimelineController &controller)
{
    // The timeline is looked up before anything changes, so on failure the controller stays where
    // it was.
    const Timeline *timeline = desc_.timeline(controller.animationName());
    if (!timeline)
        return false;
    Q_EMIT aboutToChange();
    // A controller is in at most one list. Attaching it again, even to this same artboard, first
    // removes it, so it moves to the end of the layering order.
    if (controller.artboard_)
        controller.artboard_->detach(controller);
    controller.artboard_ = this;
    controller.timeline_ = timeline;
    controller.time_ = 0;
    // The timeline restarts from 0 and plays only if the controller autoplays.
    controller.active_ = controller.autoplay_;
    attached_.push_back(&controller);
    Q_EMIT changed();
    return true;
}

void Artboard::detach(TimelineController &controller)
{
    const auto it = std::find(attached_.begin(), attached_.end(), &controller);
    if (it == attached_.end())
        return;
    Q_EMIT aboutToChange();
    attached_.erase(it);
    controller.artboard_ = nullptr;
    controller.timeline_ = nullptr;
    controller.active_ = false;
    controller.time_ = 0;
    Q_EMIT changed();
}

bool Artboard::advance(double seconds)
{
    // A step of zero or less advances nothing but still reports whether anything moves.
    if (seconds > 0)
        for (TimelineController *c : attached_)
            c->advance(seconds);
    return isMoving();
}

bool Artboard::isMoving() const
{
    return std::any_of(attached_.begin(), attached_.end(), [](const TimelineController *c) { return c->isMoving(); });
}

Pose Artboard::pose() const
{
    Pose pose = defaultPose();
    for (const TimelineController *c : attached_) {
        const double local = c->localTime();
        // Continuous values blend toward the target. For example, value 0, target 10 and mix 0.3
        // give 3. Stepped values jump only once mix reaches 0.5, so mix 0.3 keeps the value from
        // the layers beneath.
        const double mix = std::clamp(c->mix(), 0.0, 1.0);
        for (const Track &track : c->timeline_->tracks) {
            double &value = at(pose, track.property);
            const double target = track.valueAt(local);
            if (isStepped(track.property))
                value = mix >= 0.5 ? target : value;
            else
                value += (target - value) * mix;
        }
    }
    return pose;
}

int Artboard::pocketAtPointer() const
{
    return desc_.wheel.pocketAt(at(pose(), Property::WheelRotation));
}

QString Artboard::labelAtPointer() const
{
    // Returns the label of the pocket that pocketAtPointer finds in the current pose.
    return desc_.wheel.pockets[size_t(pocketAtPointer())].label;
}

} // namespace tarvo::anim

// Own moc unit: keeps this class apart from the library's shared moc object.
#include "moc_artboard.cpp"
