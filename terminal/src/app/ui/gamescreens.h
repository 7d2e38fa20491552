#pragma once

namespace tarvo {

class RouletteEngines;

// Hands the lobby the screens its four game cards open; the roulette screens draw `roulette`'s engines.
void installGameScreens(RouletteEngines &roulette);

} // namespace tarvo
