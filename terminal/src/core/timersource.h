#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace tarvo {

using Millis = std::chrono::milliseconds;

// A one-shot or repeating timer made by a TimerSource. Destroying it stops it. Its callback
// may start, stop or destroy other timers of the same source; it must not destroy its own.
class SourceTimer {
public:
    virtual ~SourceTimer() = default;
    // (Re)starts the timer: one-shot fires once after `interval`, repeating every `interval`.
    virtual void start(Millis interval, bool repeating) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

// Where timers and the monotonic clock come from: real timers in the program, virtual time in
// tests, so that timelines can be checked to the millisecond without waiting.
class TimerSource {
public:
    virtual ~TimerSource() = default;
    virtual std::unique_ptr<SourceTimer> createTimer(std::function<void()> onTimeout) = 0;
    // Monotonic time since an arbitrary origin.
    virtual Millis now() const = 0;
};

// QTimer (precise) and a steady clock; lives for the whole process.
TimerSource &realTimerSource();

// Time moves only when advance() is called; due timers fire in order of their due time (ties in
// the order they were scheduled: a repeating timer's next tick is scheduled when it fires), each
// seeing now() equal to its due time.
class VirtualTimerSource : public TimerSource {
public:
    VirtualTimerSource();
    ~VirtualTimerSource() override;

    std::unique_ptr<SourceTimer> createTimer(std::function<void()> onTimeout) override;
    Millis now() const override { return now_; }

    void advance(Millis by);
    void advanceTo(Millis time);
    int activeTimers() const;

private:
    class Timer;
    struct Entry {
        Timer *timer = nullptr;
        Millis due{0};
        Millis interval{0};
        bool repeating = false;
        bool active = false;
        unsigned long long order = 0;
    };

    Entry *find(const Timer *timer);
    void remove(const Timer *timer);

    Millis now_{0};
    unsigned long long nextOrder_ = 0;
    std::vector<Entry> entries_;
    std::shared_ptr<bool> alive_;
};

} // namespace tarvo
