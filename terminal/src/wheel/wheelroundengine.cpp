#include "wheel/wheelroundengine.h"

#include "core/detached.h"
#include "core/errorlog.h"
#include "core/session.h"
#include "round/jsontext.h"
#include "services/animation/randomstring.h"
#include "account/balancecubit.h"

#include <array>

namespace tarvo {

namespace {

constexpr int kAutoBetOkAt = 11;
constexpr int kBettingClosesBelow = 11;
constexpr int kTapsEndAt = 9;
constexpr int kPadStopsBlinkingAt = 10;
constexpr int kQueriesAt = 53;
constexpr int kWinnerBlinkAt = 54;
constexpr int kTimerSoundFrom = 3;
constexpr int kTimerSoundTo = 51;
// A draw's number that comes while the count stands above this belongs to the round before.
constexpr int kNumberOfThisRoundBelow = 11;

bool isDigit(int number) { return number >= 0 && number <= 9; }
bool isXValue(int xValue) { return xValue >= 1 && xValue <= 4; }

std::optional<int> digitOf(const QString &text)
{
    const auto value = parseInteger(text.trimmed());
    if (!value || !isDigit(*value))
        return std::nullopt;
    return value;
}

template <WheelGame G>
QString source(const char *step)
{
    return QStringLiteral("%1Screen.%2").arg(QString(G::name), QLatin1String(step));
}

// The win amount of a loaded check; an unreadable text counts as no win.
double winAmountOf(const QString &text)
{
    bool ok = false;
    const double amount = text.trimmed().toDouble(&ok);
    return ok ? amount : 0.0;
}

} // namespace

QString wheelMessage(std::optional<int> countdown, const RoundFlags &flags)
{
    if (!countdown)
        return {};
    const int c = *countdown;
    if (c > 10 && !flags.betsLocked)
        return QStringLiteral("Please Bet To Start Game. Minimum Bet=5");
    if (c <= 59 && flags.takePending && !flags.ticketConfirmed)
        return QStringLiteral("Congratulations You Won ...");
    if (c < 10)
        return QStringLiteral("Betting time is over ...");
    if (c <= 52 && flags.ticketConfirmed && flags.betsLocked)
        return QStringLiteral("Bet Placed Successfully ...");
    return {};
}

template <WheelGame G>
WheelRoundEngine<G>::WheelRoundEngine(WheelEngineContainers<G> containers, RoundPorts<G> ports, RoundState<G> &state)
    : c_(containers), ports_(ports), state_(state)
{
    failureTimer_ = ports_.timers.createTimer([this] {
        round_.failure.clear();
        changed();
    });
}

template <WheelGame G>
WheelRoundEngine<G>::~WheelRoundEngine()
{
    *alive_ = false;
    holds_.clear();
}

template <WheelGame G>
bool WheelRoundEngine<G>::bettingClosed() const
{
    return !state_.bettingOpen();
}

template <WheelGame G>
std::optional<WinningNumberStateLoaded<G>> WheelRoundEngine<G>::loadedWinner() const
{
    const auto *loaded = std::get_if<WinningNumberStateLoaded<G>>(&c_.winning.state());
    if (!loaded)
        return std::nullopt;
    if (!isDigit(loaded->winningNumber)) {
        logError(QStringLiteral("Winning number %1 is not one of the wheel's numbers; ignored").arg(loaded->winningNumber),
                 source<G>("winningNumber"));
        return std::nullopt;
    }
    return *loaded;
}

template <WheelGame G>
void WheelRoundEngine<G>::reset()
{
    round_ = Round{};
    win_.reset();
    heldCheck_.reset();
    ++checkGeneration_;
    claimedAt_.clear();
    claiming_.clear();
    for (auto &[number, timer] : holds_)
        timer->stop();
    failureTimer_->stop();
}

// Attaching and detaching ---------------------------------------------------------------------

template <WheelGame G>
void WheelRoundEngine<G>::attach()
{
    attached_ = true;
    wheelShown_ = !Traits::wheelWaitsForPlayer;
    shownLatest_ = false;
    // A visit starts with no failure and no blink of a visit before, but a win waiting for Take.
    round_.betOkBlinks = false;
    round_.takeBlinks = state_.flags().takePending;
    round_.padBlinks.clear();
    round_.prevBetBlinks = c_.prevBlink.isBlinking();
    round_.failure.clear();
    failureTimer_->stop();
    if (!bettingClosed())
        c_.balance.updateBalance(session().balance);
}

template <WheelGame G>
void WheelRoundEngine<G>::afterFirstFrame()
{
    if (!attached_)
        return;
    ports_.queries.fetchDrawTime();
    ports_.queries.fetchResults();
    ports_.queries.fetchXValueCounts();
    if (state_.flags().ticketSent)
        return;
    // Betting opens only once the entry's check has answered or failed: its answer clears the table.
    round_.entryLock = !state_.flags().betsLocked;
    state_.lockBets();
    changed();
    runDetached(runCheck(true));
}

// The entry's lock ends with its check, or with the screen: it must not close a later visit.
template <WheelGame G>
void WheelRoundEngine<G>::releaseEntryLock()
{
    if (std::exchange(round_.entryLock, false) && !state_.flags().takePending && bettingWindowOpen())
        state_.openBets();
    changed();
}

template <WheelGame G>
void WheelRoundEngine<G>::detach()
{
    releaseEntryLock();
    for (auto &[number, timer] : holds_)
        timer->stop();
    ports_.sound.stopAll();
    attached_ = false;
}

template <WheelGame G>
void WheelRoundEngine<G>::wheelReady()
{
    wheelShown_ = true;
}

// Countdown -----------------------------------------------------------------------------------

template <WheelGame G>
void WheelRoundEngine<G>::countdown(int count)
{
    // A new round. A spin still waiting is the round before's: its number may come yet.
    if (round_.count && count > *round_.count) {
        round_.autoBetOkDone = false;
        round_.numberThisRound = false;
    }
    round_.count = count;
    // The round is followed without a screen; its steps run while one shows.
    if (!attached_)
        return;
    // One table for both games: the wheel's step first where the game spins before the rest.
    static constexpr std::array<Step, 4> kOrder = Traits::wheelStepsFirst
                                                      ? std::array<Step, 4>{Step::Wheel, Step::Timer, Step::Buttons, Step::Pad}
                                                      : std::array<Step, 4>{Step::Timer, Step::Buttons, Step::Pad, Step::Wheel};
    for (Step step : kOrder) {
        switch (step) {
        case Step::Wheel: wheelStep(count); break;
        case Step::Timer: timerStep(count); break;
        case Step::Buttons: buttonsStep(count); break;
        case Step::Pad: padStep(count); break;
        }
    }
    changed();
}

template <WheelGame G>
void WheelRoundEngine<G>::timerStep(int count)
{
    // The automatic Bet OK: at the first count of 11 or below that finds betting open, before
    // that count closes it (a count may be skipped after a reconnect), once a round.
    if (count <= kAutoBetOkAt && !round_.autoBetOkDone && state_.bettingOpen()) {
        round_.autoBetOkDone = true;
        if (c_.bets.state().totalAmount > 0) {
            state_.releaseBetOkBusy();
            sendBetOk();
        }
    }
    if (count == kQueriesAt) {
        ports_.queries.fetchResults();
        ports_.queries.fetchDrawTime();
        runDetached(runCheck(false));
        ports_.queries.fetchXValueCounts();
    }
    if (count == kAutoBetOkAt && !state_.flags().betsLocked) {
        c_.bets.clearPrevBets();
        c_.prevBlink.resetPrevBlink();
    }
    if (count < kBettingClosesBelow || count > Traits::lockAbove)
        closeBetting();
    if (count >= kTimerSoundFrom && count <= kTimerSoundTo)
        ports_.sound.play(RoundSound::Timer);
}

template <WheelGame G>
void WheelRoundEngine<G>::buttonsStep(int count)
{
    const RoundFlags &flags = state_.flags();
    round_.betOkBlinks = c_.bets.state().totalAmount >= 1 && !flags.betsLocked && !flags.betOkBusy;
    if constexpr (Traits::closesAtEleven) {
        if (count == kAutoBetOkAt)
            closeBetting();
    }
}

template <WheelGame G>
void WheelRoundEngine<G>::closeBetting()
{
    state_.lockBets();
    if (c_.bets.stakes().isOpen() && c_.bets.state().totalAmount > 0)
        c_.bets.clearCurrentBetsAfterBetOk();
}

template <WheelGame G>
bool WheelRoundEngine<G>::bettingWindowOpen() const
{
    if (!round_.count)
        return true;
    const int c = *round_.count;
    if (c < kBettingClosesBelow || c > Traits::lockAbove)
        return false;
    return !(Traits::closesAtEleven && c == kAutoBetOkAt && round_.autoBetOkDone);
}

template <WheelGame G>
void WheelRoundEngine<G>::padStep(int count)
{
    if (count == kWinnerBlinkAt) {
        if (const auto winner = loadedWinner())
            runDetached(blinkWinnerAt54(*winner));
    }
    if (count == kPadStopsBlinkingAt)
        round_.padBlinks.clear();
}

template <WheelGame G>
QCoro::Task<> WheelRoundEngine<G>::blinkWinnerAt54(WinningNumberStateLoaded<G> winner)
{
    const std::weak_ptr<bool> alive = alive_;
    auto read = ports_.pendingWin.read();
    const auto pending = co_await std::move(read);
    if (alive.expired() || pending || !attached_)
        co_return;
    round_.padBlinks.insert(QString::number(winner.winningNumber));
    changed();
}

template <WheelGame G>
void WheelRoundEngine<G>::wheelStep(int count)
{
    if (count != 0 || !wheelShown_)
        return;
    // Not the last round's number: when this round's has not come yet, it spins on arrival.
    if (round_.numberThisRound)
        spinToLoadedNumber();
    else
        round_.spinWaiting = true;
}

template <WheelGame G>
void WheelRoundEngine<G>::spinToLoadedNumber()
{
    if (const auto winner = loadedWinner())
        runDetached(spinAtZero(*winner));
}

template <WheelGame G>
QCoro::Task<> WheelRoundEngine<G>::spinAtZero(WinningNumberStateLoaded<G> winner)
{
    const std::weak_ptr<bool> alive = alive_;
    auto read = ports_.pendingWin.read();
    const auto pending = co_await std::move(read);
    if (alive.expired() || pending)
        co_return;
    // The spin and its x-value step belong to the game, not to the screen: they run on if the
    // screen is left meanwhile.
    ports_.sound.play(RoundSound::Spin);
    ports_.animation.playTimeline(QString::number(winner.winningNumber));
    ports_.animation.playSliderTimeline(QStringLiteral("slider"));
    const int xValue = winner.xValue;
    if (!isXValue(xValue)) {
        logError(QStringLiteral("X-value %1 of winning number %2 is not 1 to 4; ignored").arg(xValue).arg(winner.winningNumber),
                 source<G>("spin"));
        co_return;
    }
    xValueName_ = xValue == 1 ? getRandomString(Traits::plainAfterSpin()) : Traits::multiplier(xValue);
    if (!xValueStep_)
        xValueStep_ = ports_.timers.createTimer([this] { ports_.animation.playSliderTimeline(xValueName_); });
    xValueStep_->start(kXValueStep, false);
}

// Other events --------------------------------------------------------------------------------

template <WheelGame G>
void WheelRoundEngine<G>::winningNumber(const WinningNumberState<G> &state)
{
    if (attached_ && !round_.padBlinks.empty()) {
        round_.padBlinks.clear();
        changed();
    }
    if (!std::holds_alternative<WinningNumberStateLoaded<G>>(state))
        return;
    // A late number (the wheel waits since 0) spins on arrival, also early in the next round; a
    // number that comes early in a round is the round before's, and the wheel must not spin to it
    // at this round's 0.
    const bool early = round_.count && *round_.count >= kNumberOfThisRoundBelow;
    if (std::exchange(round_.spinWaiting, false) && (early || round_.count == 0)) {
        spinToLoadedNumber();
        return;
    }
    if (!early)
        round_.numberThisRound = true;
}

template <WheelGame G>
void WheelRoundEngine<G>::startCheck()
{
    c_.bets.stakes().checkStarted();
}

template <WheelGame G>
QCoro::Task<> WheelRoundEngine<G>::runCheck(bool entry)
{
    const std::weak_ptr<bool> alive = alive_;
    startCheck();
    const unsigned started = ++checksStarted_;
    auto check = ports_.queries.checkLastBet();
    const std::optional<ChecklastbetState<G>> answer = co_await std::move(check);
    if (alive.expired())
        co_return;
    if (answer && !staleWin(*answer, started)) {
        // The round's ticket is out: its reply comes first, or the answer clears a sent table.
        if (round_.ticketInFlight)
            heldCheck_ = HeldCheck{*answer, started};
        else
            applyCheck(*answer, started);
    }
    if (entry)
        releaseEntryLock();
}

// A win taken since the check went out, or whose claim is still out when the answer comes: the
// answer predates the claim (a later check tells whether the claim was paid).
template <WheelGame G>
bool WheelRoundEngine<G>::staleWin(const ChecklastbetState<G> &state, unsigned started) const
{
    const auto *loaded = std::get_if<ChecklastbetStateLoaded<G>>(&state);
    if (!loaded || winAmountOf(loaded->winAmount) <= 0)
        return false;
    const auto it = claimedAt_.find(loaded->ticketId);
    return it != claimedAt_.end() && (started <= it->second || claiming_.count(loaded->ticketId) > 0);
}

template <WheelGame G>
void WheelRoundEngine<G>::applyCheck(const ChecklastbetState<G> &state, unsigned started)
{
    const auto *loaded = std::get_if<ChecklastbetStateLoaded<G>>(&state);
    const bool claimed = std::holds_alternative<CheckLastBetLosingSoundState<G>>(state);
    if (!loaded && !claimed)
        return;
    round_.entryLock = false;
    c_.bets.stakes().checkAnswered();
    if (staleWin(state, started))
        return;
    ++checkGeneration_;
    // A ticket of unknown outcome may be stored after the time-out, after the balance read at its
    // failure: each check reads the balance again until one names a ticket (the backend has
    // stored what it will store by then).
    if (round_.outcomeUnknown) {
        if (loaded && !loaded->ticketId.isEmpty())
            round_.outcomeUnknown = false;
        runDetached(ports_.balance.readAgain());
    }
    if (loaded && winAmountOf(loaded->winAmount) > 0) {
        state_.lockBets();
        runDetached(showWin(*loaded, loadedWinner()));
        changed();
        return;
    }
    win_.reset();
    if (claimed)
        ports_.sound.play(RoundSound::Lose);
    round_.takeBlinks = false;
    lastBetReset();
    runDetached(deleteLeftBehindWin());
    if (loaded && c_.bets.getTotalPrevAmount() > 0)
        c_.prevBlink.initializePrevBlink();
    changed();
}

// The win shows (Take blinks) once its number is in the pending-win store.
template <WheelGame G>
QCoro::Task<> WheelRoundEngine<G>::showWin(ChecklastbetStateLoaded<G> win,
                                           std::optional<WinningNumberStateLoaded<G>> winner)
{
    const std::weak_ptr<bool> alive = alive_;
    const unsigned generation = checkGeneration_;
    if (winner) {
        auto read = ports_.pendingWin.read();
        const auto pending = co_await std::move(read);
        if (alive.expired())
            co_return;
        if (!pending) {
            const std::optional<QString> xValue =
                isXValue(winner->xValue) ? std::optional<QString>(QString::number(winner->xValue)) : std::nullopt;
            auto write = ports_.pendingWin.write(PendingWin{QString::number(winner->winningNumber), xValue});
            co_await std::move(write);
            if (alive.expired())
                co_return;
        }
    }
    // Settled meanwhile by a later check.
    if (generation != checkGeneration_)
        co_return;
    win_ = win;
    state_.winPending();
    if (attached_)
        round_.takeBlinks = true;
    ports_.sound.play(RoundSound::Win);
    changed();
}

// No win reported: an entry still held (a crash between claim and delete, a failed delete)
// would keep the wheel on an old number and stop it spinning for good.
template <WheelGame G>
QCoro::Task<> WheelRoundEngine<G>::deleteLeftBehindWin()
{
    const std::weak_ptr<bool> alive = alive_;
    auto read = ports_.pendingWin.read();
    const auto pending = co_await std::move(read);
    if (alive.expired() || !pending || state_.flags().takePending)
        co_return;
    logError(QStringLiteral("A pending win (%1) was left behind with no win to take; deleted").arg(pending->value),
             source<G>("checkLastBet"));
    auto remove = ports_.pendingWin.remove();
    co_await std::move(remove);
}

template <WheelGame G>
void WheelRoundEngine<G>::lastBetReset()
{
    // Not in the round's closing counts: a check answering there (the entry's) leaves it closed.
    const bool closing = round_.count && (*round_.count < kBettingClosesBelow
                                          || (Traits::closesAtEleven && *round_.count == kAutoBetOkAt && round_.autoBetOkDone));
    state_.resultSettled(!closing);
    c_.bets.clearCurrentBetsAfterBetOk();
    c_.check.resetCheckLastBet();
    c_.store.clearTicket();
}

template <WheelGame G>
void WheelRoundEngine<G>::results(const Last10dataState<G> &state)
{
    const auto *loaded = std::get_if<Last10dataStateLoaded<G>>(&state);
    if (!loaded)
        return;
    std::optional<Last10Result<G>> latest;
    if (!loaded->data.isEmpty())
        latest = loaded->data.first();
    runDetached(showLatestOnWheel(latest));
}

template <WheelGame G>
QCoro::Task<> WheelRoundEngine<G>::showLatestOnWheel(std::optional<Last10Result<G>> latest)
{
    const std::weak_ptr<bool> alive = alive_;
    auto read = ports_.pendingWin.read();
    const auto pending = co_await std::move(read);
    if (alive.expired() || !attached_)
        co_return;
    if (pending) {
        std::optional<int> xValue;
        if (pending->xValue)
            xValue = parseInteger(*pending->xValue);
        playRest(pending->value, xValue);
        co_return;
    }
    if (shownLatest_ || !latest)
        co_return;
    playRest(latest->winner, latest->xValue);
    shownLatest_ = true;
}

template <WheelGame G>
void WheelRoundEngine<G>::playRest(const QString &number, std::optional<int> xValue)
{
    const auto digit = digitOf(number);
    if (!digit) {
        logError(QStringLiteral("Result \"%1\" is not one of the wheel's numbers; ignored").arg(number),
                 source<G>("lastResults"));
        return;
    }
    ports_.animation.playTimeline(QString::number(*digit).repeated(2));
    if (xValue && isXValue(*xValue)) {
        ports_.animation.playSliderTimeline(*xValue == 1 ? Traits::plainAtRest() : Traits::multiplier(*xValue));
    } else {
        logError(QStringLiteral("X-value of result %1 is not 1 to 4; ignored").arg(number), source<G>("lastResults"));
    }
}

template <WheelGame G>
void WheelRoundEngine<G>::prevBlinkChanged(const typename PrevBlinkCubit<G>::State &state)
{
    if (!attached_)
        return;
    round_.prevBetBlinks = std::holds_alternative<PrevBlinkStateLoaded<G>>(state);
    changed();
}

// Taps ----------------------------------------------------------------------------------------

template <WheelGame G>
void WheelRoundEngine<G>::betokHandler()
{
    // A tap from 9 on does nothing, as a number's: the ticket would be stored into the next round.
    if (round_.count && *round_.count <= kTapsEndAt)
        return;
    sendBetOk();
}

template <WheelGame G>
void WheelRoundEngine<G>::sendBetOk()
{
    const RoundFlags &flags = state_.flags();
    if (flags.betsLocked || flags.takePending || flags.betOkBusy)
        return;
    state_.markBetOkBusy();
    ports_.sound.play(RoundSound::BetOk);
    c_.winning.stopBlinking();
    WheelBets stakes = c_.bets.betOk();
    if (Traits::sendsEmptyTicket || c_.bets.state().totalAmount > 0) {
        // Closed at the tap: no second ticket and no refund while this one is out.
        c_.bets.stakes().sent();
        state_.ticketSent();
        round_.ticketInFlight = true;
        runDetached(ticket(std::move(stakes)));
        round_.betOkBlinks = false;
    }
    changed();
}

template <WheelGame G>
QCoro::Task<> WheelRoundEngine<G>::ticket(WheelBets bets)
{
    const std::weak_ptr<bool> alive = alive_;
    auto send = ports_.ticket.send(std::move(bets));
    const TicketOutcome outcome = co_await std::move(send);
    if (alive.expired())
        co_return;
    round_.ticketInFlight = false;
    TableStakes &stakes = c_.bets.stakes();
    switch (outcome.kind) {
    case TicketOutcome::Kind::Accepted:
        state_.ticketAccepted();
        break;
    case TicketOutcome::Kind::Refused:
        // The backend did not take the stakes: they are the table's again.
        logError(outcome.message + QStringLiteral(" (refused)"), source<G>("betOk"));
        stakes.refused();
        if (attached_)
            reopenAfterRefusal();
        else if (c_.bets.state().totalAmount > 0)
            c_.bets.clearCurrentBetsAfterBetOk();
        break;
    case TicketOutcome::Kind::Unknown:
        if (stakes.outcomeUnknown()) {
            // The backend may hold the ticket: nothing is sent again or given back; the round's
            // last-bet check settles the rest.
            logError(outcome.message + QStringLiteral(" (outcome unknown; betting locked until the last-bet check)"),
                     source<G>("betOk"));
            round_.outcomeUnknown = true;
            state_.lockBets();
        } else {
            logError(outcome.message + QStringLiteral(" (outcome unknown; settled by the last-bet check meanwhile)"),
                     source<G>("betOk"));
        }
        break;
    }
    if (outcome.kind != TicketOutcome::Kind::Accepted && attached_)
        showFailure(outcome.message);
    if (heldCheck_) {
        const HeldCheck held = *heldCheck_;
        heldCheck_.reset();
        if (outcome.kind == TicketOutcome::Kind::Unknown)
            round_.outcomeUnknown = true; // the held answer may not know this ticket: read again
        applyCheck(held.state, held.started);
    }
    changed();
}

template <WheelGame G>
void WheelRoundEngine<G>::showFailure(const QString &message)
{
    round_.failure = message;
    failureTimer_->start(kTicketFailureShown, false);
}

template <WheelGame G>
void WheelRoundEngine<G>::reopenAfterRefusal()
{
    if (!state_.flags().takePending && bettingWindowOpen()) {
        state_.openBets();
        state_.releaseBetOkBusy();
        return;
    }
    if (c_.bets.state().totalAmount > 0)
        c_.bets.clearCurrentBetsAfterBetOk();
}

template <WheelGame G>
void WheelRoundEngine<G>::takeButtonHandler()
{
    if (!state_.flags().takePending || !win_ || win_->success || winAmountOf(win_->winAmount) <= 0)
        return;
    const QString ticketId = win_->ticketId;
    win_.reset();
    claimedAt_[ticketId] = checksStarted_;
    ++checkGeneration_; // a win still being stored does not show again
    runDetached(claim(ticketId));
    c_.bets.clearCurrentBetsAfterBetOk();
    c_.betPlaced.resetBetPlaced();
    c_.check.resetCheckLastBet();
    c_.store.clearTicket();
    state_.winTaken();
    c_.winning.stopBlinking();
    round_.takeBlinks = false;
    ports_.sound.play(RoundSound::Take);
    runDetached(ports_.pendingWin.remove());
    if (c_.bets.getTotalPrevAmount() > 0)
        c_.prevBlink.initializePrevBlink();
    changed();
}

// While a claim is out, a check may still report its win: Take does not show for it again.
template <WheelGame G>
QCoro::Task<> WheelRoundEngine<G>::claim(QString ticketId)
{
    const std::weak_ptr<bool> alive = alive_;
    claiming_.insert(ticketId);
    auto claim = ports_.claim.claim(ticketId);
    co_await std::move(claim);
    if (!alive.expired())
        claiming_.erase(ticketId);
}

template <WheelGame G>
void WheelRoundEngine<G>::onNumberTap(const QString &number)
{
    const RoundFlags &flags = state_.flags();
    if (flags.betsLocked || flags.takePending || flags.betOkBusy)
        return;
    if (round_.count && *round_.count <= kTapsEndAt)
        return;
    c_.bets.placeBet(number);
    round_.padBlinks.clear();
    ports_.sound.play(RoundSound::Tap);
    c_.bets.clearPrevBets();
    c_.prevBlink.resetPrevBlink();
    changed();
}

template <WheelGame G>
void WheelRoundEngine<G>::onNumberHoldStart(const QString &number)
{
    const RoundFlags &flags = state_.flags();
    if (flags.betsLocked || flags.takePending || flags.betOkBusy)
        return;
    if (round_.count && *round_.count <= kTapsEndAt)
        return;
    stopHold(number);
    ports_.sound.stopHoldLoop();
    ports_.sound.play(RoundSound::HoldLoop);
    auto &timer = holds_[number];
    if (!timer)
        timer = ports_.timers.createTimer([this, number] { c_.bets.placeLongBet(number); });
    timer->start(kHoldRepeat, true);
}

template <WheelGame G>
void WheelRoundEngine<G>::stopHold(const QString &number)
{
    if (auto it = holds_.find(number); it != holds_.end())
        it->second->stop();
}

template <WheelGame G>
void WheelRoundEngine<G>::onNumberHoldEnd(const QString &number)
{
    stopHold(number);
    ports_.sound.stopHoldLoop();
    changed();
}

template <WheelGame G>
bool WheelRoundEngine<G>::isHolding(const QString &number) const
{
    const auto it = holds_.find(number);
    return it != holds_.end() && it->second->isActive();
}

template <WheelGame G>
void WheelRoundEngine<G>::onChip(int value)
{
    if (bettingClosed())
        return;
    c_.bets.selectChip(value);
    c_.winning.stopBlinking();
    ports_.sound.play(RoundSound::Chip);
}

template <WheelGame G>
void WheelRoundEngine<G>::onCancel()
{
    if (bettingClosed())
        return;
    c_.bets.clearBets();
    c_.bets.clearPrevBets();
    c_.prevBlink.resetPrevBlink();
    c_.winning.stopBlinking();
    round_.betOkBlinks = false;
    round_.prevBetBlinks = false;
    changed();
}

template <WheelGame G>
void WheelRoundEngine<G>::onPreviousBet()
{
    if (bettingClosed())
        return;
    c_.bets.restorePrevBets();
    c_.prevBlink.resetPrevBlink();
    c_.winning.stopBlinking();
    round_.prevBetBlinks = false;
    changed();
}

template <WheelGame G>
void WheelRoundEngine<G>::onPreviousCancel()
{
    if (bettingClosed())
        return;
    c_.bets.cancelPrevious();
    c_.winning.stopBlinking();
    changed();
}

template <WheelGame G>
void WheelRoundEngine<G>::stopPadBlinking()
{
    round_.padBlinks.clear();
    changed();
}

template <WheelGame G>
void WheelRoundEngine<G>::exitReset()
{
    if (bettingClosed())
        return;
    c_.bets.clearBets();
    c_.bets.clearPrevBets();
    c_.prevBlink.resetPrevBlink();
    changed();
}

template <WheelGame G>
QString WheelRoundEngine<G>::messageText() const
{
    if (!round_.failure.isEmpty())
        return round_.failure;
    const auto *loaded = std::get_if<TimerStateLoaded<G>>(&c_.timer.state());
    return wheelMessage(loaded ? std::optional<int>(loaded->countdown) : std::nullopt, flags());
}

template class WheelRoundEngine<Game1>;
template class WheelRoundEngine<Game2>;

} // namespace tarvo
