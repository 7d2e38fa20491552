#pragma once

#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace tarvo {

using GameScreenFactory = std::function<QWidget *()>;

// One lobby card: the title (kept, not shown), its picture, and the screen it opens.
// A card without a screen reads "Coming Soon" and does nothing when tapped.
struct GameCardEntry {
    QString title;
    QString image;
    GameScreenFactory screen;
};

// The screens of Game1..Game4 in card order. The lobby never includes a game: the application
// hands the factories over before the first lobby is built. Missing or empty ones stay "Coming Soon".
void setGameScreens(std::vector<GameScreenFactory> screens);

// The four cards in their fixed order.
std::vector<GameCardEntry> gameCardEntries();

} // namespace tarvo
