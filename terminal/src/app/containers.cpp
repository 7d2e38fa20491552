#include "app/containers.h"

#include "core/registry.h"
#include "roulette/overlaycubits.h"
#include "roulette/prevblinkcubit.h"
#include "roulette/roulettebetcubit.h"
#include "session/balancecubit.h"

namespace tarvo {

void registerContainers(Registry &registry)
{
    registry.add<BalanceCubit>();
    registry.add<game4PrevBlinkCubit>();
    registry.add<game4Cubit>([](Registry &r) { return std::make_unique<game4Cubit>(r.get<BalanceCubit>()); });
    registry.add<game4OverlayCubit>();
    registry.add<game4WheelOverlayCubit>();
    registry.add<Game4WheelOverlayOptionCubit>();
    registry.add<Game3PrevBlinkCubit>();
    registry.add<Game3Cubit>([](Registry &r) { return std::make_unique<Game3Cubit>(r.get<BalanceCubit>()); });
    registry.add<Game3WheelOverlayOptionCubit>();
}

} // namespace tarvo
