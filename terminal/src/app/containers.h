#pragma once

namespace tarvo {

class Registry;

// Registers every state container in its fixed order; a container may only depend on
// containers registered before it.
void registerContainers(Registry &registry);

} // namespace tarvo
