#pragma once

#include "core/cubit.h"
#include "core/games.h"

#include <QPointer>
#include <QVariantAnimation>

namespace tarvo {

template <WheelGame G>
struct SpinWheelState {};

// Holds the wheel's 6 s animation driver; the game screen gives it a new one on every visit.
template <WheelGame G>
class SpinWheelCubit : public Cubit<SpinWheelState<G>> {
public:
    static constexpr int kDurationMs = 6000;

    SpinWheelCubit() : Cubit<SpinWheelState<G>>(SpinWheelState<G>{}) {}
    ~SpinWheelCubit() override { close(); }

    // Replaces the driver by a new one that belongs to `tickSource` (the screen); a driver whose
    // screen is gone has already been deleted with it.
    void initController(QObject *tickSource)
    {
        release();
        auto *driver = new QVariantAnimation(tickSource);
        driver->setDuration(kDurationMs);
        driver->setStartValue(0.0);
        driver->setEndValue(1.0);
        controller_ = driver;
    }

    QVariantAnimation *controller() const { return controller_.data(); }

    void close() { release(); }

private:
    void release()
    {
        if (!controller_)
            return;
        if (controller_->state() == QAbstractAnimation::Running)
            controller_->stop();
        delete controller_.data();
        controller_.clear();
    }

    QPointer<QVariantAnimation> controller_;
};

using Game1SpinWheelState = SpinWheelState<Game1>;
using Game2SpinWheelState = SpinWheelState<Game2>;
using Game1SpinWheelCubit = SpinWheelCubit<Game1>;
using Game2SpinWheelCubit = SpinWheelCubit<Game2>;

} // namespace tarvo
