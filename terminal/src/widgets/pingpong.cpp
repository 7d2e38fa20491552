/*
 * Drives ping-pong animations from one shared frame clock. Each running driver registers with the
 * clock. The clock watches the drivers' widgets, runs while any driver is registered, and on each
 * tick advances every running driver whose widget passes isShowing. Each driver computes its value
 * from wall time, so a hidden stretch skips straight to the right phase.
 */
#include "widgets/pingpong.h"

#include "widgets/frameclock.h"

#include <QCoreApplication>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace tarvo {

namespace {

// The one clock of every running driver; it lives as long as the application.
class PingPongClock : public QObject {
public:
    static PingPongClock *instance()
    {
        // The clock is created on first use and parented to the application, so the QPointer
        // becomes null once the application deletes it.
        if (!clock())
            clock() = new PingPongClock(QCoreApplication::instance());
        return clock();
    }
    // Null once the application has gone (drivers outliving it only leave).
    static PingPongClock *existing() { return clock(); }

    void add(PingPongDriver *driver)
    {
        // A repeated add is ignored.
        if (std::find(drivers_.begin(), drivers_.end(), driver) != drivers_.end())
            return;
        drivers_.push_back(driver);
        rewatch();
    }

    void remove(PingPongDriver *driver)
    {
        std::erase(drivers_, driver);
        rewatch();
    }

private:
    static QPointer<PingPongClock> &clock()
    {
        static QPointer<PingPongClock> theClock;
        return theClock;
    }

    explicit PingPongClock(QObject *parent) : QObject(parent)
    {
        clock_.setFrameRate(FrameClock::kAmbientFps);
        connect(&clock_, &FrameClock::tick, this, [this] {
            // A driver's handler may stop or start drivers: walk a copy.
            const std::vector<QPointer<PingPongDriver>> drivers(drivers_.begin(), drivers_.end());
            // Drivers deleted during the walk become null and are skipped.
            for (const QPointer<PingPongDriver> &d : drivers)
                if (d && d->isRunning() && isShowing(d->watched()))
                    d->advance();
        });
    }

    // The clock watches the widgets of the running drivers, and runs while there are any.
    void rewatch()
    {
        // Unwatches each widget that no registered driver still watches.
        for (QWidget *w : watched_)
            if (w && std::none_of(drivers_.begin(), drivers_.end(), [w](PingPongDriver *d) { return d->watched() == w; }))
                clock_.unwatch(w);
        // Drops those widgets and any that were deleted.
        std::erase_if(watched_, [this](const QPointer<QWidget> &w) {
            return !w || std::none_of(drivers_.begin(), drivers_.end(), [&w](PingPongDriver *d) { return d->watched() == w; });
        });
        // Watches each new widget once, even when several drivers share it.
        for (PingPongDriver *d : drivers_)
            if (QWidget *w = d->watched(); w && std::find(watched_.begin(), watched_.end(), w) == watched_.end()) {
                watched_.emplace_back(w);
                clock_.watch(w);
            }
        // The clock runs only while a driver is registered.
        if (drivers_.empty())
            clock_.stop();
        else
            clock_.start();
    }

    FrameClock clock_;
    std::vector<PingPongDriver *> drivers_;
    std::vector<QPointer<QWidget>> watched_;
};

} // namespace

// Keeping the period at 1 ms or more keeps valueAt from taking a modulo or dividing by zero. A
// parent widget becomes the watched widget.
PingPongDriver::PingPongDriver(std::chrono::milliseconds period, QObject *parent)
    : QObject(parent), period_(std::max(period, std::chrono::milliseconds(1)))
{
    if (auto *widget = qobject_cast<QWidget *>(parent))
        widget_ = widget;
}

PingPongDriver::~PingPongDriver()
{
    // Using existing() means a destructor never creates a clock.
    if (PingPongClock *clock = PingPongClock::existing())
        clock->remove(this);
}

void PingPongDriver::watch(QWidget *widget)
{
    // Registering again makes the clock watch the new widget.
    if (PingPongClock *clock = PingPongClock::existing())
        clock->remove(this);
    widget_ = widget;
    if (running_)
        PingPongClock::instance()->add(this);
}

double PingPongDriver::valueAt(qint64 ms) const
{
    // One loop is a forth-and-back pass; the phase 0..2 folds into the value 0..1..0.
    const qint64 pass = 2 * period_.count();
    // With a period of 500, the pass is 1000. ms 1300 gives 0.6 rising, and ms 1700 gives phase
    // 1.4, which folds to 0.6 falling.
    const double phase = double(ms % pass) / double(period_.count());
    return std::clamp(phase <= 1.0 ? phase : 2.0 - phase, 0.0, 1.0);
}

void PingPongDriver::repeat()
{
    if (running_)
        return;
    // The offset puts the phase at the current value on the rising half: a value of 0.4 with a
    // period of 500 gives 200, and valueAt(200) = 0.4.
    startMs_ = qint64(value_ * double(period_.count()));
    wall_.start();
    running_ = true;
    PingPongClock::instance()->add(this);
}

void PingPongDriver::stop()
{
    if (!running_)
        return;
    running_ = false;
    if (PingPongClock *clock = PingPongClock::existing())
        clock->remove(this);
}

void PingPongDriver::setValue(double value)
{
    // Stops the driver first, so a later tick cannot overwrite the value. An unchanged value emits
    // nothing.
    stop();
    value = std::clamp(value, 0.0, 1.0);
    if (value == value_)
        return;
    value_ = value;
    Q_EMIT valueChanged(value_);
}

void PingPongDriver::advance()
{
    if (!running_)
        return;
    // The phase is the start offset plus the wall time since repeat(). An unchanged value emits
    // nothing.
    const double now = valueAt(startMs_ + wall_.elapsed());
    if (now == value_)
        return;
    value_ = now;
    Q_EMIT valueChanged(value_);
}

} // namespace tarvo
