#pragma once

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/scene/frameloop.h"
#include "resources/bundles/manifest.h"
#include "resources/dispatch.h"

namespace ostrel::resources {

class AbManager;

/// One asset that a bundle has been asked for.
class AssetInfo final : public Object {
 public:
  AssetInfo(std::string bundleName, std::string assetName)
      : BundleName(std::move(bundleName)), AssetName(std::move(assetName)) {}

  bool GetIsSync() const { return mSync; }
  /// Once set, it stays set until Release.
  void SetIsSync(bool sync) { mSync |= sync; }
  void Release();

  const std::string BundleName;
  const std::string AssetName;
  Ref<StageObject> Asset;
  Ref<AssetRequest> assetBundleRequest;
  LoadState State = LoadState::Unloaded;

 private:
  bool mSync = false;
};

/// One bundle of the manifest that has been asked for: it opens the file and those that it depends
/// on, loads from it, calls those who wait, and counts references.
///
/// A load cycle lasts from the first request to Release. One synchronous request makes the rest of
/// the cycle synchronous. A callback may drop the record from the manager, so call it through a
/// Ref.
class AbInfo final : public Object {
  OSTREL_CLASS(AbInfo, Object, "")

 public:
  static inline HandlerList<void(const std::string& path, const Ref<AssetBundle>& bundle)>
      OnAssetBundleLoaded;
  static inline HandlerList<void(const std::string& path, float seconds)> OnAssetBundleLoadTime;
  /// At every hundredth reference.
  static inline HandlerList<void(const std::string& path, int count)> OnAssetBundleRef;

  /// The file is chosen here, once.
  AbInfo(Ref<CustomAssetBundleManifest> data, AbManager& manager);

  const std::string Path;
  /// Its record in the latest manifest that it was found through.
  Ref<CustomAssetBundleManifest> abData;

  LoadState GetAbState() const { return AbState; }
  int GetRefCount() const { return mRefCount; }
  /// Whether it and all that it depends on are open.
  bool GetAbRelated();
  /// Whether a load of any kind is in flight, it waits for a dependency, or it holds requests for
  /// the next frame.
  bool IsBusy() const;

  /// A bundle that is only asked for this way does not enter the recycle bin.
  void Load(const LoadAbCb& cb, bool sync);
  void LoadAsset(const CustomAssetManifest& assetData, const LoadCb& cb, bool sync);
  void LoadAll(const LoadAllCb& cb, bool sync);
  /// `spName` is in lower case.
  void LoadSprite(const std::string& spName, const LoadSpCb& cb, bool sync);
  void LoadSprites(const LoadAllCb& cb, bool sync);

  // The manager starts and completes asynchronous work through these.
  void LoadAssetBundleAsync();
  /// False until the open has delivered.
  bool LoadAssetBundleFinish();
  void LoadAssetAsyncByUpdate(AssetInfo& assetInfo);
  void ComplateLoadAsset(AssetInfo& assetInfo);
  /// Opens the file if it is waiting for a hook that has gone with its interpreter.
  void ResumeAbandonedOpen();

  void AddRefCount(const std::string& assetName);
  void ReduceRefCount(const std::string& assetName);
  void ClearRefCount(bool ifReleaseImmediate);
  /// Unless something references it or waits on it: releases it, or puts it into the recycle bin.
  void TryRelease(bool bImmediate);
  /// Unloads the bundle with its objects, and drops the callbacks that wait.
  void Release();

 private:
  struct HookCall {
    CallbackBase hook;
    bool sync;
  };

  void StartRequest(bool sync);
  void InitDependency(bool sync);
  void AddDependency(AbInfo& dep);
  void WaitForMe(AbInfo& info);
  void WaitNoLonger(AbInfo& info);
  void OnDependLoaded(AbInfo& depInfo);
  void ReleaseDependencies();

  void LoadAb();
  void LoadAbSync();
  /// Asks the manager's hook for the bundle, if there is one. Its error counts as no bundle.
  void Open(bool sync);
  void OnHookAnswered(const Ref<AssetBundle>& given);
  void OpenFileAsync();
  void OnAsyncOpened(const Ref<AssetBundle>& bundle);
  void OnAbLoaded(const Ref<AssetBundle>& bundle);
  void TestAllAbsLoaded();
  /// Answers, in the next frame, the requests that joined a round of answers.
  void AnswerHeld();
  void AnswerFailedOpen();
  bool HasContentRequests() const;

  AssetInfo& GetAssetInfo(const std::string& assetName);
  void LoadRequestedAssets();
  void InnerLoadAsset(const std::string& name, bool sync);
  void LoadAssetSync(AssetInfo& record);
  void OnAssetLoaded(const Ref<StageObject>& asset, AssetInfo& record);
  void InvokeCallbacks(AssetInfo& record);

  void LoadWholeBundle();
  void InvokeAllCallbacks();

  void LoadAllSprites();
  static Frameloop LoadSpritesAsync(Ref<AbInfo> self);
  void OnAllSpritesLoaded(const std::vector<Ref<StageObject>>& sprites);
  void InvokeSpriteCallbacks();

  const Weak<AbManager> mAbManager;
  const std::string mFilePath;
  LoadState AbState = LoadState::Unloaded;
  bool mIsSync = false;
  Ref<AssetBundle> mBundle;
  int mRefCount = 0;
  float abStartLoadTime = 0;
  std::optional<HookCall> unanswered_;
  bool isABAsyncLoadCompleted = false;
  Ref<AssetBundle> asyncLoadAssetBundle;
  OstrelQueue<LoadAbCb> mAbCbList;

  std::vector<Weak<AbInfo>> mWaitForMe;
  /// The whole closure, true for those that are open and referenced. None until the first request,
  /// so a bundle that is open only as a dependency references nothing.
  std::optional<OrderedMap<Weak<AbInfo>, bool>> mAllDependDict;
  int mUnloadedDependCount = 0;
  bool mAbRelated = false;

  OrderedMap<std::string, Ref<AssetInfo>> mAssetDict;
  CallbackTable<LoadCb> mAssetCbDict;

  LoadState mAllState = LoadState::Unloaded;
  OstrelQueue<LoadAllCb> mAllCbList;
  std::unordered_set<std::string> mUnloadedAssetDict;

  LoadState mSpState = LoadState::Unloaded;
  SpriteTable sprites_;
  /// These neither keep the bundle from being released nor are dropped when it is.
  OstrelQueue<LoadAllCb> mSpsCbDict;
  int spriteLoadsInFlight_ = 0;
  HeldRequests held_{*this, [this] { AnswerHeld(); }};
};

}  // namespace ostrel::resources
