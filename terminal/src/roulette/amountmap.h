#pragma once

#include "roulette/betmap.h"
#include "round/numberamounts.h"

#include <QString>

#include <map>

namespace tarvo {

// How the stakes of `source` are shared over the numbers they cover (the game's rule).
template <class G>
NumberAmounts numberAmounts(const BetMap &source);

// How one bet of `amount` on `key` is shared: amount ÷ count on each covered number.
template <class G>
std::map<int, double> keyShares(int key, int amount);

} // namespace tarvo
