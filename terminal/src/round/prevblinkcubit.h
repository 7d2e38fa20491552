/*
 * Per-game blink flag for the Previous Bet button, held as a two-alternative variant inside a
 * Cubit: the Initial alternative means no blink and the Loaded one means blink.
 * initializePrevBlink and resetPrevBlink switch between them, and isBlinking reads which
 * alternative is current. The aliases at the end give each game its own cubit type.
 */
#pragma once

#include "core/cubit.h"
#include "core/games.h"

#include <variant>

namespace tarvo {

// Whether the Previous Bet button blinks (the last ticket's bets can be placed again).
// Every emission notifies, also an equal one.
template <class G>
struct PrevBlinkStateInitial {};
// Empty tags; G only makes each game's states distinct types.
template <class G>
struct PrevBlinkStateLoaded {};

template <class G>
class PrevBlinkCubit : public Cubit<std::variant<PrevBlinkStateInitial<G>, PrevBlinkStateLoaded<G>>> {
public:
    using State = std::variant<PrevBlinkStateInitial<G>, PrevBlinkStateLoaded<G>>;

    // A new cubit starts not blinking.
    PrevBlinkCubit() : Cubit<State>(PrevBlinkStateInitial<G>{}) {}

    void initializePrevBlink() { this->emit(PrevBlinkStateLoaded<G>{}); }
    void resetPrevBlink() { this->emit(PrevBlinkStateInitial<G>{}); }
    // Only the alternative matters, since the states carry no data.
    bool isBlinking() const { return std::holds_alternative<PrevBlinkStateLoaded<G>>(this->state()); }
};

using Game1PrevBlinkCubit = PrevBlinkCubit<Game1>;
using Game1PrevBlinkStateInitial = PrevBlinkStateInitial<Game1>;
using Game1PrevBlinkStateLoaded = PrevBlinkStateLoaded<Game1>;
using Game2PrevBlinkCubit = PrevBlinkCubit<Game2>;
using Game2PrevBlinkStateInitial = PrevBlinkStateInitial<Game2>;
using Game2PrevBlinkStateLoaded = PrevBlinkStateLoaded<Game2>;
using Game3PrevBlinkCubit = PrevBlinkCubit<Game3>;
using Game3PrevBlinkStateInitial = PrevBlinkStateInitial<Game3>;
using Game3PrevBlinkStateLoaded = PrevBlinkStateLoaded<Game3>;
using game4PrevBlinkCubit = PrevBlinkCubit<Game4>;
using game4PrevBlinkStateInitial = PrevBlinkStateInitial<Game4>;
using game4PrevBlinkStateLoaded = PrevBlinkStateLoaded<Game4>;

} // namespace tarvo
