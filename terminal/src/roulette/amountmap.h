#pragma once

#include "roulette/betmap.h"
#include "round/numberamounts.h"

#include <QString>

#include <map>
#include <vector>

namespace tarvo {

inline constexpr qint64 kUnitsPerRupee = 10000000; // ten-millionths

// The integer sharing of the ticket: units per number, indexed by number (0 … highest), each bet
// split evenly over its numbers with the remainder to the first.
template <class G>
std::vector<qint64> numberUnits(const BetMap &source);

// How the stakes of `source` are shared over the numbers they cover (the game's rule).
template <class G>
NumberAmounts numberAmounts(const BetMap &source);

// How one bet of `amount` on `key` is shared: amount ÷ count on each covered number.
template <class G>
std::map<int, double> keyShares(int key, int amount);

} // namespace tarvo
