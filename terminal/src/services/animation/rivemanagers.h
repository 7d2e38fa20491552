#pragma once

#include "services/animation/riveplayer.h"
#include "services/animation/riveprofiles.h"

namespace tarvo {

// The animation player of game G: one process-wide instance.
template <class G>
class RiveManager : public anim::RivePlayerBase {
    using Profile = anim::RiveProfile<G>;

public:
    static RiveManager &instance()
    {
        // Never destroyed: views may hold the artboard until the process ends.
        static RiveManager *const player = new RiveManager;
        return *player;
    }

    // Wheel games: plays "Timeline " + text (the number, or the digit written twice).
    // Roulette games: plays the timeline named `text`; a spin also starts the spin sound 500 ms later.
    void playTimeline(const QString &text)
    {
        if constexpr (WheelGame<G>)
            playOnLayer(timelineControllers(), anim::spinName(text));
        else
            playRoulette(text);
    }

    // The result band of the wheel games.
    void playSliderTimeline(const QString &name)
        requires WheelGame<G>
    {
        playOnLayer(sliderControllers(), name);
    }

private:
    RiveManager()
        : RivePlayerBase({QString(G::animationFile), Profile::mainArtboard, Profile::timelines(),
                          Profile::bandTimelines()})
    {
    }
};

using Gam11riveManager = RiveManager<Game1>;
using Game2riveManager = RiveManager<Game2>;
using Single0riveManager = RiveManager<Game3>;
using Double0Game4RiveManager = RiveManager<Game4>;

} // namespace tarvo
