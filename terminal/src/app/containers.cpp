/*
 * Fills the registry with every state container in one fixed order. The balance container comes
 * first, then the four games' containers (Game4, Game3, Game2, Game1) through per-kind helper
 * templates, then the sign-in and deposit-blinking containers. A factory lambda gets the registry
 * and looks up its dependencies with get. Each such dependency is added earlier in this order,
 * except the claim's sign-in, which is resolved on each use. Entries added without a lambda use
 * the registry's own construction.
 */
#include "app/containers.h"

#include "core/registry.h"
#include "net/dioclient.h"
#include "net/preferences.h"
#include "net/sessionsocket.h"
#include "roulette/overlaycubits.h"
#include "roulette/roulettebetcubit.h"
#include "roulette/roulettetraits.h"
#include "round/prevblinkcubit.h"
#include "round/roundqueries.h"
#include "round/ticketcubits.h"
#include "round/timercubit.h"
#include "round/winningnumbercubit.h"
#include "services/audio/audiohelper.h"
#include "account/authcubit.h"
#include "account/balancecubit.h"
#include "account/depositblinkingcubit.h"
#include "wheel/spinwheelcubit.h"
#include "wheel/wheelbetcubit.h"

namespace tarvo {

namespace {
// The stored overlay options are read once, right after creation.
template <class OptionCubit>
std::unique_ptr<OptionCubit> optionLoaded()
{
    // Options are built over the shared preferences store and loaded before the registry hands
    // them out, so the first reader already sees the stored choice.
    auto option = std::make_unique<OptionCubit>(Preferences::instance());
    option->loadState();
    return option;
}

// A timer container follows the countdown from its creation on.
template <class G>
std::unique_ptr<TimerCubit<G>> timerSubscribed(std::unique_ptr<TimerCubit<G>> timer)
{
    timer->initializeTimerSocket();
    return timer;
}

// The check-last-bet container is added just before each call to this helper, so the get at
// creation keeps the order rule. The balance-refresh lambda captures the registry by reference, so
// the registry must outlive the claim container.
template <class G>
void addClaim(Registry &registry)
{
    // The sign-in is looked up when a claim needs it, not at creation: it is registered later.
    registry.add<ClaimTicketCubit<G>>([](Registry &r) {
        return std::make_unique<ClaimTicketCubit<G>>(r.get<ChecklastbetCubit<G>>(),
                                                     [&r] { return r.get<AuthCubit>().refreshBalance(); });
    });
}

// A refused repeat while a chip is held ends the hold sound.
void stopHoldSound() { AudioHelper::instance().stopLongPressLoop(); }

// Game1 and Game2 register the same containers in the same order.
template <class G>
void registerWheelGame(Registry &registry)
{
    // The wheel games have no overlay or option containers. Their bet container comes last because
    // it needs only the balance.
    registry.add<BetPlacedMessageCubit<G>>();
    registry.add<XvalueCountCubit<G>>();
    registry.add<StoreTicketCubit<G>>();
    registry.add<PrevBlinkCubit<G>>();
    registry.add<SpinWheelCubit<G>>();
    registry.add<ChecklastbetCubit<G>>();
    addClaim<G>(registry);
    registry.add<DrawtimeDateCubit<G>>();
    // The timer listens to the shared session socket.
    registry.add<TimerCubit<G>>(
        [](Registry &) { return timerSubscribed<G>(std::make_unique<TimerCubit<G>>(sessionSocket())); });
    registry.add<Last10dataCubit<G>>();
    registry.add<WinningNumberCubit<G>>();
    // The bet container is given the hold-sound stop as a plain callback, not the audio service.
    registry.add<WheelBetCubit<G>>(
        [](Registry &r) { return std::make_unique<WheelBetCubit<G>>(r.get<BalanceCubit>(), stopHoldSound); });
}

template <class G>
void registerRouletteOptions(Registry &registry)
{
    // Captures the registry by reference; it is called only inside this function, before the
    // registry reference could go.
    auto overlayOption = [&registry] {
        registry.add<OverlayOptionCubit<G>>([](Registry &) { return optionLoaded<OverlayOptionCubit<G>>(); });
    };
    // Both option containers are always registered; the trait only chooses which one comes first.
    if constexpr (RouletteTraits<G>::wheelOptionFirst) {
        registry.add<WheelOverlayOptionCubit<G>>();
        overlayOption();
    } else {
        overlayOption();
        registry.add<WheelOverlayOptionCubit<G>>();
    }
}

// Game3 and Game4: the same order, with Game4's overlay containers and its option order as traits.
template <class G>
void registerRouletteGame(Registry &registry)
{
    registry.add<StoreTicketCubit<G>>();
    registry.add<BetPlacedMessageCubit<G>>();
    registry.add<PrevBlinkCubit<G>>();
    registry.add<RouletteBetCubit<G>>(
        [](Registry &r) { return std::make_unique<RouletteBetCubit<G>>(r.get<BalanceCubit>()); });
    registry.add<ChecklastbetCubit<G>>();
    addClaim<G>(registry);
    registry.add<DrawtimeDateCubit<G>>();
    // The bet container is added earlier in this function, so it can be resolved at creation. The
    // timer's callback stops every bet blink through that reference.
    registry.add<TimerCubit<G>>([](Registry &r) {
        auto &bets = r.get<RouletteBetCubit<G>>();
        return timerSubscribed<G>(std::make_unique<TimerCubit<G>>([&bets] { bets.stopAllBlink(); }, sessionSocket()));
    });
    registry.add<Last10dataCubit<G>>();
    registry.add<WinningNumberCubit<G>>();
    // Only games whose trait sets registersOverlays get the two overlay containers. The engine
    // builders read them under the same trait.
    if constexpr (RouletteTraits<G>::registersOverlays) {
        registry.add<OverlayCubit<G, TableOverlay>>();
        registry.add<OverlayCubit<G, WheelOverlay>>();
    }
    registerRouletteOptions<G>(registry);
}
} // namespace

void registerContainers(Registry &registry)
{
    // First, because the bet containers and the sign-in all take the balance at creation.
    registry.add<BalanceCubit>();
    registerRouletteGame<Game4>(registry);
    registerRouletteGame<Game3>(registry);
    registerWheelGame<Game2>(registry);
    registerWheelGame<Game1>(registry);
    // The sign-in is added after every game's claim container, which is why those claims resolve
    // it lazily.
    registry.add<AuthCubit>(
        [](Registry &r) { return std::make_unique<AuthCubit>(r.get<BalanceCubit>(), DioClient::instance()); });
    registry.add<DepositBlinkingCubit>();
}

} // namespace tarvo
