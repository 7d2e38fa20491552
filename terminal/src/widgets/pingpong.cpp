#include "widgets/pingpong.h"

#include <QVariantAnimation>

#include <algorithm>

namespace tarvo {

PingPongDriver::PingPongDriver(std::chrono::milliseconds period, QObject *parent)
    : QObject(parent), period_(period), animation_(new QVariantAnimation(this))
{
    // One loop is a forth-and-back pass; the phase 0..2 folds into the value 0..1..0.
    animation_->setStartValue(0.0);
    animation_->setEndValue(2.0);
    animation_->setDuration(int(2 * period_.count()));
    animation_->setLoopCount(-1);
    connect(animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &phase) { setPhase(phase.toDouble()); });
}

void PingPongDriver::repeat()
{
    if (isRunning())
        return;
    const int startAt = int(value_ * double(period_.count()));
    animation_->start();
    animation_->setCurrentTime(startAt);
}

void PingPongDriver::stop()
{
    animation_->stop();
}

void PingPongDriver::setValue(double value)
{
    animation_->stop();
    value = std::clamp(value, 0.0, 1.0);
    if (value == value_)
        return;
    value_ = value;
    Q_EMIT valueChanged(value_);
}

bool PingPongDriver::isRunning() const
{
    return animation_->state() == QAbstractAnimation::Running;
}

void PingPongDriver::setPhase(double phase)
{
    const double value = std::clamp(phase <= 1.0 ? phase : 2.0 - phase, 0.0, 1.0);
    if (value == value_)
        return;
    value_ = value;
    Q_EMIT valueChanged(value_);
}

} // namespace tarvo
