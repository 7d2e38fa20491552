#pragma once

#include "core/games.h"
#include "roulette/betmap.h"

#include <optional>
#include <set>

namespace tarvo {

// What a roulette table shows of the bets. Compared by content: emitting an equal state
// notifies nobody.
template <class G>
struct RouletteBetState {
    int selectedIndex = 0;    // -1: no chip selected
    int selectedAmount = 10;  // the selected chip's value; 0: every bet operation does nothing
    BetMap numberBets;        // bet key -> rupees
    std::set<int> pressedNumbers; // highlighted numbers (press and winning-number blink)

    struct Changes {
        std::optional<int> selectedIndex = {};
        std::optional<int> selectedAmount = {};
        std::optional<BetMap> numberBets = {};
        std::optional<std::set<int>> pressedNumbers = {};
    };

    // A copy with the given fields replaced: state.copyWith({.numberBets = bets}).
    RouletteBetState copyWith(Changes c) const
    {
        RouletteBetState next = *this;
        if (c.selectedIndex)
            next.selectedIndex = *c.selectedIndex;
        if (c.selectedAmount)
            next.selectedAmount = *c.selectedAmount;
        if (c.numberBets)
            next.numberBets = std::move(*c.numberBets);
        if (c.pressedNumbers)
            next.pressedNumbers = std::move(*c.pressedNumbers);
        return next;
    }

    bool operator==(const RouletteBetState &) const = default;
};

using Game3State = RouletteBetState<Game3>;
using game4State = RouletteBetState<Game4>;

} // namespace tarvo
