#pragma once

#include "services/animation/artboard.h"
#include "services/animation/controllermap.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <memory>

namespace tarvo::anim {

// What both game families' players do: load one animation file once, keep its artboard, build
// one controller per named timeline and play a timeline of a layer by detaching the layer's others.
class RivePlayerBase {
public:
    RivePlayerBase(const RivePlayerBase &) = delete;
    RivePlayerBase &operator=(const RivePlayerBase &) = delete;

    // Loads the file and builds the controllers; does nothing once done. Throws
    // AnimationFileError for a missing or unreadable file (and stays uninitialised).
    QCoro::Task<> initialize();
    bool isInitialized() const { return initialized_; }

    // The views draw this; null before the first successful initialize.
    Artboard *artboard() const { return artboard_.get(); }
    const ControllerMap &timelineControllers() const { return timelineControllers_; }
    const ControllerMap &sliderControllers() const { return sliderControllers_; }

    // Where the roulette players' spin sound goes; tests replace it.
    void setSpinSound(std::function<void()> play) { spinSound_ = std::move(play); }

    static constexpr int kSpinSoundDelayMs = 500;

protected:
    struct Setup {
        QString file;
        bool mainArtboard = false; // else the file's first artboard
        QStringList timelines;     // after "Idle"
        QStringList bandTimelines; // after "Idle"; empty: no result band
    };
    explicit RivePlayerBase(Setup setup);
    ~RivePlayerBase() = default;

    // Detaches every non-idle controller of the layer, then attaches and starts `name` if known.
    void playOnLayer(const ControllerMap &layer, const QString &name);
    void playRoulette(const QString &name);

private:
    Setup setup_;
    std::unique_ptr<Artboard> artboard_;
    ControllerMap timelineControllers_;
    ControllerMap sliderControllers_;
    bool initialized_ = false;
    std::function<void()> spinSound_;
    QObject timerContext_;
};

} // namespace tarvo::anim
