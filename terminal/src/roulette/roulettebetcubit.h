#pragma once

#include "core/cubit.h"
#include "round/tablestakes.h"
#include "core/timersource.h"
#include "roulette/amountmap.h"
#include "roulette/roulettebetstate.h"
#include "roulette/roulettetraits.h"

#include <QList>
#include <QString>

#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <optional>

namespace tarvo {

class BalanceCubit;

// Press-and-hold timing of the bet spots, and the winning-number blink.
inline constexpr std::chrono::milliseconds kBetPressDelay{200};
inline constexpr std::chrono::milliseconds kBetRepeatInterval{100};
inline constexpr std::chrono::milliseconds kWinBlinkInterval{500};

// The stakes on a roulette table before they are confirmed as a ticket. Every chip is taken
// from the session balance at once (through BalanceCubit) and reported as a live bet delta.
template <class G>
class RouletteBetCubit : public Cubit<RouletteBetState<G>, true> {
    using Traits = RouletteTraits<G>;

public:
    using State = RouletteBetState<G>;

    // The timers of the press delays, repeats and blink come from `timers` (virtual time in tests).
    explicit RouletteBetCubit(BalanceCubit &balance, TimerSource &timers = realTimerSource());
    ~RouletteBetCubit() override;

    // Chip selection.
    void toggleIndex(int index);
    void selectByIndex(int index);

    // Placing bets.
    void placeBet(int key, int amount, bool markAsNewAction = true);
    void placeOneTapBet(const QList<int> &numbers);
    void onNumberLongPressStart(const QList<int> &numbers);
    void startContinuousIncrement(const QList<int> &numbers);
    void stopIncrementing();
    void splitBet(int a, int b);
    void trioBet(const QList<int> &numbers);
    void quadBet(const QList<int> &numbers);
    void groupBet(int groupId);
    std::optional<int> computeTrioKey(const QList<int> &numbers) const;
    std::optional<int> computeQuadKey(const QList<int> &numbers) const;

    // Press and hold of the combination spots: a chip at once, then one every repeat
    // interval once the press delay has passed, until release.
    void handleSplitTapDown(int a, int b);
    void handleTrioTapDown(const QList<int> &numbers);
    void handleQuadTapDown(const QList<int> &numbers);
    void handleGroupTapDown(int groupId);
    void handleSplitTapUp();
    void handleTrioTapUp();
    void handleQuadTapUp();
    void handleGroupTapUp();
    void startContinuousSplitIncrement(int key);
    void startContinuousTrioIncrement(int key);
    void startContinuousQuadIncrement(int key);
    void startContinuousGroupIncrement(int key);
    void stopSplitIncrementing();
    void stopTrioIncrementing();
    void stopQuadIncrementing();
    void stopGroupIncrementing();

    // The stake check of placeBet: balance, and the per-number limit counting the share of
    // every bet that covers a number.
    bool canPlaceBet(int key, int amount) const
        requires Traits::perNumberLimit;
    std::map<int, double> decodeKeyToAmounts(int key, int amount) const
        requires Traits::perNumberLimit;
    int getGroupDisplayedAmount(int groupId) const
        requires Traits::tableInteraction;

    // Highlights and the winning-number blink.
    void pressNumberDown(int n);
    void pressNumberUp(int n);
    void pressNumbersDown(const QList<int> &numbers);
    void pressNumbersUp(const QList<int> &numbers);
    void startNewInteraction()
        requires Traits::tableInteraction;
    void startBlink(int n)
        requires(!Traits::blinkByText);
    void startBlink(const QString &number)
        requires Traits::blinkByText;
    void stopAllBlink();
    const std::set<int> &blinkingNumbers() const { return blinkingNumbers_; }
    bool isBlinking() const { return blinkTimer_->isActive(); }

    // Undo, repeat and reset.
    bool previousCancel();
    std::optional<int> lastActionKey() const { return lastActionKey_; }
    bool hasNewAction() const { return hasNewAction_; }
    void resetState();
    void resetStateAfterBetPlace();
    void saveCurrentPreviousBets();
    void restorePreviousBets();
    void clearPreviousBets();
    int getTotalPreviousBetsAmount() const;
    const std::optional<BetMap> &previousBets() const { return previousBets_; }
    void stopAllInteractionTimers();
    void close();
    bool isClosed() const { return closed_; }
    // Where the table stands towards the backend (sent as a ticket or not).
    TableStakes &stakes() { return stakes_; }
    const TableStakes &stakes() const { return stakes_; }

    // Amount maps.
    NumberAmounts getNumberAmountsMap() const;
    NumberAmounts getNumberAmountsMap(const BetMap &source) const;

private:
    enum HoldKind { SplitHold, TrioHold, QuadHold, GroupHold, HoldKinds };
    struct Hold {
        std::unique_ptr<SourceTimer> delay;
        std::unique_ptr<SourceTimer> repeat;
        int key = 0;
    };

    void update(State next);
    void setBalance(double balance);
    void sendDelta(const BetMap &bets, const char *type) const;
    void handleTapDown(HoldKind kind, int key);
    void handleTapUp(HoldKind kind);
    void startContinuous(HoldKind kind, int key);
    void stopHold(HoldKind kind);
    void stopBetTimers();
    void blinkTick();
    bool bettingClosed() const;
    void delayTick(HoldKind kind);
    void repeatTick(HoldKind kind);
    void straightTick();
    void addBlink(int n);
    void dropTable();

    BalanceCubit &balance_;
    std::optional<BetMap> previousBets_;
    std::optional<int> lastActionKey_;
    bool hasNewAction_ = false;
    std::set<int> blinkingNumbers_;
    std::unique_ptr<SourceTimer> blinkTimer_;
    std::array<Hold, HoldKinds> holds_;
    std::unique_ptr<SourceTimer> straightRepeat_;
    QList<int> straightNumbers_;
    bool closed_ = false;
    TableStakes stakes_;
};

using Game3Cubit = RouletteBetCubit<Game3>;
using game4Cubit = RouletteBetCubit<Game4>;

extern template class RouletteBetCubit<Game3>;
extern template class RouletteBetCubit<Game4>;

} // namespace tarvo
