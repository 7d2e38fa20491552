#include "app/containers.h"

#include "core/registry.h"
#include "session/balancecubit.h"

namespace tarvo {

void registerContainers(Registry &registry)
{
    registry.add<BalanceCubit>();
}

} // namespace tarvo
