#include "engine/platform/heaptuning.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {

void tune_heap_for_frames() {
#if defined(__GLIBC__)
    // Setting it also stops the library from moving it.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

}  // namespace engine
