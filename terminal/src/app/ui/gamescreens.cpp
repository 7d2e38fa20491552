#include "app/ui/gamescreens.h"

#include "lobby/ui/gamecards.h"

namespace tarvo {

// The one place a game screen is attached to its lobby card, in card order (Game1..Game4).
// An empty factory leaves the card reading "Coming Soon".
void installGameScreens()
{
    setGameScreens({
        nullptr, // Game1
        nullptr, // Game2
        nullptr, // Game3
        nullptr, // Game4
    });
}

} // namespace tarvo
