/*
 * Turns left-button mouse events into tap and hold callbacks using one single-shot hold timer. A
 * press starts the timer; if it fires first, the press becomes a hold, otherwise the release is a
 * tap. Moving past the slop or leaving the widget cancels the tap. pressed_ tracks the raw press
 * and tapAlive_ tracks whether it may still end as a tap; hiding, disabling and destruction end a
 * hold through the same end callback.
 */
#include "widgets/custompressdetector.h"

#include "core/error.h"

#include <QMouseEvent>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>

namespace tarvo {

CustomPressDetector::CustomPressDetector(QWidget *child, Callback onTap, Callback onLongPressStart,
                                         Callback onLongPressEnd, QWidget *parent)
    : QWidget(parent), child_(child), onTap_(std::move(onTap)), onLongPressStart_(std::move(onLongPressStart)),
      onLongPressEnd_(std::move(onLongPressEnd)), holdTimer_(new QTimer(this))
{
    // Checking once here lets every later call skip null tests.
    if (!onTap_ || !onLongPressStart_ || !onLongPressEnd_)
        throw Error(QStringLiteral("CustomPressDetector needs onTap, onLongPressStart and onLongPressEnd"));
    auto *layout = new QStackedLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child_) {
        // With the child ignoring mouse events, presses on it reach the detector.
        child_->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(child_);
    }
    holdTimer_->setSingleShot(true);
    holdTimer_->setTimerType(Qt::PreciseTimer); // a coarse timer may fire up to 5 % early
    holdTimer_->setInterval(kHoldDelay);
    connect(holdTimer_, &QTimer::timeout, this, &CustomPressDetector::holdFired);
}

CustomPressDetector::~CustomPressDetector()
{
    holdTimer_->stop();
    // A hold still running when the detector is destroyed is ended here, so its end steps are not
    // skipped.
    if (isLongPressing_)
        onLongPressEnd_();
}

bool CustomPressDetector::isHoldPending() const
{
    return holdTimer_->isActive();
}

void CustomPressDetector::setHoldDelay(std::chrono::milliseconds delay)
{
    holdTimer_->setInterval(delay);
}

std::chrono::milliseconds CustomPressDetector::holdDelay() const
{
    return holdTimer_->intervalAsDuration();
}

void CustomPressDetector::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
        tapAlive_ = true;
        pressPoint_ = event->position();
        tapDown();
    }
    event->ignore();
}

void CustomPressDetector::mouseMoveEvent(QMouseEvent *event)
{
    if (tapAlive_) {
        const QPointF moved = event->position() - pressPoint_;
        // Squared distances avoid a square root: a move of (10, 12) gives 244, under 18² = 324,
        // and stays a tap; (12, 14) gives 340 and cancels it.
        const bool beyondSlop = moved.x() * moved.x() + moved.y() * moved.y() > kTapSlop * kTapSlop;
        if (beyondSlop || !rect().contains(event->position().toPoint()))
            tapCancel();
    }
    event->ignore();
}

void CustomPressDetector::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && pressed_) {
        pressed_ = false;
        const QPointer<CustomPressDetector> alive(this); // a callback may delete the detector
        pointerUpOrCancel();
        // The callbacks have deleted the detector, so no member may be touched.
        if (!alive)
            return;
        // After a cancel, tapAlive_ is already false, so only the raw pointer end runs.
        if (tapAlive_) {
            tapAlive_ = false;
            tapUp();
        }
    }
    event->ignore();
}

void CustomPressDetector::hideEvent(QHideEvent *event)
{
    if (pressed_) {
        pressed_ = false;
        tapAlive_ = false;
        pointerUpOrCancel();
    }
    QWidget::hideEvent(event);
}

void CustomPressDetector::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange && !isEnabled() && pressed_) {
        pressed_ = false;
        tapAlive_ = false;
        pointerUpOrCancel();
    }
    QWidget::changeEvent(event);
}

void CustomPressDetector::tapDown()
{
    holdTimer_->stop();
    // Clearing the flag makes each new press start as a tap until the timer fires.
    isLongPressing_ = false;
    holdTimer_->start();
}

void CustomPressDetector::holdFired()
{
    isLongPressing_ = true;
    update();
    onLongPressStart_();
}

void CustomPressDetector::tapUp()
{
    holdTimer_->stop();
    // A press that turned into a hold ends as a hold; only a press released before the timer fired
    // is a tap.
    if (isLongPressing_)
        onLongPressEnd_();
    else
        onTap_();
}

void CustomPressDetector::tapCancel()
{
    tapAlive_ = false;
    holdTimer_->stop();
    if (isLongPressing_)
        onLongPressEnd_();
}

// The raw pointer's end leaves isLongPressing set, so the tap up that follows a hold ends it again.
void CustomPressDetector::pointerUpOrCancel()
{
    // Stopping the timer keeps a hold from starting after the press has already ended.
    holdTimer_->stop();
    if (isLongPressing_)
        onLongPressEnd_();
}

} // namespace tarvo
