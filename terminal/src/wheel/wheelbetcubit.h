#pragma once

#include "core/cubit.h"
#include "core/games.h"
#include "round/tablestakes.h"
#include "round/wheelbets.h"

#include <QString>

#include <functional>
#include <optional>
#include <variant>

namespace tarvo {

class BalanceCubit;

// What a wheel game has staked before the ticket is sent. Plain value: every emission notifies.
template <WheelGame G>
struct WheelBetState {
    WheelBets bets;
    int totalAmount = 0;
    int currentChipValue = 10;
    std::optional<QString> lastClickedChip; // the number that received the last chip
    WheelBets prevBets;                     // the stakes of the last Bet OK

    // Named changes for copyWith; a field left empty keeps its value.
    struct Changes {
        std::optional<WheelBets> bets = std::nullopt;
        std::optional<int> totalAmount = std::nullopt;
        std::optional<int> currentChipValue = std::nullopt;
        std::optional<QString> lastClickedChip = std::nullopt;
        std::optional<WheelBets> prevBets = std::nullopt;
    };
    WheelBetState copyWith(Changes changes) const
    {
        WheelBetState next = *this;
        if (changes.bets)
            next.bets = std::move(*changes.bets);
        if (changes.totalAmount)
            next.totalAmount = *changes.totalAmount;
        if (changes.currentChipValue)
            next.currentChipValue = *changes.currentChipValue;
        if (changes.lastClickedChip)
            next.lastClickedChip = std::move(changes.lastClickedChip);
        if (changes.prevBets)
            next.prevBets = std::move(*changes.prevBets);
        return next;
    }

    bool operator==(const WheelBetState &other) const = default;
};

// The bet model of a wheel game. Keeps the session balance in step with the stakes and reports
// every change of the stakes as a live bet delta.
template <WheelGame G>
class WheelBetCubit : public Cubit<WheelBetState<G>> {
public:
    using State = WheelBetState<G>;

    static constexpr int kMaxStakePerNumber = 5000;

    // `stopHoldSound` is called when a held number's repeat is refused by a limit.
    explicit WheelBetCubit(BalanceCubit &balance, std::function<void()> stopHoldSound = {});

    void placeBet(const QString &number);
    void placeLongBet(const QString &number);
    void selectChip(int value);
    void cancelPrevious();
    void clearBets();
    void restorePrevBets();
    WheelBets betOk();
    void clearCurrentBetsAfterBetOk();
    void clearPrevBets();
    int getTotalPrevAmount() const;

    // Where the table stands towards the backend (sent as a ticket or not).
    TableStakes &stakes() { return stakes_; }
    const TableStakes &stakes() const { return stakes_; }

private:
    enum class Placement { Placed, Closed, OverLimit };
    Placement place(const QString &number);
    void setBalance(double balance);
    void dropTable();

    BalanceCubit &balance_;
    std::function<void()> stopHoldSound_;
    TableStakes stakes_;
};

extern template class WheelBetCubit<Game1>;
extern template class WheelBetCubit<Game2>;

using Game1BetState = WheelBetState<Game1>;
using Game2BetState = WheelBetState<Game2>;
using Game1Betcubit = WheelBetCubit<Game1>;
using Game2Betcubit = WheelBetCubit<Game2>;

} // namespace tarvo
