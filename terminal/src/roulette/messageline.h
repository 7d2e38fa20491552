#pragma once

#include "core/games.h"
#include "core/session.h"
#include "round/timercubit.h"

#include <QString>

namespace tarvo {

inline const QString kBettingOverText = QStringLiteral("Betting time is over ...");
inline const QString kBetPlacedText = QStringLiteral("Bet Placed Successfully ...");
inline const QString kYouWonText = QStringLiteral("Congratulations You Won ...");
inline const QString kPleaseBetText = QStringLiteral("Please Bet To Start Game. Minimum Bet=5");

// The line under the roulette table, from the countdown and the round flags; a later rule
// overrides an earlier one.
template <class G>
QString messageLineText(const TimerState<G> &timer, const RoundFlags &flags);

extern template QString messageLineText<Game3>(const TimerState<Game3> &, const RoundFlags &);
extern template QString messageLineText<Game4>(const TimerState<Game4> &, const RoundFlags &);

} // namespace tarvo
