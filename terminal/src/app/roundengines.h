#pragma once

#include "core/games.h"

#include <memory>

namespace tarvo {

class Registry;
template <WheelGame G>
class WheelRoundEngine;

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

private:
    template <WheelGame G>
    struct Wheel;

    Registry &registry_;
    std::unique_ptr<Wheel<Game1>> game1_;
    std::unique_ptr<Wheel<Game2>> game2_;
};

} // namespace tarvo
