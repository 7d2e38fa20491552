#include "app/ui/gamescreens.h"

#include "account/balancecubit.h"
#include "app/roundengines.h"
#include "core/registry.h"
#include "lobby/ui/gamecards.h"
#include "roulette/rouletteroundengine.h"
#include "roulette/ui/game3screen.h"
#include "roulette/ui/game4screen.h"
#include "services/audio/audiohelper.h"
#include "core/detached.h"
#include "wheel/ui/wheelscreen.h"
#include "wheel/wheelroundengine.h"

namespace tarvo {

template <WheelGame G>
WheelScreenContainers<G> wheelScreenContainers(Registry &r)
{
    // In the order the screen first used them: the spin driver first (creation order is kept).
    return {r.get<SpinWheelCubit<G>>(),     r.get<BalanceCubit>(),        r.get<StoreTicketCubit<G>>(),
            r.get<DrawtimeDateCubit<G>>(),  r.get<XvalueCountCubit<G>>(), r.get<Last10dataCubit<G>>(),
            r.get<TimerCubit<G>>(),         RiveManager<G>::instance(),   session()};
}

template WheelScreenContainers<Game1> wheelScreenContainers<Game1>(Registry &);
template WheelScreenContainers<Game2> wheelScreenContainers<Game2>(Registry &);

namespace {

// The terminal's sound player; failures go to the error log.
TableSounds tableSounds()
{
    return {
        [] { runDetached(AudioHelper::instance().playOnTapSound()); },
        [] { runDetached(AudioHelper::instance().playLongPressLoop()); },
        [] { AudioHelper::instance().stopLongPressLoop(); },
    };
}

} // namespace

template <class G>
RouletteScreenContainers<G> rouletteScreenContainers(Registry &r)
{
    // In the order the screen first used them: its top bar, total bet, timer, wheel, then the
    // last results (creation order is kept).
    return {r.get<BalanceCubit>(),          r.get<ChecklastbetCubit<G>>(), r.get<DrawtimeDateCubit<G>>(),
            r.get<StoreTicketCubit<G>>(),   r.get<RouletteBetCubit<G>>(),  r.get<TimerCubit<G>>(),
            RiveManager<G>::instance(),     r.get<Last10dataCubit<G>>(),   session(),
            tableSounds()};
}

template RouletteScreenContainers<Game3> rouletteScreenContainers<Game3>(Registry &);
template RouletteScreenContainers<Game4> rouletteScreenContainers<Game4>(Registry &);

namespace {

// The engine first: it exists before what its screen shows, as it did when the screen looked them up.
template <class Screen, WheelGame G>
QWidget *newWheelScreen(Registry &registry, RoundEngines &engines)
{
    WheelRoundEngine<G> &engine = engines.wheel<G>();
    return new Screen(engine, wheelScreenContainers<G>(registry));
}

template <class Screen, class G>
QWidget *newRouletteScreen(Registry &registry, RoundEngines &engines)
{
    RouletteRoundEngine<G> &engine = engines.roulette<G>();
    return new Screen(engine, rouletteScreenContainers<G>(registry));
}

} // namespace

// The one place a game screen is attached to its lobby card, in card order (Game1..Game4).
// An empty factory leaves the card reading "Coming Soon".
void installGameScreens(Registry &registry, RoundEngines &engines)
{
    setGameScreens({
        [&registry, &engines] { return newWheelScreen<Game1Screen, Game1>(registry, engines); },
        [&registry, &engines] { return newWheelScreen<Game2Screen, Game2>(registry, engines); },
        [&registry, &engines] { return newRouletteScreen<Game3Screen, Game3>(registry, engines); },
        [&registry, &engines] { return newRouletteScreen<game4Screen, Game4>(registry, engines); },
    });
}

} // namespace tarvo
