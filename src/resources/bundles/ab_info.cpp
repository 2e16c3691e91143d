/*
 * Takes one asset bundle from its first request through opening and answering to its release. Each
 * load method queues its callback and calls StartRequest, which collects the dependencies once and
 * opens the bundle. TestAllAbsLoaded is the gate to the answers: it lets requests through only
 * when this bundle and its whole closure have been opened, and then serves bundle, whole-bundle,
 * sprite and single-asset requests in that order. Callbacks may ask for more or release the
 * bundle, so state is checked again after they run. When nothing needs the bundle any more,
 * TryRelease passes it on for recycling or releases it.
 */
#include "resources/bundles/ab_info.h"

#include <algorithm>

#include "base/scope_exit.h"
#include "core/log/log.h"
#include "engine/assets/asset_file.h"
#include "engine/scene/game_time.h"
#include "reflect/type_builder.h"
#include "resources/bundles/ab_manager.h"
#include "resources/resource_manager.h"

namespace ostrel::resources {
namespace {

// References are reported at 100, 200, 300 and so on, which makes a count that keeps growing
// visible without a report per change.
constexpr int kReportedReferenceStep = 100;

/// What the answers of a failed open are marked with.
const std::string kFailedOpen = "failed open";

template <class... A>
void LogError(fmt::format_string<A...> pattern, A&&... arguments) {
  Log::Error(fmt::format(pattern, std::forward<A>(arguments)...));
}

template <class... A>
void Trace(fmt::format_string<A...> pattern, A&&... arguments) {
  // The text is formatted only when logging is on, but the arguments are evaluated either way.
  if (ResourceManager::SHOW_LOG) Log::Info(fmt::format(pattern, std::forward<A>(arguments)...));
}

// Those who join meanwhile wait for the next round, as in a dispatch.
template <class Cb>
void AnswerWithNothing(OstrelQueue<Cb>& queue, const std::string& path, HeldRequests& held) {
  // The count is fixed before the first callback: with two waiting, a third that joins is not
  // answered here. The second test is needed because a callback may empty the queue.
  for (int waiting = queue.Count(); waiting > 0 && queue.Count() > 0; --waiting) {
    CallLogged(queue.Dequeue(), std::nullopt, path);
  }
  if (queue.Count() > 0) HoldForNextFrame(queue, held);
}

template <class Cb>
void AnswerWithNothing(CallbackTable<Cb>& table, const std::string& path, HeldRequests& held) {
  // A snapshot of names and counts, because the callbacks may change the table while it is being
  // answered.
  const auto waiting = WaitingIn(table);
  for (const auto& [name, count] : waiting) AnswerName(table, name, nullptr, path, held);
  for (const std::string& name : table.Keys()) HoldName(table, name, held);
}

/// Tells a bundle whose pictures are broken from one that has none.
bool HasBrokenSprites(AssetBundle& bundle) {
  // Loads each candidate until one fails, so it is costly; the caller asks only when no sprite
  // came back at all.
  return std::ranges::any_of(bundle.GetAllAssetNames(), [&](const std::string& name) {
    return ImportedAsset::CanHold(name, TypeOf<Sprite>()) && !bundle.LoadAsset(name);
  });
}

}  // namespace

void AssetInfo::Release() {
  Asset.Reset();
  mSync = false;
  State = LoadState::Unloaded;
}

// Members are initialised in the order of their declaration. Path has to be declared before
// abData, which moves the manifest out of data, and mFilePath after abData, which it reads.
AbInfo::AbInfo(Ref<CustomAssetBundleManifest> data, AbManager& manager)
    : Path(data->Name),
      abData(std::move(data)),
      mAbManager(&manager),
      mFilePath(manager.GetFilePath(*abData)) {}

// True while something is still on its way: the open, a dependency, sprites, an asset request or
// held callbacks. ClearRefCount uses it to see which dependants still need their bundles.
bool AbInfo::IsBusy() const {
  const auto isLoading = [](const auto& entry) { return !!entry.second->assetBundleRequest; };
  return AbState == LoadState::Loading || mUnloadedDependCount > 0 || spriteLoadsInFlight_ > 0 ||
         held_.Any() || std::ranges::any_of(mAssetDict, isLoading);
}

// Requests

void AbInfo::Load(const LoadAbCb& cb, bool sync) {
  // Queued before the start, since a bundle that is already open can answer within StartRequest.
  mAbCbList.Enqueue(cb);
  StartRequest(sync);
}

void AbInfo::LoadAsset(const CustomAssetManifest& assetData, const LoadCb& cb, bool sync) {
  EnqueueUnder(mAssetCbDict, assetData.LoadPath, cb);
  GetAssetInfo(assetData.LoadPath).SetIsSync(sync);
  StartRequest(sync);
}

void AbInfo::LoadAll(const LoadAllCb& cb, bool sync) {
  mAllCbList.Enqueue(cb);
  StartRequest(sync);
}

void AbInfo::LoadSprite(const std::string& spName, const LoadSpCb& cb, bool sync) {
  EnqueueUnder(sprites_.mSpCbDict, spName, cb);
  StartRequest(sync);
}

void AbInfo::LoadSprites(const LoadAllCb& cb, bool sync) {
  mSpsCbDict.Enqueue(cb);
  StartRequest(sync);
}

void AbInfo::StartRequest(bool sync) {
  // One synchronous request makes the whole bundle synchronous until Release resets the flag.
  mIsSync |= sync;
  // The closure is collected once per load cycle. ReleaseDependencies empties it, so the next
  // request collects it again.
  if (!mAllDependDict) InitDependency(sync);
  LoadAb();
}

// Dependencies

void AbInfo::InitDependency(bool sync) {
  AbManager::DependCollector collector;
  mAbManager->GetDepends(*abData, collector);
  mAllDependDict.emplace();
  // Starting a dependency can run callbacks. This extra count keeps them from finding the closure
  // complete before all of it is listed.
  mUnloadedDependCount = 1;
  // With two dependencies still closed, the count goes from 1 to 3 and ends at 2. The lower bound
  // matters when a callback has released this bundle and so set the count to 0 already.
  const ScopeExit listed([this] { mUnloadedDependCount = std::max(mUnloadedDependCount - 1, 0); });
  for (const auto& [index, data] : collector) {
    const Ref<AbInfo> dep = mAbManager->GetAbInfo(data, true);
    // Waiting for itself would keep the count above zero for good.
    if (dep == this) continue;
    dep->mIsSync |= sync;
    dep->LoadAb();
    // A callback run by LoadAb has released this bundle, so there is no closure left to add to.
    if (!mAllDependDict) return;
    AddDependency(*dep);
  }
}

void AbInfo::AddDependency(AbInfo& dep) {
  if (mAllDependDict->Contains(&dep)) {
    return LogError("[{0}] already has dependency: {1}", Path, dep.Path);
  }
  // Read after LoadAb, which may have opened the dependency within the call.
  const bool isOpen = dep.AbState == LoadState::Loaded || dep.AbState == LoadState::Dispatch;
  // The flag tells whether a reference is held on the dependency. ReleaseDependencies relies on it
  // to give back exactly the references that were taken.
  mAllDependDict->Add(&dep, isOpen);
  if (isOpen) {
    dep.AddRefCount(Path);
  } else {
    dep.WaitForMe(*this);
    ++mUnloadedDependCount;
  }
}

void AbInfo::WaitForMe(AbInfo& info) { mWaitForMe.emplace_back(&info); }
void AbInfo::WaitNoLonger(AbInfo& info) { std::erase(mWaitForMe, &info); }

// Turns the wait for one dependency into a reference on it. The checks before that refuse a second
// report for the same dependency, which would take two references and lower the count twice.
void AbInfo::OnDependLoaded(AbInfo& depInfo) {
  bool* isOpen = mAllDependDict ? mAllDependDict->Find(&depInfo) : nullptr;
  if (!isOpen) return LogError("[{0}] doesn't have dependency: {1}", Path, depInfo.Path);
  if (*isOpen) return LogError("[{0}] dependency already loaded: {1}", Path, depInfo.Path);
  if (mUnloadedDependCount <= 0) {
    return LogError("[{0}] invalid unloadedDependCount: {1}", Path, mUnloadedDependCount);
  }
  *isOpen = true;
  --mUnloadedDependCount;
  depInfo.AddRefCount(Path);
  TestAllAbsLoaded();
}

void AbInfo::ReleaseDependencies() {
  // The closure is moved out first, since dropping a reference can lead back into this bundle,
  // which must then find nothing to release again.
  const auto closure = std::exchange(mAllDependDict, std::nullopt);
  mAbRelated = false;
  mUnloadedDependCount = 0;
  if (!closure) return;
  for (const auto& [dep, isReferenced] : *closure) {
    // Each dependency either holds a reference from this bundle or has it on its waiting list, so
    // one of the two is undone.
    if (dep && isReferenced) dep->ReduceRefCount(Path);
    if (dep && !isReferenced) dep->WaitNoLonger(*this);
  }
}

// Opening

void AbInfo::LoadAb() {
  // In the states Loading and Dispatch nothing is started, because the round in progress picks up
  // what is queued. A synchronous request that meets an open in flight therefore waits for it.
  if (AbState == LoadState::Loaded) {
    TestAllAbsLoaded();
  } else if (AbState == LoadState::Unloaded && mIsSync) {
    LoadAbSync();
  } else if (AbState == LoadState::Unloaded) {
    mAbManager->LoadAbAsync(*this);
  }
}

void AbInfo::LoadAbSync() { Open(true); }
void AbInfo::LoadAssetBundleAsync() { Open(false); }

void AbInfo::Open(bool sync) {
  AbState = LoadState::Loading;
  abStartLoadTime = Time::RealtimeSinceStartup();
  const auto hook = AbManager::LoadImpl;
  // Noted before the hook is called, since the hook may answer before it returns.
  unanswered_ = {hook, sync};
  if (!hook) return OnHookAnswered(nullptr);
  try {
    hook(Path, sync, Bind(this, &AbInfo::OnHookAnswered));
  } catch (const std::exception& error) {
    LogCallbackError(error);
    // If the hook answered before it threw, unanswered_ is empty and that answer stands. Otherwise
    // the bundle is read from its own file.
    if (unanswered_) OnHookAnswered(nullptr);
  }
}

void AbInfo::ResumeAbandonedOpen() {
  // Once the kept hook tests empty, the open goes on as if the hook had answered with nothing.
  if (unanswered_ && !unanswered_->hook) OnHookAnswered(nullptr);
}

void AbInfo::OnHookAnswered(const Ref<AssetBundle>& given) {
  // Taking the call out lets one answer through; a second finds nothing and is logged.
  const std::optional<HookCall> call = std::exchange(unanswered_, std::nullopt);
  if (!call) return LogError("[{0}] not in loading state: {1}", Path, EnumName(AbState));
  // Uses the mode with which the hook was called, as mIsSync may have been raised since. An answer
  // without a bundle falls back to the file at mFilePath.
  if (!call->sync) return given ? OnAsyncOpened(given) : OpenFileAsync();
  OnAbLoaded(given ? given : AssetBundle::LoadFromFile(mFilePath, AbManager::ASSETBUNDLE_OFFSET));
}

void AbInfo::OpenFileAsync() {
  const Ref<BundleRequest> request =
      AssetBundle::LoadFromFileAsync(mFilePath, AbManager::ASSETBUNDLE_OFFSET);
  // The strong reference keeps this record alive until the file is open. The request is held
  // weakly, as a strong reference in its own callback would be a cycle that keeps it alive.
  request->WhenDone([self = Ref(this), done = Weak<BundleRequest>(request)] {
    self->OnAsyncOpened(done->GetBundle());
  });
}

// Only parks the result. The state changes and the callbacks run when LoadAssetBundleFinish
// collects it.
void AbInfo::OnAsyncOpened(const Ref<AssetBundle>& bundle) {
  asyncLoadAssetBundle = bundle;
  isABAsyncLoadCompleted = true;
}

bool AbInfo::LoadAssetBundleFinish() {
  // Clearing the flag while reading it means that each parked result is used once. A failed open
  // is parked as well, with no bundle.
  if (!std::exchange(isABAsyncLoadCompleted, false)) return false;
  OnAbLoaded(std::exchange(asyncLoadAssetBundle, nullptr));
  mAbManager->OnAbAsyncLoaded();
  return true;
}

void AbInfo::OnAbLoaded(const Ref<AssetBundle>& bundle) {
  CallLogged(OnAssetBundleLoadTime, Path, Time::RealtimeSinceStartup() - abStartLoadTime);
  if (!bundle) LogError("ab:[{0}] load failed", Path);
  if (AbState != LoadState::Loading) {
    return LogError("[{0}] not in loading state: {1}", Path, EnumName(AbState));
  }
  CallLogged(OnAssetBundleLoaded, Path, bundle);
  mBundle = bundle;
  // Set even when there is no bundle, so that dependants and requests are answered instead of
  // waiting forever.
  AbState = LoadState::Loaded;
  ResourceManager::Warning(fmt::format("[{0}] Loaded", Path));

  // Taken from the front one by one, because the callbacks can add, remove or clear entries, which
  // would break an iterator.
  while (!mWaitForMe.empty()) {
    const Ref<AbInfo> dependant = mWaitForMe.front();
    mWaitForMe.erase(mWaitForMe.begin());
    if (dependant) dependant->OnDependLoaded(*this);
  }
  TestAllAbsLoaded();
}

bool AbInfo::GetAbRelated() {
  // Once true it stays true until the dependencies are released. The state alone would not do, as
  // it is Dispatch while callbacks run.
  mAbRelated |= AbState == LoadState::Loaded && mAllDependDict && mUnloadedDependCount == 0;
  return mAbRelated;
}

void AbInfo::AnswerHeld() {
  // As a new request: the round may have ended in a failed open, which forgets the closure.
  if (HasContentRequests() || mAbCbList.Count() > 0 || mSpsCbDict.Count() > 0)
    StartRequest(mIsSync);
}

void AbInfo::TestAllAbsLoaded() {
  if (!GetAbRelated() || !DispatchQueue(AbState, mAbCbList, mBundle, Path, held_)) return;
  if (!mBundle) return AnswerFailedOpen();
  // The callbacks of each step may release the bundle.
  if (mAllCbList.Count() > 0) LoadWholeBundle();
  if (mBundle && (!sprites_.mSpCbDict.empty() || mSpsCbDict.Count() > 0)) LoadAllSprites();
  LoadRequestedAssets();
}

// Leaves out mAbCbList and mSpsCbDict, which AnswerHeld tests in addition.
bool AbInfo::HasContentRequests() const {
  return !mAssetCbDict.empty() || !sprites_.mSpCbDict.empty() || mAllCbList.Count() > 0;
}

void AbInfo::AnswerFailedOpen() {
  // A request from inside this round waits for the next one.
  if (Answering::Now(this, kFailedOpen) || (!HasContentRequests() && mSpsCbDict.Count() == 0))
    return;
  {
    // The marker lasts for this block only, so it is gone before the bundle is offered for
    // release.
    const Answering answering(this, kFailedOpen);
    AnswerWithNothing(mAllCbList, Path, held_);
    AnswerWithNothing(sprites_.mSpCbDict, Path, held_);
    AnswerWithNothing(mSpsCbDict, Path, held_);
    AnswerWithNothing(mAssetCbDict, Path, held_);
  }
  TryRelease(false);
}

// Single assets

AssetInfo& AbInfo::GetAssetInfo(const std::string& assetName) {
  Ref<AssetInfo>& record = mAssetDict[assetName];
  // The record is created on first use and survives Release, which resets it but does not erase
  // it.
  if (!record) record = New<AssetInfo>(Path, assetName);
  return *record;
}

void AbInfo::LoadRequestedAssets() {
  for (const std::string& name : mAssetCbDict.Keys()) {
    // Checked for each name, since the callbacks of the one before may have released the bundle or
    // answered this one.
    if (!mBundle || !mAbRelated || !mAssetCbDict.Contains(name)) continue;
    if (mBundle->Contains(name)) {
      InnerLoadAsset(name, false);
    } else {
      LogError("[{0}][{1}] no such asset in bundle", Path, name);
      mAssetCbDict.Remove(name);
    }
  }
}

// A record that is Loading or in Dispatch is left alone: its requests are in the table and the
// load in progress answers them.
void AbInfo::InnerLoadAsset(const std::string& name, bool sync) {
  AssetInfo& record = GetAssetInfo(name);
  record.SetIsSync(sync);
  if (record.State == LoadState::Loaded) {
    InvokeCallbacks(record);
  } else if (record.State == LoadState::Unloaded && record.GetIsSync()) {
    LoadAssetSync(record);
  } else if (record.State == LoadState::Unloaded) {
    mAbManager->LoadAssetAsync(*this, record);
  }
}

void AbInfo::LoadAssetSync(AssetInfo& record) {
  // OnAssetLoaded accepts an asset only in this state, so it has to be set before the load.
  record.State = LoadState::Loading;
  OnAssetLoaded(mBundle->LoadAsset(record.AssetName), record);
}

void AbInfo::LoadAssetAsyncByUpdate(AssetInfo& assetInfo) {
  assetInfo.State = LoadState::Loading;
  assetInfo.assetBundleRequest = mBundle->LoadAssetAsync(assetInfo.AssetName);
}

void AbInfo::ComplateLoadAsset(AssetInfo& assetInfo) {
  // Kept in a local because the callbacks can release the record and start another request, which
  // the comparison below then leaves in place.
  const Ref<AssetRequest> request = assetInfo.assetBundleRequest;
  OnAssetLoaded(request->GetAsset(), assetInfo);
  mAbManager->OnAssetAsyncLoaded();
  if (assetInfo.assetBundleRequest == request) assetInfo.assetBundleRequest.Reset();
}

void AbInfo::OnAssetLoaded(const Ref<StageObject>& asset, AssetInfo& record) {
  // The record stays Loading, and so its requests wait for good.
  if (!asset) return LogError("[{0}][{1}] load asset failed", Path, record.AssetName);
  // A record released during its load is Unloaded by now, so the late asset is turned away.
  if (record.State != LoadState::Loading) {
    return LogError("[{0}] [{1}] not in loading state: {2}", Path, record.AssetName,
                    EnumName(record.State));
  }
  record.Asset = asset;
  record.State = LoadState::Loaded;
  InvokeCallbacks(record);
  Trace("[{0}] [{1}] Asset({2}) Loaded", Path, record.AssetName, asset->GetInstanceID());
}

void AbInfo::InvokeCallbacks(AssetInfo& record) {
  record.State = LoadState::Dispatch;
  AnswerName(mAssetCbDict, record.AssetName, record.Asset, Path, held_);
  // A callback has released or restarted the record, so the rest no longer applies to this round.
  if (record.State != LoadState::Dispatch) return;
  record.State = LoadState::Loaded;
  // Ticks the asset off the whole-bundle load. If "a" and "b" are awaited, "a" leaves one name in
  // the set and "b" empties it, which answers the whole-bundle requests.
  if (mAllState == LoadState::Loading && mUnloadedAssetDict.erase(record.AssetName) > 0 &&
      mUnloadedAssetDict.empty()) {
    InvokeAllCallbacks();
  }
  TryRelease(false);
}

// The whole bundle

void AbInfo::LoadWholeBundle() {
  if (mAllState == LoadState::Loaded) return InvokeAllCallbacks();
  // A load that is under way answers the new request as well.
  if (mAllState != LoadState::Unloaded) return;
  mAllState = LoadState::Loading;
  const auto names = CustomMainManifest::NamesOf(mBundle->GetAllAssetNames());
  // Without assets no record would ever empty the set, so the requests are answered here.
  if (names.empty()) return InvokeAllCallbacks();
  // All names go in before the first load. A synchronous load finishes inside the loop below, and
  // would otherwise empty the set after the first asset.
  for (const auto& asset : names) mUnloadedAssetDict.insert(asset.loadPath);
  for (const auto& asset : names) {
    if (mBundle && mAllState == LoadState::Loading) InnerLoadAsset(asset.loadPath, mIsSync);
  }
}

void AbInfo::InvokeAllCallbacks() {
  // Present even when it holds no assets, which tells an empty bundle from a failed open, where
  // the answer is nullopt.
  AssetArray assets(std::in_place);
  for (const auto& [name, record] : mAssetDict) assets->push_back(record->Asset);
  if (DispatchQueue(mAllState, mAllCbList, std::move(assets), Path, held_)) TryRelease(false);
}

// Sprites

void AbInfo::LoadAllSprites() {
  if (mSpState == LoadState::Loaded) return InvokeSpriteCallbacks();
  if (mSpState != LoadState::Unloaded) return;
  mSpState = LoadState::Loading;
  if (mIsSync) {
    OnAllSpritesLoaded(mBundle->LoadAllAssets(TypeOf<Sprite>()));
  } else {
    mAbManager->StartFrameloop(LoadSpritesAsync(this));
  }
}

// Takes the record by value as a strong reference, which keeps it alive across the wait.
Frameloop AbInfo::LoadSpritesAsync(Ref<AbInfo> self) {
  // Kept to recognise after the wait whether the record still has the same bundle.
  const Ref<AssetBundle> bundle = self->mBundle;
  const Ref<AssetRequest> request = bundle->LoadAllAssetsAsync(TypeOf<Sprite>());
  // A count and not a flag, because loads from two cycles can overlap when the bundle is released
  // and opened again.
  ++self->spriteLoadsInFlight_;
  co_await Ref<AsyncOperation>(request);
  --self->spriteLoadsInFlight_;
  // A new load cycle has begun meanwhile, and loads its own.
  if (self->mBundle && self->mBundle != bundle) co_return;
  self->OnAllSpritesLoaded(request->GetAllAssets());
}

void AbInfo::OnAllSpritesLoaded(const std::vector<Ref<StageObject>>& sprites) {
  // The table stays Loading, and so its requests wait for good.
  if (sprites.empty() && mBundle && HasBrokenSprites(*mBundle)) {
    return LogError("[{0}] sprites load failed", Path);
  }
  if (mSpState != LoadState::Loading) {
    return LogError("[{0}] sprites not in loading state: {1}", Path, EnumName(mSpState));
  }
  sprites_.Fill(sprites, SpriteTable::Names::LowerCase, Path);
  InvokeSpriteCallbacks();
}

void AbInfo::InvokeSpriteCallbacks() {
  mSpState = LoadState::Dispatch;
  // Requests for single names are answered before those for all sprites.
  sprites_.AnswerRequests(Path, held_);
  if (mSpState != LoadState::Dispatch) return;
  // The list of all sprites is built only if a request waits for it.
  AssetArray all = mSpsCbDict.Count() > 0 ? AssetArray(sprites_.All()) : std::nullopt;
  if (!DispatchQueue(mSpState, mSpsCbDict, std::move(all), Path, held_)) return;
  // Names that the callbacks of all sprites asked for.
  for (const std::string& name : sprites_.mSpCbDict.Keys()) {
    HoldName(sprites_.mSpCbDict, name, held_);
  }
  TryRelease(false);
}

// References

void AbInfo::AddRefCount(const std::string& assetName) {
  ++mRefCount;
  Trace("[{0}]({2}) ++ to {1}", Path, mRefCount, assetName);
  if (mRefCount % kReportedReferenceStep == 0) CallLogged(OnAssetBundleRef, Path, mRefCount);
}

void AbInfo::ReduceRefCount(const std::string& assetName) {
  // Refused before the change, so the count does not go below zero; the message shows the value it
  // would have had.
  if (mRefCount <= 0) return LogError("[{0}] invalid refCount: {1}", Path, mRefCount - 1);
  --mRefCount;
  Trace("[{0}]({2})-- to {1}", Path, mRefCount, assetName);
  TryRelease(false);
}

void AbInfo::ClearRefCount(bool ifReleaseImmediate) {
  // A dependant that is still loading would deliver assets with holes in them without this bundle,
  // so then the references of dependants stay.
  int dependants = 0;
  bool isNeeded = false;
  for (const auto& [name, record] : mAbManager->GetAbDict()) {
    const bool* holds = record->mAllDependDict ? record->mAllDependDict->Find(this) : nullptr;
    // A dependant that is still waiting for this bundle has not taken a reference yet.
    if (!holds || !*holds) continue;
    ++dependants;
    isNeeded = isNeeded || record->IsBusy();
  }
  // With five references, two of them from dependants, the count becomes 2 if either dependant is
  // busy and 0 if neither is.
  mRefCount = isNeeded ? dependants : 0;
  TryRelease(ifReleaseImmediate);
}

void AbInfo::TryRelease(bool bImmediate) {
  // A reference, a queued request, a waiting dependant or a held callback each keep the bundle.
  if (mRefCount != 0 || HasContentRequests() || mAbCbList.Count() > 0 || !mWaitForMe.empty() ||
      held_.Any())
    return;
  // Immediate release needs both the argument and the global setting; otherwise the bundle goes to
  // the recycle bin.
  if (bImmediate && ResourceManager::Instance().ReleaseImmediate) return Release();
  mAbManager->AddToRecycleBin(Path);
  Trace("[{0}] add to dustbin", Path);
}

void AbInfo::Release() {
  // Taken out of the member before it is unloaded, so that mBundle does not point to an unloaded
  // bundle.
  if (const Ref<AssetBundle> bundle = std::exchange(mBundle, nullptr)) bundle->Unload(true);
  // An open in flight cannot be called back. It keeps its state, because OnAbLoaded accepts a
  // bundle only while Loading.
  if (AbState != LoadState::Loading) {
    AbState = LoadState::Unloaded;
    mIsSync = false;
  }
  // Records are reset and not erased, since a method further up the stack, such as
  // InvokeCallbacks, may still use one.
  for (const auto& [name, record] : mAssetDict) record->Release();
  mRefCount = 0;
  mWaitForMe.clear();
  ReleaseDependencies();

  mAssetCbDict.Clear();
  mUnloadedAssetDict.clear();
  mAllCbList.Clear();
  mAbCbList.Clear();
  sprites_.Clear();
  mAllState = mSpState = LoadState::Unloaded;
  ResourceManager::Warning(fmt::format("[{0}] released", Path));
}

void AbInfo::Describe(TypeBuilder<AbInfo>& type) {
  type.StaticField("OnAssetBundleLoaded", &OnAssetBundleLoaded)
      .StaticField("OnAssetBundleLoadTime", &OnAssetBundleLoadTime)
      .StaticField("OnAssetBundleRef", &OnAssetBundleRef)
      .Field("Path", &Self::Path)
      .Property("AbState", &Self::GetAbState)
      .Property("RefCount", &Self::GetRefCount)
      .Property("AbRelated", &Self::GetAbRelated);
}

}  // namespace ostrel::resources
