#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset_file.h"

namespace ostrel::engine {

/// Writes a bundle. The bytes depend only on its name, its assets and where their references lead.
class BundleWriter {
 public:
  /// The name of the bundle that holds the asset at a path, if one does.
  using Locator = std::function<std::optional<std::string>(std::string_view path)>;

  /// The bytes of a text asset of another bundle; empty when there is none. An importer may find
  /// further references in them, as a shader's does in what it includes.
  using TextSource = std::function<std::string(std::string_view path)>;

  explicit BundleWriter(std::string name, TextSource otherTexts = {});

  /// `path` is relative to the root of the assets; `settings` is the text of its ".import" file.
  void Add(std::string path, std::string bytes, std::string settings = {});

  /// The paths of the assets that those added so far refer to, sorted and each once. A file that
  /// cannot be read as what its extension says is an error that names it.
  std::vector<std::string> References() const;

  /// A reference that `locate` cannot place is left to the resources folder.
  std::string Finish(const Locator& locate = {}) const;

 private:
  std::string TextAt(std::string_view path) const;

  std::string name_;
  TextSource otherTexts_;
  std::map<std::string, AssetFile> assets_;  // by lower-case path
  mutable std::optional<std::vector<std::string>> references_;
};

}  // namespace ostrel::engine
