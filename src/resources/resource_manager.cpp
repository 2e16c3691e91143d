/*
 * Gives the game one entry point for loading and passes the work to a back end chosen at Init.
 * Load requests run through Request, which rewrites the path and then either calls the back end
 * or, while loading is paused, puts the call in the waiting queue. Reference counts and HasAsset
 * go straight to the back end. The Describe functions expose all this to scripts, whose main loads
 * are wrapped so that a path that gives nothing is named in the log.
 */
#include "resources/resource_manager.h"

#include "base/text.h"
#include "core/log/log.h"
#include "engine/assets/resources.h"
#include "lua/handles.h"
#include "reflect/type_builder.h"
#include "resources/bundles/ab_manager.h"
#include "resources/res_manager.h"

namespace ostrel::resources {
namespace {

// Lets a script's table act as the game's cache: each virtual call invokes the table's function of
// the same name, so the table has to provide all three.
class LuaDefinedCache final : public lua::TableAdapter, public CustomerDefinedCache {
 public:
  using TableAdapter::TableAdapter;

  Weak<StageNode> CreateInstance(const std::string& path, const Weak<Transform>& parentTrans,
                                 const Weak<AwakeRef>& ar) override {
    return table->Invoke<Weak<StageNode>>("CreateInstance", path, parentTrans, ar);
  }
  void AddAsset(const std::string& path, const std::string& abPath,
                const Ref<StageObject>& asset) override {
    table->Invoke("AddAsset", path, abPath, asset);
  }
  void DelBattleCacheAsset(const std::string& path) override {
    table->Invoke("DelBattleCacheAsset", path);
  }
};

bool Found(const Ref<StageObject>& asset) { return static_cast<bool>(asset); }
// An empty array counts as not found, just like no array at all.
bool Found(const AssetArray& assets) { return assets && !assets->empty(); }

/// What a script asks of the facade: the same load, which names the path when it gives nothing.
/// The back end itself stays quiet, since it also serves lookups that may well find nothing.
template <class Cb>
void AskedByScript(ResourceManager& self,
                   void (ResourceManager::*load)(const std::string&, const Cb&, bool),
                   std::string_view operation, const std::string& path, const Cb& cb, bool sync) {
  // Copies the callback and the path, as the load may end later. The operation stays a view, which
  // is enough only because the callers pass string literals. The note comes before the callback,
  // so the log names the path before the script reacts to the empty answer.
  const Cb noting = [cb, path, operation](const auto& answer, const std::string& bundlePath) {
    ResourceManager::NoteMissing(Found(answer), path, operation);
    cb(answer, bundlePath);
  };
  (self.*load)(path, noting, sync);
}

// A template, since each back end is a singleton of its own type. Returning the interface gives
// both the same type, which the conditional in Init needs.
template <class BackEnd>
Ref<IManageResource> CreateBackEnd() {
  BackEnd::InitSingleton(true);
  return BackEnd::Instance();
}

}  // namespace

void ResourceManager::Info(std::string_view str) {
  if (SHOW_LOG) Log::Info(str);
}

void ResourceManager::Debug(std::string_view str) {
  if (SHOW_LOG) Log::Debug(str);
}

void ResourceManager::Warning(std::string_view str) {
  if (SHOW_LOG) Log::Warning(str);
}

void ResourceManager::Error(std::string_view str) { Log::Error(str); }

void ResourceManager::NoteMissing(bool found, const std::string& path, std::string_view operation) {
  if (found || IS_BUNDLE) return;
  // Asked only after a load has given nothing, to tell a file that failed to load from a path that
  // has no file.
  if (Resources::Exists(path)) {
    return Log::Error(
        fmt::format("Can't load asset:{} ({}): it is there, but it was refused, as "
                    "the error before this says",
                    path, operation));
  }
  Log::Error(fmt::format("Can't find asset:{} ({})", path, operation));
}

void ResourceManager::Init() {
  Log::Info(IS_BUNDLE ? "AB Mode" : "Resource Mode");
  // The choice is made once. Changing IS_BUNDLE afterwards does not replace the back end, yet
  // NoteMissing and ResourceLoader::LoadAsset would follow the new value, so it has to be set
  // before the facade is first used.
  mIMgr = IS_BUNDLE ? CreateBackEnd<AbManager>() : CreateBackEnd<ResManager>();
}

void ResourceManager::ResetData() {
  Log::Info("ResourceManager.ResetData()");
  // IManageResource has no reset, so the back end is reached through its singleton side. The
  // facade's own state stays: the pause flag, the waiting queue, the path hook and the game's
  // cache.
  Cast<ISingleton>(mIMgr)->ResetDataI();
}

template <class Cb>
void ResourceManager::Request(std::string_view label,
                              void (IManageResource::*load)(const std::string&, const Cb&, bool),
                              const std::string& path, const Cb& cb, bool sync) {
  // Rewritten before the request is queued, so a waiting request keeps the path that the hook gave
  // when it was made, even if the hook changes meanwhile.
  const std::string rawPath = GetRawPath(path);
  // Tested here as well, so that the message is not even formatted while logging is off.
  if (SHOW_LOG) {
    Log::Debug(fmt::format("{4}: sync={0}, path={1}, rawPath={2}, pausedAndWaiting={3}",
                           BoolText(sync), path, rawPath, BoolText(pausedAndWaiting), label));
  }
  // Holds its own reference to the back end and nothing of the facade, so the queue can run it
  // later. The member pointer is to a virtual method, so the call reaches whichever back end is in
  // use.
  const auto action = [backEnd = mIMgr, load](const std::string& to, const Cb& done, bool isSync) {
    ((*backEnd).*load)(to, done, isSync);
  };
  // Synchronous requests are held too. A caller that asks for one while loading is paused can't
  // rely on its callback having run when this returns.
  if (pausedAndWaiting) {
    waitingQueue->Add(action, rawPath, cb, sync);
  } else {
    action(rawPath, cb, sync);
  }
}

// In folder mode this and the next end in a NotSupported error from the back end.
void ResourceManager::LoadAssetBundle(const std::string& path, const LoadAbCb& cb, bool sync) {
  Request("LoadAssetBundle", &IManageResource::LoadAssetBundle, path, cb, sync);
}

void ResourceManager::LoadAssetBundleByAssetPath(const std::string& assetPath, const LoadAbCb& cb,
                                                 bool sync) {
  Request("LoadAssetBundle", &IManageResource::LoadAssetBundleByAssetPath, assetPath, cb, sync);
}

void ResourceManager::LoadObject(const std::string& path, const LoadCb& cb, bool sync) {
  Request("LoadObject", &IManageResource::LoadObject, path, cb, sync);
}

// The same back end call as LoadObject; only the label in the log differs.
void ResourceManager::LoadTexture(const std::string& path, const LoadCb& cb, bool sync) {
  Request("LoadTexture", &IManageResource::LoadObject, path, cb, sync);
}

void ResourceManager::LoadAllObject(const std::string& path, const LoadAllCb& cb, bool sync) {
  Request("LoadAllObject", &IManageResource::LoadAllObject, path, cb, sync);
}

void ResourceManager::LoadSprite(const std::string& path, const LoadSpCb& cb, bool sync) {
  Request("LoadSprite", &IManageResource::LoadSprite, path, cb, sync);
}

void ResourceManager::LoadSprites(const std::string& path, const LoadAllCb& cb, bool sync) {
  Request("LoadSprites", &IManageResource::LoadSprites, path, cb, sync);
}

// Rewrites the path as a load does, but is answered at once even while loading is paused.
bool ResourceManager::HasAsset(const std::string& assetPath) {
  return mIMgr->HasAsset(GetRawPath(assetPath));
}

// The path is not rewritten here, so it must be the one that the load's callback received. If the
// hook turns "a" into "b", the folder back end loads and counts "b", and a count on "a" would miss
// it. The same holds for ReduceRefCount.
void ResourceManager::AddRefCount(const std::string& path, const std::string& assetName) {
  if (SHOW_LOG) Log::Info("AddRefCount:", path, assetName);
  mIMgr->AddRefCount(path, assetName);
}

void ResourceManager::ReduceRefCount(const std::string& path, const std::string& assetName) {
  if (SHOW_LOG) Log::Info("ReduceRefCount:", path, assetName);
  mIMgr->ReduceRefCount(path, assetName);
}

Weak<AbManager> ResourceManager::getAbManager() const { return Cast<AbManager>(mIMgr); }

std::string ResourceManager::GetRawPath(const std::string& path) const {
  // Without a hook the path stays as it is.
  return GetAssetRawPath ? GetAssetRawPath(path) : path;
}

bool ResourceManager::CheckStageNode(const Weak<StageNode>& obj) const {
  if (obj && obj->GetActiveInHierarchy()) return true;
  Log::Error(obj ? "stagenode is inactive: " + obj->GetName() : "stagenode is null");
  return false;
}

void IManageResource::Describe(TypeBuilder<IManageResource>& type) {
  // The strings are the names that scripts call, so renaming a C++ method must leave its string
  // alone.
  type.Method("LoadAssetBundle", &Self::LoadAssetBundle)
      .Method("LoadAssetBundleByAssetPath", &Self::LoadAssetBundleByAssetPath)
      .Method("HasAsset", &Self::HasAsset)
      .Method("LoadObject", &Self::LoadObject)
      .Method("LoadAllObject", &Self::LoadAllObject)
      .Method("LoadSprite", &Self::LoadSprite)
      .Method("LoadSprites", &Self::LoadSprites)
      .Method("AddRefCount", &Self::AddRefCount)
      .Method("ReduceRefCount", &Self::ReduceRefCount)
      .Method("ReleaseUnusedResources", &Self::ReleaseUnusedResources)
      .Method("SetAbLoadMaxCount", &Self::SetAbLoadMaxCount)
      .Method("SetAssetLoadMaxCount", &Self::SetAssetLoadMaxCount)
      .Method("UnloadAll", &Self::UnloadAll)
      .Method("Release", &Self::Release)
      .Method("IsIdle", &Self::IsIdle)
      .Method("InitAsync", &Self::InitAsync);
}

void CustomerDefinedCache::Describe(TypeBuilder<CustomerDefinedCache>& type) {
  // This is what lets a script pass a plain table to SetCustomerDefinedCache.
  type.AdaptedBy<LuaDefinedCache>();
}

void ResourceManager::Describe(TypeBuilder<ResourceManager>& type) {
  // The loads bound below with a lambda take the place of the interface's forms for scripts.
  // LoadSprite has no such wrapper, so a missing sprite is not passed to NoteMissing. AddRefFile
  // is a template and is bound for ObjectRef alone.
  type.Implements<IManageResource>()
      .StaticProperty("Instance", [] { return &Instance(); })
      .StaticField("ASYNC_INIT", &ASYNC_INIT)
      .StaticField("IS_BUNDLE", &IS_BUNDLE)
      .StaticField("LOAD_DELAY", &LOAD_DELAY)
      .StaticField("SHOW_LOG", &SHOW_LOG)
      .StaticMethod("Info", &Info)
      .StaticMethod("Debug", &Debug)
      .StaticMethod("Warning", &Warning)
      .StaticMethod("Error", &Error)
      .Field("pausedAndWaiting", &Self::pausedAndWaiting)
      .Field("waitingQueue", &Self::waitingQueue)
      .Field("GetAssetRawPath", &Self::GetAssetRawPath)
      // A script's loads; the interface's forms, which the loader and the SDK use, say nothing.
      .Method("LoadObject",
              [](Self& self, const std::string& path, const LoadCb& cb, bool sync) {
                AskedByScript(self, &Self::LoadObject, "LoadObject", path, cb, sync);
              })
      .Method("LoadTexture",
              [](Self& self, const std::string& path, const LoadCb& cb, bool sync) {
                // LoadTexture is not part of IManageResource, so this is its only binding.
                AskedByScript(self, &Self::LoadTexture, "LoadTexture", path, cb, sync);
              })
      .Method("LoadAllObject",
              [](Self& self, const std::string& path, const LoadAllCb& cb, bool sync) {
                AskedByScript(self, &Self::LoadAllObject, "LoadAllObject", path, cb, sync);
              })
      .Method("LoadSprites",
              [](Self& self, const std::string& path, const LoadAllCb& cb, bool sync) {
                AskedByScript(self, &Self::LoadSprites, "LoadSprites", path, cb, sync);
              })
      .Method("ReleaseImmdiate", &Self::ReleaseImmdiate)
      .Method("SetReleaseImmediate", &Self::SetReleaseImmediate)
      .Method("getCustomerDefinedCache", &Self::getCustomerDefinedCache)
      .Method("SetCustomerDefinedCache", &Self::SetCustomerDefinedCache)
      .Method("getAbManager", &Self::getAbManager)
      .Method("GetRawPath", &Self::GetRawPath)
      .Method("CheckStageNode", &Self::CheckStageNode)
      .Method("AddRefFile", &Self::AddRefFile<ObjectRef>);
}

}  // namespace ostrel::resources
