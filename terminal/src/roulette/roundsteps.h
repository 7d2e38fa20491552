#pragma once

#include "core/games.h"
#include "roulette/flowtraits.h"

#include <array>
#include <type_traits>

namespace tarvo {

// What a roulette round does at a countdown value, one step each.
enum class RouletteStep {
    TickSound,        // the timer tick
    CheckResult,      // last results, draw time, last-bet check, the winning number blinks
    ReleaseLock,      // betting reopens (unless a ticket waits for its check)
    LockOutsideBetting,
    DiscardPrevious,  // the previous bets of an earlier round are dropped
    AutoBetOk,        // unconfirmed stakes are confirmed 11 seconds before the draw
    StopBetOkBlink,
    HideControls,
    ShowControls,
    Spin,             // the wheel goes to this round's number
    ShowWheelOverlay,
    HideWheelOverlay,
    HideTableOverlay,
};

struct RouletteStepRow {
    int from; // the step runs for from <= c <= to
    int to;
    RouletteStep step;
    constexpr bool at(int c) const { return c >= from && c <= to; }
};

inline constexpr int kAnyCount = 1000;

// Each countdown value's steps, in the order they run: the countdown listener's, then the overlay
// listener's. The order is this table's, never the order in which views were built.
template <class G>
constexpr auto rouletteSteps()
{
    using S = RouletteStep;
    using T = RouletteFlowTraits<G>;
    if constexpr (std::is_same_v<G, Game3>) {
        return std::array{
            RouletteStepRow{3, 51, S::TickSound},
            RouletteStepRow{T::checkAt, T::checkAt, S::CheckResult},
            RouletteStepRow{54, 54, S::ReleaseLock},
            RouletteStepRow{-kAnyCount, T::lockBelow - 1, S::LockOutsideBetting},
            RouletteStepRow{55, kAnyCount, S::LockOutsideBetting},
            RouletteStepRow{T::discardAt, T::discardAt, S::DiscardPrevious},
            RouletteStepRow{11, 11, S::AutoBetOk},
            RouletteStepRow{0, 0, S::Spin},
            RouletteStepRow{1, 1, S::ShowWheelOverlay},
            RouletteStepRow{52, 52, S::HideWheelOverlay},
            RouletteStepRow{-kAnyCount, 9, S::HideTableOverlay},
        };
    } else {
        return std::array{
            RouletteStepRow{3, 51, S::TickSound},
            RouletteStepRow{T::checkAt, T::checkAt, S::CheckResult},
            RouletteStepRow{-kAnyCount, T::lockBelow - 1, S::LockOutsideBetting},
            RouletteStepRow{55, kAnyCount, S::LockOutsideBetting},
            RouletteStepRow{T::discardAt, T::discardAt, S::DiscardPrevious},
            RouletteStepRow{11, 11, S::AutoBetOk},
            RouletteStepRow{10, 10, S::StopBetOkBlink},
            RouletteStepRow{T::hideControlsAt, T::hideControlsAt, S::HideControls},
            RouletteStepRow{T::showControlsAt, T::showControlsAt, S::ShowControls},
            RouletteStepRow{0, 0, S::Spin},
            RouletteStepRow{1, 1, S::ShowWheelOverlay},
            RouletteStepRow{52, 52, S::HideWheelOverlay},
            RouletteStepRow{-kAnyCount, 9, S::HideTableOverlay},
        };
    }
}

} // namespace tarvo
