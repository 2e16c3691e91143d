#include "resources/res_manager.h"

#include "base/text.h"
#include "core/log/log.h"
#include "reflect/type_builder.h"
#include "resources/resource_manager.h"

namespace ostrel::resources {

void ResInfo::Load(const LoadCb& cb, bool sync) {
  mCbList.Enqueue(cb);
  mSync |= sync;
  Load();
}

void ResInfo::Load() {
  if (State == LoadState::Loaded) {
    InvokeCallbacks();
  } else if (mSync && (State == LoadState::Unloaded || State == LoadState::Waiting)) {
    LoadSync();
  } else if (State == LoadState::Unloaded) {
    mResManager.LoadResourceAsync(*this);
  }
}

void ResInfo::LoadSync() {
  State = LoadState::Loading;
  OnResourceLoaded(Resources::Load(Path));
}

Frameloop ResInfo::LoadAsync() {
  State = LoadState::Loading;
  if (ResourceManager::LOAD_DELAY > 0) co_await WaitForSecondsRealtime(ResourceManager::LOAD_DELAY);
  const Ref<AssetRequest> request = Resources::LoadAsync(Path);
  co_await Ref<AsyncOperation>(request);
  OnResourceLoaded(request->GetAsset());
  mResManager.OnResourceAsyncLoaded();
}

void ResInfo::OnResourceLoaded(Ref<StageObject> resource) {
  if (State != LoadState::Loading)
    return Log::Error(fmt::format("[{0}] not in loading state", Path));
  mResource = std::move(resource);
  State = LoadState::Loaded;
  ResourceManager::Info("Resource loaded: " + Path);
  InvokeCallbacks();
}

void ResInfo::InvokeCallbacks() {
  if (DispatchQueue(State, mCbList, mResource, Path, held_)) TryRelease();
}

void ResInfo::AnswerHeld() {
  if (mCbList.Count() > 0) Load();
  if (!sprites_.mSpCbDict.empty()) LoadSprite();
}

void ResInfo::LoadSprite(const std::string& spName, const LoadSpCb& cb) {
  EnqueueUnder(sprites_.mSpCbDict, spName, cb);
  LoadSprite();
}

void ResInfo::LoadSprite() {
  if (SpState == LoadState::Unloaded) {
    sprites_.Fill(Resources::LoadAll(Path, TypeOf<Sprite>()), SpriteTable::Names::AsAuthored, Path);
    SpState = LoadState::Loaded;
    ResourceManager::Info("Atlas loaded: " + Path);
  }
  if (SpState == LoadState::Loaded) InvokeSpCallbacks();
}

void ResInfo::InvokeSpCallbacks() {
  SpState = LoadState::Dispatch;
  sprites_.AnswerRequests(Path, held_);
  SpState = LoadState::Loaded;
  TryRelease();
}

void ResInfo::LoadAllSprites(const LoadAllCb& callback) {
  const auto answer = [&] {
    // The reference keeps the end of the sprite dispatch from emptying the table.
    ++mRefCount;
    LoadSprite();
    --mRefCount;
    CallLogged(callback, AssetArray(sprites_.All()), Path);
  };
  AnswerAtOnce(this, {}, answer, [self = Ref(this), callback] { self->LoadAllSprites(callback); });
}

void ResInfo::ReduceRefCount() {
  if (mRefCount <= 0) {
    return Log::Error(fmt::format("[{0}] invalid refCount: {1}", Path, mRefCount - 1));
  }
  --mRefCount;
  TryRelease();
}

void ResInfo::TryRelease() {
  if (mRefCount == 0 && mCbList.Count() == 0 && sprites_.mSpCbDict.empty() && !held_.Any()) {
    Release();
  }
}

void ResInfo::Release() {
  mResource.Reset();
  State = SpState = LoadState::Unloaded;
  mSync = false;
  sprites_.Clear();
  ResourceManager::Info("Resource Released: " + Path);
}

void ResManager::LoadAssetBundle(const std::string&, const LoadAbCb&, bool) {
  Throw(ErrorKind::NotSupported, "loading a bundle is not implemented in folder mode");
}

void ResManager::LoadAssetBundleByAssetPath(const std::string& assetPath, const LoadAbCb& cb,
                                            bool sync) {
  LoadAssetBundle(assetPath, cb, sync);
}

bool ResManager::HasAsset(const std::string& assetPath) {
  return static_cast<bool>(Resources::Load(assetPath));
}

void ResManager::LoadObject(const std::string& path, const LoadCb& cb, bool sync) {
  GetResInfo(path, true)->Load(cb, sync);
}

void ResManager::LoadAllObject(const std::string& path, const LoadAllCb& cb, bool sync) {
  AnswerAtOnce(
      this, path, [&] { CallLogged(cb, AssetArray(Resources::LoadAll(path)), path); },
      [self = Weak(this), path, cb, sync] {
        if (!self) return CallLogged(cb, AssetArray(std::nullopt), path);
        self->LoadAllObject(path, cb, sync);
      });
}

void ResManager::LoadSprite(const std::string& path, const LoadSpCb& cb, bool) {
  if (const std::optional<SpritePath> sprite = SpritePath::Of(path)) {
    GetResInfo(sprite->location, true)->LoadSprite(sprite->name, cb);
  }
}

void ResManager::LoadSprites(const std::string& path, const LoadAllCb& cb, bool) {
  GetResInfo(path, true)->LoadAllSprites(cb);
}

void ResManager::AddRefCount(const std::string& path, const std::string&) {
  if (ResInfo* record = GetResInfo(path, false)) record->AddRefCount();
}

void ResManager::ReduceRefCount(const std::string& path, const std::string&) {
  if (ResInfo* record = GetResInfo(path, false)) return record->ReduceRefCount();
  ResourceManager::Error(path + " not exist");
}

ResInfo* ResManager::GetResInfo(const std::string& path, bool create) {
  if (const auto found = mResDict.find(path); found != mResDict.end()) return found->second.Get();
  return create ? (mResDict[path] = New<ResInfo>(*this, path)).Get() : nullptr;
}

void ResManager::LoadResourceAsync(ResInfo& record) {
  if (mCurResLoadingCount > maxResLoadingCount) {
    Log::Error("mCurResLoadingCount > maxResLoadingCount");
  } else if (mCurResLoadingCount == maxResLoadingCount) {
    record.State = LoadState::Waiting;
    mResWaitList.Enqueue(&record);
  } else {
    ++mCurResLoadingCount;
    StartFrameloop(record.LoadAsync());
  }
}

void ResManager::OnResourceAsyncLoaded() {
  if (--mCurResLoadingCount < 0) {
    Log::Error(fmt::format("invalid mCurResLoadingCount: {}", mCurResLoadingCount));
  }
}

void ResManager::Update() {
  while (mCurResLoadingCount < maxResLoadingCount && mResWaitList.Count() > 0) {
    ResInfo& record = *mResWaitList.Dequeue();
    if (record.State == LoadState::Waiting) LoadResourceAsync(record);
  }
}

void ResManager::Describe(TypeBuilder<ResManager>& type) { type.Implements<IManageResource>(); }

}  // namespace ostrel::resources
