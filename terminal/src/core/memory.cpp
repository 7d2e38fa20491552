#include "core/memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tarvo {

namespace {
// A block from this size up (a small picture's pixels and anything larger) is mapped apart.
constexpr int kMapAtBytes = 128 * 1024;
// Two heaps: the UI thread's and one the helper threads share (decoders, raster helpers, sound).
constexpr int kHeaps = 2;
} // namespace

void tuneAllocator()
{
#if defined(__GLIBC__)
    // Setting the threshold also stops glibc from raising it each time a mapped block is freed.
    mallopt(M_MMAP_THRESHOLD, kMapAtBytes);
    mallopt(M_ARENA_MAX, kHeaps);
#endif
}

void returnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace tarvo
