/*
 * Builds each roulette game's six chips once, pairing the values 10 to 2000 rupees with the images
 * "Coin 1.png" to "Coin 6.png" under the game's asset folder.
 */
#include "roulette/chipitem.h"

namespace tarvo {

namespace {
QList<ChipItem> chipsIn(QLatin1StringView folder)
{
    static constexpr int values[] = {10, 50, 100, 500, 1000, 2000};
    QList<ChipItem> chips;
    for (int i = 0; i < 6; ++i)
        chips.append({values[i], QStringLiteral("%1Coin %2.png").arg(folder).arg(i + 1)});
    return chips;
}
} // namespace

template <class G>
const QList<ChipItem> &rouletteChips()
{
    // A function-local static, built on the first call; later calls return the same list.
    static const QList<ChipItem> chips = chipsIn(G::assetFolder);
    return chips;
}

template const QList<ChipItem> &rouletteChips<Game3>();
template const QList<ChipItem> &rouletteChips<Game4>();

} // namespace tarvo
