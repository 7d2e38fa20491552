#pragma once

#include "core/games.h"

#include <QString>

namespace tarvo {

class WheelBets;
class NumberAmounts;

// How the round services of one game differ from the others.
template <class G>
struct RoundTraits;

template <>
struct RoundTraits<Game1> {
    using WinningNumber = int;
    using Bets = WheelBets;
    static constexpr bool heldResult = false;  // the feed reads the game block store
    static constexpr bool setsTicketConfirmed = true;
};

template <>
struct RoundTraits<Game2> : RoundTraits<Game1> {};

template <>
struct RoundTraits<Game3> {
    using WinningNumber = int;
    using Bets = NumberAmounts;
    static constexpr bool heldResult = true;
    static constexpr bool setsTicketConfirmed = false;
};

template <>
struct RoundTraits<Game4> {
    using WinningNumber = QString; // "00" stays apart from "0"
    using Bets = NumberAmounts;
    static constexpr bool heldResult = true;
    static constexpr bool setsTicketConfirmed = true;
};

} // namespace tarvo
