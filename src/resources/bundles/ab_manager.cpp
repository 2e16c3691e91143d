/*
 * Turns a request for an asset, sprite or bundle into work on the record of the bundle that holds
 * it, using a manifest that Init or InitAsync must have read first. A request looks its path up in
 * the manifest, finds or creates that bundle's AbInfo and passes the callback on to it; some paths
 * that the manifest lacks are served from the runtime's own resources instead. Asynchronous loads
 * are counted and listed here, and Update polls them until they complete. Update also steps the
 * recycle bin, which puts a delay between a bundle's entry and the attempt to release it.
 */
#include "resources/bundles/ab_manager.h"

#include <set>

#include "base/files.h"
#include "core/log/log.h"
#include "core/utils/next_frame_answers.h"
#include "engine/assets/resources.h"
#include "engine/device/application.h"
#include "engine/scene/console.h"
#include "engine/scene/game_time.h"
#include "reflect/type_builder.h"
#include "resources/resource_manager.h"

namespace ostrel::resources {
namespace {

const std::string& ClassName() { return TypeOf<AbManager>().FullName(); }

/// Names come from downloaded manifests, and the version from the server.
bool StaysInFolder(const std::string& name) {
  // A refused name is logged and then treated by the callers like a file that does not exist, so
  // loading goes on with the next candidate or with none.
  if (ConfinedPath(AbManager::AB_FOLDER, name)) return true;
  Log::Error("refused a bundle name that leaves its folder: " + name);
  return false;
}

// Can run on each InitAsync: once the root is set, a further run changes nothing. The closing
// slash matters because ToOriginalFinalPath appends the name directly.
void SettlePackedRoot() {
  std::string& root = AbManager::DEFAULT_AB_ROOT_DIR;
  if (!root.empty()) {
    if (!root.ends_with('/')) root += '/';
  } else if (Application::GetPlatform() == RuntimePlatform::Android) {
    root = fmt::format("{0}!assets/{1}/", Application::GetDataPath(), AbManager::AB_FOLDER);
  } else {
    root = fmt::format("{0}/{1}/", Application::GetPackedAssetsPath(), AbManager::AB_FOLDER);
  }
}

/// The bundle's manifest, ready for lookups; the bundle is closed either way.
Ref<CustomMainManifest> TakeManifest(const Ref<AssetBundle>& bundle, const std::string& file) {
  // The throws inside this block are caught below, so a missing bundle, an empty one and an engine
  // error all end in one log line and a null result.
  try {
    if (!bundle) Throw(ErrorKind::Io, "it is missing or is no bundle");
    const std::vector<Ref<StageObject>> found = bundle->LoadAllAssets(TypeOf<CustomMainManifest>());
    // Passing false closes the bundle but leaves the loaded objects alive. With true, the manifest
    // in `found` would be destroyed before it is used.
    bundle->Unload(false);
    if (found.empty()) Throw(ErrorKind::InvalidData, "it holds no manifest");
    Ref<CustomMainManifest> manifest = Cast<CustomMainManifest>(found.front());
    manifest->Initialize();
    return manifest;
  } catch (const Error& error) {
    Log::Error(fmt::format("cannot read the manifest {}: {}", file, error.what()));
    return nullptr;
  }
}

// Null means that the caller should fall back to the packed manifest, whether the name was
// refused, the file is absent or its content could not be read.
Ref<CustomMainManifest> ReadHotfixManifest() {
  const std::string name =
      AbManager::VersionedManifestName(AbManager::MANIFEST_NAME, AbManager::MANIFEST_NAME_VERSION);
  if (!StaysInFolder(name)) return nullptr;
  const std::string file = AbManager::ToHotfixFinalPath(name);
  const bool exists = files::Exists(file);
  Log::Info(fmt::format("{0}, {1} Hotfix AssetBundle:{2}", ClassName(), BoolText(exists), file));
  if (!exists) return nullptr;
  Ref<CustomMainManifest> manifest =
      TakeManifest(AssetBundle::LoadFromFile(file, AbManager::ASSETBUNDLE_OFFSET), file);
  if (manifest) Log::Info(ClassName() + ", Init, Load Hotfix AssetBundle:" + file);
  return manifest;
}

/// The same request, made again; without a manager by then, it is answered with nothing.
template <class Cb, class Nothing>
std::function<void()> Again(AbManager& manager,
                            void (AbManager::*load)(const std::string&, const Cb&, bool),
                            const std::string& path, const Cb& cb, bool sync, Nothing nothing) {
  // The weak reference lets the manager go while the retry waits. The whole request is repeated,
  // lookup included, so a manifest that arrived in between is taken into account.
  return [self = Weak(&manager), load, path, cb, sync, nothing] {
    if (!self) return CallLogged(cb, nothing, path);
    ((*self).*load)(path, cb, sync);
  };
}

/// A miss is answered at once, unless the request comes from inside the answer to the same miss.
template <class Cb, class Nothing>
void AnswerMiss(AbManager& manager, void (AbManager::*load)(const std::string&, const Cb&, bool),
                const std::string& path, const Cb& cb, bool sync, Nothing nothing) {
  AnswerAtOnce(
      &manager, path, [&] { CallLogged(cb, nothing, path); },
      Again(manager, load, path, cb, sync, nothing));
}

template <class Cb, class Nothing>
void AnswerMissingAsset(AbManager& manager,
                        void (AbManager::*load)(const std::string&, const Cb&, bool),
                        const std::string& path, const Cb& cb, bool sync, Nothing nothing) {
  Log::Error("Can't find asset:" + path);
  AnswerMiss(manager, load, path, cb, sync, nothing);
}

/// Whether the runtime's own resources have the path. Those are no bundle's: the game's bundles
/// lack them, and their references are counted on nothing.
bool IsOwnAsset(const std::string& path) { return Resources::ExistsOwn(path); }

/// Answers with what `own` gives: at once when asked to, unless from inside the same answer, and
/// else in the next frame, as a load from a folder is answered.
template <class Cb, class Own>
void AnswerFromOwn(AbManager& manager, const std::string& path, const Cb& cb, bool sync, Own own) {
  // `own` runs when the answer is given, not when the request is made, so an asynchronous request
  // does its loading in the next frame.
  const auto answer = [path, cb, own] { CallLogged(cb, own(), path); };
  if (!sync) return core::AnswerNextFrame(answer);
  AnswerAtOnce(&manager, path, answer, answer);
}

Ref<Sprite> OwnSprite(const std::string& location, const std::string& name) {
  // The first sprite whose name matches without regard to case wins.
  for (const Ref<StageObject>& sprite : Resources::LoadAllOwn(location, TypeOf<Sprite>())) {
    if (EqualsIgnoreCase(sprite->GetName(), name)) return Cast<Sprite>(sprite);
  }
  Log::Error(fmt::format("[{}] no such sprite in {}", name, location));
  return nullptr;
}

}  // namespace

// Paths

void AbManager::SetRESROOT(const std::string& value) {
  resroot = value;
  Log::Info("AbManager.RESROOT set :" + value);
  // An empty root stays empty rather than becoming "/". For example, "data/res" is kept as
  // "data/res/", which ToHotfixFinalPath relies on when it appends the folder.
  if (!resroot.empty() && !resroot.ends_with('/')) resroot += '/';
}

std::string AbManager::ToHotfixFinalPath(const std::string& path) {
  // The hook supplies the complete path; resroot and AB_FOLDER play no part once it is set.
  return GetFileHotfixPath ? GetFileHotfixPath(path) : resroot + AB_FOLDER + "/" + path;
}

std::string AbManager::ToOriginalFinalPath(const std::string& path) {
  return DEFAULT_AB_ROOT_DIR + path;
}

std::string AbManager::VersionedManifestName(const std::string& name, const std::string& version) {
  // The version goes before the extension: "main.ab" with version "12" gives "main_12.ab". Without
  // a dot it goes at the end, so "main" gives "main_12", and an empty version leaves the name as
  // it is.
  if (version.empty()) return name;
  const size_t dot = name.rfind('.');
  if (dot == name.npos) return name + "_" + version;
  const std::string extension = name.substr(dot);
  return ReplaceAll(name, extension, "_" + version) + extension;
}

// Picks the downloaded file if it is there, and else the packed one. A hotfix name that is refused
// or has no file falls through to the packed name; if that one is refused too, the result is an
// empty path.
std::string AbManager::GetFilePath(const CustomAssetBundleManifest& abData) const {
  if (!abData.HotfixName.empty() && StaysInFolder(abData.HotfixName)) {
    std::string hotfix = ToHotfixFinalPath(abData.HotfixName);
    if (files::Exists(hotfix)) return hotfix;
  }
  if (!StaysInFolder(abData.Name)) return {};
  if (Application::GetPlatform() == RuntimePlatform::Android) {
    // An empty answer means that the bundle is not in such a pack, and the ordinary packed root is
    // used.
    if (std::string inPack = GetFileAABPath(abData.Name); !inPack.empty()) return inPack;
  }
  return ToOriginalFinalPath(abData.Name);
}

// Unlike the load requests, which answer a miss through their callback, this throws for a bundle
// that the manifest does not list.
std::string AbManager::GetFilePath(const std::string& path) {
  const Ref<CustomAssetBundleManifest> abData = manifest->GetABInfo(path);
  if (!abData) Throw(ErrorKind::KeyNotFound, "Can't find ab:" + path);
  return GetFilePath(*abData);
}

// The manifest

void AbManager::Init() {
  // Does nothing in asynchronous mode, where the caller has to use InitAsync to get a manifest.
  if (!ResourceManager::ASYNC_INIT) InitAsync(nullptr);
}

void AbManager::InitAsync(const Callback<void()>& onSucess) {
  SettlePackedRoot();
  // Queued before the test for a running read, so a caller who comes during one is told when that
  // read succeeds.
  if (onSucess) onInitSucess.push_back(onSucess);
  // A read whose hook has gone with its interpreter will never end.
  const bool isAbandoned = manifestHook_ && !*manifestHook_;
  // The exchange comes first in the condition so that the flag is set in either case. A second
  // call during a live read stops here; one that finds the read abandoned starts it over, with the
  // earlier callers still queued.
  if (std::exchange(initing, true) && !isAbandoned) return;
  manifestHook_.reset();
  Log::Info(ClassName() + ", Init");

  // The frame number is taken now so that OnManifestBundle can tell whether the answer came within
  // the same frame. The weak reference turns an answer that outlives the manager into a no-op.
  const BundleReceiver read = [self = Weak(this),
                               frame = Time::FrameCount()](const Ref<AssetBundle>& packed) {
    if (self) self->OnManifestBundle(packed, frame);
  };
  if (LoadManifaestImpl) return AskManifestHook(read);
  const std::string file = ToOriginalFinalPath(MANIFEST_NAME);
  Log::Info(ClassName() + ", Init, Load Original AssetBundle:" + file);
  // No hook means that the read ends within this call, callbacks included.
  read(AssetBundle::LoadFromFile(file, ASSETBUNDLE_OFFSET));
}

void AbManager::AskManifestHook(const BundleReceiver& read) {
  // Kept while the read runs: InitAsync tests this copy to find out whether the hook still exists.
  manifestHook_ = LoadManifaestImpl;
  try {
    LoadManifaestImpl(MANIFEST_NAME, read);
  } catch (const std::exception&) {
    // Without this reset, later InitAsync calls would take the failed read for a running one and
    // return early. The queued callbacks stay for the next success.
    initing = false;
    throw;
  }
}

void AbManager::OnManifestBundle(const Ref<AssetBundle>& packed, int startFrame) {
  // Cleared before anything can fail or call out, so that a new InitAsync is possible after a
  // failed read and from inside the success callbacks.
  initing = false;
  // A late answer in synchronous mode is reported, but the manifest is still taken.
  if (!ResourceManager::ASYNC_INIT && Time::FrameCount() != startFrame) {
    Console::LogError("当前并非同步初始化，请使用异步初始化流程");
  }
  const bool hasHotfixes = Application::GetPlatform() != RuntimePlatform::MiniGame;
  // The downloaded manifest has precedence over the packed one. On the mini-game platform it is
  // not looked for.
  Ref<CustomMainManifest> read = hasHotfixes ? ReadHotfixManifest() : nullptr;
  if (!read) {
    read = TakeManifest(packed, ToOriginalFinalPath(MANIFEST_NAME));
  } else if (packed) {
    // Nothing was read from the packed bundle, so it can go together with its objects.
    packed->Unload(true);
  }
  // After a failure the previous manifest, if there was one, stays in use, and the callers remain
  // queued until a later read succeeds.
  if (!read) return;

  manifest = std::move(read);
  // The list is swapped out before the walk. A callback that calls InitAsync again then appends to
  // a fresh list instead of the one being walked.
  for (const Callback<void()>& caller : std::exchange(onInitSucess, {})) CallLogged(caller);
}

bool AbManager::CheckManifest() const {
  if (!manifest) Log::Error(ClassName() + " has no manifest");
  return static_cast<bool>(manifest);
}

Ref<CustomAssetManifest> AbManager::FindAsset(const std::string& key) const {
  // No manifest and an unknown key both give null. A non-null result therefore proves that a
  // manifest is present, which RecordOfAsset relies on.
  return CheckManifest() ? manifest->GetAssetData(key) : nullptr;
}

void AbManager::GetDepends(const CustomAssetBundleManifest& bundleManifest,
                           DependCollector& collector) const {
  // A stack of its own, since a manifest can chain any number of bundles.
  std::vector<int> pending(bundleManifest.DependIndexs.rbegin(),
                           bundleManifest.DependIndexs.rend());
  // Lists go onto the stack reversed, so bundles are collected depth first in manifest order: if a
  // bundle needs 1 and 2, and 1 needs 3, the order is 1, 3, 2. Skipping indexes already collected
  // handles shared dependencies and also ends cycles.
  while (!pending.empty()) {
    const int index = pending.back();
    pending.pop_back();
    if (collector.Contains(index)) continue;
    const std::vector<int>& next =
        collector.Add(index, manifest->GetABInfoByIndex(index))->DependIndexs;
    pending.insert(pending.end(), next.rbegin(), next.rend());
  }
}

// Records

Ref<AbInfo> AbManager::GetAbInfo(const Ref<CustomAssetBundleManifest>& abData, bool create) {
  if (const Ref<AbInfo> record = FindRecord(abData->Name)) {
    // A record outlives a restart, and the old manifest's indexes mean nothing in the new one.
    record->abData = abData;
    return record;
  }
  // Asking without `create` for a bundle that has no record counts as an error and is logged.
  if (!create) {
    Log::Error(abData->Name + "(AB) not exist");
    return nullptr;
  }
  const Ref<AbInfo> record = New<AbInfo>(abData, *this);
  return mAbDict.Set(record->Path, record);
}

Ref<AbInfo> AbManager::FindRecord(const std::string& name) const {
  const Ref<AbInfo>* record = mAbDict.Find(name);
  return record ? *record : nullptr;
}

Ref<AbInfo> AbManager::RecordOfAsset(const Ref<CustomAssetManifest>& asset) {
  // ABIndex is a position in the current manifest, so the asset must have been looked up in that
  // same manifest.
  return asset ? GetAbInfo(manifest->GetABInfoByIndex(asset->ABIndex), true) : nullptr;
}

Ref<AbInfo> AbManager::RecordOfBundle(const std::string& name) {
  const Ref<CustomAssetBundleManifest> abData =
      CheckManifest() ? manifest->GetABInfo(name) : nullptr;
  return abData ? GetAbInfo(abData, true) : nullptr;
}

// Requests

void AbManager::LoadAssetBundle(const std::string& path, const LoadAbCb& cb, bool sync) {
  // The local Ref keeps the record alive during the call, even if a callback makes the manager
  // drop it. The other requests hold their records in the same way.
  if (const Ref<AbInfo> record = RecordOfBundle(path)) return record->Load(cb, sync);
  Log::Warning("IsErrorPack , pack=" + path);
  AnswerMiss(*this, &AbManager::LoadAssetBundle, path, cb, sync, nullptr);
}

// Opens the bundle that contains the asset; the asset itself is not loaded.
void AbManager::LoadAssetBundleByAssetPath(const std::string& assetPath, const LoadAbCb& cb,
                                           bool sync) {
  if (const Ref<AbInfo> record = RecordOfAsset(FindAsset(assetPath))) return record->Load(cb, sync);
  AnswerMissingAsset(*this, &AbManager::LoadAssetBundleByAssetPath, assetPath, cb, sync, nullptr);
}

bool AbManager::HasAsset(const std::string& assetPath) {
  return FindAsset(assetPath) || IsOwnAsset(assetPath);
}

// The manifest is asked first, so an asset that exists both in a bundle and among the runtime's
// own resources comes from the bundle.
void AbManager::LoadObject(const std::string& path, const LoadCb& cb, bool sync) {
  const Ref<CustomAssetManifest> asset = FindAsset(path);
  if (const Ref<AbInfo> record = RecordOfAsset(asset)) return record->LoadAsset(*asset, cb, sync);
  if (IsOwnAsset(path)) {
    return AnswerFromOwn(*this, path, cb, sync, [path] { return Resources::LoadOwn(path); });
  }
  AnswerMissingAsset(*this, &AbManager::LoadObject, path, cb, sync, nullptr);
}

void AbManager::LoadAllObject(const std::string& path, const LoadAllCb& cb, bool sync) {
  if (const Ref<AbInfo> record = RecordOfBundle(path)) return record->LoadAll(cb, sync);
  Log::Error("Can't find ab:" + path);
  AnswerMiss(*this, &AbManager::LoadAllObject, path, cb, sync, std::nullopt);
}

void AbManager::LoadSprite(const std::string& path, const LoadSpCb& cb, bool sync) {
  const std::optional<SpritePath> sprite = SpritePath::Of(path);
  if (!sprite) return;
  Ref<AbInfo> record = RecordOfAsset(FindAsset(sprite->location));
  // The location can name a bundle instead of an asset. Testing the manifest here avoids logging
  // its absence a second time through RecordOfBundle.
  if (!record && manifest) record = RecordOfBundle(sprite->location);
  // AbInfo expects the sprite name in lower case; OwnSprite below ignores case and gets the name
  // as written.
  if (record) return record->LoadSprite(ToLower(sprite->name), cb, sync);
  if (IsOwnAsset(sprite->location)) {
    return AnswerFromOwn(
        *this, sprite->location, cb, sync,
        [location = sprite->location, name = sprite->name] { return OwnSprite(location, name); });
  }
  AnswerMissingAsset(*this, &AbManager::LoadSprite, path, cb, sync, nullptr);
}

void AbManager::LoadSprites(const std::string& path, const LoadAllCb& cb, bool sync) {
  if (const Ref<AbInfo> record = RecordOfAsset(FindAsset(path)))
    return record->LoadSprites(cb, sync);
  if (IsOwnAsset(path)) {
    return AnswerFromOwn(*this, path, cb, sync, [path] {
      return AssetArray(Resources::LoadAllOwn(path, TypeOf<Sprite>()));
    });
  }
  AnswerMissingAsset(*this, &AbManager::LoadSprites, path, cb, sync, std::nullopt);
}

void AbManager::AddRefCount(const std::string& path, const std::string& assetName) {
  // Counting does not create a record: `path` must be the name of a bundle that was requested
  // before. Anything else is logged, except the runtime's own resources, which are not counted.
  if (const Ref<AbInfo> record = FindRecord(path)) return record->AddRefCount(assetName);
  if (IsOwnAsset(path)) return;
  Log::Warning("AddRefCount error, path=" + path + ", assetName=" + assetName);
}

void AbManager::ReduceRefCount(const std::string& path, const std::string& assetName) {
  if (const Ref<AbInfo> record = FindRecord(path)) return record->ReduceRefCount(assetName);
  if (IsOwnAsset(path)) return;
  Log::Warning("ReduceRefCount error, path=" + path + ", assetName=" + assetName);
}

// Loads in flight

void AbManager::SetAbLoadMaxCount(int count) {
  // A negative count restores the default, while zero is kept as given.
  maxAbLoadingCount = count < 0 ? kDefaultAbLoadingCount : count;
}

void AbManager::SetAssetLoadMaxCount(int count) {
  maxAssetLoadingCount = count < 0 ? kDefaultAssetLoadingCount : count;
}

void AbManager::LoadAbAsync(AbInfo& abInfo) {
  // The count and the list are separate: OnAbAsyncLoaded lowers the count, and CompleteLoads
  // removes the entry.
  ++mCurAbLoadingCount;
  currentLoadingAbInfoList.emplace_back(&abInfo);
  abInfo.LoadAssetBundleAsync();
}

void AbManager::OnAbAsyncLoaded() {
  // Below zero, more completions were reported than loads started. The count is logged but not
  // corrected.
  if (--mCurAbLoadingCount < 0) {
    Log::Error(fmt::format("invalid curABLoadingCount: {}", mCurAbLoadingCount));
  }
}

void AbManager::LoadAssetAsync(AbInfo& abInfo, AssetInfo& assetInfo) {
  ++mCurAssetLoadingCount;
  abInfo.LoadAssetAsyncByUpdate(assetInfo);
  // Listed after the start, because CompleteLoads reads the request of a listed asset without
  // testing whether there is one.
  currentLoadingAssetInfoList.push_back({&abInfo, &assetInfo});
}

void AbManager::OnAssetAsyncLoaded() {
  if (--mCurAssetLoadingCount < 0) {
    Log::Error(fmt::format("invalid curAssetLoadingCount: {}", mCurAssetLoadingCount));
  }
}

void AbManager::Update() {
  CompleteLoads();
  // The bin's clock advances in this step alone, so while ReleaseImmediate is off, waiting bundles
  // do not get closer to their expiry.
  if (ResourceManager::Instance().ReleaseImmediate) StepRecycleBin();
}

void AbManager::CompleteLoads() {
  // Callbacks only append to these lists, which leaves the walks' places good.
  auto& opens = currentLoadingAbInfoList;
  // The end is read anew on each turn, so an open that a callback appends is polled in this same
  // pass. An entry is erased after its callbacks have returned.
  for (auto open = opens.begin(); open != opens.end();) {
    open = (*open)->LoadAssetBundleFinish() ? opens.erase(open) : std::next(open);
  }
  auto& loads = currentLoadingAssetInfoList;
  for (auto load = loads.begin(); load != loads.end();) {
    if (!load->asset->assetBundleRequest->IsDone()) {
      ++load;
      continue;
    }
    // Completed before it is erased, so the entry still exists while the callbacks run.
    load->bundle->ComplateLoadAsset(*load->asset);
    load = loads.erase(load);
  }
}

// Unloading

void AbManager::AddToRecycleBin(const std::string& s) {
  // A second entry does not extend the wait. With a recycleLife of 30, a bundle added at 100
  // expires at 130, even if it is added again at 110.
  if (!mAbRecycleBin.Contains(s)) mAbRecycleBin.Add(s, mCheckElapsed + recycleLife);
}

void AbManager::StepRecycleBin() {
  // Unscaled time keeps the bin running when the game is paused or slowed through its time scale.
  mCheckElapsed += Time::UnscaledDeltaTime();
  if (mCheckElapsed - mLastCheckTime < checkLifeInterval) return;
  mLastCheckTime = mCheckElapsed;
  // Names are gathered first because releasing removes entries from the bin and can add others,
  // which must not happen during the walk over it.
  std::vector<std::string> expired;
  for (const auto& [name, expiry] : mAbRecycleBin) {
    if (expiry <= mCheckElapsed) expired.push_back(name);
  }
  ReleaseFromBin(expired);
}

void AbManager::ReleaseFromBin(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    // The name leaves the bin whether or not the release succeeds. TryRelease spares a bundle that
    // has come into use again meanwhile, and that bundle has to be added anew to expire later.
    mAbRecycleBin.Remove(name);
    if (const Ref<AbInfo> record = FindRecord(name)) record->TryRelease(true);
  }
}

void AbManager::ClearRecycleBin() {
  // With immediate release off, the names are merely forgotten and no release is attempted.
  if (!ResourceManager::Instance().ReleaseImmediate) return mAbRecycleBin.Clear();
  // Releasing a bundle can put its dependencies into the bin.
  while (!mAbRecycleBin.empty()) ReleaseFromBin(mAbRecycleBin.Keys());
}

void AbManager::ReleaseUnusedResources() {
  ClearRecycleBin();
  std::vector<std::string> unused;
  for (const Ref<AbInfo>& record : mAbDict.Values()) {
    Log::Info("AbManager.ReleaseUnusedResources, AbInfo, Path=", record->Path,
              fmt::format("RefCount={}", record->GetRefCount()));
    // A bundle can have no references and still be loading or have callers waiting. Dropping such
    // a record would let the next request create a second one for the same bundle.
    if (record->GetRefCount() <= 0 && !record->IsBusy()) unused.push_back(record->Path);
  }
  // Removal is a second pass so that the records are not changed while they are being walked.
  for (const std::string& name : unused) {
    Log::Info("AbManager.ReleaseUnusedResources, Remove AbInfo, Path=", name);
    mAbDict.Remove(name);
  }
}

void AbManager::UnloadAll(const std::vector<std::string>& keepPaths, bool ifReleaseImmediate) {
  // Done for all records, kept ones included, before any counts are cleared, so that bundles
  // waiting for a hook that no longer exists get opened from their files.
  for (const Ref<AbInfo>& record : mAbDict.Values()) record->ResumeAbandonedOpen();

  // One collector serves all the names, so a dependency that several of them share is walked once.
  DependCollector closure;
  for (const std::string& name : keepPaths) {
    const Ref<CustomAssetBundleManifest> abData = manifest ? manifest->GetABInfo(name) : nullptr;
    if (abData) GetDepends(*abData, closure);
  }
  // Keeping a bundle keeps what it needs: if "ui" needs "atlas" and "atlas" needs "shader", naming
  // "ui" keeps all three. Names unknown to the manifest stay in the set but bring no dependencies.
  std::set<std::string> kept(keepPaths.begin(), keepPaths.end());
  for (const auto& [index, abData] : closure) kept.insert(abData->Name);

  for (const Ref<AbInfo>& record : mAbDict.Values()) {
    if (kept.contains(record->Path)) continue;
    Console::LogError("卸载:" + record->Path);
    record->ClearRefCount(ifReleaseImmediate);
  }
}

void AbManager::Describe(TypeBuilder<AbManager>& type) {
  type.Implements<IManageResource>()
      .StaticProperty("Instance", [] { return Instance().Get(); })
      .StaticProperty("RESROOT", &GetRESROOT, &SetRESROOT)
      .StaticField("AB_FOLDER", &AB_FOLDER)
      .StaticField("MANIFEST_NAME", &MANIFEST_NAME)
      .StaticField("MANIFEST_NAME_VERSION", &MANIFEST_NAME_VERSION)
      .StaticField("DEFAULT_AB_ROOT_DIR", &DEFAULT_AB_ROOT_DIR)
      .StaticField("ASSETBUNDLE_OFFSET", &ASSETBUNDLE_OFFSET)
      .StaticField("GetFileHotfixPath", &GetFileHotfixPath)
      .StaticField("LoadManifaestImpl", &LoadManifaestImpl)
      .StaticField("LoadImpl", &LoadImpl)
      .StaticField("GetFileAABPath", &GetFileAABPath)
      .StaticField("InitCompleted", &InitCompleted)
      .Field("manifest", &Self::manifest)
      .Transient()
      .Field("recycleLife", &Self::recycleLife)
      .ReadOnly()
      .Field("checkLifeInterval", &Self::checkLifeInterval)
      .ReadOnly()
      .Property("AbDict", &Self::GetAbDict)
      .Method("OnAssetAsyncLoaded", &Self::OnAssetAsyncLoaded)
      .Method("OnAbAsyncLoaded", &Self::OnAbAsyncLoaded)
      .Method("AddToRecycleBin", &Self::AddToRecycleBin)
      .Method("ClearRecycleBin", &Self::ClearRecycleBin)
      .Method("GetFilePath", Overload<const CustomAssetBundleManifest&>(&Self::GetFilePath))
      .Method("GetFilePath", Overload<const std::string&>(&Self::GetFilePath))
      .Method("GetDepends", [](const AbManager& self, const CustomAssetBundleManifest& bundle,
                               DependCollector collector) {
        // GetDepends fills its argument and returns nothing, so the reflected method hands the
        // filled collector back as its result.
        self.GetDepends(bundle, collector);
        return collector;
      });
}

}  // namespace ostrel::resources
