#pragma once

#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace tarvo {

// One lobby card: the title (kept, not shown), its picture, and the screen it opens.
// A card without a screen reads "Coming Soon" and does nothing when tapped.
struct GameCardEntry {
    QString title;
    QString image;
    std::function<QWidget *()> screen;
};

// The four cards in their fixed order.
std::vector<GameCardEntry> gameCardEntries();

} // namespace tarvo
