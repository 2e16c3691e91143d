#pragma once

#include <string>
#include <utility>
#include <vector>

#include "packages/catalog/remote_res_config.h"

// The content folder of a remote-package server, made from the bundles of a build.
namespace ostrel::pack {

struct ContentOptions {
  /// The bundle folder of a build, with its manifest bundle.
  std::string bundles;
  /// The content root: VERSION/ABConfig.bytes and the manifest, and FOLDER/ with the packages.
  std::string output;
  std::string version;
  /// The server's folder of package files.
  std::string packagesFolder = "abs";
  std::string manifestName;
  /// (pack file, bundle folder): the folder's own bundle and those below it travel as one zip
  /// package.
  std::vector<std::pair<std::string, std::string>> packs = {};
  /// (group, bundle folder or bundle): the packages of those bundles form a root group. A group
  /// named twice gets all of them. An empty folder takes every package.
  std::vector<std::pair<std::string, std::string>> groups = {};
  /// Where a copy of the catalogue goes for the app to ship, if anywhere.
  std::string packedCatalogue = {};
};

/// Writes the packages, the catalogue and the manifest: the same bytes for the same input.
/// Packages are in the order of their paths, and their priority is that position.
Ref<packages::RemoteResConfig> BuildContent(const ContentOptions& options);

}  // namespace ostrel::pack
