#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "core/singletons/stage_singleton.h"
#include "resources/bundles/ab_info.h"

namespace ostrel::resources {

/// The back end that loads from bundles. It reads the manifest, keeps a record for each bundle that
/// has been asked for, and unloads those that have waited unreferenced in its recycle bin.
class AbManager final : public StageSingleton<AbManager>, public IManageResource {
  OSTREL_CLASS(AbManager, StageSingleton<AbManager>, "")

 public:
  using BundleReceiver = Callback<void(const Ref<AssetBundle>& bundle)>;
  /// Bundles by their index in the manifest.
  using DependCollector = OrderedMap<int, Ref<CustomAssetBundleManifest>>;

  /// The writable root that hot-fix copies lie below; it ends in "/" unless it is empty.
  static const std::string& GetRESROOT() { return resroot; }
  static void SetRESROOT(const std::string& value);
  /// The folder of the bundles below each root.
  static inline std::string AB_FOLDER = "StreamingResources";
  static inline std::string MANIFEST_NAME = "database";
  /// Selects the hot-fix manifest "database_<version>", unless it is empty.
  static inline std::string MANIFEST_NAME_VERSION;
  /// The packed root; the first read of the manifest fills it in when it is empty.
  static inline std::string DEFAULT_AB_ROOT_DIR;
  /// Where the bundle begins in each file.
  static inline uint64_t ASSETBUNDLE_OFFSET = 0;

  /// Gives the hot-fix path of a file name.
  static inline Callback<std::string(const std::string& name)> GetFileHotfixPath;
  /// Opens the manifest bundle in place of the packed file, now or later.
  static inline Callback<void(const std::string& name, const BundleReceiver& done)>
      LoadManifaestImpl;
  /// Opens a bundle, now or later; handing back none leaves it to the file.
  static inline Callback<void(const std::string& path, bool sync, const BundleReceiver& done)>
      LoadImpl;
  /// On Android, gives a bundle's path inside an asset pack, or the empty text.
  static inline Callback<std::string(const std::string& name)> GetFileAABPath;
  /// A slot for scripts; nothing here calls it.
  static inline Callback<void()> InitCompleted;

  Ref<CustomMainManifest> manifest;
  /// Unscaled seconds that a bundle waits in the bin, and between two looks at the bin.
  float recycleLife = 2.333f;
  float checkLifeInterval = 1;
  // Kept for those who set them; every load starts when it is asked for.
  int maxAbLoadingCount = kDefaultAbLoadingCount;
  int maxAssetLoadingCount = kDefaultAssetLoadingCount;

  /// By their exact names.
  const OrderedMap<std::string, Ref<AbInfo>>& GetAbDict() const { return mAbDict; }

  void Init() override;
  void ResetData() override {}
  void Destroy() override {}

  void LoadAssetBundle(const std::string& path, const LoadAbCb& cb, bool sync) override;
  void LoadAssetBundleByAssetPath(const std::string& assetPath, const LoadAbCb& cb,
                                  bool sync) override;
  bool HasAsset(const std::string& assetPath) override;
  void LoadObject(const std::string& path, const LoadCb& cb, bool sync) override;
  void LoadAllObject(const std::string& path, const LoadAllCb& cb, bool sync) override;
  /// The location is an asset's key or a bundle's name.
  void LoadSprite(const std::string& path, const LoadSpCb& cb, bool sync) override;
  void LoadSprites(const std::string& path, const LoadAllCb& cb, bool sync) override;
  void AddRefCount(const std::string& path, const std::string& assetName) override;
  void ReduceRefCount(const std::string& path, const std::string& assetName) override;
  /// Empties the bin, then forgets the idle records without a reference, open or not.
  void ReleaseUnusedResources() override;
  void SetAbLoadMaxCount(int count) override;
  void SetAssetLoadMaxCount(int count) override;
  void UnloadAll(const std::vector<std::string>& keepPaths, bool ifReleaseImmediate) override;
  void Release() override { manifest.Reset(); }
  bool IsIdle() override { return mCurAbLoadingCount <= 0 && mCurAssetLoadingCount <= 0; }
  /// Reads the hot-fix manifest, or else the packed one. When neither can be read, `onSucess` waits
  /// for a later read.
  void InitAsync(const Callback<void()>& onSucess) override;

  /// The hot-fix copy if it exists, else the asset pack's, else the packed one. A name that would
  /// leave its folder is logged and counts as a missing file.
  std::string GetFilePath(const CustomAssetBundleManifest& abData) const;
  std::string GetFilePath(const std::string& path);
  static std::string ToHotfixFinalPath(const std::string& path);
  static std::string ToOriginalFinalPath(const std::string& path);
  /// The file name of the hot-fix manifest of a version.
  static std::string VersionedManifestName(const std::string& name, const std::string& version);

  /// Adds all that the bundle depends on, depth first.
  void GetDepends(const CustomAssetBundleManifest& bundleManifest,
                  DependCollector& collector) const;
  Ref<AbInfo> GetAbInfo(const Ref<CustomAssetBundleManifest>& abData, bool create);

  // The records' asynchronous loads, which the frame step completes.
  void LoadAbAsync(AbInfo& abInfo);
  void OnAbAsyncLoaded();
  void LoadAssetAsync(AbInfo& abInfo, AssetInfo& assetInfo);
  void OnAssetAsyncLoaded();

  /// A bundle that is in it already keeps its expiry.
  void AddToRecycleBin(const std::string& s);
  void ClearRecycleBin();

 protected:
  void Update() override;

 private:
  static constexpr int kDefaultAbLoadingCount = 20;
  static constexpr int kDefaultAssetLoadingCount = 10;
  static inline std::string resroot;

  struct AssetLoad {
    Ref<AbInfo> bundle;
    Ref<AssetInfo> asset;
  };

  void AskManifestHook(const BundleReceiver& read);
  void OnManifestBundle(const Ref<AssetBundle>& packed, int startFrame);
  bool CheckManifest() const;
  Ref<CustomAssetManifest> FindAsset(const std::string& key) const;
  Ref<AbInfo> RecordOfAsset(const Ref<CustomAssetManifest>& asset);
  Ref<AbInfo> RecordOfBundle(const std::string& name);
  Ref<AbInfo> FindRecord(const std::string& name) const;

  void CompleteLoads();
  void StepRecycleBin();
  void ReleaseFromBin(const std::vector<std::string>& names);

  OrderedMap<std::string, Ref<AbInfo>> mAbDict;
  /// Expiries on the bin's clock, which stands still while immediate release is off.
  OrderedMap<std::string, float> mAbRecycleBin;
  float mCheckElapsed = 0;
  float mLastCheckTime = 0;
  int mCurAbLoadingCount = 0;
  int mCurAssetLoadingCount = 0;
  bool initing = false;
  /// The hook that the latest read has asked, if any.
  std::optional<CallbackBase> manifestHook_;
  std::vector<Callback<void()>> onInitSucess;
  std::list<Ref<AbInfo>> currentLoadingAbInfoList;
  std::list<AssetLoad> currentLoadingAssetInfoList;
};

}  // namespace ostrel::resources
