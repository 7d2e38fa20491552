/*
 * Keeps the game screen factories in a function-local static and joins them with the fixed card
 * list by position.
 */
#include "lobby/ui/gamecards.h"

namespace tarvo {

namespace {
std::vector<GameScreenFactory> &screens()
{
    static std::vector<GameScreenFactory> value;
    return value;
}
} // namespace

void setGameScreens(std::vector<GameScreenFactory> factories) { screens() = std::move(factories); }

std::vector<GameCardEntry> gameCardEntries()
{
    std::vector<GameCardEntry> cards{
        {QStringLiteral("Game 1"), QStringLiteral("assets/game1/final_ui.jpg"), nullptr},
        {QStringLiteral("Game 2"), QStringLiteral("assets/game2/Game 2.png"), nullptr},
        {QStringLiteral("Game 3"), QStringLiteral("assets/game3/finalscreen.png"), nullptr},
        {QStringLiteral("Game 4"), QStringLiteral("assets/game4/finalscreen.png"), nullptr},
    };
    // Factory i goes to card i: extra factories are ignored and cards past the last factory keep a
    // null screen.
    for (size_t i = 0; i < cards.size() && i < screens().size(); ++i)
        cards[i].screen = screens()[i];
    return cards;
}

} // namespace tarvo
