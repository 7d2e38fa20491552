#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <chrono>

class QWidget;

namespace tarvo {

// An animation driver whose value runs from 0 to 1 in `period` and back in `period`, without end,
// until stopped. Restarting continues from the current value, moving towards 1 first.
//
// The value follows wall time on the ticks of one clock that every running driver shares, at
// FrameClock::kAmbientFps, and only while the watched widget (the parent, when it is a widget) is
// showing: blinks that run together paint in one frame, nothing moves while it cannot be seen, and
// on showing again the value is where wall time puts it. A driver without a watched widget stands.
class PingPongDriver : public QObject {
    Q_OBJECT
public:
    PingPongDriver(std::chrono::milliseconds period, QObject *parent = nullptr);
    ~PingPongDriver() override;

    void repeat();
    void stop();
    void setValue(double value); // also stops
    double value() const { return value_; }
    bool isRunning() const { return running_; }

    // The widget whose showing lets the driver send valueChanged().
    void watch(QWidget *widget);
    QWidget *watched() const { return widget_; }

    // The shared clock sends its tick here.
    void advance();

Q_SIGNALS:
    void valueChanged(double value);

private:
    double valueAt(qint64 ms) const;

    std::chrono::milliseconds period_;
    QPointer<QWidget> widget_;
    bool running_ = false;
    qint64 startMs_ = 0; // the phase's offset into the forth-and-back pass at start
    QElapsedTimer wall_;
    double value_ = 0.0;
};

} // namespace tarvo
