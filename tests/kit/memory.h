#pragma once

#include <cstdint>

namespace ostrel::kit {

/// The bytes that the process has allocated and not freed, from the allocator's own count, so that
/// memory that it keeps for reuse, or that a sanitizer holds back, does not count.
int64_t AllocatedBytes();

}  // namespace ostrel::kit
