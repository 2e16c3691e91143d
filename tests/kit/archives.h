#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ostrel::kit {

/// A zip archive of one stored entry that holds one byte and declares `size` bytes, with end
/// records that declare `entries` entries: what no writer makes, and what a hostile server sends.
/// Its numbers sit in the 64-bit fields.
std::string ZipDeclaring(std::string_view name, uint64_t size, uint64_t entries = 1);

}  // namespace ostrel::kit
