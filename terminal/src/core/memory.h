#pragma once

namespace tarvo {

// The allocator's settings for a long-running kiosk process: large blocks (pictures, layers,
// decoded sounds) are always mapped apart and go back to the system when freed, instead of
// staying in the heap once a block of their size has been freed; fewer heaps for the helper
// threads. Call once, before the start-up's loading.
void tuneAllocator();

// Gives the heaps' free pages back to the system: after a page or an overlay has freed its
// pictures. Does nothing where the allocator offers no such call.
void returnFreedMemory();

} // namespace tarvo
