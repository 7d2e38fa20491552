#include "session/ui/gamecards.h"

#include "wheel/ui/wheelscreen.h"

namespace tarvo {

std::vector<GameCardEntry> gameCardEntries()
{
    // A game screen is attached by giving its card a factory, e.g. [] { return new Game1Screen; }.
    return {
        {QStringLiteral("Game 1"), QStringLiteral("assets/game1/final_ui.jpg"), [] { return new Game1Screen; }},
        {QStringLiteral("Game 2"), QStringLiteral("assets/game2/Game 2.png"), [] { return new Game2Screen; }},
        {QStringLiteral("Game 3"), QStringLiteral("assets/game3/finalscreen.png"), nullptr},
        {QStringLiteral("Game 4"), QStringLiteral("assets/game4/finalscreen.png"), nullptr},
    };
}

} // namespace tarvo
