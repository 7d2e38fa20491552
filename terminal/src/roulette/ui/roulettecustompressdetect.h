#pragma once

#include "core/timersource.h"

#include <QPointF>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace tarvo {

// The three sounds a bet spot plays.
struct TableSounds {
    std::function<void()> playOnTapSound;
    std::function<void()> playLongPressLoop;
    std::function<void()> stopLongPressLoop;
};

// What every detector of one table reads about the round.
struct PressEnvironment {
    TimerSource *timers = &realTimerSource();
    std::function<std::optional<int>()> countdown; // the loaded countdown, none before it is loaded
    std::function<bool()> betsLocked;
    int closedBelow = 10; // from this countdown down: no press sound, no accepted tap, no loop
    TableSounds sounds;
};

// Tells taps, holds and releases apart on one bet spot.
//
// Gestures and the Qt events they come from (touches arrive as Qt's synthesised mouse events):
//   tap down          left button press inside the detector
//   tap up            left button release, unless the tap was cancelled
//   tap cancel        while pressed, the pointer moves more than kTapSlop from the press point
//                     or leaves the detector
//   raw pointer up    any release of a press that began here; handled before the tap up
//   pointer cancel    the detector is hidden or disabled while pressed
// Calling order: onTapDown on every press; onTapAccepted for a tap that is not within the debounce
// of the last accepted one and may bet; onLongPressStart kHoldDelay later if still pressed; on
// release onLongPressEnd if a hold was running, then onTapUp. After a hold a release reaches the
// end steps twice (raw pointer up, then the tap up); they must tolerate it.
// Touches pass through: the child takes no mouse events, and every event is left unaccepted.
class RouletteCustomPressDetect : public QWidget {
public:
    using Callback = std::function<void()>;
    struct Callbacks {
        Callback onTapAccepted;          // optional
        Callback onLongPressStart;       // optional
        Callback onLongPressEnd;         // optional
        Callback onTapDown;              // required
        Callback onTapUp;                // required
        std::function<bool()> canPress;  // optional (Game3): may this press bet now
    };

    static constexpr Millis kDebounce{120};
    static constexpr Millis kHoldDelay{100};
    static constexpr double kTapSlop = 18.0; // logical pixels

    // onTapDown and onTapUp are required (tarvo::Error otherwise). `env` must outlive the detector.
    RouletteCustomPressDetect(QWidget *child, Callbacks callbacks, const PressEnvironment &env,
                              Millis debounce = kDebounce, QWidget *parent = nullptr);
    ~RouletteCustomPressDetect() override;

    QWidget *child() const { return child_; }
    bool isLongPressing() const { return isLongPressing_; }
    bool isHoldPending() const { return holdTimer_->isActive(); }

    // The gesture steps, also for callers that drive the detector without mouse events.
    void handleTapDown();
    void handleTapUp();
    void handleTapCancel();
    void handleForceStop();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool closedByCountdown() const;
    bool mayBet() const;
    void holdFired();
    void endPress(bool resetLongPress);
    void pointerCancel();

    QWidget *child_;
    Callbacks callbacks_;
    const PressEnvironment &env_;
    Millis debounce_;
    std::unique_ptr<SourceTimer> holdTimer_;
    bool isLongPressing_ = false;
    std::optional<Millis> lastTapTime_;
    bool pressed_ = false;  // a press that began here is still down
    bool tapAlive_ = false; // that press may still end as a tap up
    QPointF pressPoint_;
};

} // namespace tarvo
