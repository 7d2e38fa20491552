#pragma once

#include "core/games.h"

#include <memory>

namespace tarvo {

class Registry;
template <class G>
class RouletteRoundEngine;
template <class G>
class RouletteRealPorts;

// The round engines of the roulette games, beside the registry (not entries of it): each is made
// when its game first opens and lives as long as the game's containers; all go before the registry.
class RouletteEngines {
public:
    explicit RouletteEngines(Registry &registry);
    ~RouletteEngines();
    RouletteEngines(const RouletteEngines &) = delete;
    RouletteEngines &operator=(const RouletteEngines &) = delete;

    template <class G>
    RouletteRoundEngine<G> &engine();

private:
    template <class G>
    struct Slot {
        std::unique_ptr<RouletteRealPorts<G>> ports;
        std::unique_ptr<RouletteRoundEngine<G>> engine;
    };
    template <class G>
    Slot<G> &slot();

    Registry &registry_;
    Slot<Game3> game3_;
    Slot<Game4> game4_;
};

extern template RouletteRoundEngine<Game3> &RouletteEngines::engine<Game3>();
extern template RouletteRoundEngine<Game4> &RouletteEngines::engine<Game4>();

} // namespace tarvo
