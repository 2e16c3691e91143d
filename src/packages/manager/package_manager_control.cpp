// The catalogue and its initialisation, the groups, the queues and the control operations of the
// package manager.

#include <fmt/format.h>

#include "base/files.h"
#include "engine/assets/asset_bundle.h"
#include "engine/device/web_request.h"
#include "engine/scene/console.h"
#include "engine/scene/game_time.h"
#include "packages/debug_info_collector.h"
#include "packages/download/download_manager.h"
#include "packages/downloads/batch_download_package_listener.h"
#include "packages/downloads/package_download_handler.h"
#include "packages/groups/package_group.h"
#include "packages/manager/package_manager.h"
#include "packages/queues/download_policy.h"
#include "packages/queues/download_queue_manager.h"

namespace ostrel::packages {
namespace {

using engine::Console;
using engine::WebRequest;

/// Runs `then` on the main thread once the request has completed.
void OnCompleted(const Ref<WebRequest>& request, std::function<void(WebRequest&)> then) {
  // The request keeps itself until it completes, and drops this action then.
  request->WhenDone([request, then = std::move(then)] { then(*request); });
}

}  // namespace

// Per frame, after the core's steps

void PackageManager::TickQueueManager() {
  // Until Initialize has run there are no queues, so the tick does nothing.
  if (QueueManager) QueueManager->Tick(engine::Time::DeltaTime());
}

// Works at any stage of initialisation. Without queues, or with queues that have no policy, the
// middle step is skipped and the bundle loads and the flag stream are still let go.
void PackageManager::Release() {
  ReleaseBundleLoads();
  if (QueueManager && QueueManager->GetPolicy()) QueueManager->GetPolicy()->Release();
  CloseDownloadedFlagStream();
}

// Configuration

int32_t PackageManager::GetSpeedLimit() const {
  return QueueManager ? QueueManager->GetSpeedLimit() : speedLimit;
}

// The value is kept here as well as passed on. Initialize hands it to the queues it makes, so a
// limit set before initialisation, or before a second one, is not lost.
void PackageManager::SetSpeedLimit(int32_t value) {
  speedLimit = value;
  if (QueueManager) QueueManager->SetSpeedLimit(value);
}

int32_t PackageManager::GetSpeed() const { return DownloadManager::GetSpeed(); }

bool PackageManager::HasFileDownloading() const {
  return QueueManager && QueueManager->HasFileDownloading();
}

// Initialisation

void PackageManager::LogCachePath() {
  Console::Log("当前缓存路径为:" + CacheDir);
  // Runs before the stored version and the flags are read. Without disk caching no folder is made.
  if (SaveToLocalDisk && !files::FolderExists(CacheDir)) files::CreateFolder(CacheDir);
}

// Builds its steps as callbacks and then picks a source. A cached copy that parses goes straight
// to onParsed, so the callback may run before this call returns; otherwise FetchVersionConfig
// brings the bytes to onBytes. Both outcomes are reported through answer, which copes with an
// empty callback.
void PackageManager::InitFromHttpConfig(Callback<void(bool)> callback, Ref<DownloadPolicy> policy,
                                        std::optional<bool> cache, std::string configName) {
  MainThreadGuard();
  LogCachePath();
  // An explicit argument wins over SaveToLocalDisk. With false the catalogue is neither read from
  // the cache nor written to it, while the version check below still follows SaveToLocalDisk.
  const bool rwCache = cache.value_or(SaveToLocalDisk);
  const std::string localVersion = GetLocalVersion();
  // A missing stored version is no change, as there is nothing to compare with. With disk saving
  // on, a stored "1.0" and a Version of "1.1" give true; a stored "" gives false.
  const bool versionChanged = SaveToLocalDisk && !localVersion.empty() && localVersion != Version;
  LoadDownloadedFlags();

  // The callbacks may outlive the manager, so they hold it weakly and test it before use. A
  // manager that is gone is answered with false.
  const Weak<PackageManager> self(this);
  const auto answer = [callback](bool ok) {
    if (const auto reply = callback) reply(ok);
  };
  const auto onFailed = [self, configName, answer](const std::string& error) {
    Console::LogError("访问远程配置失败:" + configName + "\n" +
                      (self ? self->GetVersionRequestUrl(configName) + ": " : "") + error);
    answer(false);
  };
  // Turns a parse error into an empty Ref, so that the cached copy and the downloaded bytes can
  // share it and each decide what a failure means.
  const auto parse = [configName](const std::string& bytes) -> Ref<RemoteResConfig> {
    try {
      return RemoteResConfig::From(bytes);
    } catch (const Error& error) {
      Console::LogError(fmt::format("远程配置解析失败:{}\n{}", configName, error.what()));
      return {};
    }
  };
  const auto onParsed = [self, policy, versionChanged, answer](const Ref<RemoteResConfig>& config) {
    if (!self) return answer(false);
    // Initialisation waits for HandleVersionChanged to report success, so that new queues do not
    // work on a cache that is still being cleaned. If it fails, the manager is left uninitialised
    // by this call.
    if (versionChanged) {
      self->HandleVersionChanged(config, [self, config, policy, answer](bool ok) {
        if (!ok || !self) return answer(false);
        self->Initialize(config, policy);
        answer(true);
      });
      return;
    }
    // Written even without a change. On a first run nothing was stored, and the next start needs a
    // version to compare with.
    self->SetLocalVersion(self->Version);
    self->Initialize(config, policy);
    answer(true);
  };
  const auto onBytes = [onParsed, onFailed, parse](const std::string& bytes) {
    if (const auto config = parse(bytes)) return onParsed(config);
    onFailed("the catalogue does not parse");
  };

  // A cached copy that does not parse counts as absent, or one bad body would stay for good.
  if (rwCache) {
    const std::string cached = GetVersionConfigDeskPath(configName);
    std::optional<std::string> bytes;
    if (const auto read = CustomReadFileImpl) bytes = read(cached);
    if (bytes) {
      if (const auto config = parse(*bytes)) return onParsed(config);
      Console::LogWarning("缓存的远程配置无法解析,重新下载:" + cached);
    }
  }
  // rwCache serves as the write flag here, so with a write hook set the fresh bytes replace the
  // cached copy before onBytes parses them.
  FetchVersionConfig(configName, onBytes, onFailed, rwCache);
}

// Takes the same course as InitFromHttpConfig with a catalogue already in hand. Null is refused
// before anything changes. An empty done is allowed.
void PackageManager::InitFromConfig(const Ref<RemoteResConfig>& newConfig,
                                    Ref<DownloadPolicy> policy, std::function<void(bool ok)> done) {
  if (!newConfig) Throw(ErrorKind::Argument, "the argument may not be null: config");
  MainThreadGuard();
  LogCachePath();
  // Loaded before a version change is handled, because VersionCompare asks the manager for the old
  // downloaded ids when it carries flags over to the new catalogue.
  LoadDownloadedFlags();
  const std::string localVersion = GetLocalVersion();
  if (SaveToLocalDisk && !localVersion.empty() && localVersion != Version) {
    const Weak<PackageManager> self(this);
    HandleVersionChanged(newConfig, [self, newConfig, policy, done](bool ok) {
      // A manager that went away in the meantime turns success into failure, so the next line does
      // not touch a dead one.
      ok = ok && self;
      if (ok) self->Initialize(newConfig, policy);
      if (done) done(ok);
    });
    return;
  }
  SetLocalVersion(Version);
  Initialize(newConfig, policy);
  if (done) done(true);
}

void PackageManager::Initialize(const Ref<RemoteResConfig>& newConfig, Ref<DownloadPolicy> policy) {
  initialized = true;
  AddGroupFromConfig(newConfig);
  if (QueueManager) {
    // A second initialisation replaces the queues; what ran in the old ones ends.
    QueueManager->StopAll();
    if (QueueManager->GetPolicy()) QueueManager->GetPolicy()->Release();
  }
  QueueManager = New<DownloadQueueManager>();
  // The back pointer and the policy are in place before the queue manager initialises. The stored
  // speed limit follows, so replaced queues keep the value that was set.
  QueueManager->packageManager = this;
  QueueManager->SetPolicy(policy);
  QueueManager->Initialize();
  QueueManager->SetSpeedLimit(speedLimit);
}

// Null is refused before the current catalogue is touched, so a failed call leaves the old groups
// as they were.
void PackageManager::AddGroupFromConfig(const Ref<RemoteResConfig>& newConfig) {
  if (!newConfig) Throw(ErrorKind::Argument, "the argument may not be null: config");
  config = newConfig;
  isConfigInited = true;
  // The groups of an earlier catalogue go with it.
  for (const auto& group : groupMap.Values()) group->Stop();
  groupMap.Clear();
  for (const auto& info : newConfig->Children) {
    if (groupMap.Contains(info->Name)) {
      // As the catalogue's own lookup does, the first group of a name wins.
      Console::LogWarning("重复的资源组:" + info->Name);
      continue;
    }
    auto group = New<PackageGroup>(*info);
    group->SortPriority = true;
    AddGroup(group);
  }
}

// A cached copy is handed over unparsed and within this call. InitFromHttpConfig reads the cache
// itself instead, because it must parse the copy before it accepts it.
void PackageManager::RequestVersionConfig(const std::string& configName,
                                          std::function<void(const std::string& bytes)> onSuccess,
                                          std::function<void(const std::string& error)> onFailed,
                                          bool rwCache) {
  if (rwCache) {
    if (const auto read = CustomReadFileImpl) {
      if (const auto bytes = read(GetVersionConfigDeskPath(configName))) return onSuccess(*bytes);
    }
  }
  FetchVersionConfig(configName, std::move(onSuccess), std::move(onFailed), rwCache);
}

// Goes to the network without looking in the cache, for callers that have already tried it. A
// completed request leads to one of the two callbacks, not both.
void PackageManager::FetchVersionConfig(const std::string& configName,
                                        std::function<void(const std::string& bytes)> onSuccess,
                                        std::function<void(const std::string& error)> onFailed,
                                        bool writeCache) {
  // Worked out now, since the manager may be gone when the request completes.
  const std::string cached = GetVersionConfigDeskPath(configName);
  const auto request = New<WebRequest>(GetVersionRequestUrl(configName));
  request->bounds.deadline = ConfigDeadline;
  request->bounds.followsAnnouncedSize = true;
  request->Send();
  const Weak<PackageManager> self(this);
  OnCompleted(request, [self, cached, writeCache, onSuccess, onFailed](WebRequest& done) {
    if (PackageUtils::IsNetResultError(done)) return onFailed(done.GetError());
    if (writeCache && self) {
      // The try covers the write alone. A failed write goes to onFailed although the bytes
      // arrived, while an exception from onSuccess is not mistaken for a failed write.
      try {
        if (const auto write = self->CustomWriteFileImpl) write(cached, done.GetData());
      } catch (const std::exception& error) {
        return onFailed(error.what());
      }
    }
    onSuccess(done.GetData());
  });
}

void PackageManager::RequestVersionConfigAb(
    const std::string& configName,
    std::function<void(const Ref<engine::AssetBundle>& bundle)> onSuccess,
    std::function<void(const std::string& error)> onFailed, bool rwCache) {
  const std::string cached = GetVersionConfigDeskPath(configName);
  if (rwCache) {
    if (const auto read = CustomReadLocalAssetBundleImpl) {
      if (const auto bundle = read(cached)) return onSuccess(bundle);
    }
  }
  // Shared by the block callback, which fills it, and the completion, which reads it. The callback
  // has to be set before Send, or early blocks could be missed.
  const auto received = std::make_shared<AssetDownloadHandler>();
  const auto request = New<WebRequest>(GetVersionRequestUrl(configName));
  request->bounds.deadline = ConfigDeadline;
  request->bounds.followsAnnouncedSize = true;
  request->onBlock = [received](std::string_view block) { return received->ReceiveData(block); };
  const Weak<PackageManager> self(this);
  OnCompleted(request, [self, cached, rwCache, received, onSuccess, onFailed](WebRequest& done) {
    if (PackageUtils::IsNetResultError(done)) return onFailed(done.GetError());
    Ref<engine::AssetBundle> bundle;
    try {
      // With caching, the bytes are written out and the bundle is read back from that file through
      // the hooks. Without caching, or once the manager is gone, it is loaded from memory.
      if (rwCache && self) {
        if (const auto write = self->CustomWriteFileImpl) write(cached, received->GetData());
        if (const auto read = self->CustomReadLocalAssetBundleImpl) bundle = read(cached);
      } else {
        bundle = engine::AssetBundle::LoadFromMemory(received->GetData());
      }
    } catch (const std::exception& error) {
      return onFailed(error.what());
    }
    // Bytes that are no bundle are a failure, not a success without a bundle.
    if (!bundle) return onFailed("the manifest is not a bundle: " + done.url);
    onSuccess(bundle);
  });
  request->Send();
}

// Groups

void PackageManager::AddGroup(const Ref<PackageGroup>& group) {
  if (!group) Throw(ErrorKind::Argument, "the argument may not be null: group");
  // Checked before the insert, so that if the check throws, the map stays as it was.
  group->CheckDepth(0);
  groupMap.Add(group->GetName(), group);
}

Ref<PackageGroup> PackageManager::GetGroup(std::string_view name) const {
  const Ref<PackageGroup>* found = groupMap.Find(name);
  return found ? *found : Ref<PackageGroup>();
}

// Needs at least two names. "a/b" asks the root group "a" for its child "b"; "a/b/c" hands "b/c"
// to "a", which goes on from there. "a", "/a" and "a/" give an empty Ref, so a root group itself
// is reached through GetGroup.
Ref<PackageGroup> PackageManager::GetGroupByPath(std::string_view path) const {
  const size_t slash = path.find('/');
  if (slash == std::string_view::npos || path.starts_with('/') || path.ends_with('/')) return {};
  const Ref<PackageGroup> root = GetGroup(path.substr(0, slash));
  if (!root) return {};
  // As a group does it: the last name is a child of the group that the names before it lead to.
  const std::string rest(path.substr(slash + 1));
  return rest.find('/') == std::string::npos ? root->GetGroup(rest) : root->GetGroupByPath(rest);
}

// Control

void PackageManager::StopAll() {
  ticks.clear();
  StopBundleLoads();
  for (const auto& group : groupMap.Values()) group->Stop();
  if (QueueManager) QueueManager->StopAll();
  {
    // Cleared last, so that callbacks queued by the stops above are dropped too. Other threads can
    // queue callbacks, hence the lock.
    const std::lock_guard lock(mainthreadCallbackLock_);
    mainthreadCallback.clear();
  }
}

void PackageManager::PauseAllQueue() {
  if (QueueManager) QueueManager->Pause();
}

void PackageManager::ResumeAllQueue() {
  if (QueueManager) QueueManager->Resume();
}

// The order matters: work is stopped first, then the flag stream is closed, and only then does the
// folder go, so that neither still uses files that are being deleted.
void PackageManager::ClearCache() {
  StopAll();
  CloseDownloadedFlagStream();
  {
    // The next finished download makes the flag file anew.
    const std::lock_guard lock(flagLocker);
    if (downloadedFlag) downloadedFlag->Clear();
  }
  // The test for an empty path keeps DeleteFolder from being called without a folder name.
  if (SaveToLocalDisk && !CacheDir.empty()) {
    Console::Log("清理本地资源");
    files::DeleteFolder(CacheDir);
  }
}

std::string PackageManager::GetDebugInfo() const {
  if (!QueueManager) return {};
  DebugInfoCollector collector;
  QueueManager->WriteDebugInfo(collector);
  return collector.ToString();
}

// A request made before Initialize is dropped without an error, as there is no queue to take it.
// The same holds for the four calls below.
void PackageManager::StartRequest(const Ref<PackageDownloadHandlerProxy>& proxy) {
  if (QueueManager) QueueManager->StartRequest(proxy);
}

void PackageManager::PauseRequest(const Ref<PackageDownloadHandlerProxy>& proxy) {
  if (QueueManager) QueueManager->PauseRequest(proxy);
}

void PackageManager::ResumeRequest(const Ref<PackageDownloadHandlerProxy>& proxy) {
  if (QueueManager) QueueManager->ResumeRequest(proxy);
}

void PackageManager::StopRequest(const Ref<PackageDownloadHandlerProxy>& proxy) {
  if (QueueManager) QueueManager->StopRequest(proxy);
}

void PackageManager::ChangeResquest(const Ref<PackageDownloadHandlerProxy>& proxy) {
  if (QueueManager) QueueManager->ChangeResquest(proxy);
}

}  // namespace ostrel::packages
