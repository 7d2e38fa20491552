#pragma once

#include "core/games.h"

#include <QLatin1StringView>

namespace tarvo {

// What sets the two roulette games apart. Everything else of the family is shared.
template <class G>
struct RouletteTraits;

template <>
struct RouletteTraits<Game3> {
    static constexpr int highestNumber = 36;
    static constexpr bool zeroLineGroups = false; // group ids 2001-2008
    // Stake check against 5000 per number (canPlaceBet, decodeKeyToAmounts).
    static constexpr bool perNumberLimit = true;
    static constexpr int numberLimit = 5000;
    // Shares in integer ten-millionths, remainder to the first number.
    static constexpr bool integerShares = true;
    // The table calls startNewInteraction and reads getGroupDisplayedAmount.
    static constexpr bool tableInteraction = true;
    // startBlink takes the winning number as text ("00" is 37).
    static constexpr bool blinkByText = false;
    // stopAllBlink drops every highlight, not only the blinking numbers.
    static constexpr bool stopBlinkClearsAll = true;
    static constexpr QLatin1StringView overlayOptionKey{"game3_overlay_option"};
    // Registration: the overlay containers are registered only for Game4, and the two games
    // list their overlay options in opposite orders.
    static constexpr bool registersOverlays = false;
    static constexpr bool wheelOptionFirst = false;
};

template <>
struct RouletteTraits<Game4> {
    static constexpr int highestNumber = 37; // 00
    static constexpr bool zeroLineGroups = true;
    static constexpr bool perNumberLimit = false;
    static constexpr int numberLimit = 0;
    static constexpr bool integerShares = false;
    static constexpr bool tableInteraction = false;
    static constexpr bool blinkByText = true;
    static constexpr bool stopBlinkClearsAll = false;
    static constexpr QLatin1StringView overlayOptionKey{"game4_overlay_option"};
    static constexpr bool registersOverlays = true;
    static constexpr bool wheelOptionFirst = true;
};

// 00 is the number 37 inside the terminal.
inline constexpr int kDoubleZero = 37;

} // namespace tarvo
