/*
 * Supplies timers in two ways: RealTimerSource wraps QTimer and QElapsedTimer, and
 * VirtualTimerSource keeps one Entry per live timer and fires them only when advance() or
 * advanceTo() moves its clock. A virtual Timer holds a weak handle on the source's alive_ flag.
 * Once the source is destroyed, the Timer's calls do nothing and it no longer unregisters itself.
 */
#include "core/timersource.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace tarvo {

namespace {

class RealTimer final : public SourceTimer {
public:
    explicit RealTimer(std::function<void()> onTimeout)
    {
        timer_.setTimerType(Qt::PreciseTimer); // a coarse timer may fire up to 5 % early
        // Using timer_ as the connection context drops the callback together with the QTimer.
        QObject::connect(&timer_, &QTimer::timeout, &timer_, std::move(onTimeout));
    }
    void start(Millis interval, bool repeating) override
    {
        timer_.setSingleShot(!repeating);
        timer_.start(interval);
    }
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
};

class RealTimerSource final : public TimerSource {
public:
    RealTimerSource() { clock_.start(); }
    std::unique_ptr<SourceTimer> createTimer(std::function<void()> onTimeout) override
    {
        return std::make_unique<RealTimer>(std::move(onTimeout));
    }
    Millis now() const override { return Millis(clock_.elapsed()); }

private:
    QElapsedTimer clock_;
};

} // namespace

TimerSource &realTimerSource()
{
    static RealTimerSource source;
    return source;
}

class VirtualTimerSource::Timer final : public SourceTimer {
public:
    Timer(VirtualTimerSource *source, std::function<void()> onTimeout)
        : source_(source), alive_(source->alive_), onTimeout_(std::move(onTimeout))
    {
    }
    // Unregistering is skipped when the source is gone, since its entries no longer exist.
    ~Timer() override
    {
        if (!alive_.expired())
            source_->remove(this);
    }
    void start(Millis interval, bool repeating) override
    {
        if (alive_.expired())
            return;
        Entry *e = source_->find(this);
        // A repeating timer of 0 would never let virtual time move on.
        e->interval = repeating ? std::max(interval, Millis(1)) : std::max(interval, Millis(0));
        // The due time counts from the current virtual time, e.g. starting at 40 with 100 makes it
        // due at 140. A restart replaces the old schedule and takes a fresh tie-break order.
        e->due = source_->now_ + e->interval;
        e->repeating = repeating;
        e->active = true;
        e->order = source_->nextOrder_++;
    }
    void stop() override
    {
        if (!alive_.expired())
            source_->find(this)->active = false;
    }
    // A timer whose source is gone reports inactive.
    bool isActive() const override { return !alive_.expired() && source_->find(this)->active; }
    void fire() { onTimeout_(); }

private:
    VirtualTimerSource *source_;
    std::weak_ptr<bool> alive_;
    std::function<void()> onTimeout_;
};

VirtualTimerSource::VirtualTimerSource() : alive_(std::make_shared<bool>(true)) {}

VirtualTimerSource::~VirtualTimerSource() = default;

std::unique_ptr<SourceTimer> VirtualTimerSource::createTimer(std::function<void()> onTimeout)
{
    auto timer = std::make_unique<Timer>(this, std::move(onTimeout));
    entries_.push_back({timer.get()});
    return timer;
}

VirtualTimerSource::Entry *VirtualTimerSource::find(const Timer *timer)
{
    for (Entry &e : entries_) {
        if (e.timer == timer)
            return &e;
    }
    return nullptr; // never: a timer is registered for its whole life
}

void VirtualTimerSource::remove(const Timer *timer)
{
    std::erase_if(entries_, [timer](const Entry &e) { return e.timer == timer; });
}

void VirtualTimerSource::advance(Millis by)
{
    advanceTo(now_ + by);
}

void VirtualTimerSource::advanceTo(Millis time)
{
    for (;;) {
        Entry *next = nullptr;
        for (Entry &e : entries_) {
            // Picks the active timer with the earliest due time not after `time`; on a tie, the
            // earliest scheduled wins.
            if (e.active && e.due <= time && (!next || e.due < next->due || (e.due == next->due && e.order < next->order)))
                next = &e;
        }
        if (!next)
            break;
        now_ = std::max(now_, next->due);
        // A repeating timer is rescheduled before its callback runs, so the callback can stop it.
        // Example: interval 100 started at 0, then advanceTo(250) fires at 100 and at 200, and the
        // clock rests at 250.
        if (next->repeating) {
            next->due += next->interval;
            next->order = nextOrder_++;
        } else {
            next->active = false;
        }
        next->timer->fire(); // may change entries_: `next` is not used after this
    }
    // The clock never goes back: advanceTo with a time before now() fires nothing and leaves it
    // unchanged.
    now_ = std::max(now_, time);
}

int VirtualTimerSource::activeTimers() const
{
    return int(std::count_if(entries_.begin(), entries_.end(), [](const Entry &e) { return e.active; }));
}

} // namespace tarvo
