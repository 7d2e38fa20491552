#pragma once

#include <QPointF>
#include <QWidget>

#include <chrono>
#include <functional>

class QTimer;

namespace tarvo {

// Tells a tap from a hold on its child (the child fills the detector).
//
// Gestures and the Qt events they come from (touches arrive as Qt's synthesised mouse events):
//   tap down          left button press inside the detector
//   tap up            left button release, unless the tap was cancelled
//   tap cancel        while pressed, the pointer moves more than kTapSlop from the press point
//                     or leaves the detector
//   raw pointer up    any release of a press that began here; handled before the tap up
//   pointer cancel    the detector is hidden or disabled while pressed
//   removal           destruction of the detector
// Callbacks:
//   onTap             on release of a press shorter than kHoldDelay
//   onLongPressStart  kHoldDelay after the press, while still pressed
//   onLongPressEnd    when a hold ends; after a hold the release calls it twice (raw up, then tap up)
//                     and removal calls it again, so end steps must tolerate repeats. It may run
//                     from the destructor: it must not use state destroyed before the detector.
// Letting touches through: the child never takes mouse events, and the detector leaves each mouse
// event unaccepted after handling it, so its ancestors see them too.
class CustomPressDetector : public QWidget {
    Q_OBJECT
public:
    using Callback = std::function<void()>;

    static constexpr std::chrono::milliseconds kHoldDelay{250};
    static constexpr double kTapSlop = 18.0; // logical pixels

    // All three callbacks are required (tarvo::Error otherwise).
    CustomPressDetector(QWidget *child, Callback onTap, Callback onLongPressStart, Callback onLongPressEnd,
                        QWidget *parent = nullptr);
    ~CustomPressDetector() override;

    QWidget *child() const { return child_; }
    bool isLongPressing() const { return isLongPressing_; }
    bool isHoldPending() const;

    // Tests shorten or lengthen the hold; screens keep kHoldDelay.
    void setHoldDelay(std::chrono::milliseconds delay);
    std::chrono::milliseconds holdDelay() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void tapDown();
    void holdFired();
    void tapUp();
    void tapCancel();
    void pointerUpOrCancel();

    QWidget *child_;
    Callback onTap_;
    Callback onLongPressStart_;
    Callback onLongPressEnd_;
    QTimer *holdTimer_;
    bool isLongPressing_ = false;
    bool pressed_ = false;    // a press that began here is still down
    bool tapAlive_ = false;   // that press may still become a tap up
    QPointF pressPoint_;
};

} // namespace tarvo
