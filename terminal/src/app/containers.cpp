#include "app/containers.h"

#include "core/registry.h"
#include "session/balancecubit.h"
#include "wheel/spinwheelcubit.h"
#include "wheel/wheelbetcubit.h"

namespace tarvo {

void registerContainers(Registry &registry)
{
    registry.add<BalanceCubit>();
    registry.add<Game2PrevBlinkCubit>();
    registry.add<Game2SpinWheelCubit>();
    registry.add<Game2Betcubit>([](Registry &r) { return std::make_unique<Game2Betcubit>(r.get<BalanceCubit>()); });
    registry.add<Game1PrevBlinkCubit>();
    registry.add<Game1SpinWheelCubit>();
    registry.add<Game1Betcubit>([](Registry &r) { return std::make_unique<Game1Betcubit>(r.get<BalanceCubit>()); });
}

} // namespace tarvo
