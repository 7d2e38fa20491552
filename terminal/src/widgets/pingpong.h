#pragma once

#include <QObject>

#include <chrono>

class QVariantAnimation;

namespace tarvo {

// An animation driver whose value runs from 0 to 1 in `period` and back in `period`, without end,
// until stopped. Restarting continues from the current value, moving towards 1 first.
class PingPongDriver : public QObject {
    Q_OBJECT
public:
    PingPongDriver(std::chrono::milliseconds period, QObject *parent = nullptr);

    void repeat();
    void stop();
    void setValue(double value); // also stops
    double value() const { return value_; }
    bool isRunning() const;

Q_SIGNALS:
    void valueChanged(double value);

private:
    void setPhase(double phase);

    std::chrono::milliseconds period_;
    QVariantAnimation *animation_;
    double value_ = 0.0;
};

} // namespace tarvo
