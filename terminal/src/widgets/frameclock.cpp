/*
 * Runs the frame clock. Its time is a QElapsedTimer plus an offset. A precise ticker emits tick()
 * only while a watched widget shows, and a slower timer polls widgets that are visible but
 * covered. reconsider() alone decides which timer runs; start, stop, freezeAt, watch, unwatch, the
 * event filter and both timers call it after changing state. Watched widgets are held as QPointers
 * and dropped once they are deleted.
 */
#include "widgets/frameclock.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace tarvo {

bool isShowing(const QWidget *widget)
{
    // Checks run from cheapest to costliest. visibleRegion() is empty when siblings or clipping
    // cover the whole widget.
    if (!widget || !widget->isVisible())
        return false;
    const QWidget *top = widget->window();
    if (top->isMinimized())
        return false;
    if (const QWindow *handle = top->windowHandle(); handle && !handle->isExposed())
        return false;
    return !widget->visibleRegion().isEmpty();
}

FrameClock::FrameClock(QObject *parent) : QObject(parent)
{
    ticker_.setTimerType(Qt::PreciseTimer);
    // The interval is an integer, so 30 fps gives 33 ms and 60 fps gives 16 ms.
    ticker_.setInterval(1000 / fps_);
    connect(&ticker_, &QTimer::timeout, this, [this] {
        // A tick that finds nothing showing hands over to reconsider(), which stops the ticker and
        // may start the covered check.
        if (anyShowing())
            Q_EMIT tick();
        else
            reconsider();
    });
    coveredCheck_.setInterval(kCoveredCheckMs);
    connect(&coveredCheck_, &QTimer::timeout, this, &FrameClock::reconsider);
}

FrameClock::~FrameClock() = default;

void FrameClock::setFrameRate(int fps)
{
    // The rate is clamped to 1..120, so 1000 / fps_ never divides by zero and is at least 8 ms.
    fps_ = std::clamp(fps, 1, 120);
    ticker_.setInterval(1000 / fps_);
}

void FrameClock::start()
{
    if (running_)
        return;
    // A frozen clock resumes from its frozen time: after freezeAt(500), start() reads 500 at once.
    // Otherwise time restarts at 0.
    offsetMs_ = frozen_ ? frozenMs_ : 0;
    frozen_ = false;
    running_ = true;
    wall_.start();
    reconsider();
}

void FrameClock::stop()
{
    if (!running_)
        return;
    // The time is read before running_ is cleared, because elapsedMs() returns frozenMs_ once
    // running_ is false.
    frozenMs_ = elapsedMs();
    running_ = false;
    reconsider();
}

qint64 FrameClock::elapsedMs() const
{
    if (!running_)
        return frozenMs_;
    return offsetMs_ + wall_.elapsed();
}

void FrameClock::freezeAt(qint64 ms)
{
    // running_ stays false so elapsedMs() returns ms. reconsider() then stops both timers, and the
    // single tick lets views paint that phase.
    running_ = false;
    frozen_ = true;
    frozenMs_ = ms;
    reconsider();
    Q_EMIT tick();
}

void FrameClock::watch(QWidget *widget)
{
    // Null and duplicate widgets are ignored.
    if (!widget || std::find(watched_.begin(), watched_.end(), widget) != watched_.end())
        return;
    watched_.emplace_back(widget);
    reconsider();
}

void FrameClock::unwatch(QWidget *widget)
{
    std::erase(watched_, widget);
    if (widget)
        widget->removeEventFilter(this);
    reconsider();
}

bool FrameClock::anyShowing()
{
    // Widgets that have been deleted drop out before the check.
    std::erase_if(watched_, [](const QPointer<QWidget> &w) { return w.isNull(); });
    return std::any_of(watched_.begin(), watched_.end(), [](const QPointer<QWidget> &w) { return isShowing(w); });
}

bool FrameClock::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Expose:
    case QEvent::WindowStateChange:
    case QEvent::ParentChange:
        reconsider();
        break;
    default:
        break;
    }
    // The filter never consumes an event; it only triggers reconsider().
    return QObject::eventFilter(watched, event);
}

void FrameClock::reconsider()
{
    // The watched widgets, their windows and the windows' platform handles report what can
    // change whether anything shows; installing again is harmless.
    for (const QPointer<QWidget> &w : watched_) {
        if (!w)
            continue;
        w->installEventFilter(this);
        QWidget *top = w->window();
        top->installEventFilter(this);
        // A window has a platform handle only once it has been created, so the handle gets the
        // filter on the first reconsider after that.
        if (QWindow *handle = top->windowHandle())
            handle->installEventFilter(this);
    }
    if (!running_) {
        ticker_.stop();
        coveredCheck_.stop();
        return;
    }
    if (anyShowing()) {
        coveredCheck_.stop();
        // The ticker is only started when it is stopped, because starting an active QTimer would
        // push its next timeout back.
        if (!ticker_.isActive()) {
            ticker_.start();
            Q_EMIT tick(); // a frame at once on showing again
        }
        return;
    }
    ticker_.stop();
    // Covered by another page without being hidden: nothing announces the uncovering.
    const bool coveredOnly = std::any_of(watched_.begin(), watched_.end(), [](const QPointer<QWidget> &w) {
        // A widget counts as covered only when it is visible, its window is not minimised, and its
        // window is exposed or has no handle yet. In that case isShowing can only have failed on
        // visibleRegion, which sends no event when it changes.
        if (!w || !w->isVisible() || w->window()->isMinimized())
            return false;
        const QWindow *handle = w->window()->windowHandle();
        return !handle || handle->isExposed();
    });
    if (coveredOnly)
        coveredCheck_.start();
    else
        coveredCheck_.stop();
}

} // namespace tarvo
