#include "platform/Memory.h"

#include <malloc.h>

namespace platform {

void AllocatorSetUp() {
  // Blocks under 32 MB come from the heap; up to 128 MB freed at its top stays with the process.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
}

}  // namespace platform
