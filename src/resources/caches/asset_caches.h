#pragma once

#include <string>
#include <vector>

#include "engine/scene/transform.h"

// Both caches keep assets by the path that they were asked for, with one bundle reference each,
// until they are released. A failed load is kept too, as an entry without an asset, and later
// requests for it complete with true.
namespace ostrel::resources {

using CacheCompleted = Callback<void(bool succeeded)>;
using CachedAssetCb = Callback<void(bool succeeded, const Ref<StageObject>& asset)>;

/// The app-wide cache.
class GlobalAssetCacher {
  OSTREL_STATIC_CLASS(GlobalAssetCacher, "")

 public:
  /// Caches each path that the text asset MiscConfigs/GlobalCacheConfig lists. Until Release, a
  /// second call completes at once.
  static void Init(const Callback<void()>& initCompleted);

  static void AddCacheAsset(const std::string& assetPath, const CacheCompleted& cacheCompleted);
  /// Completes when every path has answered, with false if any has failed.
  static void AddCacheAsset(const std::vector<std::string>& assetPathArr,
                            const CacheCompleted& cacheCompleted);

  static bool TryGetAsset(const std::string& assetPath, Ref<StageObject>& asset);
  static void GetOrLoadAsset(const std::string& assetPath, const CachedAssetCb& callback);
  /// The instance relies on the cache's reference.
  static Weak<StageNode> InstantiateBlueprint(const std::string& blueprintPath,
                                              const Weak<Transform>& parent);

  static void ReleaseCache(const std::string& assetPath);
  static void Release();
};

/// A second cache, whose paths have use counts. It looks in the app-wide one first, and with
/// `addGlobal` leaves the entry to that.
class AssetPreloader {
  OSTREL_STATIC_CLASS(AssetPreloader, "")

 public:
  static void Init(const Callback<void()>& initCompleted) { initCompleted(); }

  static void AddCacheAsset(const std::string& assetPath, bool addGlobal,
                            const CacheCompleted& cacheCompleted);
  static void AddCacheAsset(const std::vector<std::string>& assetPathArr, bool addGlobal,
                            const CacheCompleted& cacheCompleted);

  static bool TryGetAsset(const std::string& assetPath, Ref<StageObject>& asset);
  static void GetOrLoadAsset(const std::string& assetPath, bool addGlobal,
                             const CachedAssetCb& callback);
  static Weak<StageNode> InstantiateBlueprint(const std::string& blueprintPath,
                                              const Weak<Transform>& parent);

  /// Takes one off the count, which may go below 0, and releases the entry at exactly 0.
  static void ReleaseCache(const std::string& assetPath);
  /// Releases the entries whatever their counts, and leaves the counts as they are.
  static void ReleaseCache(const std::vector<std::string>& assetPathArr);
  static void Release();
};

}  // namespace ostrel::resources
