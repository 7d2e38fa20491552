#pragma once

#include "core/cubit.h"
#include "core/games.h"
#include "core/timersource.h"
#include "roulette/flowtraits.h"
#include "roulette/overlaycubits.h"
#include "roulette/roulettebetcubit.h"
#include "roulette/roundsteps.h"
#include "round/prevblinkcubit.h"
#include "round/roundports.h"
#include "round/roundqueries.h"
#include "round/roundsignals.h"
#include "round/roundstate.h"
#include "round/ticketcubits.h"
#include "round/timercubit.h"
#include "round/winningnumbercubit.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace tarvo {

class BalanceCubit;

// The roulette screens still name the shared base so.
using RouletteEngineSignals = RoundEngineSignals;

// The round of one roulette game as one value. It changes only through the engine's transitions.
template <class G>
struct RouletteRound {
    struct Ticket {
        NumberAmounts bets;   // the stakes shown when it was sent (one key, made by the sender)
    };
    struct Win {
        QString ticketId;
        QString number;       // held in the pending-win store until Take
        bool shown = false;   // stored, Take blinks
    };

    std::optional<int> count;       // the last countdown seen while the screen showed
    // Draws the feed had seen when this round's betting closed: a later one is this round's.
    std::optional<quint64> drawsAtClose;
    bool numberArrived = false;     // this round's number came
    bool spinWaiting = false;       // 0 passed before it came
    std::optional<Ticket> ticket;   // in flight
    // Sent with no proof either way: a check started after that settles it.
    std::optional<quint64> unknownSinceCheck;
    quint64 checksStarted = 0;
    // The ticket Take claimed: once a check no longer offers it, the claim has landed and the
    // balance is read again (an answer lost or late may have hidden the payout).
    std::optional<QString> claimed;
    bool holdForCheck = false;      // betting waits for a last-bet check to answer
    // A check's answer that came while this round's ticket was out: it waits for the reply.
    std::optional<std::pair<ChecklastbetState<G>, quint64>> resultAfterReply;
    bool entryLock = false;         // that hold was the screen entry's
    std::optional<Win> win;
    bool betOkBlinks = false;
    bool takeBlinks = false;
    bool showControls = true;       // Game4's chip selector and overlay switch
    QString failure;                // why the last ticket was not placed, shown for a while
    bool screenShown = false;
};

// The round engine of a roulette game (Game3, Game4): what the countdown, the draw, the result check
// and the controls do to the bet model, the round flags, the wheel and the sounds. Lives as long as
// the game's containers; its steps run only while the game's screen shows (attach() .. detach()).
template <class G>
class RouletteRoundEngine : public RoundEngineSignals {
public:
    using Traits = RouletteFlowTraits<G>;
    using TableOverlayCubit = OverlayCubit<G, TableOverlay>;
    using WheelOverlayCubit = OverlayCubit<G, WheelOverlay>;
    using Round = RouletteRound<G>;

    static constexpr std::chrono::milliseconds kTicketFailureShown{4000};

    // The game's containers the round acts on.
    struct Containers {
        RouletteBetCubit<G> &bets;
        TimerCubit<G> &timer;
        WinningNumberCubit<G> &winning;
        Last10dataCubit<G> &last10;
        ChecklastbetCubit<G> &check;
        StoreTicketCubit<G> &store;
        PrevBlinkCubit<G> &prevBlink;
        WheelOverlayOptionCubit<G> &wheelOption;
        OverlayOptionCubit<G> &overlayOption;
        BalanceCubit &balance;
        // Game4 keeps its overlay containers in the registry; Game3's are the engine's.
        TableOverlayCubit *tableOverlay = nullptr;
        WheelOverlayCubit *wheelOverlay = nullptr;
    };

    RouletteRoundEngine(Containers containers, RoundPorts<G> ports, RoundState<G> &state);
    ~RouletteRoundEngine() override;

    // The screen shows: the overlays hidden, the balance shown, the round's listeners; (after its
    // first frame) the queries and the entry's check.
    void attach();
    void afterFirstFrame();
    // The screen goes.
    void detach();

    // The round's events (the containers hand them on while the screen shows; tests call them directly).
    void countdown(int c);
    void winningNumber(const WinningNumberStateLoaded<G> &draw);
    void results(const Last10dataState<G> &state);
    // A last-bet check's answer, as of the latest check started.
    void checkAnswer(const ChecklastbetState<G> &answer) { onResult(answer, round_.checksStarted); }

    // Taps.
    void betokHandler();
    void takeButtonHandler();
    void onChip(int index);
    void onCancel();
    void onPreviousBet();
    void onPreviousCancel();
    void toggleWheelOption();
    void toggleOverlayOption();
    // The screen's close: the table cleared while betting is open (the screen leaves by itself).
    void exitReset();
    void tapTable();

    const Round &round() const { return round_; }
    const RoundFlags &flags() const { return state_.flags(); }
    QString messageText() const;
    TableOverlayCubit &tableOverlay() { return *tableOverlay_; }
    WheelOverlayCubit &wheelOverlay() { return *wheelOverlay_; }
    RouletteBetCubit<G> &bets() { return c_.bets; }
    PrevBlinkCubit<G> &prevBlink() { return c_.prevBlink; }
    const Containers &containers() const { return c_; }

private:
    using Life = std::weak_ptr<const void>;

    void run(RouletteStep step, int c);
    void onBets(const RouletteBetState<G> &bets);
    void onResult(const ChecklastbetState<G> &result, quint64 check);
    void onWin(const QString &ticketId);
    void onOverlayOption(bool on);
    void settleLoss(bool claimed, const QString &ticketId);
    void startCheck();
    void releaseCheckHold();
    void lockForEntryCheck();
    void setBetOkBlink(bool on);
    void setTakeBlink(bool on);
    void showFailure(const QString &message);
    void spinToDraw();
    void startWinningBlink();
    std::optional<QString> drawnNumber() const;
    std::optional<int> timerCount() const;
    void changed() { Q_EMIT RoundEngineSignals::changed(); }

    QCoro::Task<> sendTicket(NumberAmounts bets);
    QCoro::Task<> runCheck();
    QCoro::Task<> storeThenShowWin(QString ticketId, std::optional<QString> number);
    QCoro::Task<> showLatestOnWheel(QString firstResult);

    Containers c_;
    RoundPorts<G> ports_;
    RoundState<G> &state_;
    Round round_;
    std::unique_ptr<TableOverlayCubit> ownTableOverlay_;
    std::unique_ptr<WheelOverlayCubit> ownWheelOverlay_;
    TableOverlayCubit *tableOverlay_ = nullptr;
    WheelOverlayCubit *wheelOverlay_ = nullptr;
    std::unique_ptr<SourceTimer> failureTimer_;
    std::vector<Subscription> screenSubs_; // the listeners that run only while the screen shows
    std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
};

using Game3RoundEngine = RouletteRoundEngine<Game3>;
using game4RoundEngine = RouletteRoundEngine<Game4>;

extern template class RouletteRoundEngine<Game3>;
extern template class RouletteRoundEngine<Game4>;

} // namespace tarvo
