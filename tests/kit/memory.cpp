/*
 * Asks AddressSanitizer's allocator when that is in use, else glibc's mallinfo2, whose counts of
 * heap blocks and separately mapped blocks are added.
 */
#include "kit/memory.h"

#include <malloc.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OSTREL_KIT_ASAN 1
#include <sanitizer/allocator_interface.h>
#endif
#endif

namespace ostrel::kit {

int64_t AllocatedBytes() {
#ifdef OSTREL_KIT_ASAN
  return static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
#else
  const struct mallinfo2 facts = mallinfo2();
  return static_cast<int64_t>(facts.uordblks + facts.hblkhd);
#endif
}

}  // namespace ostrel::kit
