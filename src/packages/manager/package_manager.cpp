/*
 * Keeps one manager component that builds server addresses and cache paths, records which packages
 * are on disk, and brings work from other threads back to the main thread. Awake sets the thread
 * id, cache folder and file hooks; Update then steps the ticks, drains the queued actions, checks
 * bundle loads and steps the queues, in that order. The download flags live in a map and in a
 * file, both guarded by one recursive lock. A version change is cleaned up on a worker and reports
 * through the action queue. On destruction the queue closes, so actions that arrive later are
 * dropped.
 */
#include "packages/manager/package_manager.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/binary.h"
#include "base/text.h"
#include "base/workers.h"
#include "engine/assets/asset_bundle.h"
#include "engine/device/application.h"
#include "engine/scene/console.h"
#include "engine/scene/stage_node.h"
#include "packages/download/download_manager.h"
#include "packages/downloads/batch_download_package_listener.h"
#include "packages/groups/package_group.h"
#include "packages/manager/version_compare.h"
#include "packages/queues/download_policy.h"
#include "packages/queues/download_queue_manager.h"
#include "reflect/type_builder.h"

namespace ostrel::packages {
namespace {

using engine::Console;

constexpr std::string_view kNodeName = "RemoteBundleManager";
constexpr std::string_view kVersionFile = "version.txt";
constexpr std::string_view kFlagFile = "downloaded_flags.bytes";
// Size of the leading count and of each id after it, so a flag file with three ids is 4 + 3 * 4 =
// 16 bytes long.
constexpr int64_t kFlagBytes = 4;

// Encodes with the same writer as SaveDownloadedFlags, so a count or id patched in singly matches
// a full rewrite.
std::string Le32(int32_t value) {
  BinaryWriter writer;
  writer.Write(value);
  return writer.Bytes();
}

}  // namespace

Weak<PackageManager> PackageManager::Instance() {
  // OnDestroy clears this pointer, so a call after the manager has gone builds a new node and
  // component.
  if (instance) return instance;
  const Weak<StageNode> node = StageNode::Create(kNodeName);
  node->KeepAcrossScenes();
  // The component makes itself the instance while it is being added.
  const Weak<PackageManager> added = node->AddComponent<PackageManager>();
  if (!instance) instance = added;
  return instance;
}

void PackageManager::Awake() {
  instance = this;
  // Later thread checks compare with this id, so Awake has to run on the engine's main thread.
  mainThreadId = std::this_thread::get_id();
  // A folder set beforehand wins. Its trailing "/" is cut because PathToDiskPath puts its own
  // between folder and name.
  CacheDir = CacheDir.empty()
                 ? path::Combine(engine::Application::GetPersistentDataPath(), "RemoteBundles")
                 : std::string(TrimEnd(CacheDir, "/"));
  // The copy keeps the argument independent of the member that the setter overwrites.
  SetRemoteURLRoot(std::string(TrimEnd(remoteURLRoot, "/")));
  SetDefaultFileHooks();
  InitBundleLoads();
}

// Replaces whatever the three hooks held, so a custom hook has to be assigned after Awake.
void PackageManager::SetDefaultFileHooks() {
  CustomWriteFileImpl = [](const std::string& file, const std::string& bytes) {
    files::CreateFolderOf(file);
    files::Write(file, bytes);
  };
  CustomReadFileImpl = [](const std::string& file) -> std::optional<std::string> {
    // A missing file gives no value, which a caller can tell from a file that exists with no
    // bytes.
    if (!files::Exists(file)) return std::nullopt;
    return files::ReadBytes(file);
  };
  // Weak, because the manager stores this hook: a strong reference would make it keep itself
  // alive.
  const Weak<PackageManager> self(this);
  CustomReadLocalAssetBundleImpl = [self](const std::string& file) -> Ref<engine::AssetBundle> {
    if (!files::Exists(file)) return {};
    // The offset is read at each load, so a change to LoadAssetBundleOffset after Awake still
    // counts.
    return engine::AssetBundle::LoadFromFile(file, self ? self->LoadAssetBundleOffset : 0);
  };
}

void PackageManager::Update() {
  // Ticks come before the drain, so what they queue runs in the same frame.
  RunTicks();
  DrainMainThreadQueue();
  CheckLoadTimeout();
  TickQueueManager();
}

void PackageManager::OnDestroy() {
  // A later manager may have taken the pointer in its own Awake; only the current holder clears
  // it.
  if (instance == this) instance = nullptr;
  // Declared outside the locked block, so the actions and what they capture are destroyed after
  // the lock is released.
  std::deque<Action> pending;
  {
    // Queued actions hold the manager; with nobody left to run them they would keep it alive.
    const std::lock_guard lock(mainthreadCallbackLock_);
    refusesActions_ = true;
    pending.swap(mainthreadCallback);
  }
  // The flag is cleared before Release runs, so a second pass cannot release again.
  if (std::exchange(initialized, false)) {
    Release();
  } else {
    // The flag file can be open although initialisation never finished.
    CloseDownloadedFlagStream();
  }
}

// The size is read at each pass, so a tick added during the walk is stepped in the same frame.
void PackageManager::RunTicks() {
  // By index on the live list: an entry removed during the walk makes the next one wait a frame.
  for (size_t i = 0; i < ticks.size(); ++i) {
    // This reference keeps the tick alive even if it removes itself from the list while it runs.
    const Ref<ITick> tick = ticks[i];
    engine::Guarded([&] { tick->Tick(); });
  }
}

void PackageManager::DrainMainThreadQueue() {
  // The actions run without the lock: one may take a group's or a download's lock, and the main
  // thread holds those while it queues. What they queue runs in the same drain, in order.
  for (;;) {
    std::deque<Action> batch;
    {
      const std::lock_guard lock(mainthreadCallbackLock_);
      // Only an empty queue ends the drain, so an action must not queue itself again
      // unconditionally: the frame would not finish.
      if (mainthreadCallback.empty()) return;
      // The swap empties the shared queue, and other threads can add to it while this batch runs.
      batch.swap(mainthreadCallback);
    }
    for (auto& action : batch) engine::Guarded(action);
  }
}

// Addresses and paths

void PackageManager::SetRemoteURLRoot(std::string_view value) {
  if (value.empty()) {
    remoteURLRoot.clear();
    // An empty string rather than no value: GetRemoteAbsUrl then returns it instead of building
    // "abs/" without a root.
    remoteAbsUrl = std::string();
    return;
  }
  remoteURLRoot = value;
  if (!remoteURLRoot.ends_with('/')) remoteURLRoot += '/';
  // The next GetRemoteAbsUrl joins the new root with ABDirectorName as it stands then.
  remoteAbsUrl.reset();
}

const std::string& PackageManager::GetRemoteAbsUrl() {
  if (!remoteAbsUrl) remoteAbsUrl = remoteURLRoot + ABDirectorName + "/";
  return *remoteAbsUrl;
}

std::string PackageManager::PathToDiskPath(std::string_view path) const {
  return CacheDir + "/" + std::string(path);
}

std::optional<std::string> PackageManager::ConfinedDiskPath(std::string_view path) const {
  return ConfinedPath(CacheDir, path);
}

// With a version set, "a.ab" is asked for under the root's "abs/" folder; the version only selects
// the folder and is not part of the address. Without one, the file lies directly under the root.
std::string PackageManager::GetPackageRequestUrl(std::string_view path) {
  if (Version.empty()) return remoteURLRoot + std::string(path);
  return GetRemoteAbsUrl() + std::string(path);
}

// Here the version is a folder: "1.2" and "x.bytes" give "1.2/x.bytes" under the root.
std::string PackageManager::GetVersionRequestUrl(std::string_view path) const {
  if (Version.empty()) return remoteURLRoot + std::string(path);
  return remoteURLRoot + Version + "/" + std::string(path);
}

std::string PackageManager::GetVersionConfigDeskPath(std::string_view configName) const {
  return GetVersionConfigDeskPath(configName, Version);
}

// Gives each version its own cached copy: for "ABConfig.bytes" and "1.2.3", "1_2_3" goes between
// the stem and the extension. An empty version leaves the name as it was.
std::string PackageManager::GetVersionConfigDeskPath(std::string_view configName,
                                                     std::string_view version) const {
  std::string name(path::WithoutExtension(configName));
  std::string folded(version);
  std::ranges::replace(folded, '.', '_');
  name += folded;
  name += path::Extension(configName);
  return PathToDiskPath(name);
}

std::string PackageManager::VersionFilePath() const { return PathToDiskPath(kVersionFile); }
std::string PackageManager::FlagFilePath() const { return PathToDiskPath(kFlagFile); }

std::string PackageManager::GetLocalVersion() const {
  // An empty result stands for both cases: the disk is not used, or no version has been saved yet.
  if (!SaveToLocalDisk || !files::Exists(VersionFilePath())) return {};
  return files::ReadText(VersionFilePath());
}

void PackageManager::SetLocalVersion(std::string_view version) {
  if (!SaveToLocalDisk) return;
  files::CreateFolderOf(VersionFilePath());
  // Replaced as a whole, so an interrupted write does not leave half a version for the next launch
  // to compare.
  files::ReplaceAtomically(VersionFilePath(), version);
}

// The catalogue

Ref<PackageInfo> PackageManager::GetPackageByPath(std::string_view bundlePath) const {
  // Before a catalogue is set the answer is null, which IsDownloaded takes as not downloaded.
  if (!config) return {};
  return config->GetRemotePackageByABName(bundlePath);
}

// The flags answer first, and the hook is asked only when they lack the id. By then the lock is
// released, so the hook does not hold up other users of the flags.
bool PackageManager::IsDownloaded(const Ref<PackageInfo>& package) {
  if (!package) return false;
  if (SaveToLocalDisk) {
    const std::lock_guard lock(flagLocker);
    // The presence of the id decides; the bool stored with it is not read.
    if (downloadedFlag && downloadedFlag->Contains(package->GetId())) return true;
  }
  if (const auto check = CheckDownloadedImpl) return check(package->Path);
  return false;
}

void PackageManager::IsDownloadedAsync(const Ref<PackageInfo>& package,
                                       const Callback<void(bool)>& answer) {
  // A local copy, so the callback stays usable if the caller's own is reassigned during this call.
  const auto reply = answer;
  if (!package) {
    if (reply) reply(false);
    return;
  }
  if (SaveToLocalDisk) {
    const std::lock_guard lock(flagLocker);
    if (downloadedFlag && downloadedFlag->Contains(package->GetId())) {
      // Runs with flagLocker held. The callback may query the flags again, as the mutex is
      // recursive, but must not wait for another thread that needs them.
      if (reply) reply(true);
      return;
    }
  }
  if (const auto check = CheckDownloadedAsyncImpl) {
    // From here the hook owes the answer, and may give it after this method has returned.
    check(package->Path, reply);
    return;
  }
  // With no asynchronous hook, the answer comes before this method returns.
  const bool downloaded = IsDownloaded(package);
  if (reply) reply(downloaded);
}

bool PackageManager::IsABDownloaed(std::string_view bundlePath) {
  if (!config) return false;
  return IsDownloaded(GetPackageByPath(bundlePath));
}

// Threads and ticks

bool PackageManager::IsMainThread() const { return std::this_thread::get_id() == mainThreadId; }

// On the main thread the action overtakes those already queued; where order matters, use
// MainThreadDelayInvoke.
void PackageManager::MainThreadInvoke(Action action) {
  if (IsMainThread()) {
    engine::Guarded(action);
    return;
  }
  MainThreadDelayInvoke(std::move(action));
}

void PackageManager::MainThreadDelayInvoke(Action action) {
  const std::lock_guard lock(mainthreadCallbackLock_);
  // After OnDestroy the action is dropped and its sender is not told.
  if (refusesActions_) return;
  mainthreadCallback.push_back(std::move(action));
}

void PackageManager::MainThreadGuard() const {
  if (!IsMainThread()) Throw(ErrorKind::InvalidOperation, "只能在主线程中调用方法");
}

void PackageManager::AddTick(const Ref<ITick>& tick) {
  // Refused here because RunTicks calls each entry without a null check.
  if (!tick) Throw(ErrorKind::Argument, "the argument may not be null: tick");
  // The list has no lock, so it is changed on the main thread only.
  ticks.push_back(tick);
}

// Takes out one registration: a tick added twice is still stepped once a frame afterwards. An
// unknown tick is ignored.
void PackageManager::RemoveTick(const Ref<ITick>& tick) {
  const auto found = std::ranges::find(ticks, tick);
  if (found != ticks.end()) ticks.erase(found);
}

// Download flags

void PackageManager::OnDownloadSuccess(const Ref<PackageInfo>& package) {
  if (SaveToLocalDisk && package) TryAddDownloadedFlag(package->GetId());
}

// Reads the count and its ids, trims a file whose length and count disagree, and leaves it open
// with the position at its end, where TryAddDownloadedFlag appends.
void PackageManager::LoadDownloadedFlags() {
  if (!SaveToLocalDisk) return;
  // CloseDownloadedFlagStream takes the same lock again below, which works because the mutex is
  // recursive.
  const std::lock_guard lock(flagLocker);
  // A retry of the catalogue loads the flags again: the open file goes first.
  CloseDownloadedFlagStream();
  files::CreateFolderOf(FlagFilePath());
  downloadedFlagFileStream = std::make_unique<File>(FlagFilePath(), File::Mode::Update);
  File& file = *downloadedFlagFileStream;
  auto& flags = downloadedFlag.emplace();
  const int64_t length = file.Length();
  if (length == 0) return;
  const int64_t count =
      length < kFlagBytes ? 0 : BinaryReader(file.ReadAt(0, kFlagBytes)).Read<int32_t>();
  // A kill between the count and its id leaves fewer ids than counted: keep the whole ones.
  const int64_t present = std::max<int64_t>(0, (length - kFlagBytes) / kFlagBytes);
  // With a count of 4 and a length of 18, three whole ids are present: 3 are kept, the end is 16,
  // and the last 2 bytes are cut. A negative count keeps none.
  const int64_t kept = std::clamp<int64_t>(count, 0, present);
  const std::string records =
      kept ? file.ReadAt(kFlagBytes, static_cast<size_t>(kept * kFlagBytes)) : std::string();
  BinaryReader reader(records);
  for (int64_t i = 0; i < kept; ++i) flags.Set(reader.Read<int32_t>(), true);
  const int64_t end = kFlagBytes + kept * kFlagBytes;
  // Also true when the file holds more than its count: a count of 2 in 16 bytes is cut back to 12.
  if (count != kept || length != end) {
    Console::LogWarning(fmt::format("下载标记文件不完整,保留{}个记录", kept));
    file.Seek(0);
    file.Write(Le32(static_cast<int32_t>(kept)));
    file.Resize(end);
  }
  // Reading and repairing moved the position; the next id has to land after the last one kept.
  file.Seek(end);
}

void PackageManager::TryAddDownloadedFlag(int32_t id) {
  const std::lock_guard lock(flagLocker);
  if (!downloadedFlag) downloadedFlag.emplace();
  // A known id is not written twice, which keeps the count equal to the number of records.
  if (downloadedFlag->Contains(id)) return;
  downloadedFlag->Set(id, true);
  if (!downloadedFlagFileStream) {
    // The full save already includes the new id and leaves the file open, so later ids are
    // appended.
    SaveDownloadedFlags();
    return;
  }
  File& file = *downloadedFlagFileStream;
  // A new file is still at 0, and the minimum of 4 leaves room for the count. With two ids stored
  // the position is 12: the count becomes 3 and the new id fills bytes 12 to 15.
  const int64_t position = std::max(file.Position(), kFlagBytes);
  file.Seek(0);
  // The count goes first; if the id never follows, LoadDownloadedFlags lowers the count to the ids
  // it finds.
  file.Write(Le32(static_cast<int32_t>(downloadedFlag->size())));
  file.Seek(position);
  file.Write(Le32(id));
}

// Rewrites the file from the map and leaves the position at the end, as TryAddDownloadedFlag
// expects. Without a map it writes a count of 0.
void PackageManager::SaveDownloadedFlags() {
  const std::lock_guard lock(flagLocker);
  files::CreateFolderOf(FlagFilePath());
  if (!downloadedFlagFileStream) {
    // A file that the clean-up could not delete is emptied, not refused.
    downloadedFlagFileStream = std::make_unique<File>(FlagFilePath(), File::Mode::Update);
  }
  File& file = *downloadedFlagFileStream;
  file.Resize(0);
  file.Seek(0);
  BinaryWriter writer;
  writer.Write(static_cast<int32_t>(downloadedFlag ? downloadedFlag->size() : 0));
  if (downloadedFlag) {
    for (const auto& [id, flag] : *downloadedFlag) writer.Write(id);
  }
  file.Write(writer.Bytes());
}

// With the stream closed, the next new id makes TryAddDownloadedFlag write the whole map again.
void PackageManager::CloseDownloadedFlagStream() {
  const std::lock_guard lock(flagLocker);
  downloadedFlagFileStream.reset();
}

std::vector<int32_t> PackageManager::DownloadedIds() const {
  const std::lock_guard lock(flagLocker);
  std::vector<int32_t> ids;
  if (downloadedFlag) {
    for (const auto& [id, flag] : *downloadedFlag) ids.push_back(id);
  }
  return ids;
}

// Changes the map only. Follow it with SaveDownloadedFlags, or close the stream first: with the
// old file open, a new id would put the new map's count over the old records.
void PackageManager::ReplaceDownloadedFlags(OrderedMap<int32_t, bool> flags) {
  const std::lock_guard lock(flagLocker);
  downloadedFlag = std::move(flags);
}

// Version change

void PackageManager::HandleVersionChanged(const Ref<RemoteResConfig>& newConfig,
                                          std::function<void(bool ok)> continuation) {
  if (!versionCompare) versionCompare = New<VersionCompare>();
  // Set on every run, since a script may have put its own object in the field.
  versionCompare->packageManager = this;
  // The worker holds its own references, so replacing the field or destroying the node does not
  // free either object under it.
  const Ref<VersionCompare> compare = versionCompare;
  const Ref<PackageManager> self(this);
  Workers::Run([self, compare, newConfig, continuation = std::move(continuation)] {
    bool ok = true;
    try {
      compare->CompareVersionDiff(*newConfig);
    } catch (const std::exception& error) {
      // Reported, so that the installer can offer its retry instead of waiting for ever.
      Console::LogError(fmt::format("版本变化清理失败:{}", error.what()));
      ok = false;
    }
    // Both callbacks thus run on the main thread. If the manager is destroyed first, the queue
    // refuses this action and neither is called.
    self->MainThreadDelayInvoke([self, ok, continuation] {
      if (ok) {
        // Runs before the continuation and only after success; the continuation hears of both
        // outcomes.
        if (const auto changed = self->OnVersionChanged) engine::Guarded([&] { changed(); });
      }
      if (continuation) continuation(ok);
    });
  });
}

void ITick::Describe(TypeBuilder<ITick>& type) { type.Method("Tick", &ITick::Tick); }

void PackageManager::Describe(TypeBuilder<PackageManager>& type) {
  // Scripts find members by these strings, odd spellings included, so changing one breaks its
  // callers. Reading "Instance" creates the manager if there is none.
  type.StaticProperty("Instance", [] { return Instance().Get(); })
      .StaticField("ABS_DIR_NAME", &ABS_DIR_NAME)
      .StaticField("ABDirectorName", &ABDirectorName)
      .Constant("CONFIG_NAME", std::string(CONFIG_NAME))
      .Field("RetryTimes", &Self::RetryTimes)
      .Field("AsyncDownloadTimeout", &Self::AsyncDownloadTimeout)
      .Field("Version", &Self::Version)
      .Field("CacheDir", &Self::CacheDir)
      .Field("LoadAssetBundleOffset", &Self::LoadAssetBundleOffset)
      .Field("SaveToLocalDisk", &Self::SaveToLocalDisk)
      .Field("UseWWWRequest", &Self::UseWWWRequest)
      .Field("InterruptRecovery", &Self::InterruptRecovery)
      .Field("PackagePacker", &Self::PackagePacker)
      .Field("CRCValidate", &Self::CRCValidate)
      .Field("VersionChangeClearAll", &Self::VersionChangeClearAll)
      .Field("VersionCompare", &Self::versionCompare)
      .Field("CheckDownloadedImpl", &Self::CheckDownloadedImpl)
      .Field("CheckDownloadedAsyncImpl", &Self::CheckDownloadedAsyncImpl)
      .Field("CustomWriteFileImpl", &Self::CustomWriteFileImpl)
      .Field("CustomReadFileImpl", &Self::CustomReadFileImpl)
      .Field("CustomReadLocalAssetBundleImpl", &Self::CustomReadLocalAssetBundleImpl)
      .Field("OnVersionChanged", &Self::OnVersionChanged)
      .Property("RemoteURLRoot", &Self::GetRemoteURLRoot, &Self::SetRemoteURLRoot)
      .Property("RemoteAbsUrl", &Self::GetRemoteAbsUrl)
      .Property("LocalVersion", &Self::GetLocalVersion, &Self::SetLocalVersion)
      .Property("config", &Self::GetConfig)
      .Property("Config", &Self::GetConfig)
      .Method("PathToDiskPath", &Self::PathToDiskPath)
      .Method("GetPackageRequestUrl", &Self::GetPackageRequestUrl)
      .Method("GetVersionRequestUrl", &Self::GetVersionRequestUrl)
      .Method("GetVersionConfigDeskPath",
              static_cast<std::string (Self::*)(std::string_view) const>(
                  &Self::GetVersionConfigDeskPath))
      .Method("GetVersionConfigDeskPath",
              static_cast<std::string (Self::*)(std::string_view, std::string_view) const>(
                  &Self::GetVersionConfigDeskPath))
      .Method("GetPackageByPath", &Self::GetPackageByPath)
      .Method("IsDownloaded", &Self::IsDownloaded)
      .Method("IsDownloadedAsync", &Self::IsDownloadedAsync)
      .Method("IsABDownloaed", &Self::IsABDownloaed)
      .Method("AddTick", &Self::AddTick)
      .Method("RemoveTick", &Self::RemoveTick)
      .Method("InitFromHttpConfig",
              [](PackageManager& self, Callback<void(bool)> callback, Ref<DownloadPolicy> policy,
                 std::optional<bool> cache, const OptionalText& configName) {
                // A call without a name asks for CONFIG_NAME; the defaults below let a script
                // leave out all three arguments.
                self.InitFromHttpConfig(std::move(callback), std::move(policy), cache,
                                        configName.value_or(std::string(CONFIG_NAME)));
              })
      .Defaults(Value(), Value(), Value())
      .Method("InitFromConfig",
              [](PackageManager& self, const Ref<RemoteResConfig>& config,
                 Ref<DownloadPolicy> policy) { self.InitFromConfig(config, std::move(policy)); })
      .Defaults(Value())
      .Method("AddGroup", &Self::AddGroup)
      .Property("SpeedLimit", &Self::GetSpeedLimit, &Self::SetSpeedLimit)
      .Property("Speed", &Self::GetSpeed)
      // The global speed event, reached through the manager as scripts hold it.
      .Property(
          "OnSpeedChanged", [](const PackageManager&) { return DownloadManager::OnSpeedChanged; },
          [](PackageManager&, Callback<void(int)> handler) {
            // The handler is static, so setting it through the manager replaces the one that the
            // whole process shares.
            DownloadManager::OnSpeedChanged = std::move(handler);
          })
      .Property("QueueManager", &Self::GetQueueManager)
      .Property("LoadingAssetBundlesListener", &Self::GetLoadingAssetBundlesListener)
      .Property("HasFileDownloading", &Self::HasFileDownloading)
      .Method("GetGroup", &Self::GetGroup)
      .Method("GetGroupByPath", &Self::GetGroupByPath)
      .Method("StopAll", &Self::StopAll)
      .Method("PauseAllQueue", &Self::PauseAllQueue)
      .Method("ResumeAllQueue", &Self::ResumeAllQueue)
      .Method("ClearCache", &Self::ClearCache)
      .Method("GetDebugInfo", &Self::GetDebugInfo)
      .Method("TryLoadAssetBundle", &Self::TryLoadAssetBundle)
      .Method("TryCancleLoadAssetBundle", &Self::TryCancleLoadAssetBundle)
      .Method("BeginSampleLoadAbs", &Self::BeginSampleLoadAbs)
      .Method("EndSampleLoadAbs", &Self::EndSampleLoadAbs)
      .Field("LoadABTimeoutTime", &Self::LoadABTimeoutTime)
      .Field("LoadABTimeout", &Self::LoadABTimeout)
      .Field("OnDownloadABPackageFailed", &Self::OnDownloadABPackageFailed)
      .Field("OnLoadNotReadyAsset", &Self::OnLoadNotReadyAsset)
      .Field("OnLoadNotReadyAssetCompleted", &Self::OnLoadNotReadyAssetCompleted)
      .Field("OnLoadImpl", &Self::OnLoadImpl);
}

}  // namespace ostrel::packages
