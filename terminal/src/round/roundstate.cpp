/*
 * Keeps the per-game round flags in process-wide storage from roundFlagsStorage<G>, and each
 * transition method sets the flags that one event implies, e.g. ticketSent also locks bets. A
 * timer made at construction clears betOkBusy after kBetOkBusyTime unless releaseBetOkBusy stops
 * it first, and reset stops it and restores the default flags. roundState<G>() gives one shared
 * instance per game.
 */
#include "round/roundstate.h"

#include "round/roundtraits.h"

namespace tarvo {

template <class G>
RoundState<G>::RoundState(TimerSource &timers)
    : busyRelease_(timers.createTimer([] { roundFlagsStorage<G>().betOkBusy = false; }))
{
}

template <class G>
RoundState<G>::~RoundState() = default;

template <class G>
void RoundState<G>::reset()
{
    busyRelease_->stop();
    // The timer is stopped first so that a pending release cannot fire after the flags are reset.
    roundFlagsStorage<G>() = RoundFlags{};
}

template <class G>
void RoundState<G>::lockBets()
{
    roundFlagsStorage<G>().betsLocked = true;
}

template <class G>
void RoundState<G>::openBets()
{
    roundFlagsStorage<G>().betsLocked = false;
}

template <class G>
void RoundState<G>::ticketSent()
{
    RoundFlags &flags = roundFlagsStorage<G>();
    flags.ticketSent = true;
    flags.betsLocked = true;
}

template <class G>
void RoundState<G>::ticketRoundEnded()
{
    roundFlagsStorage<G>().ticketSent = false;
}

template <class G>
void RoundState<G>::ticketAccepted()
{
    RoundFlags &flags = roundFlagsStorage<G>();
    flags.betsLocked = true;
    // Only games whose traits ask for it set ticketConfirmed.
    if constexpr (RoundTraits<G>::setsTicketConfirmed)
        flags.ticketConfirmed = true;
}

template <class G>
void RoundState<G>::winPending()
{
    RoundFlags &flags = roundFlagsStorage<G>();
    flags.takePending = true;
    flags.betsLocked = true;
    // A pending win ends the ticket's confirmation and keeps bets locked until winTaken.
    flags.ticketConfirmed = false;
}

template <class G>
void RoundState<G>::winTaken()
{
    RoundFlags &flags = roundFlagsStorage<G>();
    flags.takePending = false;
    flags.betsLocked = false;
}

template <class G>
void RoundState<G>::resultSettled(bool reopen)
{
    RoundFlags &flags = roundFlagsStorage<G>();
    flags.takePending = false;
    flags.ticketConfirmed = false;
    // With reopen false the result is settled, but bets stay as they were.
    if (reopen)
        flags.betsLocked = false;
}

template <class G>
void RoundState<G>::markBetOkBusy()
{
    roundFlagsStorage<G>().betOkBusy = true;
    // Each mark restarts the release timer, so repeated marks push the release back.
    busyRelease_->start(kBetOkBusyTime, false);
}

template <class G>
void RoundState<G>::releaseBetOkBusy()
{
    roundFlagsStorage<G>().betOkBusy = false;
    busyRelease_->stop();
}

template <class G>
RoundState<G> &roundState()
{
    // Reachable for the whole process, like the flags it writes.
    static RoundState<G> *state = new RoundState<G>(realTimerSource());
    return *state;
}

template class RoundState<Game1>;
template class RoundState<Game2>;
template class RoundState<Game3>;
template class RoundState<Game4>;
template RoundState<Game1> &roundState<Game1>();
template RoundState<Game2> &roundState<Game2>();
template RoundState<Game3> &roundState<Game3>();
template RoundState<Game4> &roundState<Game4>();

} // namespace tarvo
