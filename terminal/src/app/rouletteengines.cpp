/*
 * Creates each roulette game's round engine on the first engine<G>() call, together with the real
 * ports it talks through, and keeps both in that game's slot. The engine and ports take references
 * to containers already in the registry, so registration must have run before the first call.
 */
#include "app/rouletteengines.h"

#include "account/balancecubit.h"
#include "app/rouletteports.h"
#include "core/registry.h"
#include "roulette/rouletteroundengine.h"
#include "roulette/roulettetraits.h"
#include "services/animation/rivemanagers.h"

namespace tarvo {

RouletteEngines::RouletteEngines(Registry &registry) : registry_(registry) {}

// The engines go before their ports: a reply that lands later finds the engine gone.
RouletteEngines::~RouletteEngines()
{
    game4_.engine.reset();
    game3_.engine.reset();
}

// Only Game3 and Game4 have a slot, and engine<G> is instantiated only for those two games.
template <>
RouletteEngines::Slot<Game3> &RouletteEngines::slot<Game3>()
{
    return game3_;
}

template <>
RouletteEngines::Slot<Game4> &RouletteEngines::slot<Game4>()
{
    return game4_;
}

template <class G>
RouletteRoundEngine<G> &RouletteEngines::engine()
{
    Slot<G> &s = slot<G>();
    // Later calls return the same engine. Its containers and ports are gathered only once.
    if (s.engine)
        return *s.engine;
    // The game's animation player exists before its screen first shows.
    (void)RiveManager<G>::instance();
    Registry &r = registry_;
    typename RouletteRoundEngine<G>::Containers containers{
        r.get<RouletteBetCubit<G>>(),     r.get<TimerCubit<G>>(),          r.get<WinningNumberCubit<G>>(),
        r.get<Last10dataCubit<G>>(),      r.get<ChecklastbetCubit<G>>(),   r.get<StoreTicketCubit<G>>(),
        r.get<PrevBlinkCubit<G>>(),       r.get<WheelOverlayOptionCubit<G>>(), r.get<OverlayOptionCubit<G>>(),
        r.get<BalanceCubit>()};
    // For games without overlays, the two overlay pointers stay as Containers leaves them.
    if constexpr (RouletteTraits<G>::registersOverlays) {
        containers.tableOverlay = &r.get<OverlayCubit<G, TableOverlay>>();
        containers.wheelOverlay = &r.get<OverlayCubit<G, WheelOverlay>>();
    }
    // The ports are made first because the engine receives their ports() view. The destructor
    // therefore resets the engines before the slot members are destroyed.
    s.ports = std::make_unique<RouletteRealPorts<G>>(r);
    s.engine = std::make_unique<RouletteRoundEngine<G>>(containers, s.ports->ports(), roundState<G>());
    return *s.engine;
}

template RouletteRoundEngine<Game3> &RouletteEngines::engine<Game3>();
template RouletteRoundEngine<Game4> &RouletteEngines::engine<Game4>();

} // namespace tarvo
