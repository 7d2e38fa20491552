#pragma once

#include "core/games.h"
#include "core/timersource.h"

#include <chrono>
#include <memory>

namespace tarvo {

inline constexpr std::chrono::milliseconds kBetOkBusyTime{3000};

// The only writer of game G's round flags: each change is a named transition. The flags are read
// anywhere through roundFlags<G>(); one RoundState per game writes them at a time (the program's
// is roundState<G>(); a test makes its own over virtual time and resets the flags).
template <class G>
class RoundState {
public:
    explicit RoundState(TimerSource &timers);
    ~RoundState();
    RoundState(const RoundState &) = delete;
    RoundState &operator=(const RoundState &) = delete;

    const RoundFlags &flags() const { return roundFlags<G>(); }
    // Betting neither locked nor waiting for Take.
    bool bettingOpen() const { return !flags().betsLocked && !flags().takePending; }

    // All flags down and the Bet OK busy mark's release stopped: a game as it starts.
    void reset();

    void lockBets();
    void openBets();
    // A Bet OK sent the table: betting stays locked while the ticket is out.
    void ticketSent();
    // The round's ticket mark ends near the end of the countdown.
    void ticketRoundEnded();
    // The backend took the ticket.
    void ticketAccepted();
    // A win waits for Take: betting closed.
    void winPending();
    // Take: the win is claimed, betting opens.
    void winTaken();
    // The last-bet check found no win to take; `reopen` opens betting too.
    void resultSettled(bool reopen);

    // Sets `betOkBusy` and clears it kBetOkBusyTime later. The release belongs to the game, not to
    // a screen: it comes also when the screen has been left meanwhile.
    void markBetOkBusy();
    // Clears `betOkBusy` now (a refused ticket may be sent again at once).
    void releaseBetOkBusy();

private:
    std::unique_ptr<SourceTimer> busyRelease_;
};

// The program's round state of game G, on real timers; lives for the whole process.
template <class G>
RoundState<G> &roundState();

extern template class RoundState<Game1>;
extern template class RoundState<Game2>;
extern template class RoundState<Game3>;
extern template class RoundState<Game4>;

} // namespace tarvo
