/*
 * Runs a roulette round for Game3 and Game4 on the game's containers, all looked up from the
 * registry. The constructor subscribes to the timer, the winning number, the last-bet check, the
 * bet model, the ticket store, the overlay option and the last results. Each countdown tick then
 * locks or opens betting, starts result checks and spins the wheel. BetOk sends a ticket, a check
 * answer settles it as a win (number stored, then Take lit) or a loss, and taps are gated by the
 * shared round flags. holdLockForCheck_ and entryLock_ keep betting closed until a check answers;
 * afterFirstFrame and closing bracket a screen visit.
 */
#include "roulette/roundflow.h"

#include "core/errorlog.h"
#include "core/detached.h"
#include "core/registry.h"
#include "core/session.h"
#include "roulette/messageline.h"
#include "round/betplacedata.h"
#include "services/animation/rivemanagers.h"
#include "services/audio/audiohelper.h"
#include "services/gameblockdbhelper.h"
#include "account/authcubit.h"
#include "account/balancecubit.h"

#include <QPointer>

#include <type_traits>
#include <utility>

namespace tarvo {

namespace {

AudioHelper &audio()
{
    return AudioHelper::instance();
}

// Builds a log source from the game's name, e.g. what = "closing" gives G::name followed by
// "RoundFlow.closing".
template <class G>
QString source(const char *what)
{
    return QStringLiteral("%1RoundFlow.%2").arg(G::name, QLatin1String(what));
}

} // namespace

// Every container must already be in the registry: each lookup runs here, once, for the flow's
// whole life.
template <class G>
RouletteRoundFlow<G>::RouletteRoundFlow(FlowButtons buttons)
    : buttons_(std::move(buttons))
    , bets_(lookup<RouletteBetCubit<G>>())
    , timer_(lookup<TimerCubit<G>>())
    , winning_(lookup<WinningNumberCubit<G>>())
    , last10_(lookup<Last10dataCubit<G>>())
    , drawTime_(lookup<DrawtimeDateCubit<G>>())
    , check_(lookup<ChecklastbetCubit<G>>())
    , claim_(lookup<ClaimTicketCubit<G>>())
    , store_(lookup<StoreTicketCubit<G>>())
    , prevBlink_(lookup<PrevBlinkCubit<G>>())
    , wheelOption_(lookup<WheelOverlayOptionCubit<G>>())
    , overlayOption_(lookup<OverlayOptionCubit<G>>())
    , balance_(lookup<BalanceCubit>())
    , auth_(lookup<AuthCubit>())
    , flags_(roundFlags<G>()), state_(roundState<G>())
{
    (void)RiveManager<G>::instance();
    // Game3's overlays belong to this flow and die with it; Game4's come from the registry and so
    // carry their state over from an earlier visit.
    if constexpr (std::is_same_v<G, Game3>) {
        ownTableOverlay_ = std::make_unique<TableOverlayCubit>();
        ownWheelOverlay_ = std::make_unique<WheelOverlayCubit>();
        tableOverlay_ = ownTableOverlay_.get();
        wheelOverlay_ = ownWheelOverlay_.get();
    } else {
        tableOverlay_ = &lookup<TableOverlayCubit>();
        wheelOverlay_ = &lookup<WheelOverlayCubit>();
    }
    // The session's balance replaces the shown one only when no win waits and betting is open;
    // while a ticket or a win is open the balance container keeps its own value.
    if (!flags_.takePending && !flags_.betsLocked)
        balance_.updateBalance(session().balance);

    // The wheel overlay of an earlier visit (Game4 keeps its containers) does not cover the table.
    wheelOverlay_->hideOverlay();
    // Single shot: a ticket failure stays in the message line for kTicketFailureShownFor, then the
    // empty message lets messageText fall back to the countdown line.
    failureTimer_.setSingleShot(true);
    failureTimer_.setInterval(kTicketFailureShownFor);
    connect(&failureTimer_, &QTimer::timeout, this, [this] { ticketFailure_.emit(QString()); });

    // Both the round steps and the overlays follow the countdown; flags are re-announced on every
    // timer state, loaded or not.
    subscriptions_.push_back(timer_.listen([this](const TimerState<G> &s) {
        if (const auto *loaded = std::get_if<TimerStateLoaded<G>>(&s)) {
            onCountdown(loaded->countdown);
            onOverlayCountdown(loaded->countdown);
        }
        flagsTouched();
    }));
    // std::exchange clears spinWaiting_ as it reads it, so a number that arrives after 0 starts
    // exactly one spin.
    subscriptions_.push_back(winning_.listen([this](const WinningNumberState<G> &s) {
        if (!std::holds_alternative<WinningNumberStateLoaded<G>>(s))
            return;
        numberThisRound_ = true;
        if (std::exchange(spinWaiting_, false))
            spinToLoadedNumber();
    }));
    subscriptions_.push_back(check_.listen([this](const ChecklastbetState<G> &s) { onResult(s); }));
    subscriptions_.push_back(bets_.listen([this](const RouletteBetState<G> &s) { onBets(s); }));
    subscriptions_.push_back(store_.listen([this](const StoreTicketState &) { flagsTouched(); }));
    subscriptions_.push_back(overlayOption_.listen([this](bool on) { onOverlayOption(on); }));
    // An empty result list passes an empty string: showLatestOnWheel then shows a stored number if
    // one is held, else nothing.
    subscriptions_.push_back(last10_.listen([this](const Last10dataState<G> &s) {
        if (const auto *loaded = std::get_if<Last10dataStateLoaded<G>>(&s))
            runDetached(showLatestOnWheel(loaded->data.isEmpty() ? QString() : loaded->data.first().winner));
    }));
    // The wheel rests on the latest result from the start when the results are already known.
    if (const auto *loaded = std::get_if<Last10dataStateLoaded<G>>(&last10_.state()))
        runDetached(showLatestOnWheel(loaded->data.isEmpty() ? QString() : loaded->data.first().winner));
}

template <class G>
RouletteRoundFlow<G>::~RouletteRoundFlow() = default;

template <class G>
void RouletteRoundFlow<G>::afterFirstFrame()
{
    runDetached(last10_.fetchLast10Results());
    runDetached(drawTime_.fetchDrawDateAndTime());
    // No check runs at entry while this visit's ticket is already sent; the countdown's checkAt
    // step checks it later.
    if (!flags_.ticketSent) {
        // Betting opens once this check has answered or failed: its answer may clear the table.
        if (!flags_.betsLocked && !flags_.takePending) {
            // The entry check may clear the table, so betting stays locked until it answers;
            // onBets then turns BetOk off because betting is locked.
            state_.lockBets();
            holdLockForCheck_ = true;
            entryLock_ = true;
            onBets(bets_.state());
            flagsTouched();
        }
        startResultCheck();
    }
}

template <class G>
void RouletteRoundFlow<G>::startResultCheck()
{
    // The stakes are told a check started before the check runs, so an answer can never arrive
    // ahead of this mark.
    bets_.stakes().checkStarted();
    runDetached(runResultCheck());
}

template <class G>
void RouletteRoundFlow<G>::closing()
{
    // The entry's lock ends with its check, or with the screen: it must not close a later visit.
    if (entryLock_ && holdLockForCheck_)
        releaseCheckLock();
    audio().stopAllAudio();
    // A throw here is logged and swallowed so closing never propagates an exception.
    try {
        bets_.stopAllInteractionTimers();
    } catch (...) {
        logException(std::current_exception(), source<G>("closing"));
    }
}

template <class G>
std::optional<int> RouletteRoundFlow<G>::countdown() const
{
    // std::nullopt means no countdown is known yet; releaseCheckLock and sendTicket treat that as
    // betting allowed.
    if (const auto *loaded = std::get_if<TimerStateLoaded<G>>(&timer_.state()))
        return loaded->countdown;
    return std::nullopt;
}

template <class G>
std::optional<QString> RouletteRoundFlow<G>::loadedWinningNumber() const
{
    const auto *loaded = std::get_if<WinningNumberStateLoaded<G>>(&winning_.state());
    if (!loaded)
        return std::nullopt;
    const QString text = winningNumberText(loaded->winningNumber);
    // A number outside this game's range is logged and dropped, so neither the blink nor the spin
    // uses it.
    if (!isGameNumber<G>(text)) {
        logError(QStringLiteral("Not a number of this game: %1").arg(text), source<G>("winningNumber"));
        return std::nullopt;
    }
    return text;
}

template <class G>
void RouletteRoundFlow<G>::startWinningBlink()
{
    const std::optional<QString> number = loadedWinningNumber();
    if (!number)
        return;
    // Game4 blinks by text, because its 00 has no integer form there; Game3 blinks by the integer
    // value.
    if constexpr (std::is_same_v<G, Game4>)
        bets_.startBlink(*number);
    else
        bets_.startBlink(number->toInt());
}

template <class G>
void RouletteRoundFlow<G>::spinToLoadedNumber()
{
    const auto *loaded = std::get_if<WinningNumberStateLoaded<G>>(&winning_.state());
    // loaded is checked before it is dereferenced; a draw from the server spins to its number, any
    // other draw only flashes it.
    if (const std::optional<QString> number = loaded ? loadedWinningNumber() : std::nullopt)
        RiveManager<G>::instance().playTimeline(loaded->fromServer ? spinTimelineName<G>(*number)
                                                                   : flashTimelineName<G>(*number));
}

template <class G>
void RouletteRoundFlow<G>::onCountdown(int c)
{
    // A count higher than the last one means a new round, e.g. 0 followed by 60; the previous
    // round's number no longer counts.
    if (lastCount_ && c > *lastCount_) {
        // A new round: its number is still to come.
        numberThisRound_ = false;
        spinWaiting_ = false;
    }
    lastCount_ = c;
    // The tick sound plays only from 51 down to 3.
    if (c > 2 && c < 52)
        runDetached(audio().playTimerSound());
    // Results, draw time, the last-bet check and the winning blink all start on the same tick.
    if (c == Traits::checkAt) {
        runDetached(last10_.fetchLast10Results());
        runDetached(drawTime_.fetchDrawDateAndTime());
        startResultCheck();
        startWinningBlink();
    }
    if constexpr (Traits::releaseAt54) {
        if (c == 54) {
            // A ticket's stakes (confirmed, in flight, or of unknown outcome) stay locked until
            // this round's check has settled them.
            if (std::holds_alternative<StoreTicketLoaded>(store_.state()) || bets_.stakes().awaitsCheck())
                holdLockForCheck_ = true;
            else
                state_.openBets();
        }
    }
    // Outside the window from lockBelow to 54, betting is locked; e.g. 55 locks.
    if (c < Traits::lockBelow || c > 54)
        state_.lockBets();
    if (c == Traits::discardAt) {
        bets_.stopAllBlink();
        // Game3 drops the previous-bet blink in every case, while Game4 drops it only while
        // betting is open; both keep the previous bets while locked.
        if constexpr (std::is_same_v<G, Game3>) {
            prevBlink_.resetPrevBlink();
            if (!flags_.betsLocked)
                bets_.clearPreviousBets();
        } else if (!flags_.betsLocked) {
            prevBlink_.resetPrevBlink();
            bets_.clearPreviousBets();
        }
    }
    // The automatic BetOk at 11 sends nothing when the table is empty, because betokHandler
    // returns early.
    if (c == 11 && (!Traits::autoBetOkOnlyWhenBlinking || buttons_.betOk.blinking()))
        betokHandler();
    if constexpr (Traits::stopBetOkBlinkAt10) {
        if (c == 10)
            buttons_.betOk.off();
    }
    if constexpr (std::is_same_v<G, Game4>) {
        if (c == Traits::hideControlsAt)
            showControls_.emit(false);
        if (c == Traits::showControlsAt)
            showControls_.emit(true);
    }
    // At 0 the wheel spins now if this round's number is in, otherwise the winning listener spins
    // it on arrival.
    if (c == 0) {
        // Not the last round's number: when this round's has not arrived yet, it spins on arrival.
        if (numberThisRound_)
            spinToLoadedNumber();
        else
            spinWaiting_ = true;
    }
}

template <class G>
QCoro::Task<> RouletteRoundFlow<G>::runResultCheck()
{
    // The QPointer tells whether the flow still exists after the await; if it was destroyed, no
    // member is touched.
    QPointer<RoundFlowSignals> self(this);
    QCoro::Task<> check = check_.checkLastBetData();
    co_await std::move(check);
    // A loaded or losing answer has already cleared the hold in onResult, so only a failed or
    // unhandled check reaches the release.
    if (!self || !holdLockForCheck_)
        co_return;
    // The check answered nothing the result listener acts on, or failed: release as 54 would.
    releaseCheckLock();
}

template <class G>
void RouletteRoundFlow<G>::releaseCheckLock()
{
    holdLockForCheck_ = false;
    entryLock_ = false;
    const std::optional<int> c = countdown();
    // Betting reopens only inside the window or with no countdown known; e.g. at 55 the hold ends
    // but the lock stays.
    if (!c || (*c >= Traits::lockBelow && *c <= 54))
        state_.openBets();
    flagsTouched();
}

template <class G>
void RouletteRoundFlow<G>::onOverlayCountdown(int c)
{
    // The wheel overlay covers the wheel from 1 (when its option is on) until 52, and the table
    // overlay goes below 10.
    if (c == 1 && wheelOption_.state())
        wheelOverlay_->showOverlay();
    if (c == 52)
        wheelOverlay_->hideOverlay();
    if (c < 10 && tableOverlay_->state())
        tableOverlay_->hideOverlay();
}

template <class G>
void RouletteRoundFlow<G>::onBets(const RouletteBetState<G> &state)
{
    // BetOk lights only for a total of at least 1 with betting open.
    if (state.numberBets.total() < 1 || flags_.betsLocked)
        buttons_.betOk.off();
    else
        buttons_.betOk.on();
}

template <class G>
void RouletteRoundFlow<G>::betokHandler()
{
    // Every tap stops the blinking first, even one that the checks below refuse.
    bets_.stopAllBlink();
    // betOkBusy blocks a second send while a ticket is out.
    if (flags_.betsLocked || flags_.takePending || flags_.betOkBusy)
        return;
    NumberAmounts amounts = bets_.getNumberAmountsMap();
    if (!(amounts.total() > 0))
        return;
    // The stakes are marked busy and sent before the send starts: its failure path calls refused()
    // or outcomeUnknown() on these same stakes.
    state_.markBetOkBusy();
    bets_.stakes().sent();
    runDetached(sendTicket(std::move(amounts)));
    runDetached(audio().playBetOKSound());
    state_.ticketSent();
    buttons_.betOk.off();
    // This ticket's table is saved for the Previous button.
    bets_.saveCurrentPreviousBets();
    state_.lockBets();
    flagsTouched();
}

template <class G>
QCoro::Task<> RouletteRoundFlow<G>::sendTicket(NumberAmounts amounts)
{
    QPointer<RoundFlowSignals> self(this);
    // The raw pointer and betsAlive let the failure path reach the bet model after the flow itself
    // is gone, as long as the bet model lives on.
    RouletteBetCubit<G> *betModel = &bets_;
    const auto betsAlive = bets_.lifetime();
    try {
        QCoro::Task<QJsonObject> send = BetPlaceData<G>::send(std::move(amounts), auth_, store_, balance_);
        co_await std::move(send);
    } catch (const BetPlacementError &error) {
        // A definite refusal lets the stakes be sent again; an unknown outcome keeps them locked.
        const bool refused = error.refused();
        logError(QStringLiteral("%1 (%2)").arg(error.message(), refused ? QStringLiteral("refused")
                                                                         : QStringLiteral("outcome unknown")),
                 source<G>("betokHandler"));
        if (betsAlive.expired())
            co_return;
        if (refused)
            betModel->stakes().refused();
        else
            betModel->stakes().outcomeUnknown();
        if (!self)
            co_return;
        ticketFailure_.emit(error.message());
        failureTimer_.start();
        const std::optional<int> c = countdown();
        // Only a refusal with no win pending, in the betting window or with no countdown known,
        // reopens betting and frees BetOk; an unknown outcome keeps both locked.
        if (refused && !flags_.takePending && (!c || bettingOpenAt<G>(*c))) {
            state_.openBets();
            state_.releaseBetOkBusy();
            onBets(bets_.state());
        }
        flagsTouched();
    }
}

template <class G>
void RouletteRoundFlow<G>::onResult(const ChecklastbetState<G> &state)
{
    // Either answer ends any check hold, the entry's included.
    if (const auto *loaded = std::get_if<ChecklastbetStateLoaded<G>>(&state)) {
        holdLockForCheck_ = false;
        entryLock_ = false;
        bets_.stakes().checkAnswered();
        bool ok = false;
        // Only a winAmount that parses and is above 0 is a win; "0" or unreadable text settles as
        // a loss.
        const double win = loaded->winAmount.toDouble(&ok);
        if (ok && win > 0) {
            state_.lockBets();
            flagsTouched();
            runDetached(storeThenShowWin(loaded->ticketId));
        } else {
            // An empty ticket id here means nothing was staked that round.
            onLoss(false, loaded->ticketId);
        }
    } else if (std::holds_alternative<CheckLastBetLosingSoundState<G>>(state)) {
        holdLockForCheck_ = false;
        entryLock_ = false;
        bets_.stakes().checkAnswered();
        onLoss(true, QString());
    }
}

template <class G>
void RouletteRoundFlow<G>::onLoss(bool claimed, const QString &ticketId)
{
    // An empty ticket id: nothing was staked in that round. Betting reopens without a sound, and
    // stakes on the table (not yet sent, or never taken by the backend) stay to be sent or cancelled.
    const bool staked = claimed || !ticketId.isEmpty();
    if (staked)
        runDetached(audio().playLoseSound());
    buttons_.take.off();
    // A ticket sent in this round (betting opened at 54, before this check) keeps the lock.
    state_.resultSettled(staked || !flags_.ticketSent);
    // Only a sent table goes: chips placed since betting reopened stay to be sent or cancelled.
    if (staked && !bets_.stakes().isOpen())
        bets_.resetStateAfterBetPlace();
    store_.clearTicket();
    check_.resetCheckLastBet();
    deleteStoredNumber();
    // After a claimed loss the previous bets blink only when Traits::claimedMakesPreviousBlink is
    // set.
    if ((!claimed || Traits::claimedMakesPreviousBlink) && bets_.getTotalPreviousBetsAmount() > 0)
        prevBlink_.initializePrevBlink();
    onBets(bets_.state());
    flagsTouched();
}

// The win shows only once its number is stored: a Take tapped at once then deletes the entry
// after it was written, never before (a late write would keep a claimed win on the wheel).
template <class G>
QCoro::Task<> RouletteRoundFlow<G>::storeThenShowWin(QString ticketId)
{
    QPointer<RoundFlowSignals> self(this);
    // A number already held is kept, so a repeated answer never overwrites the stored win; a store
    // failure is logged and the win still shows.
    if (const std::optional<QString> number = loadedWinningNumber()) {
        const QString key(G::blockKey);
        try {
            QCoro::Task<std::optional<QString>> read = GameBlockDBHelper::getGameValue(key);
            const std::optional<QString> held = co_await std::move(read);
            if (!held) {
                QCoro::Task<> write = GameBlockDBHelper::setGameValue(key, *number);
                co_await std::move(write);
            }
        } catch (...) {
            // The backend holds the win: it shows all the same.
            logException(std::current_exception(), source<G>("storeWinningNumber"));
        }
    }
    if (!self)
        co_return;
    // Settled while the store wrote (a loss found, Take): nothing left to show.
    const auto *loaded = std::get_if<ChecklastbetStateLoaded<G>>(&check_.state());
    if (!loaded || loaded->ticketId != ticketId)
        co_return;
    buttons_.take.on();
    state_.winPending();
    runDetached(audio().playWinSound());
    flagsTouched();
}

template <class G>
void RouletteRoundFlow<G>::deleteStoredNumber()
{
    // Fire and forget: nothing waits for the delete, and its outcome is not checked here.
    runDetached(GameBlockDBHelper::deleteByKey(QString(G::blockKey)));
}

template <class G>
QCoro::Task<> RouletteRoundFlow<G>::showLatestOnWheel(QString firstResult)
{
    QPointer<RoundFlowSignals> self(this);
    std::optional<QString> held;
    try {
        QCoro::Task<std::optional<QString>> read = GameBlockDBHelper::getGameValue(QString(G::blockKey));
        held = co_await std::move(read);
    } catch (...) {
        logException(std::current_exception(), source<G>("showLatestOnWheel"));
    }
    if (!self)
        co_return;
    // A stored win outranks the latest result, so a win not yet taken stays on the wheel.
    const QString number = (held ? *held : firstResult).trimmed();
    if (number.isEmpty())
        co_return;
    if (!isGameNumber<G>(number)) {
        logError(QStringLiteral("Not a number of this game: %1").arg(number), source<G>("showLatestOnWheel"));
        co_return;
    }
    RiveManager<G>::instance().playTimeline(flashTimelineName<G>(number));
}

template <class G>
void RouletteRoundFlow<G>::takeButtonHandler()
{
    bets_.stopAllBlink();
    // Take acts only on a pending win that is still a positive answer in the check container.
    if (!flags_.takePending)
        return;
    const auto *loaded = std::get_if<ChecklastbetStateLoaded<G>>(&check_.state());
    if (!loaded)
        return;
    bool ok = false;
    const double win = loaded->winAmount.toDouble(&ok);
    if (!ok || !(win > 0))
        return;
    // The claim runs detached while the round resets at once; the claim is handed the balance
    // container.
    runDetached(claim_.initializeClaimTicket(loaded->ticketId, balance_));
    bets_.resetStateAfterBetPlace();
    check_.resetCheckLastBet();
    store_.clearTicket();
    state_.winTaken();
    buttons_.take.off();
    runDetached(audio().playTakeSound());
    deleteStoredNumber();
    if (bets_.getTotalPreviousBetsAmount() > 0)
        prevBlink_.initializePrevBlink();
    flagsTouched();
}

template <class G>
void RouletteRoundFlow<G>::cancel()
{
    bets_.stopAllBlink();
    // Cancel clears both the table and the previous bets, and is refused while betting is locked
    // or a win waits.
    if (flags_.betsLocked || flags_.takePending)
        return;
    bets_.resetState();
    prevBlink_.resetPrevBlink();
    bets_.clearPreviousBets();
}

template <class G>
void RouletteRoundFlow<G>::previousCancel()
{
    bets_.stopAllBlink();
    if (flags_.betsLocked || flags_.takePending)
        return;
    bets_.previousCancel();
}

template <class G>
void RouletteRoundFlow<G>::previousBet()
{
    bets_.stopAllBlink();
    if (flags_.betsLocked || flags_.takePending)
        return;
    // Previous works only while its button blinks; resetting the blink allows one restore per
    // blink.
    if (!prevBlink_.isBlinking())
        return;
    bets_.restorePreviousBets();
    prevBlink_.resetPrevBlink();
}

template <class G>
void RouletteRoundFlow<G>::selectChip(int index)
{
    if (flags_.betsLocked || flags_.takePending)
        return;
    bets_.toggleIndex(index);
}

template <class G>
void RouletteRoundFlow<G>::toggleWheelOption()
{
    // The wheel option changes only while betting is open; the overlay option below changes at any
    // time.
    if (flags_.betsLocked)
        return;
    wheelOption_.toggleOption();
}

template <class G>
void RouletteRoundFlow<G>::toggleOverlayOption()
{
    overlayOption_.toggleOption();
}

template <class G>
void RouletteRoundFlow<G>::onOverlayOption(bool on)
{
    if (!on) {
        tableOverlay_->hideOverlay();
        return;
    }
    // At 9 or below the table overlay is not shown, matching onOverlayCountdown, which hides it
    // under 10.
    if constexpr (Traits::overlayOptionWaitsForCountdown) {
        const std::optional<int> c = countdown();
        if (c && *c <= 9)
            return;
    }
    tableOverlay_->showOverlay();
}

template <class G>
void RouletteRoundFlow<G>::tapTable()
{
    // The same cutoff applies to a tap; with no countdown known, the overlay shows.
    const std::optional<int> c = countdown();
    if (c && *c <= 9)
        return;
    tableOverlay_->showOverlay();
}

template <class G>
void RouletteRoundFlow<G>::exitReset()
{
    // The table is kept while locked or while a win waits, so a sent or winning ticket's stakes
    // survive leaving the screen.
    if (!flags_.betsLocked && !flags_.takePending) {
        bets_.resetState();
        bets_.clearPreviousBets();
        prevBlink_.resetPrevBlink();
    }
}

template <class G>
QString RouletteRoundFlow<G>::messageText() const
{
    // A ticket failure outranks the countdown line until the failure timer clears it.
    if (!ticketFailure_.state().isEmpty())
        return ticketFailure_.state();
    return messageLineText<G>(timer_.state(), flags_);
}

// Explicit instantiations for the two roulette games.
template class RouletteRoundFlow<Game3>;
template class RouletteRoundFlow<Game4>;

} // namespace tarvo
