/*
 * Holds every game's round engine: wheel engines for Game1 and Game2 and roulette engines for
 * Game3 and Game4. Each engine is built with its ports on its first request and kept until the
 * holder is destroyed. A wheel entry also subscribes its engine to the timer, winning-number,
 * results and prev-blink containers at construction. A roulette entry gets only its containers and
 * ports.
 */
#include "app/roundengines.h"

#include "app/roundports.h"
#include "core/registry.h"
#include "round/roundstate.h"
#include "round/timercubit.h"
#include "account/balancecubit.h"
#include "wheel/wheelroundengine.h"
#include "roulette/rouletteroundengine.h"
#include "roulette/roulettetraits.h"
#include "services/animation/rivemanagers.h"

#include <vector>

namespace tarvo {

template <WheelGame G>
struct RoundEngines::Wheel {
    // Members initialize in declaration order (ports, engine, feeds), so ports.ports() is valid
    // when the engine is built. They are destroyed in reverse order, so the subscriptions end
    // before the engine goes.
    explicit Wheel(Registry &r)
        : ports(r),
          engine(WheelEngineContainers<G>{r.get<WheelBetCubit<G>>(), r.get<TimerCubit<G>>(), r.get<PrevBlinkCubit<G>>(),
                                          r.get<WinningNumberCubit<G>>(), r.get<ChecklastbetCubit<G>>(),
                                          r.get<StoreTicketCubit<G>>(), r.get<BetPlacedMessageCubit<G>>(),
                                          r.get<BalanceCubit>()},
                 ports.ports(), roundState<G>())
    {
        // The round's feeds reach the engine for its whole life; its steps run while the screen shows.
        WheelRoundEngine<G> *e = &engine;
        feeds.push_back(r.get<TimerCubit<G>>().listen([e](const TimerState<G> &s) {
            // Only loaded timer states pass their countdown on; other timer states are ignored.
            if (const auto *loaded = std::get_if<TimerStateLoaded<G>>(&s))
                e->countdown(loaded->countdown);
        }));
        feeds.push_back(r.get<WinningNumberCubit<G>>().listen([e](const WinningNumberState<G> &s) {
            // Only the loaded and blink-stopped states reach the engine; the others are dropped.
            if (std::holds_alternative<WinningNumberStateLoaded<G>>(s) || std::holds_alternative<WinningNumberBlinkStopped<G>>(s))
                e->winningNumber(s);
        }));
        // Every results state is forwarded, whichever alternative it holds.
        feeds.push_back(r.get<Last10dataCubit<G>>().listen([e](const Last10dataState<G> &s) { e->results(s); }));
        feeds.push_back(r.get<PrevBlinkCubit<G>>().listen(
            [e](const typename PrevBlinkCubit<G>::State &s) { e->prevBlinkChanged(s); }));
    }
    RealRoundPorts<G> ports;
    WheelRoundEngine<G> engine;
    std::vector<Subscription> feeds; // before the engine goes
};

// The roulette engines follow the round's feeds while their screen shows (attach .. detach).
template <RouletteGame G>
struct RoundEngines::Roulette {
    // The ports are declared before the engine, so they exist when the engine takes their view.
    explicit Roulette(Registry &r) : ports(r), engine(containers(r), ports.ports(), roundState<G>()) {}

    static typename RouletteRoundEngine<G>::Containers containers(Registry &r)
    {
        // The game's animation player exists before its screen first shows.
        (void)RiveManager<G>::instance();
        // Gathers the same container set as RouletteEngines::engine. The overlays are added only
        // under the registersOverlays trait.
        typename RouletteRoundEngine<G>::Containers c{
            r.get<RouletteBetCubit<G>>(),       r.get<TimerCubit<G>>(),        r.get<WinningNumberCubit<G>>(),
            r.get<Last10dataCubit<G>>(),        r.get<ChecklastbetCubit<G>>(), r.get<StoreTicketCubit<G>>(),
            r.get<PrevBlinkCubit<G>>(),         r.get<WheelOverlayOptionCubit<G>>(),
            r.get<OverlayOptionCubit<G>>(),     r.get<BalanceCubit>()};
        if constexpr (RouletteTraits<G>::registersOverlays) {
            c.tableOverlay = &r.get<OverlayCubit<G, TableOverlay>>();
            c.wheelOverlay = &r.get<OverlayCubit<G, WheelOverlay>>();
        }
        return c;
    }

    RealRoundPorts<G> ports;
    RouletteRoundEngine<G> engine;
};

RoundEngines::RoundEngines(Registry &registry) : registry_(registry) {}

// Defaulted here, where Wheel and Roulette are complete types, so the unique_ptr members can
// delete them.
RoundEngines::~RoundEngines() = default;

template <>
WheelRoundEngine<Game1> &RoundEngines::wheel<Game1>()
{
    // Each specialization builds its game's entry once. Later calls return the same engine, whose
    // containers were fixed at that first call.
    if (!game1_)
        game1_ = std::make_unique<Wheel<Game1>>(registry_);
    return game1_->engine;
}

template <>
WheelRoundEngine<Game2> &RoundEngines::wheel<Game2>()
{
    if (!game2_)
        game2_ = std::make_unique<Wheel<Game2>>(registry_);
    return game2_->engine;
}

template <>
RouletteRoundEngine<Game3> &RoundEngines::roulette<Game3>()
{
    if (!game3_)
        game3_ = std::make_unique<Roulette<Game3>>(registry_);
    return game3_->engine;
}

template <>
RouletteRoundEngine<Game4> &RoundEngines::roulette<Game4>()
{
    if (!game4_)
        game4_ = std::make_unique<Roulette<Game4>>(registry_);
    return game4_->engine;
}

} // namespace tarvo
