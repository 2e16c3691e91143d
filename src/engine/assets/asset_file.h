#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/stage_object.h"

// What the resources folder and the bundles share: the way from a file to its objects.
namespace ostrel::engine {

/// Hidden files and import settings are no assets.
bool IsAssetFile(std::string_view file);
/// Whether no importer claims it.
bool IsTextFile(std::string_view file);

struct AssetFile {
  std::string path;
  std::string bytes;
  /// The text of its ".import" file.
  std::string settings;

  /// Reads the file that is the asset at `path`, and its settings.
  static AssetFile Read(const std::string& file, std::string path);
};

/// The objects of one file: the main one, then its sub-assets. Empty for a file that did not load.
class ImportedAsset {
 public:
  /// Gives the asset at a path, with its extension, that the file refers to.
  using Resolver = std::function<ImportedAsset(std::string_view path)>;
  enum class Missing { Log, Ignore };

  ImportedAsset() = default;
  /// A fault in the file is an error that names it.
  ImportedAsset(AssetFile file, const Resolver& resolver, Missing missing = Missing::Log);

  /// False for a file that is known, without reading it, to have no object of the type.
  static bool CanHold(std::string_view path, const Type& type);

  bool IsAlive() const { return !objects_.empty() && objects_.front(); }
  const std::vector<Ref<StageObject>>& Objects() const { return objects_; }

  /// The first object of the type; with a name, the sub-asset of that name.
  Ref<StageObject> Select(const Type& type, std::string_view subAsset = {}) const;
  void SelectAll(const Type& type, std::vector<Ref<StageObject>>& into) const;

  /// Whether anything holds one of the objects, beside this record and the objects themselves.
  bool IsHeld() const { return CountHolders() > ownHolders_; }

 private:
  uint64_t CountHolders() const;

  std::vector<Ref<StageObject>> objects_;
  uint64_t ownHolders_ = 0;
};

/// The file of the resources folder at a path with its extension.
ImportedAsset LoadResourceFile(std::string_view path);

/// What a reference "path" or "path#name" leads to; a miss is logged as a fault of `referrer`.
Ref<StageObject> ResolveReference(std::string_view referrer, std::string_view reference,
                                  const Type& type, const ImportedAsset::Resolver& resolver,
                                  ImportedAsset::Missing missing = ImportedAsset::Missing::Log);

}  // namespace ostrel::engine
