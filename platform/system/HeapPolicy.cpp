/*
 * Through glibc's malloc calls, fixes the mmap threshold at 1 MiB and trims free heap pages.
 */
#include "platform/system/HeapPolicy.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void applyHeapPolicy() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargeBlockBytes));
#endif
}

void releaseFreePages() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace platform
