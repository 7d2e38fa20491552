#pragma once

#include "core/games.h"

#include <chrono>

namespace tarvo {

inline constexpr std::chrono::milliseconds kBetOkBusyTime{3000};

// Sets `betOkBusy` of game G and clears it kBetOkBusyTime later. The release belongs to the
// game, not to a screen: it comes also when the screen has been left meanwhile.
template <class G>
void markBetOkBusy();
// Clears `betOkBusy` now (a refused ticket may be sent again at once).
template <class G>
void releaseBetOkBusy();

} // namespace tarvo
