#include "core/memory.h"

// Under AddressSanitizer its own allocator serves every block: glibc's settings and trim do nothing
// there but touch glibc's unused heap.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#define TARVO_TUNE_GLIBC_MALLOC 1
#include <malloc.h>
#endif

namespace tarvo {

void tuneAllocator()
{
#if defined(TARVO_TUNE_GLIBC_MALLOC)
    // A block from this size up (a small picture's pixels and anything larger) is mapped apart.
    constexpr int kMapAtBytes = 128 * 1024;
    // Two heaps: the UI thread's and one the helper threads share (decoders, raster helpers, sound).
    constexpr int kHeaps = 2;
    // Setting the threshold also stops glibc from raising it each time a mapped block is freed.
    mallopt(M_MMAP_THRESHOLD, kMapAtBytes);
    mallopt(M_ARENA_MAX, kHeaps);
#endif
}

void returnFreedMemory()
{
#if defined(TARVO_TUNE_GLIBC_MALLOC)
    malloc_trim(0);
#endif
}

} // namespace tarvo
