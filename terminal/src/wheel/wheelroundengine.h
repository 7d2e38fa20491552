#pragma once

#include "core/games.h"
#include "core/timersource.h"
#include "round/prevblinkcubit.h"
#include "round/roundports.h"
#include "round/roundqueries.h"
#include "round/roundsignals.h"
#include "round/roundstate.h"
#include "round/ticketcubits.h"
#include "round/timercubit.h"
#include "round/winningnumbercubit.h"
#include "wheel/wheelbetcubit.h"
#include "wheel/wheeltraits.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace tarvo {

class BalanceCubit;

// The message line's text at a countdown value (none before the first one).
QString wheelMessage(std::optional<int> countdown, const RoundFlags &flags);

// The containers of a wheel game the engine changes.
template <WheelGame G>
struct WheelEngineContainers {
    WheelBetCubit<G> &bets;
    TimerCubit<G> &timer;
    PrevBlinkCubit<G> &prevBlink;
    WinningNumberCubit<G> &winning;
    ChecklastbetCubit<G> &check;
    StoreTicketCubit<G> &store;
    BetPlacedMessageCubit<G> &betPlaced;
    BalanceCubit &balance;
};

// The round of a wheel game: its state as a value, changed by the round's events and the
// screen's taps; each countdown value runs its steps from one table (WheelTraits order them).
// Written once; Game1 and Game2 differ through WheelTraits. Lives as long as the game's
// containers; its steps run while the screen shows (attach() .. detach()).
template <WheelGame G>
class WheelRoundEngine : public RoundEngineSignals {
public:
    using Traits = WheelTraits<G>;

    static constexpr std::chrono::milliseconds kXValueStep{6000};
    static constexpr std::chrono::milliseconds kHoldRepeat{100};
    static constexpr std::chrono::milliseconds kTicketFailureShown{4000};

    // This round as the engine has seen it.
    struct Round {
        std::optional<int> count;
        bool autoBetOkDone = false;
        // The draw's number may come after 0: the wheel spins only to one that came in this round.
        bool numberThisRound = false;
        bool spinWaiting = false;
        // Betting waits for the entry's last-bet check.
        bool entryLock = false;
        // The round's ticket is out; a check answer meanwhile waits for its reply.
        bool ticketInFlight = false;
        // A ticket's outcome is unknown until a check answers after it.
        bool outcomeUnknown = false;
        // What blinks on the screen.
        bool betOkBlinks = false;
        bool prevBetBlinks = false;
        bool takeBlinks = false;
        std::set<QString> padBlinks; // numbers whose picture blinks (one without a picture shows none)
        QString failure;             // why the last ticket was not placed, shown for a while
    };

    WheelRoundEngine(WheelEngineContainers<G> containers, RoundPorts<G> ports, RoundState<G> &state);
    ~WheelRoundEngine() override;
    WheelRoundEngine(const WheelRoundEngine &) = delete;
    WheelRoundEngine &operator=(const WheelRoundEngine &) = delete;

    // As the game starts: no round seen, nothing out, nothing to take (tests between cases).
    void reset();

    // The screen shows: the balance shown, and (after its first frame) the queries.
    void attach();
    void afterFirstFrame();
    // The wheel is shown: the spin at 0 waits for it where the game shows it late.
    void wheelReady();
    // The screen goes.
    void detach();
    bool attached() const { return attached_; }

    // The round's events, handed on for the engine's whole life (app wires them).
    void countdown(int count);
    void winningNumber(const WinningNumberState<G> &state);
    void results(const Last10dataState<G> &state);
    void prevBlinkChanged(const typename PrevBlinkCubit<G>::State &state);

    // Taps.
    void betokHandler();
    void takeButtonHandler();
    void onNumberTap(const QString &number);
    void onNumberHoldStart(const QString &number);
    void onNumberHoldEnd(const QString &number);
    void onChip(int value);
    void onCancel();
    void onPreviousBet();
    void onPreviousCancel();
    // The pad's pictures steady, as a number's tap makes them.
    void stopPadBlinking();
    // The screen's close: the table cleared while betting is open (the screen leaves by itself).
    void exitReset();

    bool isHolding(const QString &number) const;
    const Round &round() const { return round_; }
    const RoundFlags &flags() const { return state_.flags(); }
    QString messageText() const;
    WheelBetCubit<G> &bets() const { return c_.bets; }
    PrevBlinkCubit<G> &prevBlink() const { return c_.prevBlink; }
    ChecklastbetCubit<G> &checkLastBet() const { return c_.check; }

private:
    enum class Step { Wheel, Timer, Buttons, Pad };

    // Countdown steps, run in the table's order.
    void timerStep(int count);
    void buttonsStep(int count);
    void padStep(int count);
    void wheelStep(int count);

    void sendBetOk();
    void startCheck();
    QCoro::Task<> runCheck(bool entry);
    void applyCheck(const ChecklastbetState<G> &state, unsigned started);
    bool staleWin(const ChecklastbetState<G> &state, unsigned started) const;
    QCoro::Task<> showWin(ChecklastbetStateLoaded<G> win, std::optional<WinningNumberStateLoaded<G>> winner);
    void releaseEntryLock();
    void reopenAfterRefusal();
    bool bettingWindowOpen() const;
    void closeBetting();
    bool bettingClosed() const;
    std::optional<WinningNumberStateLoaded<G>> loadedWinner() const;
    void lastBetReset();
    void playRest(const QString &number, std::optional<int> xValue);
    void showFailure(const QString &message);
    void changed() { Q_EMIT RoundEngineSignals::changed(); }

    QCoro::Task<> blinkWinnerAt54(WinningNumberStateLoaded<G> winner);
    void spinToLoadedNumber();
    QCoro::Task<> spinAtZero(WinningNumberStateLoaded<G> winner);
    QCoro::Task<> deleteLeftBehindWin();
    QCoro::Task<> showLatestOnWheel(std::optional<Last10Result<G>> latest);
    QCoro::Task<> ticket(WheelBets bets);
    QCoro::Task<> claim(QString ticketId);
    void stopHold(const QString &number);

    WheelEngineContainers<G> c_;
    RoundPorts<G> ports_;
    RoundState<G> &state_;
    bool attached_ = false;
    bool wheelShown_ = !Traits::wheelWaitsForPlayer;

    Round round_;
    std::optional<ChecklastbetStateLoaded<G>> win_; // the win Take claims
    struct HeldCheck {
        ChecklastbetState<G> state;
        unsigned started = 0;
    };
    std::optional<HeldCheck> heldCheck_;
    unsigned checkGeneration_ = 0;
    unsigned checksStarted_ = 0;
    // Tickets taken, with the number of checks started before the Take.
    std::map<QString, unsigned> claimedAt_;
    std::set<QString> claiming_;
    bool shownLatest_ = false;
    std::map<QString, std::unique_ptr<SourceTimer>> holds_;
    std::unique_ptr<SourceTimer> xValueStep_;
    QString xValueName_;
    std::unique_ptr<SourceTimer> failureTimer_;
    // Coroutines check this after each wait: the engine may be gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

extern template class WheelRoundEngine<Game1>;
extern template class WheelRoundEngine<Game2>;

} // namespace tarvo
