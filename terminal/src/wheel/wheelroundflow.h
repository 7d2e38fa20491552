#pragma once

#include "core/games.h"
#include "round/prevblinkcubit.h"
#include "round/roundqueries.h"
#include "round/ticketcubits.h"
#include "round/timercubit.h"
#include "round/winningnumbercubit.h"
#include "wheel/spinwheelcubit.h"
#include "wheel/wheelbetcubit.h"
#include "wheel/wheeltraits.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <map>
#include <memory>
#include <optional>

class QTimer;

namespace tarvo {

class AuthCubit;
class BalanceCubit;

// What the round flow changes on the game screen besides the containers and flags.
class WheelFlowView {
public:
    virtual ~WheelFlowView() = default;
    virtual void startBetOkBlinking() = 0;
    virtual void stopBetOkBlinking() = 0;
    virtual void startprevBetBlinking() = 0;
    virtual void stopprevBetBlinking() = 0;
    virtual void startTakeBlinking() = 0;
    virtual void stopTakeBlinking() = 0;
    // The blink of one number's picture on the pad; a number without a picture is ignored.
    virtual void startBlinkingImage(const QString &number) = 0;
    virtual void stopAllBlinking() = 0;
    // A ticket that was not placed: the message line shows why for a while.
    virtual void showTicketFailure(const QString &message) = 0;
    virtual void leave() = 0;
    virtual void openReport(int gameId) = 0;
};

// The message line's text at a countdown value (none before the first one).
QString wheelMessage(std::optional<int> countdown, const RoundFlags &flags);

// The round of a wheel game as its screen runs it: reacts to the round feeds, the queries and
// the bet model, keeps the game's round flags, and handles every button. Written once; Game1 and
// Game2 differ through WheelTraits. The screen's views call the countdown steps in their
// listening order.
template <WheelGame G>
class WheelRoundFlow {
public:
    using Traits = WheelTraits<G>;

    static constexpr std::chrono::milliseconds kXValueStep{6000};
    static constexpr std::chrono::milliseconds kHoldRepeat{100};

    explicit WheelRoundFlow(WheelFlowView &view);
    ~WheelRoundFlow();
    WheelRoundFlow(const WheelRoundFlow &) = delete;
    WheelRoundFlow &operator=(const WheelRoundFlow &) = delete;

    // Entering the screen: the balance shown, the spin driver, and (after the first frame) the queries.
    void enter(QObject *screen);
    void getBalance();
    void afterFirstFrame();
    // Leaving the screen.
    void dispose();

    // The steps of one countdown value, per view.
    void timerStep(int countdown);
    void rightButtonsStep(int countdown);
    void padStep(int countdown);
    void wheelStep(int countdown);

    // Events of the other containers, as their views receive them.
    void onWinningNumber(const WinningNumberState<G> &state);
    void onCheckLastBet(const ChecklastbetState<G> &state);
    void onLast10(const Last10dataState<G> &state);
    void onPrevBlink(const typename PrevBlinkCubit<G>::State &state);

    // Buttons.
    void betokHandler();
    void takeButtonHandler();
    void onNumberTap(const QString &number);
    void onNumberHoldStart(const QString &number);
    void onNumberHoldEnd(const QString &number);
    void onChip(int value);
    void onCancel();
    void onPreviousBet();
    void onPreviousCancel();
    void onClose();
    void onInfo();

    bool isHolding(const QString &number) const;

    WheelBetCubit<G> &bets() const { return bets_; }
    TimerCubit<G> &timer() const { return timer_; }
    WinningNumberCubit<G> &winningNumber() const { return winning_; }
    ChecklastbetCubit<G> &checkLastBet() const { return check_; }
    Last10dataCubit<G> &last10() const { return last10_; }
    PrevBlinkCubit<G> &prevBlink() const { return prevBlink_; }

private:
    struct PendingWin {
        QString value;
        std::optional<QString> xValue;
    };
    static QCoro::Task<std::optional<PendingWin>> readPendingWin();
    void startCheck();
    QCoro::Task<> entryCheck();
    void releaseEntryLock();
    // A refused ticket: betting reopens with the stakes while its window is open; after it, the
    // stakes go back to the balance.
    void reopenAfterRefusal();
    bool bettingWindowOpen() const;
    // Betting closes: stakes never sent go back to the balance.
    void closeBetting();

    bool bettingClosed() const;
    // The loaded winning number and x-value, if the state holds a usable one.
    std::optional<WinningNumberStateLoaded<G>> loadedWinner() const;
    void lastBetReset();
    void playRest(const QString &number, std::optional<int> xValue);
    void sendTicket(WheelBets bets);

    QCoro::Task<> blinkWinnerAt54(WinningNumberStateLoaded<G> winner);
    void spinToLoadedNumber();
    QCoro::Task<> spinAtZero(WinningNumberStateLoaded<G> winner);
    QCoro::Task<> storeWin(std::optional<WinningNumberStateLoaded<G>> winner);
    QCoro::Task<> deleteLeftBehindWin();
    QCoro::Task<> showLatestOnWheel(std::optional<Last10Result<G>> latest);
    QCoro::Task<> ticket(WheelBets bets);

    WheelFlowView &view_;
    WheelBetCubit<G> &bets_;
    PrevBlinkCubit<G> &prevBlink_;
    TimerCubit<G> &timer_;
    WinningNumberCubit<G> &winning_;
    ChecklastbetCubit<G> &check_;
    Last10dataCubit<G> &last10_;
    DrawtimeDateCubit<G> &drawTime_;
    XvalueCountCubit<G> &xCounts_;
    StoreTicketCubit<G> &store_;
    ClaimTicketCubit<G> &claim_;
    BetPlacedMessageCubit<G> &betPlaced_;
    BalanceCubit &balance_;
    AuthCubit &auth_;

    QObject context_; // owns the repeat timers; ends with the flow
    std::map<QString, QTimer *> repeatTimers_;
    bool shownLatest_ = false;
    // This round as the flow has seen it: the count goes up when a new one starts.
    std::optional<int> lastCount_;
    bool autoBetOkDone_ = false;
    // The draw's number may come after 0: the wheel spins only to one that came in this round.
    bool numberThisRound_ = false;
    bool spinWaiting_ = false;
    // Betting waits for the entry's last-bet check.
    bool entryLock_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

extern template class WheelRoundFlow<Game1>;
extern template class WheelRoundFlow<Game2>;

} // namespace tarvo
