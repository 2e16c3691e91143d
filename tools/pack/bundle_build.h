#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "resources/bundles/manifest.h"

// These run before Engine::Start, with the types registered.
namespace ostrel::pack {

inline constexpr std::string_view kBundleExtension = ".stagehost3d";
inline constexpr std::string_view kManifestBundle = "database.stagehost3d";

struct BuildOptions {
  std::string source;
  std::string output;
  /// Folders, each with all below it, and files that are bundles of their own. Any other file goes
  /// into the bundle of its folder.
  std::vector<std::string> groups = {};
  uint64_t offset = 0;
  bool hashKeys = false;
  /// The runtime's own resources: a reference to one of them needs no packing, as the runtime
  /// serves it whatever the game's bundles hold. None when empty.
  std::string builtIn = {};
};

struct BuildResult {
  Ref<resources::CustomMainManifest> manifest;
  /// References that lead to no packed asset nor to a built-in one, and so are left to the
  /// resources folder.
  std::vector<std::string> warnings;
};

/// Writes the bundles and the manifest bundle: the same bytes for the same input. A fault in the
/// assets is an error that names the file, and is found before anything is written.
BuildResult BuildBundles(const BuildOptions& options);

/// The bytes of a manifest bundle's file.
std::string ManifestBundleOf(const resources::CustomMainManifest& manifest, uint64_t offset = 0);

}  // namespace ostrel::pack
