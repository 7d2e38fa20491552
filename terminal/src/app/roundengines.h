#pragma once

#include "core/games.h"

#include <memory>

namespace tarvo {

class Registry;
template <WheelGame G>
class WheelRoundEngine;
template <class G>
class RouletteRoundEngine;

// The round engines of the games, beside the registry (not entries of it): each made when its
// game first opens, with the real collaborators, and gone before the registry's containers.
class RoundEngines {
public:
    explicit RoundEngines(Registry &registry);
    ~RoundEngines();
    RoundEngines(const RoundEngines &) = delete;
    RoundEngines &operator=(const RoundEngines &) = delete;

    template <WheelGame G>
    WheelRoundEngine<G> &wheel();
    template <RouletteGame G>
    RouletteRoundEngine<G> &roulette();

private:
    template <WheelGame G>
    struct Wheel;
    template <RouletteGame G>
    struct Roulette;

    Registry &registry_;
    std::unique_ptr<Wheel<Game1>> game1_;
    std::unique_ptr<Wheel<Game2>> game2_;
    std::unique_ptr<Roulette<Game3>> game3_;
    std::unique_ptr<Roulette<Game4>> game4_;
};

} // namespace tarvo
