#include "app/containers.h"

#include "core/registry.h"
#include "net/dioclient.h"
#include "net/preferences.h"
#include "net/sessionsocket.h"
#include "roulette/overlaycubits.h"
#include "roulette/roulettebetcubit.h"
#include "round/prevblinkcubit.h"
#include "round/roundqueries.h"
#include "round/ticketcubits.h"
#include "round/timercubit.h"
#include "round/winningnumbercubit.h"
#include "services/audio/audiohelper.h"
#include "session/authcubit.h"
#include "session/balancecubit.h"
#include "session/depositblinkingcubit.h"
#include "wheel/spinwheelcubit.h"
#include "wheel/wheelbetcubit.h"

namespace tarvo {

namespace {
// The stored overlay options are read once, right after creation.
template <class OptionCubit>
std::unique_ptr<OptionCubit> optionLoaded()
{
    auto option = std::make_unique<OptionCubit>(Preferences::instance());
    option->loadState();
    return option;
}

// A timer container follows the countdown from its creation on.
template <class Timer, class... Deps>
std::unique_ptr<Timer> timerSubscribed(Deps &...deps)
{
    auto timer = std::make_unique<Timer>(deps..., sessionSocket());
    if constexpr (std::is_same_v<Timer, Game1TimerCubit>)
        timer->initializeGame1TimerSocket();
    else if constexpr (std::is_same_v<Timer, Game2TimerCubit>)
        timer->initializeGame2TimerSocket();
    else if constexpr (std::is_same_v<Timer, Game3TimerCubit>)
        timer->initializeGame3TimerSocket();
    else
        timer->initializegame4TimerSocket();
    return timer;
}

template <class Claim, class Check>
void addClaim(Registry &registry)
{
    // The sign-in is looked up when a claim needs it, not at creation: it is registered later.
    registry.add<Claim>([](Registry &r) {
        return std::make_unique<Claim>(r.get<Check>(), [&r] { return r.get<AuthCubit>().refreshBalance(); });
    });
}

// A refused repeat while a chip is held ends the hold sound.
void stopHoldSound() { AudioHelper::instance().stopLongPressLoop(); }
} // namespace

void registerContainers(Registry &registry)
{
    registry.add<BalanceCubit>();
    registry.add<StoreGame4TicketCubit>();
    registry.add<game4BetplaceMessageCubit>();
    registry.add<game4PrevBlinkCubit>();
    registry.add<game4Cubit>([](Registry &r) { return std::make_unique<game4Cubit>(r.get<BalanceCubit>()); });
    registry.add<game4ChecklastbetCubit>();
    addClaim<game4ClaimTicketCubit, game4ChecklastbetCubit>(registry);
    registry.add<game4DrawtimeDateCubit>();
    registry.add<game4TimerCubit>([](Registry &r) { return timerSubscribed<game4TimerCubit>(r.get<game4Cubit>()); });
    registry.add<game4Last10dataCubit>();
    registry.add<game4WinningNumberCubit>();
    registry.add<game4OverlayCubit>();
    registry.add<game4WheelOverlayCubit>();
    registry.add<Game4WheelOverlayOptionCubit>();
    registry.add<game4OverlayOptionCubit>([](Registry &) { return optionLoaded<game4OverlayOptionCubit>(); });
    registry.add<StoreGame3TicketCubit>();
    registry.add<Game3BetplaceMessageCubit>();
    registry.add<Game3PrevBlinkCubit>();
    registry.add<Game3Cubit>([](Registry &r) { return std::make_unique<Game3Cubit>(r.get<BalanceCubit>()); });
    registry.add<Game3ChecklastbetCubit>();
    addClaim<Game3ClaimTicketCubit, Game3ChecklastbetCubit>(registry);
    registry.add<Game3DrawtimeDateCubit>();
    registry.add<Game3TimerCubit>([](Registry &r) { return timerSubscribed<Game3TimerCubit>(r.get<Game3Cubit>()); });
    registry.add<Game3Last10dataCubit>();
    registry.add<Game3WinningNumberCubit>();
    registry.add<Game3OverlayOptionCubit>([](Registry &) { return optionLoaded<Game3OverlayOptionCubit>(); });
    registry.add<Game3WheelOverlayOptionCubit>();
    registry.add<Game2BetplaceMessageCubit>();
    registry.add<Game2XvalueCountCubit>();
    registry.add<StoreGame2TicketCubit>();
    registry.add<Game2PrevBlinkCubit>();
    registry.add<Game2SpinWheelCubit>();
    registry.add<Game2ChecklastbetCubit>();
    addClaim<Game2ClaimTicketCubit, Game2ChecklastbetCubit>(registry);
    registry.add<Game2DrawtimeDateCubit>();
    registry.add<Game2TimerCubit>([](Registry &) { return timerSubscribed<Game2TimerCubit>(); });
    registry.add<Game2Last10dataCubit>();
    registry.add<Game2WinningNumberCubit>();
    registry.add<Game2Betcubit>([](Registry &r) { return std::make_unique<Game2Betcubit>(r.get<BalanceCubit>(), stopHoldSound); });
    registry.add<BetplaceMessageCubit>();
    registry.add<Game1XvalueCountCubit>();
    registry.add<StoreGame1TicketCubit>();
    registry.add<Game1PrevBlinkCubit>();
    registry.add<Game1SpinWheelCubit>();
    registry.add<Game1ChecklastbetCubit>();
    addClaim<Game1ClaimTicketCubit, Game1ChecklastbetCubit>(registry);
    registry.add<Game1DrawtimeDateCubit>();
    registry.add<Game1TimerCubit>([](Registry &) { return timerSubscribed<Game1TimerCubit>(); });
    registry.add<Game1Last10dataCubit>();
    registry.add<Game1WinningNumberCubit>();
    registry.add<Game1Betcubit>([](Registry &r) { return std::make_unique<Game1Betcubit>(r.get<BalanceCubit>(), stopHoldSound); });
    registry.add<AuthCubit>(
        [](Registry &r) { return std::make_unique<AuthCubit>(r.get<BalanceCubit>(), DioClient::instance()); });
    registry.add<DepositBlinkingCubit>();
}

} // namespace tarvo
