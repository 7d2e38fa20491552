#pragma once

#include "core/games.h"

namespace tarvo {

class Registry;
class RoundEngines;
template <WheelGame G>
struct WheelScreenContainers;
template <class G>
struct RouletteScreenContainers;

// Hands the lobby the screens its four game cards open; each game screen is a view of its game's
// engine in `engines`, showing its game's containers in `registry`.
void installGameScreens(Registry &registry, RoundEngines &engines);

// What wheel game G's screen shows, from `registry`.
template <WheelGame G>
WheelScreenContainers<G> wheelScreenContainers(Registry &registry);

// What roulette game G's screen shows, from `registry`.
template <class G>
RouletteScreenContainers<G> rouletteScreenContainers(Registry &registry);

} // namespace tarvo
