/*
 * Picks the message line text from the countdown and the round flags, and stays empty until the
 * timer has loaded. Later rules override earlier ones: at countdown 30 with a pending take and
 * betting not locked, the win text is replaced by the please-bet text.
 */
#include "roulette/messageline.h"

#include <type_traits>

namespace tarvo {

template <class G>
QString messageLineText(const TimerState<G> &timer, const RoundFlags &flags)
{
    const auto *loaded = std::get_if<TimerStateLoaded<G>>(&timer);
    if (!loaded)
        return {};
    constexpr bool game4 = std::is_same_v<G, Game4>;
    const int c = loaded->countdown;
    QString text;
    // At 9 and below the betting-over text is the default.
    if (c > 9) {
        if (game4 && c <= 52 && flags.ticketConfirmed && flags.betsLocked)
            text = kBetPlacedText;
    } else {
        text = kBettingOverText;
    }
    if (c <= 59 && flags.takePending && !(game4 && flags.ticketConfirmed))
        text = kYouWonText;
    // Open betting above 10 always wins over every other message.
    if (c > 10 && !flags.betsLocked)
        text = kPleaseBetText;
    return text;
}

template QString messageLineText<Game3>(const TimerState<Game3> &, const RoundFlags &);
template QString messageLineText<Game4>(const TimerState<Game4> &, const RoundFlags &);

} // namespace tarvo
