/*
 * Keeps loaded assets by path, in one app-wide cache and in one whose paths are counted. A request
 * without an entry goes to ResourceManager; when the load ends, the entry is stored and its bundle
 * reference taken before the caller is told, and removing the entry gives the reference back. Both
 * public classes are thin fronts over the one State(), and the preloader reads and fills the
 * app-wide cache as well as its own.
 */
#include "resources/caches/asset_caches.h"

#include <memory>

#include "base/ordered_map.h"
#include "base/text.h"
#include "core/log/log.h"
#include "core/utils/async_combiner.h"
#include "engine/assets/asset.h"
#include "engine/assets/instantiate.h"
#include "engine/scene/console.h"
#include "host/operations/operations.h"
#include "reflect/type_builder.h"
#include "resources/dispatch.h"
#include "resources/resource_manager.h"

namespace ostrel::resources {
namespace {

constexpr const char* kListAsset = "MiscConfigs/GlobalCacheConfig";

// An entry with an asset stands for exactly one bundle reference: Store takes it and Remove
// returns it. An entry without an asset stands for none, and marks a path whose load failed.
class Cache {
 public:
  bool Has(const std::string& path) const { return assetCacheDict.Contains(path); }

  bool TryGet(const std::string& path, Ref<StageObject>& asset) const {
    const Entry* entry = assetCacheDict.Find(path);
    asset = entry ? entry->asset : nullptr;
    return entry != nullptr;
  }

  void Add(const std::string& path, const CacheCompleted& completed) {
    if (Has(path)) {
      return AnswerAtOnce(
          this, path, [&] { completed(true); }, [this, path, completed] { Add(path, completed); });
    }
    const auto onLoaded = [this, path, completed](const Ref<StageObject>& asset,
                                                  const std::string& abPath) {
      // Requests made while a path is still loading each start a load of their own. The first to
      // end stores the entry; the others find it here, so two requests still take only one
      // reference.
      const bool cached = Has(path) || Store(path, asset, abPath);
      const Answering answering(this, path);
      completed(cached);
    };
    ResourceManager::Instance().LoadObject(path, onLoaded, false);
  }

  void Remove(const std::string& path) {
    if (!Has(path)) return;
    // The copy keeps the asset and its bundle path usable after the entry is gone, and the entry
    // is already out of the table when the reference is returned.
    const Entry entry = assetCacheDict.At(path);
    assetCacheDict.Remove(path);
    if (!entry.asset.IsEmpty()) ResourceManager::Instance().ReduceRefCount(entry.abPath, path);
  }

  void Clear() {
    // Going through Remove returns the reference of each entry that has one.
    for (const std::string& path : assetCacheDict.Keys()) Remove(path);
  }

 private:
  struct Entry {
    Ref<StageObject> asset;
    std::string abPath;
  };

  bool Store(const std::string& path, const Ref<StageObject>& asset, const std::string& abPath) {
    assetCacheDict.Set(path, asset ? Entry{asset, abPath} : Entry());
    asset ? ResourceManager::Instance().AddRefCount(abPath, path)
          : Log::Error("资源加载失败:" + path);
    return static_cast<bool>(asset);
  }

  OrderedMap<std::string, Entry> assetCacheDict;
};

// The counts belong to the preloader alone and stand apart from its entries: a path that lives in
// the app-wide cache can have a count too.
struct Caches {
  Cache global;
  bool initialized = false;
  Cache preloaded;
  TextMap<int> countDict;
};

// Made on first use and never destroyed, so the cache pointer that a pending load has captured
// stays valid until it answers.
Caches& State() {
  static Caches& caches = *new Caches;
  return caches;
}

using Lookup = bool (*)(const std::string&, Ref<StageObject>&);

template <class AddOne>
void AddAll(const std::vector<std::string>& paths, const CacheCompleted& completed, AddOne addOne) {
  // Without a path no answer would ever arrive, so an empty list completes here.
  if (paths.empty()) return completed(true);
  struct Tally {
    size_t waiting;
    bool allSucceeded = true;
  };
  // The callbacks share the tally, which may have to outlive this call. It starts at the full
  // number so that an answer given inside the loop cannot complete the list early: for three paths
  // answering true, false, true it goes 3, 2, 1, 0, and `completed` gets false once, at the end.
  const auto tally = std::make_shared<Tally>(paths.size());
  for (const std::string& path : paths) {
    addOne(path, [tally, completed](bool succeeded) {
      tally->allSucceeded &= succeeded;
      if (--tally->waiting == 0) completed(tally->allSucceeded);
    });
  }
}

/// What hands the entry to `callback` once the path has been cached.
CacheCompleted ThenLookUp(Lookup find, const std::string& path, const CachedAssetCb& callback) {
  // The callback can get true with a null asset: a path that failed earlier is answered with true,
  // but its entry holds nothing.
  return [=](bool succeeded) {
    Ref<StageObject> asset;
    if (succeeded) find(path, asset);
    callback(succeeded, asset);
  };
}

Weak<StageNode> InstantiateCached(Lookup find, const std::string& path,
                                  const Weak<Transform>& parent) {
  Ref<StageObject> asset;
  // Only a path without an entry is warned about. An entry that holds no StageNode gives a null
  // result without this warning.
  if (!find(path, asset)) Log::Warning("未缓存资源：" + path);
  const Ref<StageNode> blueprint = Cast<StageNode>(asset);
  const Weak<StageNode> node = blueprint ? Instantiate(*blueprint, parent) : nullptr;
  // Whatever position the blueprint was saved with, the instance starts at local zero.
  if (node) host::RectTransformWrapExpend::SetLocalPosition(*node->GetTransform(), 0, 0, 0);
  return node;
}

void CacheListed(const Ref<TextAsset>& list, const Callback<void()>& completed) {
  if (!list) {
    Log::Error(fmt::format("{} is missing, or is no text asset", kListAsset));
    // A missing list still completes, so whoever waits for Init goes on without the cached assets.
    return completed();
  }
  const auto combiner = New<AsyncCombiner>();
  for (const std::string& line : Split(list->GetText(), "\n", SplitMode::DropEmpty)) {
    // A list with Windows line ends leaves "\r" on each line, which would make it a different
    // path. The handle finishes whether or not the path loaded, so one bad line does not hold back
    // the rest.
    GlobalAssetCacher::AddCacheAsset(
        std::string(TrimEnd(line, "\r")),
        [handle = combiner->CreateAsyncHandle()](bool) { handle.Finish(); });
  }
  combiner->AddCompletionCall([completed] { completed(); });
  // This comes last, when every handle exists and the completion call is in place.
  combiner->RefreshAsyncHandles();
}

}  // namespace

void GlobalAssetCacher::Init(const Callback<void()>& initCompleted) {
  // The flag is set before the list has loaded, so a second call completes even while the first is
  // still at work. It also stays set if the list is missing; only Release makes Init read it
  // again.
  if (std::exchange(State().initialized, true)) return initCompleted();
  const auto onLoaded = [initCompleted](const Ref<StageObject>& list, const std::string&) {
    CacheListed(Cast<TextAsset>(list), initCompleted);
  };
  ResourceManager::Instance().LoadObject(kListAsset, onLoaded, false);
}

void GlobalAssetCacher::AddCacheAsset(const std::string& assetPath,
                                      const CacheCompleted& cacheCompleted) {
  State().global.Add(assetPath, cacheCompleted);
}

void GlobalAssetCacher::AddCacheAsset(const std::vector<std::string>& assetPathArr,
                                      const CacheCompleted& cacheCompleted) {
  AddAll(assetPathArr, cacheCompleted,
         [](const std::string& path, const CacheCompleted& done) { AddCacheAsset(path, done); });
}

bool GlobalAssetCacher::TryGetAsset(const std::string& assetPath, Ref<StageObject>& asset) {
  return State().global.TryGet(assetPath, asset);
}

void GlobalAssetCacher::GetOrLoadAsset(const std::string& assetPath,
                                       const CachedAssetCb& callback) {
  // There is no lookup beforehand, because Add itself answers for a path that is already cached.
  AddCacheAsset(assetPath, ThenLookUp(&TryGetAsset, assetPath, callback));
}

Weak<StageNode> GlobalAssetCacher::InstantiateBlueprint(const std::string& blueprintPath,
                                                        const Weak<Transform>& parent) {
  return InstantiateCached(&TryGetAsset, blueprintPath, parent);
}

void GlobalAssetCacher::ReleaseCache(const std::string& assetPath) {
  State().global.Remove(assetPath);
}

void GlobalAssetCacher::Release() {
  State().initialized = false;
  State().global.Clear();
}

void AssetPreloader::AddCacheAsset(const std::string& assetPath, bool addGlobal,
                                   const CacheCompleted& cacheCompleted) {
  // Every request counts, whichever cache ends up with the entry, so each one needs a ReleaseCache
  // of its own: after two requests the count goes 2, 1, 0 and the entry is let go at the second
  // release.
  ++State().countDict[assetPath];
  if (State().global.Has(assetPath)) {
    // Counted once: made again, the request would count the path a second time.
    return AnswerAtOnce(
        &State().global, assetPath, [&] { cacheCompleted(true); },
        [cacheCompleted] { cacheCompleted(true); });
  }
  if (!addGlobal) return State().preloaded.Add(assetPath, cacheCompleted);
  State().global.Add(assetPath, [assetPath, cacheCompleted](bool) {
    // After a successful load the app-wide cache already has its reference when the preloader
    // returns its own, so the bundle is referenced throughout the handover.
    State().preloaded.Remove(assetPath);
    cacheCompleted(true);
  });
}

void AssetPreloader::AddCacheAsset(const std::vector<std::string>& assetPathArr, bool addGlobal,
                                   const CacheCompleted& cacheCompleted) {
  AddAll(assetPathArr, cacheCompleted, [=](const std::string& path, const CacheCompleted& done) {
    AddCacheAsset(path, addGlobal, done);
  });
}

bool AssetPreloader::TryGetAsset(const std::string& assetPath, Ref<StageObject>& asset) {
  // An app-wide entry wins even if it holds no asset; the preloader's own is then not looked at.
  return State().global.TryGet(assetPath, asset) || State().preloaded.TryGet(assetPath, asset);
}

void AssetPreloader::GetOrLoadAsset(const std::string& assetPath, bool addGlobal,
                                    const CachedAssetCb& callback) {
  // A hit leaves the count alone, and only a miss adds one, through AddCacheAsset. Two calls, the
  // second after the first has loaded, therefore leave the count at 1, and a single ReleaseCache
  // lets the entry go.
  if (Ref<StageObject> asset; TryGetAsset(assetPath, asset)) {
    return AnswerAtOnce(
        &State().preloaded, assetPath, [&] { callback(true, asset); },
        [=] { GetOrLoadAsset(assetPath, addGlobal, callback); });
  }
  AddCacheAsset(assetPath, addGlobal, ThenLookUp(&TryGetAsset, assetPath, callback));
}

Weak<StageNode> AssetPreloader::InstantiateBlueprint(const std::string& blueprintPath,
                                                     const Weak<Transform>& parent) {
  return InstantiateCached(&TryGetAsset, blueprintPath, parent);
}

void AssetPreloader::ReleaseCache(const std::string& assetPath) {
  const auto count = State().countDict.find(assetPath);
  if (count == State().countDict.end()) return Console::LogWarning("释放未预载的资源" + assetPath);
  // The count stays in the table at 0, so the warning above is for paths not requested since the
  // last Release. For a path held only by the app-wide cache, the removal does nothing.
  if (--count->second == 0) State().preloaded.Remove(assetPath);
}

void AssetPreloader::ReleaseCache(const std::vector<std::string>& assetPathArr) {
  for (const std::string& path : assetPathArr) State().preloaded.Remove(path);
}

// Entries that went to the app-wide cache through `addGlobal` stay there until GlobalAssetCacher
// releases them.
void AssetPreloader::Release() {
  State().preloaded.Clear();
  State().countDict.clear();
}

namespace {

using OnePath = const std::string&;
using ManyPaths = const std::vector<std::string>&;

/// `Global` is the `addGlobal` parameter, for the cache that has one.
template <class T, class... Global>
void DescribeCache(TypeBuilder<T>& type) {
  using Completed = const CacheCompleted&;
  type.StaticMethod("Init", &T::Init).Defaults(Value());
  // An empty `Global` picks the overload (path, completed), and bool picks (path, addGlobal,
  // completed).
  type.StaticMethod("AddCacheAsset", Overload<OnePath, Global..., Completed>(&T::AddCacheAsset))
      .Defaults(Value());
  type.StaticMethod("AddCacheAsset", Overload<ManyPaths, Global..., Completed>(&T::AddCacheAsset))
      .Defaults(Value());
  type.StaticMethod("GetOrLoadAsset", &T::GetOrLoadAsset).Defaults(Value());
  type.StaticMethod("TryGetAsset", &T::TryGetAsset)
      .StaticMethod("InstantiateBlueprint", &T::InstantiateBlueprint)
      .StaticMethod("ReleaseCache", Overload<OnePath>(&T::ReleaseCache))
      .StaticMethod("Release", &T::Release);
}

}  // namespace

void GlobalAssetCacher::Describe(TypeBuilder<GlobalAssetCacher>& type) { DescribeCache(type); }

void AssetPreloader::Describe(TypeBuilder<AssetPreloader>& type) {
  DescribeCache<AssetPreloader, bool>(type);
  // Only the preloader can release a list, so this overload is registered outside the shared part.
  type.StaticMethod("ReleaseCache", Overload<ManyPaths>(&ReleaseCache));
}

}  // namespace ostrel::resources
