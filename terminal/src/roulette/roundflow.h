#pragma once

#include "core/cubit.h"
#include "core/games.h"
#include "roulette/flowtraits.h"
#include "roulette/overlaycubits.h"
#include "roulette/roulettebetcubit.h"
#include "round/roundstate.h"
#include "round/prevblinkcubit.h"
#include "round/roundqueries.h"
#include "round/ticketcubits.h"
#include "round/timercubit.h"
#include "round/winningnumbercubit.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

namespace tarvo {

class AuthCubit;
class BalanceCubit;

inline constexpr std::chrono::milliseconds kTicketFailureShownFor{4000};

// A blinking button as the round flow sees it: start, stop, and whether it blinks now.
struct BlinkSwitch {
    std::function<void()> start;
    std::function<void()> stop;
    std::function<bool()> isBlinking;

    void on() const { if (start) start(); }
    void off() const { if (stop) stop(); }
    bool blinking() const { return isBlinking && isBlinking(); }
};

struct FlowButtons {
    BlinkSwitch betOk;
    BlinkSwitch take;
};

// Signals of the flow that the screen's views follow (the templates below cannot declare them).
class RoundFlowSignals : public QObject {
    Q_OBJECT
Q_SIGNALS:
    // A round flag may have changed: views that read flags redraw.
    void flagsChanged();
};

// The round of one roulette game screen: what the countdown, the result check and the
// controls do to the bet model, the round flags, the wheel and the sounds. One per open screen;
// every listener ends with it.
template <class G>
class RouletteRoundFlow : public RoundFlowSignals {
    using Traits = RouletteFlowTraits<G>;

public:
    using TableOverlayCubit = OverlayCubit<G, TableOverlay>;
    using WheelOverlayCubit = OverlayCubit<G, WheelOverlay>;

    // Opening steps 1 to 3; the screen calls afterFirstFrame for step 4.
    explicit RouletteRoundFlow(FlowButtons buttons);
    ~RouletteRoundFlow() override;

    void afterFirstFrame();
    // Closing: sounds stop, the bet model's timers end. The model, flags and stored number stay.
    void closing();

    // Handlers of the controls.
    void betokHandler();
    void takeButtonHandler();
    void cancel();
    void previousCancel();
    void previousBet();
    void selectChip(int index);
    void toggleWheelOption();
    void toggleOverlayOption();
    // Exit: gives the stakes back while betting is open. The screen then closes.
    void exitReset();
    // The tap area over the table in overlay mode.
    void tapTable();

    // What the views show.
    QString messageText() const;
    Cubit<QString> &ticketFailure() { return ticketFailure_; }
    Cubit<bool> &showControls() { return showControls_; }
    TableOverlayCubit &tableOverlay() { return *tableOverlay_; }
    WheelOverlayCubit &wheelOverlay() { return *wheelOverlay_; }
    // The countdown when loaded.
    std::optional<int> countdown() const;

    // The Game3 release at 54 waits for the result check while a ticket is held.
    bool isLockHeldForCheck() const { return holdLockForCheck_; }

private:
    void onCountdown(int c);
    void onOverlayCountdown(int c);
    void onBets(const RouletteBetState<G> &state);
    void onResult(const ChecklastbetState<G> &state);
    void onLoss(bool claimed, const QString &ticketId);
    void onOverlayOption(bool on);
    QCoro::Task<> sendTicket(NumberAmounts amounts);
    QCoro::Task<> runResultCheck();
    void startResultCheck();
    void releaseCheckLock();
    QCoro::Task<> storeThenShowWin(QString ticketId);
    QCoro::Task<> showLatestOnWheel(QString firstResult);
    void deleteStoredNumber();
    void startWinningBlink();
    void spinToLoadedNumber();
    std::optional<QString> loadedWinningNumber() const;
    void flagsTouched() { Q_EMIT flagsChanged(); }

    FlowButtons buttons_;
    RouletteBetCubit<G> &bets_;
    TimerCubit<G> &timer_;
    WinningNumberCubit<G> &winning_;
    Last10dataCubit<G> &last10_;
    DrawtimeDateCubit<G> &drawTime_;
    ChecklastbetCubit<G> &check_;
    ClaimTicketCubit<G> &claim_;
    StoreTicketCubit<G> &store_;
    PrevBlinkCubit<G> &prevBlink_;
    WheelOverlayOptionCubit<G> &wheelOption_;
    OverlayOptionCubit<G> &overlayOption_;
    BalanceCubit &balance_;
    AuthCubit &auth_;
    const RoundFlags &flags_;
    RoundState<G> &state_;
    // Game3 makes its overlay containers per screen; Game4 keeps them in the registry.
    std::unique_ptr<TableOverlayCubit> ownTableOverlay_;
    std::unique_ptr<WheelOverlayCubit> ownWheelOverlay_;
    TableOverlayCubit *tableOverlay_ = nullptr;
    WheelOverlayCubit *wheelOverlay_ = nullptr;
    Cubit<QString> ticketFailure_{QString()};
    Cubit<bool> showControls_{true};
    QTimer failureTimer_;
    bool holdLockForCheck_ = false;
    bool entryLock_ = false; // the lock held for the entry's check
    // The draw's number can arrive after 0: the feed reads the pending-win entry first.
    std::optional<int> lastCount_;
    bool numberThisRound_ = false;
    bool spinWaiting_ = false;
    std::vector<Subscription> subscriptions_;
};

using Game3RoundFlow = RouletteRoundFlow<Game3>;
using game4RoundFlow = RouletteRoundFlow<Game4>;

extern template class RouletteRoundFlow<Game3>;
extern template class RouletteRoundFlow<Game4>;

} // namespace tarvo
