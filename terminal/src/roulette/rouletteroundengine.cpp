#include "roulette/rouletteroundengine.h"

#include "account/balancecubit.h"
#include "core/detached.h"
#include "core/errorlog.h"
#include "core/session.h"
#include "roulette/messageline.h"

#include <type_traits>
#include <utility>

namespace tarvo {

namespace {

template <class G>
QString source(const char *what)
{
    return QStringLiteral("%1RoundEngine.%2").arg(G::name, QLatin1String(what));
}

template <class G>
bool isWin(const ChecklastbetStateLoaded<G> &loaded)
{
    bool ok = false;
    const double win = loaded.winAmount.toDouble(&ok);
    return ok && win > 0;
}

} // namespace

template <class G>
RouletteRoundEngine<G>::RouletteRoundEngine(Containers containers, RoundPorts<G> ports, RoundState<G> &state)
    : c_(containers), ports_(ports), state_(state)
{
    if constexpr (std::is_same_v<G, Game3>) {
        ownTableOverlay_ = std::make_unique<TableOverlayCubit>();
        ownWheelOverlay_ = std::make_unique<WheelOverlayCubit>();
        tableOverlay_ = ownTableOverlay_.get();
        wheelOverlay_ = ownWheelOverlay_.get();
    } else {
        tableOverlay_ = c_.tableOverlay;
        wheelOverlay_ = c_.wheelOverlay;
    }
    failureTimer_ = ports_.timers.createTimer([this] {
        round_.failure.clear();
        changed();
    });
}

template <class G>
RouletteRoundEngine<G>::~RouletteRoundEngine() = default;

// Opening: the overlays start hidden, the balance shows, the listeners of the round start.
template <class G>
void RouletteRoundEngine<G>::attach()
{
    if (round_.screenShown)
        return;
    round_.screenShown = true;
    if constexpr (std::is_same_v<G, Game3>)
        tableOverlay_->hideOverlay();
    // The wheel overlay of an earlier visit does not cover the table.
    wheelOverlay_->hideOverlay();
    if (state_.bettingOpen())
        c_.balance.updateBalance(session().balance);
    // Counts seen before this visit tell nothing about the round now running.
    round_.count = timerCount();
    round_.drawsAtClose.reset();
    round_.numberArrived = false;
    round_.spinWaiting = false;
    round_.showControls = true;

    screenSubs_.push_back(c_.timer.listen([this](const TimerState<G> &s) {
        if (const auto *loaded = std::get_if<TimerStateLoaded<G>>(&s))
            countdown(loaded->countdown);
    }));
    screenSubs_.push_back(c_.winning.listen([this](const WinningNumberState<G> &s) {
        if (const auto *loaded = std::get_if<WinningNumberStateLoaded<G>>(&s))
            winningNumber(*loaded);
    }));
    screenSubs_.push_back(c_.bets.listen([this](const RouletteBetState<G> &s) { onBets(s); }));
    screenSubs_.push_back(c_.store.listen([this](const StoreTicketState &) { changed(); }));
    screenSubs_.push_back(c_.overlayOption.listen([this](bool on) { onOverlayOption(on); }));
    screenSubs_.push_back(c_.last10.listen([this](const Last10dataState<G> &s) { results(s); }));
    onBets(c_.bets.state());
    setTakeBlink(flags().takePending);
    // The wheel rests on the latest result from the start when the results are already known.
    results(c_.last10.state());
    changed();
}

// After the first frame: the results, the draw time, and the last ticket unless this round sent one.
template <class G>
void RouletteRoundEngine<G>::afterFirstFrame()
{
    if (!round_.screenShown)
        return;
    ports_.queries.fetchResults();
    ports_.queries.fetchDrawTime();
    if (!flags().ticketSent) {
        lockForEntryCheck();
        startCheck();
    }
}

// Betting opens once the entry's check has answered or failed: its answer may clear the table.
template <class G>
void RouletteRoundEngine<G>::lockForEntryCheck()
{
    if (!state_.bettingOpen())
        return;
    state_.lockBets();
    round_.holdForCheck = true;
    round_.entryLock = true;
    onBets(c_.bets.state());
    changed();
}

// Closing: sounds stop, the bet model's timers end, the listeners go. The model, the flags, the
// ticket in flight and the stored number stay.
template <class G>
void RouletteRoundEngine<G>::detach()
{
    if (!round_.screenShown)
        return;
    // The entry's lock ends with its check, or with the screen: it must not close a later visit.
    if (round_.entryLock && round_.holdForCheck)
        releaseCheckHold();
    screenSubs_.clear();
    round_.screenShown = false;
    ports_.sound.stopAll();
    try {
        c_.bets.stopAllInteractionTimers();
    } catch (...) {
        logException(std::current_exception(), source<G>("detach"));
    }
}

template <class G>
std::optional<int> RouletteRoundEngine<G>::timerCount() const
{
    if (const auto *loaded = std::get_if<TimerStateLoaded<G>>(&c_.timer.state()))
        return loaded->countdown;
    return std::nullopt;
}

template <class G>
void RouletteRoundEngine<G>::countdown(int c)
{
    if (round_.count && c > *round_.count) {
        // A new round: its number is still to come (the last one's may still be on its way).
        round_.numberArrived = false;
        round_.drawsAtClose.reset();
    }
    round_.count = c;
    if (c < Traits::lockBelow && !round_.drawsAtClose) {
        // From here on a draw is this round's; an earlier round's that never came is not awaited.
        round_.drawsAtClose = c_.winning.drawsArrived();
        round_.spinWaiting = false;
    }
    for (const RouletteStepRow &row : rouletteSteps<G>())
        if (row.at(c))
            run(row.step, c);
    changed();
}

template <class G>
void RouletteRoundEngine<G>::run(RouletteStep step, int c)
{
    switch (step) {
    case RouletteStep::TickSound:
        ports_.sound.play(RoundSound::Timer);
        break;
    case RouletteStep::CheckResult:
        ports_.queries.fetchResults();
        ports_.queries.fetchDrawTime();
        startCheck();
        startWinningBlink();
        break;
    case RouletteStep::ReleaseLock:
        // A ticket's stakes (confirmed, in flight, or of unknown outcome) stay locked until this
        // round's check has settled them.
        if (round_.ticket || std::holds_alternative<StoreTicketLoaded>(c_.store.state())
            || c_.bets.stakes().awaitsCheck())
            round_.holdForCheck = true;
        else
            state_.openBets();
        break;
    case RouletteStep::LockOutsideBetting:
        state_.lockBets();
        break;
    case RouletteStep::DiscardPrevious:
        c_.bets.stopAllBlink();
        if constexpr (std::is_same_v<G, Game3>) {
            c_.prevBlink.resetPrevBlink();
            if (!flags().betsLocked)
                c_.bets.clearPreviousBets();
        } else if (!flags().betsLocked) {
            c_.prevBlink.resetPrevBlink();
            c_.bets.clearPreviousBets();
        }
        break;
    case RouletteStep::AutoBetOk:
        if (!Traits::autoBetOkOnlyWhenBlinking || round_.betOkBlinks)
            betokHandler();
        break;
    case RouletteStep::StopBetOkBlink:
        setBetOkBlink(false);
        break;
    case RouletteStep::HideControls:
        round_.showControls = false;
        break;
    case RouletteStep::ShowControls:
        round_.showControls = true;
        break;
    case RouletteStep::Spin:
        // Not an earlier round's number: when this round's has not come yet, it spins on arrival.
        if (round_.numberArrived)
            spinToDraw();
        else
            round_.spinWaiting = true;
        break;
    case RouletteStep::ShowWheelOverlay:
        if (c_.wheelOption.state())
            wheelOverlay_->showOverlay();
        break;
    case RouletteStep::HideWheelOverlay:
        wheelOverlay_->hideOverlay();
        break;
    case RouletteStep::HideTableOverlay:
        if (tableOverlay_->state())
            tableOverlay_->hideOverlay();
        break;
    }
    (void)c;
}

template <class G>
void RouletteRoundEngine<G>::winningNumber(const WinningNumberStateLoaded<G> &draw)
{
    const bool thisRound = round_.drawsAtClose && draw.draw > *round_.drawsAtClose;
    if (thisRound)
        round_.numberArrived = true;
    if (std::exchange(round_.spinWaiting, false)) {
        // The round whose 0 waited for it: the wheel goes to it now.
        spinToDraw();
    } else if (!thisRound) {
        // An earlier round's number, late: the wheel rests on it without spinning.
        if (const std::optional<QString> number = drawnNumber())
            ports_.animation.playTimeline(flashTimelineName<G>(*number));
    }
}

template <class G>
std::optional<QString> RouletteRoundEngine<G>::drawnNumber() const
{
    const auto *loaded = std::get_if<WinningNumberStateLoaded<G>>(&c_.winning.state());
    if (!loaded)
        return std::nullopt;
    const QString text = winningNumberText(loaded->winningNumber);
    if (!isGameNumber<G>(text)) {
        logError(QStringLiteral("Not a number of this game: %1").arg(text), source<G>("winningNumber"));
        return std::nullopt;
    }
    return text;
}

template <class G>
void RouletteRoundEngine<G>::spinToDraw()
{
    const auto *loaded = std::get_if<WinningNumberStateLoaded<G>>(&c_.winning.state());
    if (const std::optional<QString> number = loaded ? drawnNumber() : std::nullopt)
        ports_.animation.playTimeline(loaded->fromServer ? spinTimelineName<G>(*number)
                                                         : flashTimelineName<G>(*number));
}

template <class G>
void RouletteRoundEngine<G>::startWinningBlink()
{
    const std::optional<QString> number = drawnNumber();
    if (!number)
        return;
    if constexpr (std::is_same_v<G, Game4>)
        c_.bets.startBlink(*number);
    else
        c_.bets.startBlink(number->toInt());
}

template <class G>
void RouletteRoundEngine<G>::onBets(const RouletteBetState<G> &bets)
{
    setBetOkBlink(bets.numberBets.total() >= 1 && !flags().betsLocked);
}

template <class G>
void RouletteRoundEngine<G>::setBetOkBlink(bool on)
{
    if (round_.betOkBlinks == on)
        return;
    round_.betOkBlinks = on;
    changed();
}

template <class G>
void RouletteRoundEngine<G>::setTakeBlink(bool on)
{
    if (round_.takeBlinks == on)
        return;
    round_.takeBlinks = on;
    changed();
}

template <class G>
void RouletteRoundEngine<G>::showFailure(const QString &message)
{
    round_.failure = message;
    failureTimer_->start(kTicketFailureShown, false);
}

template <class G>
void RouletteRoundEngine<G>::betokHandler()
{
    c_.bets.stopAllBlink();
    // A table sent already goes once: only its refusal makes it the table's to send again.
    if (flags().betsLocked || flags().takePending || flags().betOkBusy || !c_.bets.stakes().isOpen())
        return;
    NumberAmounts bets = c_.bets.getNumberAmountsMap();
    if (!(bets.total() > 0))
        return;
    state_.markBetOkBusy();
    c_.bets.stakes().sent();
    round_.ticket = typename Round::Ticket{bets};
    ports_.sound.play(RoundSound::BetOk);
    state_.ticketSent();
    setBetOkBlink(false);
    c_.bets.saveCurrentPreviousBets();
    changed();
    // Sent last: a reply that comes at once finds the round as the tap left it.
    QCoro::Task<> send = sendTicket(std::move(bets));
    runDetached(std::move(send));
}

template <class G>
QCoro::Task<> RouletteRoundEngine<G>::sendTicket(NumberAmounts bets)
{
    const Life life = alive_;
    QCoro::Task<TicketOutcome> send = ports_.ticket.send(std::move(bets));
    const TicketOutcome outcome = co_await std::move(send);
    if (life.expired())
        co_return;
    round_.ticket.reset();
    TableStakes &stakes = c_.bets.stakes();
    switch (outcome.kind) {
    case TicketOutcome::Kind::Accepted:
        state_.ticketAccepted();
        break;
    case TicketOutcome::Kind::Refused: {
        // A definite refusal lets the stakes be sent again.
        logError(outcome.message + QStringLiteral(" (refused)"), source<G>("betokHandler"));
        stakes.refused();
        showFailure(outcome.message);
        const std::optional<int> c = timerCount();
        if (!flags().takePending && (!c || bettingOpenAt<G>(*c))) {
            state_.openBets();
            state_.releaseBetOkBusy();
            onBets(c_.bets.state());
        }
        break;
    }
    case TicketOutcome::Kind::Unknown:
        // No proof either way: the stakes stay locked until the next check settles them.
        logError(outcome.message + QStringLiteral(" (outcome unknown)"), source<G>("betokHandler"));
        if (stakes.outcomeUnknown())
            round_.unknownSinceCheck = round_.checksStarted;
        showFailure(outcome.message);
        break;
    }
    changed();
    // A check answered while the ticket was out: its answer counts now that the reply is in.
    if (auto result = std::exchange(round_.resultAfterReply, std::nullopt))
        onResult(result->first, result->second);
}

template <class G>
void RouletteRoundEngine<G>::startCheck()
{
    c_.bets.stakes().checkStarted();
    QCoro::Task<> check = runCheck();
    runDetached(std::move(check));
}

template <class G>
QCoro::Task<> RouletteRoundEngine<G>::runCheck()
{
    const Life life = alive_;
    const quint64 seq = ++round_.checksStarted;
    QCoro::Task<std::optional<ChecklastbetState<G>>> check = ports_.queries.checkLastBet();
    const std::optional<ChecklastbetState<G>> result = co_await std::move(check);
    if (life.expired())
        co_return;
    if (result && !std::holds_alternative<ChecklastbetStateInitial<G>>(*result)) {
        onResult(*result, seq);
        co_return;
    }
    // The check failed or found nothing: betting opens as 54 would open it.
    if (round_.holdForCheck && !round_.ticket && !round_.resultAfterReply)
        releaseCheckHold();
}

template <class G>
void RouletteRoundEngine<G>::releaseCheckHold()
{
    round_.holdForCheck = false;
    round_.entryLock = false;
    // Stakes the backend may hold stay closed until a check that answers settles them.
    const std::optional<int> c = timerCount();
    if (!round_.ticket && !c_.bets.stakes().awaitsCheck() && !flags().takePending
        && (!c || (*c >= Traits::lockBelow && *c <= 54)))
        state_.openBets();
    onBets(c_.bets.state());
    changed();
}

template <class G>
void RouletteRoundEngine<G>::onResult(const ChecklastbetState<G> &result, quint64 check)
{
    if (round_.ticket) {
        round_.resultAfterReply = std::pair(result, check);
        return;
    }
    const auto *loaded = std::get_if<ChecklastbetStateLoaded<G>>(&result);
    const bool claimed = std::holds_alternative<CheckLastBetLosingSoundState<G>>(result);
    if (!loaded && !claimed)
        return;
    round_.holdForCheck = false;
    round_.entryLock = false;
    c_.bets.stakes().checkAnswered();
    // A ticket of unknown outcome is settled now, a claim has landed by now, or the backend names a
    // ticket this terminal holds no id of (stored after the terminal gave up on it): the balance is
    // read again.
    const bool claimLanded = round_.claimed && !(loaded && isWin(*loaded) && loaded->ticketId == *round_.claimed);
    if (claimLanded)
        round_.claimed.reset();
    const auto *held = std::get_if<StoreTicketLoaded>(&c_.store.state());
    const bool strange = loaded && !loaded->ticketId.isEmpty() && (!held || held->ticketId != loaded->ticketId)
                         && !(round_.win && round_.win->ticketId == loaded->ticketId);
    const bool settlesUnknown = round_.unknownSinceCheck && check > *round_.unknownSinceCheck;
    if (settlesUnknown)
        round_.unknownSinceCheck.reset();
    if (settlesUnknown || claimLanded || strange) {
        QCoro::Task<> read = ports_.balance.readAgain();
        runDetached(std::move(read));
    }
    if (loaded && isWin(*loaded))
        onWin(loaded->ticketId);
    else
        settleLoss(claimed, loaded ? loaded->ticketId : QString());
}

template <class G>
void RouletteRoundEngine<G>::onWin(const QString &ticketId)
{
    state_.lockBets();
    // The same win found again (a later round's check) stays takeable while it is stored again.
    const bool shown = round_.win && round_.win->ticketId == ticketId && round_.win->shown;
    round_.win = typename Round::Win{ticketId, drawnNumber().value_or(QString()), shown};
    changed();
    QCoro::Task<> show = storeThenShowWin(ticketId, drawnNumber());
    runDetached(std::move(show));
}

// The win shows only once its number is stored: a Take tapped at once then deletes the entry
// after it was written, never before (a late write would keep a claimed win on the wheel).
template <class G>
QCoro::Task<> RouletteRoundEngine<G>::storeThenShowWin(QString ticketId, std::optional<QString> number)
{
    const Life life = alive_;
    if (number) {
        try {
            QCoro::Task<std::optional<PendingWin>> read = ports_.pendingWin.read();
            const std::optional<PendingWin> held = co_await std::move(read);
            if (life.expired())
                co_return;
            if (!held) {
                QCoro::Task<> write = ports_.pendingWin.write(PendingWin{*number, std::nullopt});
                co_await std::move(write);
            }
        } catch (...) {
            // The backend holds the win: it shows all the same.
            logException(std::current_exception(), source<G>("storeWinningNumber"));
        }
    }
    if (life.expired())
        co_return;
    // Settled while the store wrote (a loss found, Take): nothing left to show.
    if (!round_.win || round_.win->ticketId != ticketId)
        co_return;
    round_.win->shown = true;
    setTakeBlink(true);
    state_.winPending();
    ports_.sound.play(RoundSound::Win);
    changed();
}

template <class G>
void RouletteRoundEngine<G>::settleLoss(bool claimed, const QString &ticketId)
{
    // An empty ticket id: nothing was staked in that round. Betting reopens without a sound, and
    // stakes on the table (not yet sent, or never taken by the backend) stay to be sent or cancelled.
    const bool staked = claimed || !ticketId.isEmpty();
    if (staked)
        ports_.sound.play(RoundSound::Lose);
    setTakeBlink(false);
    round_.win.reset();
    // A ticket sent in this round (betting opened at 54, before this check) keeps the lock.
    state_.resultSettled(staked || !flags().ticketSent);
    // Only a sent table goes: chips placed since betting reopened stay to be sent or cancelled.
    if (staked && !c_.bets.stakes().isOpen())
        c_.bets.resetStateAfterBetPlace();
    c_.store.clearTicket();
    c_.check.resetCheckLastBet();
    QCoro::Task<> remove = ports_.pendingWin.remove();
    runDetached(std::move(remove));
    if ((!claimed || Traits::claimedMakesPreviousBlink) && c_.bets.getTotalPreviousBetsAmount() > 0)
        c_.prevBlink.initializePrevBlink();
    onBets(c_.bets.state());
    changed();
}

template <class G>
void RouletteRoundEngine<G>::results(const Last10dataState<G> &state)
{
    if (const auto *loaded = std::get_if<Last10dataStateLoaded<G>>(&state)) {
        QCoro::Task<> show = showLatestOnWheel(loaded->data.isEmpty() ? QString() : loaded->data.first().winner);
        runDetached(std::move(show));
    }
}

// The wheel rests on the latest result, or on the number of a win waiting for Take.
template <class G>
QCoro::Task<> RouletteRoundEngine<G>::showLatestOnWheel(QString firstResult)
{
    const Life life = alive_;
    std::optional<PendingWin> held;
    try {
        QCoro::Task<std::optional<PendingWin>> read = ports_.pendingWin.read();
        held = co_await std::move(read);
    } catch (...) {
        logException(std::current_exception(), source<G>("showLatestOnWheel"));
    }
    if (life.expired() || !round_.screenShown)
        co_return;
    const QString number = (held ? held->value : firstResult).trimmed();
    if (number.isEmpty())
        co_return;
    if (!isGameNumber<G>(number)) {
        logError(QStringLiteral("Not a number of this game: %1").arg(number), source<G>("showLatestOnWheel"));
        co_return;
    }
    ports_.animation.playTimeline(flashTimelineName<G>(number));
}

template <class G>
void RouletteRoundEngine<G>::takeButtonHandler()
{
    c_.bets.stopAllBlink();
    if (!flags().takePending || !round_.win || !round_.win->shown)
        return;
    const QString ticketId = round_.win->ticketId;
    round_.win.reset();
    round_.claimed = ticketId;
    QCoro::Task<> claim = ports_.claim.claim(ticketId);
    runDetached(std::move(claim));
    c_.bets.resetStateAfterBetPlace();
    c_.check.resetCheckLastBet();
    c_.store.clearTicket();
    state_.winTaken();
    setTakeBlink(false);
    ports_.sound.play(RoundSound::Take);
    QCoro::Task<> remove = ports_.pendingWin.remove();
    runDetached(std::move(remove));
    if (c_.bets.getTotalPreviousBetsAmount() > 0)
        c_.prevBlink.initializePrevBlink();
    onBets(c_.bets.state());
    changed();
}

template <class G>
void RouletteRoundEngine<G>::onCancel()
{
    c_.bets.stopAllBlink();
    if (!state_.bettingOpen())
        return;
    c_.bets.resetState();
    c_.prevBlink.resetPrevBlink();
    c_.bets.clearPreviousBets();
}

template <class G>
void RouletteRoundEngine<G>::onPreviousCancel()
{
    c_.bets.stopAllBlink();
    if (!state_.bettingOpen())
        return;
    c_.bets.previousCancel();
}

template <class G>
void RouletteRoundEngine<G>::onPreviousBet()
{
    c_.bets.stopAllBlink();
    if (!state_.bettingOpen() || !c_.prevBlink.isBlinking())
        return;
    c_.bets.restorePreviousBets();
    c_.prevBlink.resetPrevBlink();
}

template <class G>
void RouletteRoundEngine<G>::onChip(int index)
{
    if (!state_.bettingOpen())
        return;
    c_.bets.toggleIndex(index);
}

template <class G>
void RouletteRoundEngine<G>::toggleWheelOption()
{
    if (flags().betsLocked)
        return;
    c_.wheelOption.toggleOption();
}

template <class G>
void RouletteRoundEngine<G>::toggleOverlayOption()
{
    c_.overlayOption.toggleOption();
}

template <class G>
void RouletteRoundEngine<G>::onOverlayOption(bool on)
{
    if (!on) {
        tableOverlay_->hideOverlay();
        return;
    }
    if constexpr (Traits::overlayOptionWaitsForCountdown) {
        const std::optional<int> c = timerCount();
        if (c && *c <= 9)
            return;
    }
    tableOverlay_->showOverlay();
}

template <class G>
void RouletteRoundEngine<G>::tapTable()
{
    const std::optional<int> c = timerCount();
    if (c && *c <= 9)
        return;
    tableOverlay_->showOverlay();
}

template <class G>
void RouletteRoundEngine<G>::exitReset()
{
    if (!state_.bettingOpen())
        return;
    c_.bets.resetState();
    c_.bets.clearPreviousBets();
    c_.prevBlink.resetPrevBlink();
}

template <class G>
QString RouletteRoundEngine<G>::messageText() const
{
    if (!round_.failure.isEmpty())
        return round_.failure;
    return messageLineText<G>(c_.timer.state(), flags());
}

template class RouletteRoundEngine<Game3>;
template class RouletteRoundEngine<Game4>;

} // namespace tarvo
