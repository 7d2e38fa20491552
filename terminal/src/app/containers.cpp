#include "app/containers.h"

#include "core/registry.h"

namespace tarvo {

void registerContainers(Registry &registry)
{
    (void)registry;
}

} // namespace tarvo
