#pragma once

#include "core/games.h"
#include "round/roundtraits.h"
#include "services/animation/riveprofiles.h"

#include <QString>

#include <type_traits>

namespace tarvo {

// How the round flows of the two roulette games differ: the seconds they act at and a few steps.
template <class G>
struct RouletteFlowTraits;

template <>
struct RouletteFlowTraits<Game3> {
    static constexpr int checkAt = 53;      // result check and winning-number blink
    static constexpr int lockBelow = 10;    // the countdown closes betting below this
    static constexpr bool releaseAt54 = true; // a countdown reopens betting (Game4: only a result does)
    static constexpr int discardAt = 10;    // previous bets of an earlier round are dropped
    static constexpr bool autoBetOkOnlyWhenBlinking = true;
    static constexpr bool stopBetOkBlinkAt10 = false;
    static constexpr bool claimedMakesPreviousBlink = false;
    static constexpr bool overlayOptionWaitsForCountdown = false;
    static constexpr bool usesTicketConfirmed = false;
};

template <>
struct RouletteFlowTraits<Game4> {
    static constexpr int checkAt = 52;
    static constexpr int lockBelow = 11;
    static constexpr bool releaseAt54 = false;
    static constexpr int discardAt = 11;
    static constexpr bool autoBetOkOnlyWhenBlinking = false;
    static constexpr bool stopBetOkBlinkAt10 = true;
    static constexpr bool claimedMakesPreviousBlink = true;
    static constexpr bool overlayOptionWaitsForCountdown = true;
    static constexpr bool usesTicketConfirmed = true;
    // The chip selector and the overlay switch hide from this second and come back from showAt.
    static constexpr int hideControlsAt = 5;
    static constexpr int showControlsAt = 51;
};

// The betting window of the countdown: stakes may still be sent at this second.
template <class G>
constexpr bool bettingOpenAt(int countdown)
{
    return countdown >= RouletteFlowTraits<G>::lockBelow;
}

// The text of a winning number as the wheel, the store and the screen write it ("00" for 37).
inline QString winningNumberText(int number)
{
    return number == 37 ? QStringLiteral("00") : QString::number(number);
}
inline QString winningNumberText(const QString &number)
{
    return number.trimmed();
}

// Whether `text` names one of the game's numbers (0 to 36, and "00" in Game4).
template <class G>
bool isGameNumber(const QString &text)
{
    const QString t = text.trimmed();
    if constexpr (std::is_same_v<G, Game4>) {
        if (t == QLatin1String("00"))
            return true;
    }
    bool ok = false;
    const int n = t.toInt(&ok);
    return ok && n >= 0 && n <= 36 && t == QString::number(n);
}

template <class G>
QString spinTimelineName(const QString &number)
{
    return anim::spinName(number);
}
template <class G>
QString flashTimelineName(const QString &number)
{
    return anim::RiveProfile<G>::flashName(number);
}

} // namespace tarvo
