/*
 * Turns mouse presses on one bet spot into the gesture steps described on the class, calling the
 * owner's callbacks and the table sounds. State shared across calls: pressed_ and tapAlive_ follow
 * the current press, holdTimer_ fires kHoldDelay after a tap down to begin a hold, isLongPressing_
 * marks a running hold, and lastTapTime_ keeps the time of the last tap that passed the debounce.
 * Callbacks may delete the detector. The steps that call them check a QPointer before touching
 * members again.
 */
#include "roulette/ui/roulettecustompressdetect.h"

#include "core/error.h"

#include <QMouseEvent>
#include <QPointer>

namespace tarvo {

RouletteCustomPressDetect::RouletteCustomPressDetect(QWidget *child, Callbacks callbacks, const PressEnvironment &env,
                                                     Millis debounce, QWidget *parent)
    : QWidget(parent), child_(child), callbacks_(std::move(callbacks)), env_(env), debounce_(debounce),
      holdTimer_(env.timers->createTimer([this] { holdFired(); }))
{
    if (!callbacks_.onTapDown || !callbacks_.onTapUp)
        throw Error(QStringLiteral("RouletteCustomPressDetect needs onTapDown and onTapUp"));
    if (child_) {
        child_->setParent(this);
        // The child is only drawn. Letting mouse events through it means every press reaches the
        // detector, and resizeEvent keeps it covering the detector.
        child_->setAttribute(Qt::WA_TransparentForMouseEvents);
        child_->setGeometry(rect());
    }
}

// Removal during a hold ends it: no loop sound and no repeat may outlive the spot.
RouletteCustomPressDetect::~RouletteCustomPressDetect()
{
    holdTimer_->stop();
    if (env_.sounds.stopLongPressLoop)
        env_.sounds.stopLongPressLoop();
    // onLongPressEnd is called only if a hold was running when the spot went away.
    if (isLongPressing_ && callbacks_.onLongPressEnd)
        callbacks_.onLongPressEnd();
}

bool RouletteCustomPressDetect::closedByCountdown() const
{
    if (!env_.countdown)
        return false;
    const std::optional<int> countdown = env_.countdown();
    // With closedBelow 10, a countdown of 9 is closed and 10 is open. If there is no countdown
    // function, or no countdown is loaded yet, the spot is open.
    return countdown && *countdown < env_.closedBelow;
}

bool RouletteCustomPressDetect::mayBet() const
{
    // A missing betsLocked counts as unlocked, and a missing canPress counts as allowed.
    const bool locked = env_.betsLocked && env_.betsLocked();
    return !locked && (!callbacks_.canPress || callbacks_.canPress());
}

void RouletteCustomPressDetect::handleTapDown()
{
    // Each press starts clean: a hold still pending from an earlier press is cancelled.
    holdTimer_->stop();
    isLongPressing_ = false;
    const QPointer<RouletteCustomPressDetect> alive(this);
    callbacks_.onTapDown();
    // onTapDown may have deleted the detector; members must not be touched after that.
    if (!alive)
        return;
    const Millis now = env_.timers->now();
    // The time is recorded whenever the debounce passes, even if the countdown or a lock then
    // blocks the tap. Example with 120 ms: taps at 0 and 100 ms give one accepted tap; a third at
    // 130 ms passes again.
    if (!lastTapTime_ || now - *lastTapTime_ >= debounce_) {
        lastTapTime_ = now;
        if (!closedByCountdown() && mayBet()) {
            if (env_.sounds.playOnTapSound)
                env_.sounds.playOnTapSound();
            if (callbacks_.onTapAccepted) {
                callbacks_.onTapAccepted();
                if (!alive)
                    return;
            }
        }
    }
    // The hold timer starts on every press, whether or not the tap was accepted.
    holdTimer_->start(kHoldDelay, false);
}

void RouletteCustomPressDetect::holdFired()
{
    // The hold is marked and announced even when betting is closed; only the loop sound is
    // withheld.
    isLongPressing_ = true;
    if (!closedByCountdown() && mayBet() && env_.sounds.playLongPressLoop)
        env_.sounds.playLongPressLoop();
    if (callbacks_.onLongPressStart)
        callbacks_.onLongPressStart();
}

void RouletteCustomPressDetect::endPress(bool resetLongPress)
{
    holdTimer_->stop();
    const QPointer<RouletteCustomPressDetect> alive(this);
    if (isLongPressing_) {
        // resetLongPress false (the force stop) keeps the flag, so the tap up that follows runs
        // the end steps a second time.
        if (resetLongPress)
            isLongPressing_ = false;
        if (env_.sounds.stopLongPressLoop)
            env_.sounds.stopLongPressLoop();
        if (callbacks_.onLongPressEnd)
            callbacks_.onLongPressEnd();
        if (!alive)
            return;
    }
    // onTapUp runs on every end: a release, a cancel or a force stop.
    callbacks_.onTapUp();
}

void RouletteCustomPressDetect::handleTapUp()
{
    endPress(true);
}

void RouletteCustomPressDetect::handleTapCancel()
{
    endPress(true);
}

// The raw pointer's end leaves isLongPressing set, so the tap up that follows a hold ends it again.
void RouletteCustomPressDetect::handleForceStop()
{
    endPress(false);
}

void RouletteCustomPressDetect::mousePressEvent(QMouseEvent *event)
{
    // The event stays unaccepted so it also reaches the widgets beneath.
    event->ignore();
    if (event->button() != Qt::LeftButton)
        return;
    pressed_ = true;
    tapAlive_ = true;
    pressPoint_ = event->position();
    handleTapDown();
}

void RouletteCustomPressDetect::mouseMoveEvent(QMouseEvent *event)
{
    event->ignore();
    if (!tapAlive_)
        return;
    const QPointF moved = event->position() - pressPoint_;
    // Squared distances avoid a square root. Example: a move of (12, 14) gives 340, more than 18²
    // = 324, so the tap is cancelled.
    const bool beyondSlop = moved.x() * moved.x() + moved.y() * moved.y() > kTapSlop * kTapSlop;
    if (beyondSlop || !rect().contains(event->position().toPoint())) {
        tapAlive_ = false;
        // After a cancel, the release still runs the force stop, so onTapUp is called again then.
        handleTapCancel();
    }
}

void RouletteCustomPressDetect::mouseReleaseEvent(QMouseEvent *event)
{
    event->ignore();
    if (event->button() != Qt::LeftButton || !pressed_)
        return;
    pressed_ = false;
    const QPointer<RouletteCustomPressDetect> alive(this); // a callback may delete the detector
    // The force stop comes first; the tap up follows only for a tap that was not cancelled and a
    // detector still alive.
    handleForceStop();
    if (alive && tapAlive_) {
        tapAlive_ = false;
        handleTapUp();
    }
}

void RouletteCustomPressDetect::pointerCancel()
{
    // Only a press that began here is ended; it ends as a force stop, with no tap up.
    if (!pressed_)
        return;
    pressed_ = false;
    tapAlive_ = false;
    handleForceStop();
}

void RouletteCustomPressDetect::hideEvent(QHideEvent *event)
{
    pointerCancel();
    QWidget::hideEvent(event);
}

void RouletteCustomPressDetect::changeEvent(QEvent *event)
{
    // Disabling the spot mid-press ends the press just as hiding it does.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        pointerCancel();
    QWidget::changeEvent(event);
}

void RouletteCustomPressDetect::resizeEvent(QResizeEvent *event)
{
    if (child_)
        child_->setGeometry(rect());
    QWidget::resizeEvent(event);
}

} // namespace tarvo
