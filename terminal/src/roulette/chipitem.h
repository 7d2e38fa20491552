#pragma once

#include "core/games.h"

#include <QList>
#include <QString>

namespace tarvo {

// One selectable chip; its index in the game's chip list is its selection index.
struct ChipItem {
    int value = 0;     // rupees
    QString imagePath; // asset path
    bool operator==(const ChipItem &) const = default;
};

// The six chips of a roulette game, in selection order.
template <class G>
const QList<ChipItem> &rouletteChips();

} // namespace tarvo
