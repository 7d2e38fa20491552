#pragma once

#include "core/session.h"

#include <QLatin1StringView>

namespace tarvo {

enum class GameFamily { Wheel, Roulette };

// The identity of each game: what the server and the asset files call it.
// Family code is written once as templates over these traits.
struct Game1 {
    static constexpr int index = 1;
    static constexpr int id = 1;
    static constexpr GameFamily family = GameFamily::Wheel;
    static constexpr QLatin1StringView name{"Game1"};
    static constexpr QLatin1StringView winningNumberEvent{"winningNumber_SD1"};
    static constexpr QLatin1StringView assetFolder{"assets/game1/"};
    static constexpr QLatin1StringView animationFile{"assets/game1/game_1.riv"};
    static constexpr QLatin1StringView blockKey{"game1"};
};

struct Game2 {
    static constexpr int index = 2;
    static constexpr int id = 2;
    static constexpr GameFamily family = GameFamily::Wheel;
    static constexpr QLatin1StringView name{"Game2"};
    static constexpr QLatin1StringView winningNumberEvent{"winningNumber_SD2"};
    static constexpr QLatin1StringView assetFolder{"assets/game2/"};
    static constexpr QLatin1StringView animationFile{"assets/game2/game_2.riv"};
    static constexpr QLatin1StringView blockKey{"game2"};
};

struct Game3 {
    static constexpr int index = 3;
    static constexpr int id = 4;
    static constexpr GameFamily family = GameFamily::Roulette;
    static constexpr QLatin1StringView name{"Game3"};
    static constexpr QLatin1StringView winningNumberEvent{"winningNumber_Single0"};
    static constexpr QLatin1StringView assetFolder{"assets/game3/"};
    static constexpr QLatin1StringView animationFile{"assets/game3/game_3.riv"};
    static constexpr QLatin1StringView blockKey{"game3"};
};

struct Game4 {
    static constexpr int index = 4;
    static constexpr int id = 6;
    static constexpr GameFamily family = GameFamily::Roulette;
    static constexpr QLatin1StringView name{"Game4"};
    static constexpr QLatin1StringView winningNumberEvent{"winningNumber_Double0"};
    static constexpr QLatin1StringView assetFolder{"assets/game4/"};
    static constexpr QLatin1StringView animationFile{"assets/game4/game_4.riv"};
    static constexpr QLatin1StringView blockKey{"game4"};
};

template <class G>
concept WheelGame = (G::family == GameFamily::Wheel);
template <class G>
concept RouletteGame = (G::family == GameFamily::Roulette);

// The round flags of game G (process-wide, one set per game), read-only: they change only
// through the transitions of round/roundstate.h (the layer check refuses a write elsewhere).
template <class G>
RoundFlags &roundFlagsStorage()
{
    static RoundFlags flags;
    return flags;
}

template <class G>
const RoundFlags &roundFlags()
{
    return roundFlagsStorage<G>();
}

} // namespace tarvo
