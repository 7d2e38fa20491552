#include "app/ui/gamescreens.h"

#include "app/roundengines.h"
#include "lobby/ui/gamecards.h"
#include "roulette/ui/game3screen.h"
#include "roulette/ui/game4screen.h"
#include "wheel/ui/wheelscreen.h"
#include "roulette/rouletteroundengine.h"
#include "wheel/wheelroundengine.h"

namespace tarvo {

// The one place a game screen is attached to its lobby card, in card order (Game1..Game4).
// An empty factory leaves the card reading "Coming Soon".
void installGameScreens(RoundEngines &engines)
{
    setGameScreens({
        [&engines] { return new Game1Screen(engines.wheel<Game1>()); },
        [&engines] { return new Game2Screen(engines.wheel<Game2>()); },
        [&engines] { return new Game3Screen(engines.roulette<Game3>()); },
        [&engines] { return new game4Screen(engines.roulette<Game4>()); },
    });
}

} // namespace tarvo
