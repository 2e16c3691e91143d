/*
 * Opens arbitrary bytes as a bundle, then looks up and reads each entry that its index lists.
 */
#include <cstring>

#include "base/crypto.h"
#include "engine/assets/bundle_file.h"

using namespace ostrel;

namespace {

/// Mends the index's checksum, which would otherwise turn nearly every input away.
std::string WithIndexCrc(std::string bytes) {
  constexpr size_t kSizeAt = 12, kCrcAt = 16, kIndexAt = 20;
  if (bytes.size() < kIndexAt) return bytes;
  uint32_t size;
  std::memcpy(&size, &bytes[kSizeAt], sizeof size);
  // The size comes from the input and may be too large; substr cuts it to the bytes there are. The
  // check above ensures that position 20 exists.
  const uint32_t crc = Crc32(std::string_view(bytes).substr(kIndexAt, size));
  std::memcpy(&bytes[kCrcAt], &crc, sizeof crc);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const char* data, size_t size) {
  try {
    const BundleFile bundle(WithIndexCrc({data, size}), 0);
    for (const BundleFile::Entry& entry : bundle.Entries()) {
      bundle.FindLink(entry.path);
      for (const uint32_t index : bundle.Find(entry.path)) bundle.Read(index);
    }
  } catch (const Error&) {
  }
  return 0;
}
