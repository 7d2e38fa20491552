/*
 * Keeps one timer per game that clears that game's `betOkBusy` flag. markBetOkBusy sets the flag
 * and starts the timer for kBetOkBusyTime. releaseBetOkBusy clears the flag at once and stops the
 * timer, so no late clear follows.
 */
#include "round/betokbusy.h"

#include "core/session.h"
#include "core/timersource.h"

namespace tarvo {

namespace {

template <class G>
SourceTimer &busyTimer()
{
    // Reachable for the whole process, like the flags it clears.
    static SourceTimer *timer = realTimerSource().createTimer([] { roundFlags<G>().betOkBusy = false; }).release();
    return *timer;
}

} // namespace

template <class G>
void markBetOkBusy()
{
    roundFlags<G>().betOkBusy = true;
    busyTimer<G>().start(kBetOkBusyTime, false);
}

template <class G>
void releaseBetOkBusy()
{
    roundFlags<G>().betOkBusy = false;
    busyTimer<G>().stop();
}

template void markBetOkBusy<Game1>();
template void markBetOkBusy<Game2>();
template void markBetOkBusy<Game3>();
template void markBetOkBusy<Game4>();
template void releaseBetOkBusy<Game1>();
template void releaseBetOkBusy<Game2>();
template void releaseBetOkBusy<Game3>();
template void releaseBetOkBusy<Game4>();

} // namespace tarvo
