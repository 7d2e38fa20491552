/*
 * Keeps a roulette table's unconfirmed stakes in a RouletteBetState, taking each chip from the
 * session balance through BalanceCubit and reporting each change to the live bet socket as an
 * "add" or "subtract" delta. Every chip goes through placeBet, whether from a tap, a one-tap bet
 * on several numbers, or a press and hold, where a single delay timer starts a repeat timer that
 * places one chip per tick. Undo, reset and restore of previous bets give stakes back or charge
 * them and send the matching deltas. Placing, undo, reset and restore do nothing once TableStakes
 * reports the table as no longer open, and after close() no state is emitted.
 */
#include "roulette/roulettebetcubit.h"

#include "core/session.h"
#include "net/livebetsocketservice.h"
#include "roulette/betkeys.h"
#include "roulette/chipitem.h"
#include "account/balancecubit.h"

namespace tarvo {

// stakes_ receives the balance, a reading of the current table total and dropTable as its
// callback; what it does with them is TableStakes' own.
template <class G>
RouletteBetCubit<G>::RouletteBetCubit(BalanceCubit &balance, TimerSource &timers)
    : Cubit<State, true>(State{}),
      balance_(balance),
      stakes_(balance, [this] { return double(this->state().numberBets.total()); }, [this] { dropTable(); })
{
    // Each timer is created once and owned here; its callback captures this, so the unique_ptr
    // members end with the cubit.
    blinkTimer_ = timers.createTimer([this] { blinkTick(); });
    straightRepeat_ = timers.createTimer([this] { straightTick(); });
    // One delay timer and one repeat timer per HoldKind (split, trio, quad, group); each callback
    // carries its kind, so a tick reads the key of its own hold.
    for (int kind = 0; kind < HoldKinds; ++kind) {
        holds_[kind].delay = timers.createTimer([this, kind] { delayTick(HoldKind(kind)); });
        holds_[kind].repeat = timers.createTimer([this, kind] { repeatTick(HoldKind(kind)); });
    }
}

template <class G>
RouletteBetCubit<G>::~RouletteBetCubit() = default;

// ---- chips ----

template <class G>
void RouletteBetCubit<G>::toggleIndex(int index)
{
    // Tapping the selected chip again deselects it: index -1 and amount 0, so every bet operation
    // that checks selectedAmount returns early.
    if (index == this->state().selectedIndex)
        update(this->state().copyWith({.selectedIndex = -1, .selectedAmount = 0}));
    else
        selectByIndex(index);
}

template <class G>
void RouletteBetCubit<G>::selectByIndex(int index)
{
    const auto &chips = rouletteChips<G>();
    // An index outside the chip list leaves the selection as it was; with 6 chips, both -1 and 6
    // return here.
    if (index < 0 || index >= chips.size())
        return;
    update(this->state().copyWith({.selectedIndex = index, .selectedAmount = chips[index].value}));
}

// ---- placing ----

template <class G>
void RouletteBetCubit<G>::placeBet(int key, int amount, bool markAsNewAction)
{
    // A negative stake would pay out; no spot passes one. A sent table takes no more chips.
    if (closed_ || amount <= 0 || !stakes_.isOpen())
        return;
    // Games with a per-number limit check balance and that limit; the others only the balance,
    // where an equal balance passes (balance 10, chip 10 leaves 0).
    if constexpr (Traits::perNumberLimit) {
        if (!canPlaceBet(key, amount))
            return;
    } else {
        if (session().balance < amount)
            return;
    }
    // The balance is lowered before the new map is emitted and the delta sent; a refused chip
    // changes neither the balance nor the state and sends nothing.
    setBalance(session().balance - amount);
    BetMap bets = this->state().numberBets;
    bets.add(key, amount);
    // Repeat ticks pass false, so the undo target stays the key set when the press began.
    if (markAsNewAction) {
        lastActionKey_ = key;
        hasNewAction_ = true;
    }
    update(this->state().copyWith({.numberBets = std::move(bets)}));
    // The delta carries only this chip, not the whole table: a 10 chip on key 17 sends {17: 10}
    // expanded through numberAmounts.
    sendDelta(BetMap{{key, amount}}, "add");
}

template <class G>
void RouletteBetCubit<G>::placeOneTapBet(const QList<int> &numbers)
{
    // Only the last number becomes the undo target; it is set before the loop, so it holds even
    // when every chip is refused.
    const int amount = this->state().selectedAmount;
    if (amount == 0 || numbers.isEmpty())
        return;
    const int last = numbers.last();
    lastActionKey_ = last;
    hasNewAction_ = true;
    for (int n : numbers)
        placeBet(n, amount, n == last);
}

template <class G>
void RouletteBetCubit<G>::onNumberLongPressStart(const QList<int> &numbers)
{
    if (this->state().selectedAmount == 0 || numbers.isEmpty())
        return;
    // No chip is placed here: the first ones arrive on the first repeat tick, one interval later.
    startContinuousIncrement(numbers);
    lastActionKey_ = numbers.last();
    hasNewAction_ = true;
}

template <class G>
void RouletteBetCubit<G>::startContinuousIncrement(const QList<int> &numbers)
{
    if (this->state().selectedAmount == 0 || numbers.isEmpty())
        return;
    // Stopping first makes a new press replace the earlier numbers and restart the interval
    // instead of running a second series.
    straightRepeat_->stop();
    straightNumbers_ = numbers;
    straightRepeat_->start(kBetRepeatInterval, true);
}

template <class G>
void RouletteBetCubit<G>::stopIncrementing()
{
    straightRepeat_->stop();
}

template <class G>
void RouletteBetCubit<G>::splitBet(int a, int b)
{
    if (this->state().selectedAmount == 0)
        return;
    placeBet(splitKey(a, b), this->state().selectedAmount);
}

template <class G>
void RouletteBetCubit<G>::trioBet(const QList<int> &numbers)
{
    // No key comes back when the numbers form no trio, and then nothing is placed.
    const auto key = computeTrioKey(numbers);
    if (this->state().selectedAmount == 0 || !key)
        return;
    placeBet(*key, this->state().selectedAmount);
}

template <class G>
void RouletteBetCubit<G>::quadBet(const QList<int> &numbers)
{
    const auto key = computeQuadKey(numbers);
    if (this->state().selectedAmount == 0 || !key)
        return;
    placeBet(*key, this->state().selectedAmount);
}

template <class G>
void RouletteBetCubit<G>::groupBet(int groupId)
{
    if (this->state().selectedAmount == 0)
        return;
    placeBet(groupKey(groupId), this->state().selectedAmount);
}

template <class G>
std::optional<int> RouletteBetCubit<G>::computeTrioKey(const QList<int> &numbers) const
{
    return trioKey(numbers);
}

template <class G>
std::optional<int> RouletteBetCubit<G>::computeQuadKey(const QList<int> &numbers) const
{
    return quadKey(numbers);
}

// ---- press and hold ----

template <class G>
void RouletteBetCubit<G>::handleTapDown(HoldKind kind, int key)
{
    if (this->state().selectedAmount == 0)
        return;
    // A new tap-down of the same kind ends the timers of that kind's earlier hold; holds of other
    // kinds go on.
    stopHold(kind);
    holds_[kind].key = key;
    placeBet(key, this->state().selectedAmount, true);
    // The spot is the undo target even when the chip was refused.
    lastActionKey_ = key;
    hasNewAction_ = true;
    // When this delay fires before the release, delayTick starts the repeat timer.
    holds_[kind].delay->start(kBetPressDelay, false);
}

template <class G>
void RouletteBetCubit<G>::handleTapUp(HoldKind kind)
{
    Hold &hold = holds_[kind];
    // While the delay still runs the press was short and no repeat has started; otherwise the
    // repeat timer is stopped as well.
    if (hold.delay->isActive())
        hold.delay->stop(); // a short tap: exactly one chip
    else
        stopHold(kind);
}

template <class G>
void RouletteBetCubit<G>::startContinuous(HoldKind kind, int key)
{
    if (this->state().selectedAmount == 0)
        return;
    // The key passed here replaces the hold's key, so later ticks stake on it.
    Hold &hold = holds_[kind];
    hold.repeat->stop();
    hold.key = key;
    hold.repeat->start(kBetRepeatInterval, true);
}

template <class G>
void RouletteBetCubit<G>::stopHold(HoldKind kind)
{
    holds_[kind].delay->stop();
    holds_[kind].repeat->stop();
}

template <class G>
void RouletteBetCubit<G>::handleSplitTapDown(int a, int b)
{
    handleTapDown(SplitHold, splitKey(a, b));
}

template <class G>
void RouletteBetCubit<G>::handleTrioTapDown(const QList<int> &numbers)
{
    if (const auto key = computeTrioKey(numbers))
        handleTapDown(TrioHold, *key);
}

template <class G>
void RouletteBetCubit<G>::handleQuadTapDown(const QList<int> &numbers)
{
    if (const auto key = computeQuadKey(numbers))
        handleTapDown(QuadHold, *key);
}

template <class G>
void RouletteBetCubit<G>::handleGroupTapDown(int groupId)
{
    handleTapDown(GroupHold, groupKey(groupId));
}

template <class G>
void RouletteBetCubit<G>::handleSplitTapUp() { handleTapUp(SplitHold); }
template <class G>
void RouletteBetCubit<G>::handleTrioTapUp() { handleTapUp(TrioHold); }
template <class G>
void RouletteBetCubit<G>::handleQuadTapUp() { handleTapUp(QuadHold); }
template <class G>
void RouletteBetCubit<G>::handleGroupTapUp() { handleTapUp(GroupHold); }

template <class G>
void RouletteBetCubit<G>::startContinuousSplitIncrement(int key) { startContinuous(SplitHold, key); }
template <class G>
void RouletteBetCubit<G>::startContinuousTrioIncrement(int key) { startContinuous(TrioHold, key); }
template <class G>
void RouletteBetCubit<G>::startContinuousQuadIncrement(int key) { startContinuous(QuadHold, key); }
template <class G>
void RouletteBetCubit<G>::startContinuousGroupIncrement(int key) { startContinuous(GroupHold, key); }

// A spot still held when betting closes must not keep adding chips that the ticket already
// sent will never carry: the tick places nothing and ends the hold.
template <class G>
bool RouletteBetCubit<G>::bettingClosed() const
{
    // The flags are the round's flags for this game, set by the round engine; a pending Take
    // counts as closed too.
    const RoundFlags &flags = roundFlags<G>();
    return flags.betsLocked || flags.takePending;
}

template <class G>
void RouletteBetCubit<G>::delayTick(HoldKind kind)
{
    // Betting closed before the delay ran out: the hold ends without any repeat.
    if (bettingClosed()) {
        stopHold(kind);
        return;
    }
    startContinuous(kind, holds_[kind].key);
}

template <class G>
void RouletteBetCubit<G>::repeatTick(HoldKind kind)
{
    if (bettingClosed()) {
        stopHold(kind);
        return;
    }
    // Each tick reads the selected chip anew, so changing the chip during a hold changes the size
    // of the chips that follow.
    placeBet(holds_[kind].key, this->state().selectedAmount, false);
}

template <class G>
void RouletteBetCubit<G>::straightTick()
{
    if (bettingClosed()) {
        straightRepeat_->stop();
        return;
    }
    // Each tick places one chip on every held number; a refusal on one number does not stop the
    // others.
    for (int n : straightNumbers_)
        placeBet(n, this->state().selectedAmount, false);
}

template <class G>
void RouletteBetCubit<G>::stopSplitIncrementing() { stopHold(SplitHold); }
template <class G>
void RouletteBetCubit<G>::stopTrioIncrementing() { stopHold(TrioHold); }
template <class G>
void RouletteBetCubit<G>::stopQuadIncrementing() { stopHold(QuadHold); }
template <class G>
void RouletteBetCubit<G>::stopGroupIncrementing() { stopHold(GroupHold); }

template <class G>
void RouletteBetCubit<G>::stopBetTimers()
{
    straightRepeat_->stop();
    // Ends every hold and the straight repeat; the blink timer is left running.
    for (int kind = 0; kind < HoldKinds; ++kind)
        stopHold(HoldKind(kind));
}

// ---- stake check ----

template <class G>
bool RouletteBetCubit<G>::canPlaceBet(int key, int amount) const
    requires Traits::perNumberLimit
{
    if (session().balance < amount)
        return false;
    // The check runs on the map the ticket would carry, in its own units: a decimal sum of the
    // shares can pass at 5000 while the remainders of the integer sharing push a number past it.
    BetMap after = this->state().numberBets;
    after.add(key, amount);
    // The limit is in ticket units too: numberLimit rupees times kUnitsPerRupee, so a limit of
    // 5000 becomes 5000 * kUnitsPerRupee units.
    const std::vector<qint64> units = numberUnits<G>(after);
    const qint64 limit = qint64(Traits::numberLimit) * kUnitsPerRupee;
    // Only the numbers this key covers are checked; a number outside the units range is skipped.
    for (const auto &entry : decodeKeyToAmounts(key, amount)) {
        const int number = entry.first;
        if (number >= 0 && number < int(units.size()) && units[number] > limit)
            return false;
    }
    return true;
}

template <class G>
std::map<int, double> RouletteBetCubit<G>::decodeKeyToAmounts(int key, int amount) const
    requires Traits::perNumberLimit
{
    return keyShares<G>(key, amount);
}

template <class G>
int RouletteBetCubit<G>::getGroupDisplayedAmount(int groupId) const
    requires Traits::tableInteraction
{
    // The raw stake on the group key, not its shares across the covered numbers.
    return this->state().numberBets.value(groupKey(groupId));
}

// ---- highlights and blink ----

template <class G>
void RouletteBetCubit<G>::pressNumberDown(int n)
{
    // Returning early saves a copy; emitting an equal state would notify nobody anyway.
    if (this->state().pressedNumbers.count(n))
        return;
    auto pressed = this->state().pressedNumbers;
    pressed.insert(n);
    update(this->state().copyWith({.pressedNumbers = std::move(pressed)}));
}

template <class G>
void RouletteBetCubit<G>::pressNumberUp(int n)
{
    if (!this->state().pressedNumbers.count(n))
        return;
    auto pressed = this->state().pressedNumbers;
    pressed.erase(n);
    update(this->state().copyWith({.pressedNumbers = std::move(pressed)}));
}

template <class G>
void RouletteBetCubit<G>::pressNumbersDown(const QList<int> &numbers)
{
    auto pressed = this->state().pressedNumbers;
    for (int n : numbers)
        pressed.insert(n);
    // Emits only when a number was actually added.
    if (pressed != this->state().pressedNumbers)
        update(this->state().copyWith({.pressedNumbers = std::move(pressed)}));
}

template <class G>
void RouletteBetCubit<G>::pressNumbersUp(const QList<int> &numbers)
{
    auto pressed = this->state().pressedNumbers;
    for (int n : numbers)
        pressed.erase(n);
    if (pressed != this->state().pressedNumbers)
        update(this->state().copyWith({.pressedNumbers = std::move(pressed)}));
}

template <class G>
void RouletteBetCubit<G>::startNewInteraction()
    requires Traits::tableInteraction
{
    blinkingNumbers_.clear();
    blinkTimer_->stop();
    // A new interaction also drops the saved previous bets, so a later restore finds nothing.
    previousBets_.reset();
    update(this->state().copyWith({.pressedNumbers = std::set<int>{}}));
}

template <class G>
void RouletteBetCubit<G>::addBlink(int n)
{
    blinkingNumbers_.insert(n);
    // The timer starts only when idle, so numbers added later join the running phase and every
    // blinking number toggles on the same tick.
    if (!blinkTimer_->isActive())
        blinkTimer_->start(kWinBlinkInterval, true);
}

template <class G>
void RouletteBetCubit<G>::startBlink(int n)
    requires(!Traits::blinkByText)
{
    addBlink(n);
}

template <class G>
void RouletteBetCubit<G>::startBlink(const QString &number)
    requires Traits::blinkByText
{
    // "00" maps to kDoubleZero; text that is not an integer adds -1.
    if (number == QLatin1String("00")) {
        addBlink(kDoubleZero);
        return;
    }
    bool ok = false;
    const int n = number.toInt(&ok);
    addBlink(ok ? n : -1);
}

template <class G>
void RouletteBetCubit<G>::blinkTick()
{
    // Each blinking number flips in pressedNumbers: erase returns 0 when it was absent, and then
    // it is inserted. With {7} blinking, the set goes {} → {7} → {} every 500 ms, and a number the
    // player is pressing flips too.
    auto pressed = this->state().pressedNumbers;
    for (int n : blinkingNumbers_) {
        if (!pressed.erase(n))
            pressed.insert(n);
    }
    update(this->state().copyWith({.pressedNumbers = std::move(pressed)}));
}

template <class G>
void RouletteBetCubit<G>::stopAllBlink()
{
    // One mode clears every highlight, including numbers pressed by the player; the other removes
    // only the blinking numbers.
    if constexpr (Traits::stopBlinkClearsAll) {
        blinkingNumbers_.clear();
        blinkTimer_->stop();
        update(this->state().copyWith({.pressedNumbers = std::set<int>{}}));
    } else {
        auto pressed = this->state().pressedNumbers;
        for (int n : blinkingNumbers_)
            pressed.erase(n);
        update(this->state().copyWith({.pressedNumbers = std::move(pressed)}));
        blinkingNumbers_.clear();
        blinkTimer_->stop();
    }
}

// ---- undo, repeat, reset ----

template <class G>
bool RouletteBetCubit<G>::previousCancel()
{
    // One undo per action: hasNewAction_ is cleared below, so a second call returns false until a
    // chip is placed.
    if (closed_ || !hasNewAction_ || !lastActionKey_ || !stakes_.isOpen())
        return false;
    BetMap bets = this->state().numberBets;
    const int key = *lastActionKey_;
    // The whole stake on the key is taken back, not just the last chip: three 10 chips on key 17
    // return 30, and 30 is sent as "subtract".
    if (const auto amount = bets.take(key)) {
        setBalance(session().balance + *amount);
        update(this->state().copyWith({.numberBets = std::move(bets)}));
        sendDelta(BetMap{{key, *amount}}, "subtract");
    } else {
        // A key with nothing on it (its chip was refused) sends nothing and still counts as the
        // undo.
        update(this->state().copyWith({.numberBets = std::move(bets)}));
    }
    hasNewAction_ = false;
    lastActionKey_.reset();
    return true;
}

template <class G>
void RouletteBetCubit<G>::resetState()
{
    // Stakes the backend may hold are never given back here.
    if (closed_ || !stakes_.isOpen())
        return;
    stopBetTimers();
    lastActionKey_.reset();
    hasNewAction_ = false;
    // Copied before State{} replaces the state; State{} also resets the chip to index 0 and 10 and
    // clears the highlights.
    const BetMap bets = this->state().numberBets;
    const int total = bets.total();
    if (total > 0)
        setBalance(session().balance + total);
    if (!bets.isEmpty())
        sendDelta(bets, "subtract");
    update(State{});
}

template <class G>
void RouletteBetCubit<G>::resetStateAfterBetPlace()
{
    // Runs even on a sent table; the refund happens only while the stakes are open.
    stopBetTimers();
    lastActionKey_.reset();
    hasNewAction_ = false;
    // Stakes never sent go back to the balance, once.
    const BetMap bets = this->state().numberBets;
    if (stakes_.isOpen() && bets.total() > 0) {
        setBalance(session().balance + bets.total());
        sendDelta(bets, "subtract");
    }
    update(State{});
    stakes_.cleared();
}

template <class G>
void RouletteBetCubit<G>::dropTable()
{
    // Called by TableStakes: the bets go without refund or delta, and the chip selection and
    // highlights stay.
    stopBetTimers();
    lastActionKey_.reset();
    hasNewAction_ = false;
    update(this->state().copyWith({.numberBets = BetMap{}}));
    stakes_.cleared();
}

template <class G>
void RouletteBetCubit<G>::saveCurrentPreviousBets()
{
    previousBets_ = this->state().numberBets;
}

template <class G>
void RouletteBetCubit<G>::restorePreviousBets()
{
    if (closed_ || !previousBets_ || !stakes_.isOpen())
        return;
    const BetMap restored = *previousBets_;
    const BetMap replaced = this->state().numberBets;
    const int total = restored.total();
    // The stakes on the table are given back before the restored ones are charged, so the
    // shown balance never pays for stakes the table no longer holds.
    if (session().balance + replaced.total() < total)
        return;
    if (!replaced.isEmpty()) {
        setBalance(session().balance + replaced.total());
        sendDelta(replaced, "subtract");
    }
    setBalance(session().balance - total);
    update(this->state().copyWith({.numberBets = restored}));
    if (!restored.isEmpty())
        sendDelta(restored, "add");
    // One restore per save: a second call returns at once.
    previousBets_.reset();
}

template <class G>
void RouletteBetCubit<G>::clearPreviousBets()
{
    previousBets_.reset();
}

template <class G>
int RouletteBetCubit<G>::getTotalPreviousBetsAmount() const
{
    return previousBets_ ? previousBets_->total() : 0;
}

template <class G>
void RouletteBetCubit<G>::stopAllInteractionTimers()
{
    stopBetTimers();
    // stopAllBlink also removes highlights, as its mode decides.
    stopAllBlink();
    lastActionKey_.reset();
    hasNewAction_ = false;
}

template <class G>
void RouletteBetCubit<G>::close()
{
    stopBetTimers();
    blinkTimer_->stop();
    // From now on update emits nothing, and placing, undo, reset and restore return at once.
    closed_ = true;
}

// ---- amount maps ----

template <class G>
NumberAmounts RouletteBetCubit<G>::getNumberAmountsMap() const
{
    return numberAmounts<G>(this->state().numberBets);
}

template <class G>
NumberAmounts RouletteBetCubit<G>::getNumberAmountsMap(const BetMap &source) const
{
    return numberAmounts<G>(source);
}

// ---- helpers ----

template <class G>
void RouletteBetCubit<G>::update(State next)
{
    // Every state change here goes through update, so the closed flag covers all of them.
    if (!closed_)
        this->emit(std::move(next));
}

template <class G>
void RouletteBetCubit<G>::setBalance(double balance)
{
    balance_.updateBalance(balance);
}

template <class G>
void RouletteBetCubit<G>::sendDelta(const BetMap &bets, const char *type) const
{
    // The socket gets the per-number amounts of the given bets as JSON, with the game id and "add"
    // or "subtract".
    LiveBetSocketService::emit(numberAmounts<G>(bets).toJson(), G::id, QLatin1String(type));
}

// These explicit instantiations match the extern declarations in the header, for Game3 and Game4.
template class RouletteBetCubit<Game3>;
template class RouletteBetCubit<Game4>;

} // namespace tarvo
