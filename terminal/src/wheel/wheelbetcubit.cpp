/*
 * Keeps a wheel game's table of stakes, and moves the session balance and BalanceCubit with it
 * through setBalance. Placing, cancelling, clearing and restoring each emit a new state with a
 * recomputed total and send the change of stakes through LiveBetSocketService as an "add" or
 * "subtract" delta. TableStakes gates every change but clearPrevBets and selectChip through
 * isOpen. It is given the balance, a reader of the current total and dropTable, which empties the
 * table without a refund.
 */
#include "wheel/wheelbetcubit.h"

#include "core/session.h"
#include "net/livebetsocketservice.h"
#include "account/balancecubit.h"

namespace tarvo {

namespace {
const QString kAdd = QStringLiteral("add");
const QString kSubtract = QStringLiteral("subtract");
} // namespace

// The stakes callbacks capture this, so they read the live total and drop the live table.
template <WheelGame G>
WheelBetCubit<G>::WheelBetCubit(BalanceCubit &balance, std::function<void()> stopHoldSound)
    : Cubit<State>(State{}),
      balance_(balance),
      stopHoldSound_(std::move(stopHoldSound)),
      stakes_(balance, [this] { return double(this->state().totalAmount); }, [this] { dropTable(); })
{
}

template <WheelGame G>
void WheelBetCubit<G>::setBalance(double balance)
{
    // The session and BalanceCubit are always given the same value.
    session().balance = balance;
    balance_.updateBalance(balance);
}

template <WheelGame G>
typename WheelBetCubit<G>::Placement WheelBetCubit<G>::place(const QString &number)
{
    const RoundFlags &flags = roundFlags<G>();
    // Closed cases come before the limit checks, so a locked table never stops the hold sound.
    if (flags.betsLocked || flags.takePending || !stakes_.isOpen())
        return Placement::Closed;
    const int chip = this->state().currentChipValue;
    // A chip of nothing, or a number the pad does not have, is not a stake.
    if (chip <= 0 || !isWheelNumber(number))
        return Placement::Closed;
    const int current = this->state().bets.value(number);
    // At most 5000 per number: 4990 plus 10 passes, 4995 plus 10 is refused.
    if (current + chip > kMaxStakePerNumber)
        return Placement::OverLimit;
    if (session().balance < chip)
        return Placement::OverLimit;

    // The balance is charged before the new state is emitted; only this chip, not the number's new
    // total, goes out as the delta.
    setBalance(session().balance - chip);
    WheelBets bets = this->state().bets;
    bets.set(number, current + chip);
    const int total = bets.total();
    this->emit(this->state().copyWith({.bets = std::move(bets), .totalAmount = total, .lastClickedChip = number}));
    LiveBetSocketService::emit(WheelBets{{number, chip}}.toJson(), G::id, kAdd);
    return Placement::Placed;
}

template <WheelGame G>
void WheelBetCubit<G>::placeBet(const QString &number)
{
    // The result is dropped; a tap only places or does nothing.
    place(number);
}

template <WheelGame G>
void WheelBetCubit<G>::placeLongBet(const QString &number)
{
    // The hold sound stops only on a limit, not when the table is closed.
    if (place(number) == Placement::OverLimit && stopHoldSound_)
        stopHoldSound_();
}

template <WheelGame G>
void WheelBetCubit<G>::selectChip(int value)
{
    // Any value is stored; a chip of zero or less is refused later by place.
    this->emit(this->state().copyWith({.currentChipValue = value}));
}

template <WheelGame G>
void WheelBetCubit<G>::cancelPrevious()
{
    const auto &last = this->state().lastClickedChip;
    // lastClickedChip is never cleared (copyWith cannot empty it), so a second call finds the
    // number gone and does nothing.
    if (!stakes_.isOpen() || !last || !this->state().bets.contains(*last))
        return;
    const QString number = *last;
    // Every stake on that number is given back, not just its last chip: three 10 chips on a number
    // return 30.
    const int amount = this->state().bets.value(number);
    setBalance(session().balance + amount);
    WheelBets bets = this->state().bets;
    bets.remove(number);
    const int total = bets.total();
    this->emit(this->state().copyWith({.bets = std::move(bets), .totalAmount = total}));
    LiveBetSocketService::emit(WheelBets{{number, amount}}.toJson(), G::id, kSubtract);
}

template <WheelGame G>
void WheelBetCubit<G>::clearBets()
{
    // Stakes the backend may hold are never given back here.
    if (!stakes_.isOpen())
        return;
    // The whole total is refunded and the whole table is sent as one subtract delta.
    setBalance(session().balance + this->state().totalAmount);
    LiveBetSocketService::emit(this->state().bets.toJson(), G::id, kSubtract);
    this->emit(this->state().copyWith({.bets = WheelBets{}, .totalAmount = 0}));
}

template <WheelGame G>
void WheelBetCubit<G>::restorePrevBets()
{
    if (!stakes_.isOpen())
        return;
    const WheelBets restored = this->state().prevBets;
    const int total = restored.total();
    const WheelBets replaced = this->state().bets;
    // The stakes on the table are given back before the restored ones are charged, so the shown
    // balance stays the balance minus the table however often Previous Bet is tapped.
    const double available = session().balance + replaced.total();
    // E.g. balance 100, table 30, previous bets 50: available 130, balance becomes 80; with
    // previous bets above 130 nothing changes.
    if (available < total)
        return;
    setBalance(available - total);
    // The replaced table goes out as a subtract before the restored one goes out as an add.
    LiveBetSocketService::emit(replaced.toJson(), G::id, kSubtract);
    this->emit(this->state().copyWith({.bets = restored, .totalAmount = total}));
    LiveBetSocketService::emit(restored.toJson(), G::id, kAdd);
}

template <WheelGame G>
WheelBets WheelBetCubit<G>::betOk()
{
    // The table is kept as the previous bets and returned; it stays on the table until cleared.
    this->emit(this->state().copyWith({.prevBets = this->state().bets}));
    return this->state().bets;
}

template <WheelGame G>
void WheelBetCubit<G>::clearCurrentBetsAfterBetOk()
{
    // Stakes never sent go back to the balance, once.
    if (stakes_.isOpen() && this->state().totalAmount > 0) {
        setBalance(session().balance + this->state().totalAmount);
        LiveBetSocketService::emit(this->state().bets.toJson(), G::id, kSubtract);
    }
    // The table is emptied even when the stakes are closed, and then the stakes are marked
    // cleared.
    this->emit(this->state().copyWith({.bets = WheelBets{}, .totalAmount = 0}));
    stakes_.cleared();
}

template <WheelGame G>
void WheelBetCubit<G>::dropTable()
{
    // No refund and no delta are sent.
    this->emit(this->state().copyWith({.bets = WheelBets{}, .totalAmount = 0}));
    stakes_.cleared();
}

template <WheelGame G>
void WheelBetCubit<G>::clearPrevBets()
{
    this->emit(this->state().copyWith({.prevBets = WheelBets{}}));
}

template <WheelGame G>
int WheelBetCubit<G>::getTotalPrevAmount() const
{
    return this->state().prevBets.total();
}

template class WheelBetCubit<Game1>;
template class WheelBetCubit<Game2>;

} // namespace tarvo
