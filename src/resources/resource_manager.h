#pragma once

#include <string>
#include <string_view>

#include "core/singletons/singleton.h"
#include "resources/manage_resource.h"
#include "resources/resource_ref.h"
#include "resources/waiting_load_queue.h"

namespace ostrel::resources {

class AbManager;

/// A cache of battle assets that the game supplies; a script's table can serve as one.
class CustomerDefinedCache {
  OSTREL_INTERFACE(CustomerDefinedCache, "")

 public:
  virtual Weak<StageNode> CreateInstance(const std::string& path,
                                         const Weak<Transform>& parentTrans,
                                         const Weak<AwakeRef>& ar) = 0;
  virtual void AddAsset(const std::string& path, const std::string& abPath,
                        const Ref<StageObject>& asset) = 0;
  virtual void DelBattleCacheAsset(const std::string& path) = 0;
};

/// The one entry point for loading resources. It passes each request to the bundle manager or to
/// the folder back end, whichever IS_BUNDLE names when it is first used.
class ResourceManager final : public DataSingleton<ResourceManager>, public IManageResource {
  OSTREL_CLASS(ResourceManager, DataSingleton<ResourceManager>, "")

 public:
  /// The start-up reads the manifest by InitAsync, instead of the bundle manager at its creation.
  static inline bool ASYNC_INIT = false;
  static inline bool IS_BUNDLE = false;
  /// Folder mode: real seconds before each asynchronous load.
  static inline float LOAD_DELAY = 0;
  static inline bool SHOW_LOG = false;

  // All but Error write only with SHOW_LOG.
  static void Info(std::string_view str);
  static void Debug(std::string_view str);
  static void Warning(std::string_view str);
  static void Error(std::string_view str);
  /// Names a path that gave nothing to `operation`, in folder mode, as missing or as refused (a
  /// file that is there but did not load, whose error comes first). The bundle back end names
  /// such a path itself, as a key that its manifest lacks.
  static void NoteMissing(bool found, const std::string& path, std::string_view operation);

  /// While it is cleared, bundles that nothing references only wait in the recycle bin.
  bool ReleaseImmediate = true;
  /// While it is set, load requests are held in the waiting queue.
  bool pausedAndWaiting = false;
  const Ref<WaitingLoadQueue> waitingQueue = New<WaitingLoadQueue>();
  /// Rewrites every requested path.
  Callback<std::string(const std::string& path)> GetAssetRawPath;

  void Init() override;
  void ResetData() override;
  void Destroy() override {}

  void LoadAssetBundle(const std::string& path, const LoadAbCb& cb, bool sync) override;
  void LoadAssetBundleByAssetPath(const std::string& assetPath, const LoadAbCb& cb,
                                  bool sync) override;
  bool HasAsset(const std::string& assetPath) override;
  void LoadObject(const std::string& path, const LoadCb& cb, bool sync) override;
  void LoadTexture(const std::string& path, const LoadCb& cb, bool sync);
  void LoadAllObject(const std::string& path, const LoadAllCb& cb, bool sync) override;
  void LoadSprite(const std::string& path, const LoadSpCb& cb, bool sync) override;
  void LoadSprites(const std::string& path, const LoadAllCb& cb, bool sync) override;
  void AddRefCount(const std::string& path, const std::string& assetName) override;
  void ReduceRefCount(const std::string& path, const std::string& assetName) override;
  void ReleaseUnusedResources() override { mIMgr->ReleaseUnusedResources(); }
  void SetAbLoadMaxCount(int count) override { mIMgr->SetAbLoadMaxCount(count); }
  void SetAssetLoadMaxCount(int count) override { mIMgr->SetAssetLoadMaxCount(count); }
  void UnloadAll(const std::vector<std::string>& keepPaths, bool ifReleaseImmediate) override {
    mIMgr->UnloadAll(keepPaths, ifReleaseImmediate);
  }
  void Release() override { mIMgr->Release(); }
  bool IsIdle() override { return mIMgr->IsIdle(); }
  void InitAsync(const Callback<void()>& onSucess) override { mIMgr->InitAsync(onSucess); }

  bool ReleaseImmdiate() const { return ReleaseImmediate; }
  void SetReleaseImmediate(bool bo) { ReleaseImmediate = bo; }
  const Ref<CustomerDefinedCache>& getCustomerDefinedCache() const { return mCustomerDefinedCache; }
  void SetCustomerDefinedCache(const Ref<CustomerDefinedCache>& _customer) {
    mCustomerDefinedCache = _customer;
  }

  /// Empty in folder mode.
  Weak<AbManager> getAbManager() const;
  std::string GetRawPath(const std::string& path) const;
  /// Whether the node is there and active in the hierarchy; logs why not.
  bool CheckStageNode(const Weak<StageNode>& obj) const;

  /// Makes the node's holder of that kind hold one reference on `path` for as long as it lives. A
  /// copy of a node that has a holder has to pass through here before it is destroyed.
  template <std::derived_from<ResourceRef> T>
  Weak<T> AddRefFile(const StageNode& obj, const std::string& path, const std::string& assetName) {
    Weak<T> holder = obj.GetOrAddComponent<T>();
    holder->CheckClone();
    holder->ReplaceResource(path, assetName);
    return holder;
  }

 private:
  template <class Cb>
  void Request(std::string_view label,
               void (IManageResource::*load)(const std::string&, const Cb&, bool),
               const std::string& path, const Cb& cb, bool sync);

  Ref<IManageResource> mIMgr;
  Ref<CustomerDefinedCache> mCustomerDefinedCache;
};

}  // namespace ostrel::resources
