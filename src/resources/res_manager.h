#pragma once

#include <string>

#include "core/singletons/stage_singleton.h"
#include "resources/dispatch.h"

namespace ostrel::resources {

class ResManager;

/// One path of the resources folder: its object, its sprites, its count and who waits for it. It
/// is released as soon as a dispatch ends without a reference on it.
class ResInfo final : public Object {
 public:
  ResInfo(ResManager& manager, std::string path) : Path(std::move(path)), mResManager(manager) {}

  const std::string Path;
  LoadState State = LoadState::Unloaded;

  void Load(const LoadCb& cb, bool sync);
  Frameloop LoadAsync();
  void LoadSprite(const std::string& spName, const LoadSpCb& cb);
  void LoadAllSprites(const LoadAllCb& callback);

  int GetRefCount() const { return mRefCount; }
  void AddRefCount() { ++mRefCount; }
  void ReduceRefCount();

 private:
  void Load();
  void LoadSync();
  void OnResourceLoaded(Ref<StageObject> resource);
  void InvokeCallbacks();
  /// Answers, in the next frame, the requests that joined a round of answers.
  void AnswerHeld();
  void LoadSprite();
  void InvokeSpCallbacks();
  void TryRelease();
  void Release();

  ResManager& mResManager;
  Ref<StageObject> mResource;
  int mRefCount = 0;
  bool mSync = false;
  LoadState SpState = LoadState::Unloaded;
  SpriteTable sprites_;
  OstrelQueue<LoadCb> mCbList;
  HeldRequests held_{*this, [this] { AnswerHeld(); }};
};

/// The back end that loads from the resources folder. A path has no extension, and is also what
/// callbacks get and references are counted on. Sprites always load at once.
class ResManager final : public StageSingleton<ResManager>, public IManageResource {
  OSTREL_CLASS(ResManager, StageSingleton<ResManager>, "")

 public:
  void Init() override {}
  void ResetData() override {}
  void Destroy() override {}

  /// A NotSupported error, as is the next.
  void LoadAssetBundle(const std::string& path, const LoadAbCb& cb, bool sync) override;
  void LoadAssetBundleByAssetPath(const std::string& assetPath, const LoadAbCb& cb,
                                  bool sync) override;
  bool HasAsset(const std::string& assetPath) override;
  void LoadObject(const std::string& path, const LoadCb& cb, bool sync) override;
  void LoadAllObject(const std::string& path, const LoadAllCb& cb, bool sync) override;
  void LoadSprite(const std::string& path, const LoadSpCb& cb, bool sync) override;
  void LoadSprites(const std::string& path, const LoadAllCb& cb, bool sync) override;
  void AddRefCount(const std::string& path, const std::string& assetName) override;
  void ReduceRefCount(const std::string& path, const std::string& assetName) override;
  void ReleaseUnusedResources() override {}
  void SetAbLoadMaxCount(int) override {}
  void SetAssetLoadMaxCount(int) override {}
  void UnloadAll(const std::vector<std::string>&, bool) override {}
  void Release() override {}
  bool IsIdle() override { return mCurResLoadingCount <= 0; }
  void InitAsync(const Callback<void()>& onSucess) override { onSucess(); }

  /// A record lasts as long as the manager.
  ResInfo* GetResInfo(const std::string& path, bool create);
  /// Starts the load, or queues it for a free slot.
  void LoadResourceAsync(ResInfo& record);
  void OnResourceAsyncLoaded();

 protected:
  void Update() override;

 private:
  static constexpr int maxResLoadingCount = 20;

  TextMap<Ref<ResInfo>> mResDict;
  int mCurResLoadingCount = 0;
  OstrelQueue<ResInfo*> mResWaitList;
};

}  // namespace ostrel::resources
