/*
 * Runs one wheel game's round on its screen, and is compiled for Game1 and Game2. The four
 * countdown steps are called for each countdown value. They open and close betting through the
 * game's shared round flags, send the automatic Bet OK, refresh the queries at 53 and spin the
 * wheel at 0. Container events (winning number, last-bet check, last ten results, previous-bet
 * blink) update the same flags. They also read or write the pending-win entry kept in the game
 * block store under G::blockKey, and that entry decides whether a blink, spin or stored win
 * happens. Coroutines run detached and check a weak pointer to alive_ before touching the flow,
 * since the screen may be left while they wait.
 */
#include "wheel/wheelroundflow.h"

#include "core/errorlog.h"
#include "core/detached.h"
#include "core/registry.h"
#include "core/session.h"
#include "round/roundstate.h"
#include "round/betplacedata.h"
#include "round/jsontext.h"
#include "services/animation/randomstring.h"
#include "services/animation/rivemanagers.h"
#include "services/audio/audiohelper.h"
#include "services/gameblockdbhelper.h"
#include "account/authcubit.h"
#include "account/balancecubit.h"

#include <QCoreApplication>
#include <QTimer>

namespace tarvo {

namespace {

// Countdown values the steps act on. The count falls through a round, so the queries at 53 come
// before the winner blink at 54 only in the next round, and a rise of the count marks a new round.
constexpr int kAutoBetOkAt = 11;
constexpr int kBettingClosesBelow = 11;
constexpr int kPadStopsBlinkingAt = 10;
constexpr int kQueriesAt = 53;
constexpr int kWinnerBlinkAt = 54;
constexpr int kTimerSoundFrom = 3;
// The tick sound plays for every count from 3 to 51 inclusive.
constexpr int kTimerSoundTo = 51;

// Pad numbers are 0 to 9; x-values are 1 to 4.
bool isDigit(int number) { return number >= 0 && number <= 9; }
bool isXValue(int xValue) { return xValue >= 1 && xValue <= 4; }

// A stake text of the pad ("0".."9") as a number, else none.
std::optional<int> digitOf(const QString &text)
{
    // Surrounding spaces are dropped first; a parsed value such as 12 is refused as outside 0 to
    // 9.
    const auto value = parseInteger(text.trimmed());
    if (!value || !isDigit(*value))
        return std::nullopt;
    return value;
}

template <WheelGame G>
QString source(const char *step)
{
    // The log source joins the game's name and the step, e.g. a name N and step "spin" give
    // "NScreen.spin".
    return QStringLiteral("%1Screen.%2").arg(QString(G::name), QLatin1String(step));
}

// The win amount of a loaded check; an unreadable text counts as no win.
double winAmountOf(const QString &text)
{
    bool ok = false;
    const double amount = text.trimmed().toDouble(&ok);
    // "2.50" gives 2.5; empty or non-numeric text gives 0.0, which every caller's "> 0" test
    // treats as no win.
    return ok ? amount : 0.0;
}

template <class F>
void play(F &&start)
{
    // The sound task is started detached, so no caller waits for a sound to finish.
    runDetached(start(AudioHelper::instance()));
}

} // namespace

// The order of the tests decides overlaps. Count 30 with betting open asks for a bet even if a win
// waits. Count 5 with a win pending and no confirmed ticket congratulates before "Betting time is
// over". Count 40, locked and confirmed, reports the bet placed. Count 60, locked, gives no text.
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

// Each container is looked up once and kept as a reference, so every registered object must
// outlive the flow.
template <WheelGame G>
WheelRoundFlow<G>::WheelRoundFlow(WheelFlowView &view)
    : view_(view),
      bets_(lookup<WheelBetCubit<G>>()),
      prevBlink_(lookup<PrevBlinkCubit<G>>()),
      timer_(lookup<TimerCubit<G>>()),
      winning_(lookup<WinningNumberCubit<G>>()),
      check_(lookup<ChecklastbetCubit<G>>()),
      last10_(lookup<Last10dataCubit<G>>()),
      drawTime_(lookup<DrawtimeDateCubit<G>>()),
      xCounts_(lookup<XvalueCountCubit<G>>()),
      store_(lookup<StoreTicketCubit<G>>()),
      claim_(lookup<ClaimTicketCubit<G>>()),
      betPlaced_(lookup<BetPlacedMessageCubit<G>>()),
      balance_(lookup<BalanceCubit>()),
      auth_(lookup<AuthCubit>())
{
}

template <WheelGame G>
WheelRoundFlow<G>::~WheelRoundFlow()
{
    *alive_ = false;
}

template <WheelGame G>
bool WheelRoundFlow<G>::bettingClosed() const
{
    // A win waiting to be taken counts as closed, which blocks chips, cancel, previous bet and the
    // balance refresh.
    const RoundFlags &flags = roundFlags<G>();
    return flags.betsLocked || flags.takePending;
}

template <WheelGame G>
std::optional<WinningNumberStateLoaded<G>> WheelRoundFlow<G>::loadedWinner() const
{
    const auto *loaded = std::get_if<WinningNumberStateLoaded<G>>(&winning_.state());
    if (!loaded)
        return std::nullopt;
    // A loaded number outside 0 to 9 is logged and treated as none, so no blink, spin or stored
    // win uses it.
    if (!isDigit(loaded->winningNumber)) {
        logError(QStringLiteral("Winning number %1 is not one of the wheel's numbers; ignored").arg(loaded->winningNumber),
                 source<G>("winningNumber"));
        return std::nullopt;
    }
    return *loaded;
}

template <WheelGame G>
QCoro::Task<std::optional<typename WheelRoundFlow<G>::PendingWin>> WheelRoundFlow<G>::readPendingWin()
{
    // The x-value is read only when a value exists; a missing x-value leaves PendingWin.xValue
    // empty rather than failing the read.
    const QString key(G::blockKey);
    auto valueTask = GameBlockDBHelper::getGameValue(key);
    const std::optional<QString> value = co_await std::move(valueTask);
    if (!value)
        co_return std::nullopt;
    auto xTask = GameBlockDBHelper::getGameXValue(key);
    const std::optional<QString> xValue = co_await std::move(xTask);
    co_return PendingWin{*value, xValue};
}

// Entering and leaving ------------------------------------------------------------------------

template <WheelGame G>
void WheelRoundFlow<G>::enter(QObject *screen)
{
    getBalance();
    lookup<SpinWheelCubit<G>>().initController(screen);
}

template <WheelGame G>
void WheelRoundFlow<G>::getBalance()
{
    // While betting is locked or a win waits, the balance shown is left unchanged and not replaced
    // by the session's value.
    if (bettingClosed())
        return;
    balance_.updateBalance(session().balance);
}

template <WheelGame G>
void WheelRoundFlow<G>::afterFirstFrame()
{
    // The queries run detached. The entry check runs only when no ticket has been sent this round.
    runDetached(drawTime_.fetchDrawDateAndTime());
    runDetached(last10_.fetchLast10Results());
    runDetached(xCounts_.getXValueCount());
    if (!roundFlags<G>().ticketSent)
        runDetached(entryCheck());
}

// Betting opens only once the entry's check has answered or failed: its answer clears the table.
template <WheelGame G>
QCoro::Task<> WheelRoundFlow<G>::entryCheck()
{
    const std::weak_ptr<bool> alive = alive_;
    // entryLock_ is true only if this entry did the locking, so betting that was already locked is
    // never reopened by the entry.
    entryLock_ = !roundFlags<G>().betsLocked;
    roundState<G>().lockBets();
    startCheck();
    QCoro::Task<> check = check_.checkLastBetData();
    co_await std::move(check);
    // An answered check clears entryLock_ in onCheckLastBet, so this release opens betting only
    // after a failed or unanswered check.
    if (!alive.expired())
        releaseEntryLock();
}

// The entry's lock ends with its check, or with the screen: it must not close a later visit.
template <WheelGame G>
void WheelRoundFlow<G>::releaseEntryLock()
{
    // std::exchange makes the release happen once. Betting reopens only inside the window: at
    // count 5 the entry's lock stays.
    if (std::exchange(entryLock_, false) && !roundFlags<G>().takePending && bettingWindowOpen())
        roundState<G>().openBets();
}

template <WheelGame G>
void WheelRoundFlow<G>::dispose()
{
    // Leaving before the check returns releases the lock now; the coroutine then finds the flow
    // gone or entryLock_ already cleared.
    releaseEntryLock();
    AudioHelper::instance().stopAllAudio();
}

// Countdown -----------------------------------------------------------------------------------

template <WheelGame G>
void WheelRoundFlow<G>::timerStep(int countdown)
{
    const RoundFlags &flags = roundFlags<G>();
    // A rise in the count means a new round, so the per-round flags reset; the first call has no
    // previous count and resets nothing.
    if (lastCount_ && countdown > *lastCount_) {
        autoBetOkDone_ = false;
        numberThisRound_ = false;
        spinWaiting_ = false;
    }
    lastCount_ = countdown;
    // The automatic Bet OK: at the first count of 11 or below that finds betting open, before
    // that count closes it (a count may be skipped after a reconnect), once a round.
    if (countdown <= kAutoBetOkAt && !autoBetOkDone_ && !flags.betsLocked && !flags.takePending) {
        // The flag is set even with no stakes, so the automatic Bet OK is tried once a round. Bet
        // OK busy is released first because betokHandler returns early while it is set.
        autoBetOkDone_ = true;
        if (bets_.state().totalAmount > 0) {
            roundState<G>().releaseBetOkBusy();
            betokHandler();
        }
    }
    // Each query refresh marks the stakes' check as started before the request goes out, as the
    // entry check does.
    if (countdown == kQueriesAt) {
        runDetached(last10_.fetchLast10Results());
        runDetached(drawTime_.fetchDrawDateAndTime());
        startCheck();
        runDetached(check_.checkLastBetData());
        runDetached(xCounts_.getXValueCount());
    }
    // This runs after the automatic Bet OK of the same count. It clears the previous bets only if
    // betting is still unlocked.
    if (countdown == kAutoBetOkAt && !flags.betsLocked) {
        bets_.clearPrevBets();
        prevBlink_.resetPrevBlink();
    }
    // With kBettingClosesBelow 11, count 10 closes betting; counts above the game's lockAbove
    // close it too.
    if (countdown < kBettingClosesBelow || countdown > Traits::lockAbove)
        closeBetting();
    if (countdown >= kTimerSoundFrom && countdown <= kTimerSoundTo)
        play([](AudioHelper &audio) { return audio.playTimerSound(); });
}

template <WheelGame G>
void WheelRoundFlow<G>::rightButtonsStep(int countdown)
{
    const RoundFlags &flags = roundFlags<G>();
    // Bet OK blinks when at least 1 is staked, betting is open and no Bet OK is in flight;
    // otherwise the blink stops on every count.
    if (bets_.state().totalAmount >= 1 && !flags.betsLocked && !flags.betOkBusy)
        view_.startBetOkBlinking();
    else
        view_.stopBetOkBlinking();
    if constexpr (Traits::closesAtEleven) {
        // These games also close at 11, the count of the automatic Bet OK; bettingWindowOpen
        // reports the same close.
        if (countdown == kAutoBetOkAt)
            closeBetting();
    }
}

template <WheelGame G>
void WheelRoundFlow<G>::closeBetting()
{
    roundState<G>().lockBets();
    // Only stakes still open (never sent) with a positive total are cleared, so a ticket already
    // out is left alone.
    if (bets_.stakes().isOpen() && bets_.state().totalAmount > 0)
        bets_.clearCurrentBetsAfterBetOk();
}

template <WheelGame G>
bool WheelRoundFlow<G>::bettingWindowOpen() const
{
    const auto *t = std::get_if<TimerStateLoaded<G>>(&timer_.state());
    // With no loaded timer the window counts as open.
    if (!t)
        return true;
    const int c = t->countdown;
    if (c < kBettingClosesBelow || c > Traits::lockAbove)
        return false;
    // At 11 a closing game is shut once the automatic Bet OK has run that round.
    return !(Traits::closesAtEleven && c == kAutoBetOkAt && autoBetOkDone_);
}

template <WheelGame G>
void WheelRoundFlow<G>::padStep(int countdown)
{
    if (countdown == kWinnerBlinkAt) {
        // At 54 the loaded winner's picture blinks, unless a pending win is stored.
        if (const auto winner = loadedWinner())
            runDetached(blinkWinnerAt54(*winner));
    }
    // At 10 every blink on the pad stops.
    if (countdown == kPadStopsBlinkingAt)
        view_.stopAllBlinking();
}

template <WheelGame G>
QCoro::Task<> WheelRoundFlow<G>::blinkWinnerAt54(WinningNumberStateLoaded<G> winner)
{
    const std::weak_ptr<bool> alive = alive_;
    auto read = readPendingWin();
    const auto pending = co_await std::move(read);
    // A stored pending win means the wheel shows that win, so the winner does not blink; a gone
    // flow has no view to blink.
    if (alive.expired() || pending)
        co_return;
    view_.startBlinkingImage(QString::number(winner.winningNumber));
}

template <WheelGame G>
void WheelRoundFlow<G>::wheelStep(int countdown)
{
    // The wheel acts only at count 0.
    if (countdown != 0)
        return;
    // Not the last round's number: when this round's has not come yet, it spins on arrival.
    if (numberThisRound_)
        spinToLoadedNumber();
    else
        spinWaiting_ = true;
}

template <WheelGame G>
void WheelRoundFlow<G>::spinToLoadedNumber()
{
    // Only a winner that passes the 0 to 9 check is spun to.
    if (const auto winner = loadedWinner())
        runDetached(spinAtZero(*winner));
}

template <WheelGame G>
QCoro::Task<> WheelRoundFlow<G>::spinAtZero(WinningNumberStateLoaded<G> winner)
{
    auto read = readPendingWin();
    const auto pending = co_await std::move(read);
    // A stored pending win holds the wheel on that win, so no spin starts.
    if (pending)
        co_return;
    // The spin and its x-value step belong to the player, not to the screen: they run on if the
    // screen is left meanwhile.
    play([](AudioHelper &audio) { return audio.playSpinWheelSound(); });
    auto &player = RiveManager<G>::instance();
    // The spin timeline is named by the digit alone, e.g. 7 gives "7"; the rest pose in playRest
    // uses "77".
    player.playTimeline(QString::number(winner.winningNumber));
    player.playSliderTimeline(QStringLiteral("slider"));
    const int xValue = winner.xValue;
    if (!isXValue(xValue)) {
        logError(QStringLiteral("X-value %1 of winning number %2 is not 1 to 4; ignored").arg(xValue).arg(winner.winningNumber),
                 source<G>("spin"));
        co_return;
    }
    // After kXValueStep (6000 ms) the slider shows the x-value. The timer hangs on the application
    // object and captures only xValue, so it fires even after the flow is destroyed. Value 1 picks
    // a random plain name; 2 to 4 pick the multiplier name.
    QTimer::singleShot(kXValueStep, QCoreApplication::instance(), [xValue] {
        const QString name = xValue == 1 ? getRandomString(Traits::plainAfterSpin()) : Traits::multiplier(xValue);
        RiveManager<G>::instance().playSliderTimeline(name);
    });
}

// Other containers ----------------------------------------------------------------------------

template <WheelGame G>
void WheelRoundFlow<G>::onWinningNumber(const WinningNumberState<G> &state)
{
    // Every new state stops the pad's blinking, but only a loaded one counts for this round.
    view_.stopAllBlinking();
    if (!std::holds_alternative<WinningNumberStateLoaded<G>>(state))
        return;
    numberThisRound_ = true;
    // If count 0 came before the number, the waiting spin starts now, and only once.
    if (std::exchange(spinWaiting_, false))
        spinToLoadedNumber();
}

template <WheelGame G>
void WheelRoundFlow<G>::startCheck()
{
    // Marks on the bet model's stakes that a last-bet check is running; the check's answer later
    // calls checkAnswered.
    bets_.stakes().checkStarted();
}

template <WheelGame G>
void WheelRoundFlow<G>::onCheckLastBet(const ChecklastbetState<G> &state)
{
    // An answer clears entryLock_, so the entry coroutine does not reopen betting over the
    // answer's own handling.
    if (const auto *loaded = std::get_if<ChecklastbetStateLoaded<G>>(&state)) {
        entryLock_ = false;
        bets_.stakes().checkAnswered();
        if (winAmountOf(loaded->winAmount) > 0) {
            // The winner may be unusable; storeWin then writes nothing, but the take still blinks
            // and the win is marked pending.
            runDetached(storeWin(loadedWinner()));
            view_.startTakeBlinking();
            roundState<G>().winPending();
            play([](AudioHelper &audio) { return audio.playWinSound(); });
            return;
        }
        view_.stopTakeBlinking();
        lastBetReset();
        runDetached(deleteLeftBehindWin());
        // The previous-bet blink starts only when previous stakes exist to restore.
        if (bets_.getTotalPrevAmount() > 0)
            prevBlink_.initializePrevBlink();
        return;
    }
    // The losing-sound state settles the round like a loaded check with no win.
    if (std::holds_alternative<CheckLastBetLosingSoundState<G>>(state)) {
        entryLock_ = false;
        bets_.stakes().checkAnswered();
        play([](AudioHelper &audio) { return audio.playLoseSound(); });
        view_.stopTakeBlinking();
        lastBetReset();
        runDetached(deleteLeftBehindWin());
    }
}

template <WheelGame G>
QCoro::Task<> WheelRoundFlow<G>::storeWin(std::optional<WinningNumberStateLoaded<G>> winner)
{
    if (!winner)
        co_return;
    auto read = readPendingWin();
    const auto pending = co_await std::move(read);
    // An entry already stored is kept, so a second answer in the same round does not overwrite it.
    if (pending)
        co_return;
    const std::optional<QString> xValue =
        isXValue(winner->xValue) ? std::optional<QString>(QString::number(winner->xValue)) : std::nullopt;
    auto write = GameBlockDBHelper::setGameValue(QString(G::blockKey), QString::number(winner->winningNumber), xValue);
    co_await std::move(write);
}

// No win reported: an entry still held (a crash between claim and delete, a failed delete)
// would keep the wheel on an old number and stop it spinning for good.
template <WheelGame G>
QCoro::Task<> WheelRoundFlow<G>::deleteLeftBehindWin()
{
    auto read = readPendingWin();
    const auto pending = co_await std::move(read);
    // Nothing is logged or deleted when no entry exists.
    if (!pending)
        co_return;
    logError(QStringLiteral("A pending win (%1) was left behind with no win to take; deleted").arg(pending->value),
             source<G>("checkLastBet"));
    auto remove = GameBlockDBHelper::deleteByKey(QString(G::blockKey));
    co_await std::move(remove);
}

template <WheelGame G>
void WheelRoundFlow<G>::lastBetReset()
{
    // Settles the result, then clears the current stakes, the check's answer and the stored
    // ticket.
    roundState<G>().resultSettled(true);
    bets_.clearCurrentBetsAfterBetOk();
    check_.resetCheckLastBet();
    store_.clearTicket();
}

template <WheelGame G>
void WheelRoundFlow<G>::onLast10(const Last10dataState<G> &state)
{
    const auto *loaded = std::get_if<Last10dataStateLoaded<G>>(&state);
    if (!loaded)
        return;
    std::optional<Last10Result<G>> latest;
    // The first entry of the list is taken as the latest result; an empty list gives none, though
    // a pending win is still shown.
    if (!loaded->data.isEmpty())
        latest = loaded->data.first();
    runDetached(showLatestOnWheel(latest));
}

template <WheelGame G>
QCoro::Task<> WheelRoundFlow<G>::showLatestOnWheel(std::optional<Last10Result<G>> latest)
{
    const std::weak_ptr<bool> alive = alive_;
    auto read = readPendingWin();
    const auto pending = co_await std::move(read);
    // The flow is checked before shownLatest_ is read or written.
    if (alive.expired())
        co_return;
    // A pending win is shown on every load, while the latest result is shown at most once per
    // flow.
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
void WheelRoundFlow<G>::playRest(const QString &number, std::optional<int> xValue)
{
    const auto digit = digitOf(number);
    if (!digit) {
        logError(QStringLiteral("Result \"%1\" is not one of the wheel's numbers; ignored").arg(number),
                 source<G>("lastResults"));
        return;
    }
    auto &player = RiveManager<G>::instance();
    // The rest timeline is the digit written twice, e.g. "7" plays "77".
    player.playTimeline(QString::number(*digit).repeated(2));
    // Value 1 uses the plain rest name and 2 to 4 a multiplier name; anything else is logged and
    // the slider is left as it is.
    if (xValue && isXValue(*xValue)) {
        player.playSliderTimeline(*xValue == 1 ? Traits::plainAtRest() : Traits::multiplier(*xValue));
    } else {
        logError(QStringLiteral("X-value of result %1 is not 1 to 4; ignored").arg(number), source<G>("lastResults"));
    }
}

template <WheelGame G>
void WheelRoundFlow<G>::onPrevBlink(const typename PrevBlinkCubit<G>::State &state)
{
    if (std::holds_alternative<PrevBlinkStateLoaded<G>>(state))
        view_.startprevBetBlinking();
    else
        view_.stopprevBetBlinking();
}

// Buttons -------------------------------------------------------------------------------------

template <WheelGame G>
void WheelRoundFlow<G>::betokHandler()
{
    const RoundFlags &flags = roundFlags<G>();
    if (flags.betsLocked || flags.takePending || flags.betOkBusy)
        return;
    // Busy is marked before the stakes are taken, so a second tap or the automatic Bet OK cannot
    // start another ticket.
    roundState<G>().markBetOkBusy();
    play([](AudioHelper &audio) { return audio.playBetOKSound(); });
    winning_.stopBlinking();
    // betOk hands back the stakes to send; the totalAmount test after it decides whether a ticket
    // goes out.
    WheelBets stakes = bets_.betOk();
    if (Traits::sendsEmptyTicket || bets_.state().totalAmount > 0) {
        // Closed at the tap: no second ticket and no refund while this one is out.
        bets_.stakes().sent();
        roundState<G>().ticketSent();
        sendTicket(std::move(stakes));
        view_.stopBetOkBlinking();
    }
}

template <WheelGame G>
void WheelRoundFlow<G>::sendTicket(WheelBets bets)
{
    runDetached(ticket(std::move(bets)));
}

template <WheelGame G>
QCoro::Task<> WheelRoundFlow<G>::ticket(WheelBets bets)
{
    // The flow may end (screen left) while the ticket is out; the view is told only while it lives.
    const std::weak_ptr<bool> alive = alive_;
    // Raw pointers are taken before the first suspension; they are dereferenced only after alive
    // or betsAlive shows their owner still exists.
    WheelFlowView *view = &view_;
    WheelBetCubit<G> *betModel = &bets_;
    const auto betsAlive = bets_.lifetime();
    QString failure;
    bool refused = false;
    try {
        auto send = BetPlaceData<G>::send(std::move(bets), auth_, store_, balance_);
        co_await std::move(send);
        // A placed ticket needs no further handling here.
        co_return;
    } catch (const BetPlacementError &error) {
        failure = error.message();
        // Only a BetPlacementError can report a refusal; any other exception is logged and handled
        // as an unknown outcome.
        refused = error.refused();
    } catch (...) {
        logException(std::current_exception(), source<G>("betOk"));
        failure = QStringLiteral("Unexpected error during bet placement");
    }
    // Without the bet model the stakes cannot be settled, so nothing more is done.
    if (betsAlive.expired())
        co_return;
    TableStakes &stakes = betModel->stakes();
    if (refused) {
        // The backend did not take the stakes: they are the table's again.
        logError(failure + QStringLiteral(" (refused)"), source<G>("betOk"));
        // Returns the stakes to the table. A gone flow cannot reopen betting, so positive stakes
        // are cleared instead.
        stakes.refused();
        if (!alive.expired())
            reopenAfterRefusal();
        else if (betModel->state().totalAmount > 0)
            betModel->clearCurrentBetsAfterBetOk();
    } else if (stakes.outcomeUnknown()) {
        // The backend may hold the ticket: nothing is sent again or given back; the balance read
        // after it stands, and the round's last-bet check settles the rest.
        logError(failure + QStringLiteral(" (outcome unknown; betting locked until the last-bet check)"),
                 source<G>("betOk"));
        roundState<G>().lockBets();
    } else {
        // A last-bet check started after the ticket went out has answered: its outcome is known,
        // and a lock now would close the next round.
        logError(failure + QStringLiteral(" (outcome unknown; settled by the last-bet check meanwhile)"),
                 source<G>("betOk"));
    }
    // The failure text reaches the view only while the flow lives.
    if (!alive.expired())
        view->showTicketFailure(failure);
}

template <WheelGame G>
void WheelRoundFlow<G>::reopenAfterRefusal()
{
    // Inside the window, betting reopens and Bet OK busy is released so the player can send again.
    if (!roundFlags<G>().takePending && bettingWindowOpen()) {
        roundState<G>().openBets();
        roundState<G>().releaseBetOkBusy();
        return;
    }
    // Outside the window the returned stakes are cleared.
    if (bets_.state().totalAmount > 0)
        bets_.clearCurrentBetsAfterBetOk();
}

template <WheelGame G>
void WheelRoundFlow<G>::takeButtonHandler()
{
    const RoundFlags &flags = roundFlags<G>();
    const auto *loaded = std::get_if<ChecklastbetStateLoaded<G>>(&check_.state());
    // Take needs a pending win and a loaded, not yet successful check with an amount above 0; any
    // other tap does nothing.
    if (!flags.takePending || !loaded || loaded->success || winAmountOf(loaded->winAmount) <= 0)
        return;
    // The ticket id is copied because resetCheckLastBet below clears the loaded state.
    const QString ticketId = loaded->ticketId;
    runDetached(claim_.initializeClaimTicket(ticketId, balance_));
    bets_.clearCurrentBetsAfterBetOk();
    betPlaced_.resetBetPlaced();
    check_.resetCheckLastBet();
    store_.clearTicket();
    roundState<G>().winTaken();
    winning_.stopBlinking();
    view_.stopTakeBlinking();
    play([](AudioHelper &audio) { return audio.playTakeSound(); });
    // The stored entry is deleted so the next spin is not held on this win.
    runDetached(GameBlockDBHelper::deleteByKey(QString(G::blockKey)));
    if (bets_.getTotalPrevAmount() > 0)
        prevBlink_.initializePrevBlink();
}

template <WheelGame G>
void WheelRoundFlow<G>::onNumberTap(const QString &number)
{
    const RoundFlags &flags = roundFlags<G>();
    if (flags.betsLocked || flags.takePending || flags.betOkBusy)
        return;
    // From count 9 down a tap is refused even if the flags still allow it; with no loaded timer it
    // is allowed.
    if (const auto *t = std::get_if<TimerStateLoaded<G>>(&timer_.state()); t && t->countdown <= 9)
        return;
    bets_.placeBet(number);
    view_.stopAllBlinking();
    play([](AudioHelper &audio) { return audio.playOnTapSound(); });
    bets_.clearPrevBets();
    prevBlink_.resetPrevBlink();
}

template <WheelGame G>
void WheelRoundFlow<G>::onNumberHoldStart(const QString &number)
{
    const RoundFlags &flags = roundFlags<G>();
    if (flags.betsLocked || flags.takePending || flags.betOkBusy)
        return;
    if (const auto *t = std::get_if<TimerStateLoaded<G>>(&timer_.state()); t && t->countdown <= 9)
        return;
    // An earlier hold on the same number is stopped first, so one number never has two repeat
    // timers.
    if (auto it = repeatTimers_.find(number); it != repeatTimers_.end() && it->second) {
        it->second->stop();
        it->second->deleteLater();
        it->second = nullptr;
    }
    AudioHelper &audio = AudioHelper::instance();
    audio.stopLongPressLoop();
    play([](AudioHelper &a) { return a.playLongPressLoop(); });
    // The timer belongs to context_, which also owns the connection, so neither timer nor lambda
    // outlives the flow. Each 100 ms tick places one more stake on the number.
    auto *repeat = new QTimer(&context_);
    repeat->setInterval(kHoldRepeat);
    QObject::connect(repeat, &QTimer::timeout, &context_, [this, number] { bets_.placeLongBet(number); });
    repeat->start();
    repeatTimers_[number] = repeat;
}

template <WheelGame G>
void WheelRoundFlow<G>::onNumberHoldEnd(const QString &number)
{
    // Ending a hold with no timer still stops the long-press sound.
    if (auto it = repeatTimers_.find(number); it != repeatTimers_.end() && it->second) {
        it->second->stop();
        it->second->deleteLater();
        it->second = nullptr;
    }
    AudioHelper::instance().stopLongPressLoop();
}

template <WheelGame G>
bool WheelRoundFlow<G>::isHolding(const QString &number) const
{
    const auto it = repeatTimers_.find(number);
    // A number counts as held only while its timer exists and runs.
    return it != repeatTimers_.end() && it->second && it->second->isActive();
}

template <WheelGame G>
void WheelRoundFlow<G>::onChip(int value)
{
    // Chips, cancel and the previous-bet buttons all do nothing while betting is locked or a win
    // waits.
    if (bettingClosed())
        return;
    bets_.selectChip(value);
    winning_.stopBlinking();
    play([](AudioHelper &audio) { return audio.playChipSelectSound(); });
}

template <WheelGame G>
void WheelRoundFlow<G>::onCancel()
{
    if (bettingClosed())
        return;
    bets_.clearBets();
    bets_.clearPrevBets();
    prevBlink_.resetPrevBlink();
    winning_.stopBlinking();
    view_.stopBetOkBlinking();
    view_.stopprevBetBlinking();
}

template <WheelGame G>
void WheelRoundFlow<G>::onPreviousBet()
{
    if (bettingClosed())
        return;
    bets_.restorePrevBets();
    prevBlink_.resetPrevBlink();
    winning_.stopBlinking();
    view_.stopprevBetBlinking();
}

template <WheelGame G>
void WheelRoundFlow<G>::onPreviousCancel()
{
    if (bettingClosed())
        return;
    bets_.cancelPrevious();
    winning_.stopBlinking();
}

template <WheelGame G>
void WheelRoundFlow<G>::onClose()
{
    // Stakes are cleared only while betting is open; sent or pending stakes are left, and the
    // screen is left in both cases.
    if (!bettingClosed()) {
        bets_.clearBets();
        bets_.clearPrevBets();
        prevBlink_.resetPrevBlink();
    }
    view_.leave();
}

template <WheelGame G>
void WheelRoundFlow<G>::onInfo()
{
    view_.openReport(G::id);
}

// Explicit instantiations for the two games, matching the extern declarations in the header.
template class WheelRoundFlow<Game1>;
template class WheelRoundFlow<Game2>;

} // namespace tarvo
