#include "app/containers.h"

#include "core/registry.h"
#include "net/preferences.h"
#include "roulette/overlaycubits.h"
#include "roulette/prevblinkcubit.h"
#include "roulette/roulettebetcubit.h"
#include "net/dioclient.h"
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
// A refused repeat while a chip is held ends the hold sound.
void stopHoldSound() { AudioHelper::instance().stopLongPressLoop(); }
} // namespace

void registerContainers(Registry &registry)
{
    registry.add<BalanceCubit>();
    registry.add<game4PrevBlinkCubit>();
    registry.add<game4Cubit>([](Registry &r) { return std::make_unique<game4Cubit>(r.get<BalanceCubit>()); });
    registry.add<game4OverlayCubit>();
    registry.add<game4WheelOverlayCubit>();
    registry.add<Game4WheelOverlayOptionCubit>();
    registry.add<game4OverlayOptionCubit>([](Registry &) { return optionLoaded<game4OverlayOptionCubit>(); });
    registry.add<Game3PrevBlinkCubit>();
    registry.add<Game3Cubit>([](Registry &r) { return std::make_unique<Game3Cubit>(r.get<BalanceCubit>()); });
    registry.add<Game3OverlayOptionCubit>([](Registry &) { return optionLoaded<Game3OverlayOptionCubit>(); });
    registry.add<Game3WheelOverlayOptionCubit>();
    registry.add<Game2PrevBlinkCubit>();
    registry.add<Game2SpinWheelCubit>();
    registry.add<Game2Betcubit>([](Registry &r) { return std::make_unique<Game2Betcubit>(r.get<BalanceCubit>(), stopHoldSound); });
    registry.add<Game1PrevBlinkCubit>();
    registry.add<Game1SpinWheelCubit>();
    registry.add<Game1Betcubit>([](Registry &r) { return std::make_unique<Game1Betcubit>(r.get<BalanceCubit>(), stopHoldSound); });
    registry.add<AuthCubit>(
        [](Registry &r) { return std::make_unique<AuthCubit>(r.get<BalanceCubit>(), DioClient::instance()); });
    registry.add<DepositBlinkingCubit>();
}

} // namespace tarvo
