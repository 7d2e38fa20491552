#pragma once

#include <QWidget>

#include <chrono>

namespace tarvo {

class PingPongDriver;
class PulseEffect;

// Makes its child pulse while `isBlinking`: between full size at full opacity and 1.3 times the size
// (about the centre) at 30 % opacity, 400 ms each way, ease-in-out. The child fills the wrapper; the
// enlarged child is drawn over the wrapper's surroundings, not clipped to the wrapper. The pulse
// moves in kPulseLevels steps: a frame only where the step changes.
class BlinkingWrapper : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kPulseDuration{400};
    static constexpr double kMinOpacity = 0.3;
    static constexpr double kMaxScale = 1.3;
    static constexpr int kPulseLevels = 16;

    BlinkingWrapper(QWidget *child, bool isBlinking, QWidget *parent = nullptr);

    // What a rebuild with a new `isBlinking` does: start pulsing, or stop and snap back.
    void setBlinking(bool isBlinking);
    bool isBlinking() const { return isBlinking_; }

    QWidget *child() const { return child_; }
    double opacity() const;
    double scale() const;

private:
    void apply();
    double eased() const;

    QWidget *child_;
    bool isBlinking_;
    PingPongDriver *driver_;
    PulseEffect *effect_;
    int appliedLevel_ = 0;
};

} // namespace tarvo
