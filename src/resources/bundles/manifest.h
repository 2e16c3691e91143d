#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/text.h"
#include "engine/assets/asset.h"

namespace ostrel::resources {

struct Hash128 {
  OSTREL_STRUCT(Hash128, "")

  uint32_t a = 0;
  uint32_t b = 0;
  uint32_t c = 0;
  uint32_t d = 0;

  bool operator==(const Hash128&) const = default;
};

/// One bundle of the manifest.
class CustomAssetBundleManifest final : public Object {
  OSTREL_CLASS(CustomAssetBundleManifest, Object, "")

 public:
  /// The file below the packed root, and the path that callbacks get.
  std::string Name;
  /// The file below the hot-fix folder; empty when there is none.
  std::string HotfixName;
  Hash128 Hash;
  std::vector<int> AssetIndexs;
  /// The bundles that it depends on directly.
  std::vector<int> DependIndexs;

  // What the build gives OptimizeDada; not stored.
  std::vector<std::string> Assets;
  std::vector<std::string> Depends;
};

/// One asset of the manifest, filed either by its key or by that key's hash alone.
class CustomAssetManifest final : public Object {
  OSTREL_CLASS(CustomAssetManifest, Object, "")

 public:
  OptionalText Name;
  /// 0 when it is filed by key.
  int NameHash = 0;
  /// What its bundle is asked for.
  std::string LoadPath;
  int ABIndex = 0;
};

/// The index of every bundle, and of every asset that can be loaded from one. Keys and bundle names
/// match without regard to case.
class CustomMainManifest final : public DataAsset {
  OSTREL_CLASS(CustomMainManifest, DataAsset, "")

 public:
  /// Serves a table as its hash and as its equality.
  struct Comparer {
    using is_transparent = void;
    size_t operator()(std::string_view obj) const { return static_cast<size_t>(GetHashCode(obj)); }
    bool operator()(std::string_view x, std::string_view y) const { return Equals(x, y); }
  };
  template <class Record>
  using NameTable = std::unordered_map<std::string, Ref<Record>, Comparer, Comparer>;

  /// The key that an asset is asked for by, and the name that its bundle is asked for.
  struct AssetNames {
    std::string key;
    std::string loadPath;
  };

  int assetHashCount = 0;
  int assetNameCount = 0;
  std::vector<Ref<CustomAssetBundleManifest>> abInfos;
  std::vector<Ref<CustomAssetManifest>> assets;

  /// Over UTF-16 units, with "A" to "Z" folded.
  static int IHashCode(std::string_view str);
  static bool Equals(std::string_view x, std::string_view y) { return EqualsIgnoreCase(x, y); }
  static int GetHashCode(std::string_view obj) { return IHashCode(obj); }

  /// For the lower-case paths of one bundle: the shortest names that tell them apart.
  static std::vector<AssetNames> NamesOf(std::span<const std::string> paths);

  /// Builds the tables. A repeated key or bundle, or an index out of range, is an InvalidData
  /// error.
  void Initialize();

  /// A key that is not there, but has the hash of one that is filed by hash, gives that one.
  Ref<CustomAssetManifest> GetAssetData(std::string_view name) const;
  Ref<CustomAssetBundleManifest> GetABInfo(std::string_view abName);
  Ref<CustomAssetBundleManifest> GetABInfoByIndex(int abIndex) const;
  const NameTable<CustomAssetBundleManifest>& GetABDataMap();

  // For the build; an InvalidOperation error while the game runs.
  void AddABInfo(Ref<CustomAssetBundleManifest> abInfo);
  /// Turns the bundles' Assets and Depends into records and indexes. With `hashMode`, a key whose
  /// hash is unique is stored as that hash alone.
  void OptimizeDada(std::string_view resRoot, bool hashMode);
  void Reset();

 private:
  void CheckIndexes() const;
  void IndexDependencies();
  void AddAssetRecords(int abIndex, std::string_view rootPrefix);
  void FileAssets(bool hashMode);

  std::unordered_map<int, Ref<CustomAssetManifest>> assetHashMap;
  NameTable<CustomAssetManifest> assetNameMap;
  std::optional<NameTable<CustomAssetBundleManifest>> abDataMap;
};

}  // namespace ostrel::resources
