#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ostrel::pack {

struct PatchOptions {
  /// The bundles that the app was shipped with, and the new ones.
  std::string shipped;
  std::string current;
  std::string version;
  /// The root of the content server. Earlier patches may be there.
  std::string output;
  uint64_t offset = 0;
};

/// Writes each bundle that differs from the shipped one under a name made from its content, the
/// version's manifest, and the list with its zip. Returns the names in the list.
std::vector<std::string> BuildPatch(const PatchOptions& options);

}  // namespace ostrel::pack
