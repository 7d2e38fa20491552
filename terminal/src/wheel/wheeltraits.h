#pragma once

#include "core/games.h"

#include <QString>
#include <QStringList>

namespace tarvo {

// How the round flow of Game1 and Game2 differs. Everything not named here is the same.
template <WheelGame G>
struct WheelTraits;

template <>
struct WheelTraits<Game1> {
    // The timer view closes betting above this count (and below 11).
    static constexpr int lockAbove = 52;
    // Betting closes at 11 after the automatic Bet OK, stakes or not.
    static constexpr bool closesAtEleven = false;
    // Bet OK sends a ticket also without stakes.
    static constexpr bool sendsEmptyTicket = false;
    // The wheel's step at a countdown value runs before the other views' steps.
    static constexpr bool wheelStepsFirst = false;
    // The wheel view waits for the animation player before it shows and listens.
    static constexpr bool wheelWaitsForPlayer = true;

    // Result-band names of the x-values 1..4 after a spin (1: one of these at random) and at rest.
    static QStringList plainAfterSpin() { return {QStringLiteral("tree"), QStringLiteral("coins"), QStringLiteral("dollar")}; }
    static QString plainAtRest() { return QStringLiteral("tree"); }
    static QString multiplier(int xValue) { return QString::number(xValue) + QLatin1Char('x'); }
};

template <>
struct WheelTraits<Game2> {
    static constexpr int lockAbove = 53;
    static constexpr bool closesAtEleven = true;
    static constexpr bool sendsEmptyTicket = true;
    static constexpr bool wheelStepsFirst = true;
    static constexpr bool wheelWaitsForPlayer = false;

    static QStringList plainAfterSpin() { return {QStringLiteral("TREE"), QStringLiteral("DOLLAR"), QStringLiteral("coins")}; }
    static QString plainAtRest() { return QStringLiteral("TREE"); }
    // The animation file spells 4x in lower case.
    static QString multiplier(int xValue)
    {
        return QString::number(xValue) + (xValue == 4 ? QLatin1Char('x') : QLatin1Char('X'));
    }
};

} // namespace tarvo
