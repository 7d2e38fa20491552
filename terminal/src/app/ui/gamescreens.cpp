#include "app/ui/gamescreens.h"

#include "app/rouletteengines.h"

#include "lobby/ui/gamecards.h"
#include "roulette/ui/game3screen.h"
#include "roulette/ui/game4screen.h"
#include "wheel/ui/wheelscreen.h"

namespace tarvo {

// The one place a game screen is attached to its lobby card, in card order (Game1..Game4).
// An empty factory leaves the card reading "Coming Soon".
void installGameScreens(RouletteEngines &roulette)
{
    setGameScreens({
        [] { return new Game1Screen; },
        [] { return new Game2Screen; },
        [&roulette] { return new Game3Screen(roulette.engine<Game3>()); },
        [&roulette] { return new game4Screen(roulette.engine<Game4>()); },
    });
}

} // namespace tarvo
