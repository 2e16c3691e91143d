// The package manager's road from a bundle request of the resource manager to a package download
// in the load queue, and from there to a loaded bundle. All of it runs on the main thread.

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "base/files.h"
#include "base/url.h"
#include "engine/assets/asset_bundle.h"
#include "engine/device/web_request.h"
#include "engine/scene/console.h"
#include "engine/scene/game_time.h"
#include "packages/collections/simple_object_pool.h"
#include "packages/download/download_result.h"
#include "packages/downloads/batch_download_package_listener.h"
#include "packages/downloads/download_complete_listener.h"
#include "packages/downloads/package_download_handler.h"
#include "packages/manager/package_manager.h"
#include "packages/queues/download_policy.h"
#include "packages/queues/download_queue_manager.h"

namespace ostrel::packages {

using engine::AssetBundle;
using engine::Console;
using ProxyPool = SimpleObjectPool<PackageDownloadHandlerProxy>;
using ListenerPool = SimpleObjectPool<DownloadCompleteListener>;

// Two kinds of key are in play. Callbacks wait in loadAbCallbacks under the bundle path, while the
// proxy and the listener of a download are registered under the package path, because one package
// can serve several bundles; the listener's WaitLoadAbPathList joins the two. When a download
// ends, OnSuccess or OnFailed defers its work through MainThreadDelayInvoke and checks the Entry
// again before touching anything, since the request may have been withdrawn in between.
struct BundleLoads {
  using Manager = PackageManager;

  /// What a deferred step needs to know that its request is still the registered one. It holds
  /// neither the proxy nor the listener, whose own callbacks carry it.
  struct Entry {
    std::string packagePath;
    Weak<PackageDownloadHandlerProxy> proxyHandle;
    Weak<DownloadCompleteListener> listenerHandle;
    // Listeners are pooled, so the same object can be registered again under the same path; the
    // number taken at registration sets the two uses apart where comparing pointers could not.
    uint64_t generation = 0;
    Ref<PackageInfo> package;

    // A true result also means that the listener is alive, and the proxy is registered and removed
    // in the same steps, so callers go on to use both without a null check.
    bool IsCurrent(const Manager& manager) const {
      const auto* registered = manager.downloadingAbPackageListener.Find(packagePath);
      return registered && *registered == listenerHandle &&
             (*registered)->Generation() == generation;
    }
    Ref<PackageDownloadHandlerProxy> proxy() const { return proxyHandle.Lock(); }
    Ref<DownloadCompleteListener> listener() const { return listenerHandle.Lock(); }
  };

  static float Now() {
    // 0 means that no wave runs, so a wave that begins at 0 starts a hair later.
    return std::max(engine::Time::RealtimeSinceStartup(), std::numeric_limits<float>::min());
  }

  // The flag on the listener makes a repeated call harmless. Only the step from 0 to 1 sets the
  // clock: a second download raises the count to 2 and leaves the time, so the timeout is measured
  // from the start of the wave and not from its latest member.
  static void CountIn(Manager& manager, DownloadCompleteListener& listener) {
    if (listener.countedInWait) return;
    listener.countedInWait = true;
    if (manager.waitLoadCount++ == 0) manager.firstTriggerLoadTime = Now();
  }

  static void CountOut(Manager& manager, DownloadCompleteListener& listener) {
    if (!listener.countedInWait) return;
    listener.countedInWait = false;
    // The last download out ends the wave. Setting the count back to 0 matters because CountIn
    // starts the clock only when it finds exactly 0.
    if (--manager.waitLoadCount <= 0) {
      manager.waitLoadCount = 0;
      manager.firstTriggerLoadTime = 0;
    }
  }

  // The list is moved out and its entry removed before any callback runs, so a callback that asks
  // for the same path again starts a new entry instead of growing the list being walked.
  static std::vector<Manager::BundleReceiver> TakeCallbacks(Manager& manager,
                                                            const std::string& path) {
    std::vector<Manager::BundleReceiver> callbacks;
    if (auto* waiting = manager.loadAbCallbacks.Find(path)) {
      callbacks = std::move(*waiting);
      manager.loadAbCallbacks.Remove(path);
    }
    return callbacks;
  }

  /// Hands the bundle, or none, to every callback that waits for the path.
  static void Answer(Manager& manager, const std::string& path, const Ref<AssetBundle>& bundle) {
    // A path that was answered or withdrawn already has no entry left, so a late result is logged
    // and reaches nobody twice.
    if (!manager.loadAbCallbacks.Contains(path)) {
      Console::LogError("ab:[" + path + "] has no waiting callback");
      return;
    }
    for (const auto& callback : TakeCallbacks(manager, path)) {
      if (callback) engine::Guarded([&] { callback(bundle); });
    }
  }

  // Removing the listener's entry makes IsCurrent false for any step of this download still
  // queued; only then do the objects go back to their pools, where another package may take them.
  static void Forget(Manager& manager, const Entry& entry) {
    manager.downloadingAbPacakgeProxy.Remove(entry.packagePath);
    manager.downloadingAbPackageListener.Remove(entry.packagePath);
    ProxyPool::Global().Recycle(entry.proxy());
    ListenerPool::Global().Recycle(entry.listener());
  }

  // The result of Remove is the once-only check: if the entry is gone, for instance after
  // ReleaseBundleLoads, the completion hook is not called.
  static void FinishNotReady(Manager& manager, const Entry& entry) {
    if (!manager.notReadyAssetLoadingDict.Remove(entry.packagePath)) return;
    if (auto completed = manager.OnLoadNotReadyAssetCompleted) completed(entry.package);
  }

  static void OnSuccess(Manager& manager, const Entry& entry) {
    const auto proxy = entry.proxy();
    // Read now and held by the deferred step, because Forget recycles the proxy before the bundle
    // is handed out.
    const Ref<AssetBundle> bundle = proxy ? proxy->assetBundle : nullptr;
    manager.MainThreadDelayInvoke([self = Weak<Manager>(&manager), entry, bundle] {
      const auto manager = self.Lock();
      if (!manager || !entry.IsCurrent(*manager)) return;
      CountOut(*manager, *entry.listener());
      // A copy, since Forget gives the listener back to the pool while the paths are still needed.
      const auto waiting = entry.listener()->WaitLoadAbPathList;
      // Done before the paths are answered, so a callback that requests this package again
      // registers a new download instead of joining the finished one.
      Forget(*manager, entry);
      // A bundle goes straight to the callbacks of each waiting path; with none, LoadAssetBundle
      // loads each path through the hook, the disk or the server.
      for (const auto& path : waiting) manager->LoadAssetBundle(path, bundle);
      FinishNotReady(*manager, entry);
    });
  }

  static void OnFailed(Manager& manager, const Entry& entry, int32_t code,
                       const std::string& message) {
    manager.MainThreadDelayInvoke([self = Weak<Manager>(&manager), entry, code, message] {
      const auto manager = self.Lock();
      if (!manager || !entry.IsCurrent(*manager)) return;
      // A failed download leaves the wave at once, so the time spent waiting for a retry does not
      // count towards the timeout; Retry counts it in again.
      CountOut(*manager, *entry.listener());
      // With a handler set, the download stays registered and its callbacks stay unanswered.
      // Further requests for the package join its list and wait for the same retry.
      if (auto failed = manager->OnDownloadABPackageFailed) {
        failed(entry.packagePath, code, message, Retry(*manager, entry));
        return;
      }
      manager->downloadingAbPacakgeProxy.Remove(entry.packagePath);
      const auto waiting = entry.listener()->WaitLoadAbPathList;
      for (const auto& path : waiting) {
        Console::LogError(
            fmt::format("请求加载资源失败:{0}\nErroCode:{1}\n{2}", path, code, message));
      }
      // Nobody can retry it: the waiting loads get no bundle, and a later request starts afresh.
      manager->downloadingAbPackageListener.Remove(entry.packagePath);
      manager->notReadyAssetLoadingDict.Remove(entry.packagePath);
      ProxyPool::Global().Recycle(entry.proxy());
      ListenerPool::Global().Recycle(entry.listener());
      for (const auto& path : waiting) {
        // A callback run earlier in this loop may have cleared the rest, for example through
        // StopBundleLoads; the check skips such paths without an error line.
        if (manager->loadAbCallbacks.Contains(path)) Answer(*manager, path, nullptr);
      }
    });
  }

  /// Counts the download in again and starts its proxy at the next drain. Used at most once, and
  /// not at all once the request was withdrawn or everything was stopped.
  static Callback<void()> Retry(Manager& manager, const Entry& entry) {
    // Shared, so that copies of the returned callback count as one and a second call through any
    // of them does nothing.
    auto used = std::make_shared<bool>(false);
    return [self = Weak<Manager>(&manager), entry, used] {
      const auto manager = self.Lock();
      if (!manager || *used || !entry.IsCurrent(*manager)) return;
      *used = true;
      CountIn(*manager, *entry.listener());
      manager->MainThreadDelayInvoke([self, entry] {
        const auto manager = self.Lock();
        // Checked a second time because the request can be withdrawn between the retry and the
        // drain; TryCancleLoadAssetBundle then takes it out of the count again.
        if (manager && entry.IsCurrent(*manager)) entry.proxy()->Start();
      });
    };
  }

  static Ref<DownloadQueue> LoadQueue(const Manager& manager) {
    const auto& queues = manager.GetQueueManager();
    if (!queues || !queues->GetPolicy()) {
      throw std::logic_error("PackageManager.Initialize must run before a bundle is downloaded");
    }
    return queues->GetPolicy()->GetLoadQueue();
  }

  static void LoadFromDisk(Manager& manager, const std::string& path) {
    const auto file = manager.ConfinedDiskPath(path);
    // A path that does not resolve inside the cache is still answered, with none, so that its
    // callers do not wait for ever.
    if (!file) {
      Console::LogError("ab:[" + path + "] is not a path inside the cache");
      Answer(manager, path, nullptr);
      return;
    }
    const auto request = AssetBundle::LoadFromFileAsync(*file, manager.LoadAssetBundleOffset);
    request->WhenDone([self = Weak<Manager>(&manager), path, request] {
      const auto manager = self.Lock();
      if (!manager) return;
      // Starts as none, so if the guarded read below yields nothing the callbacks are still
      // answered.
      Ref<AssetBundle> bundle;
      engine::Guarded([&] { bundle = request->GetBundle(); });
      Answer(*manager, path, bundle);
    });
  }

  static void LoadFromServer(Manager& manager, const std::string& path) {
    const std::string url = manager.GetPackageRequestUrl(path);
    // The bundle carries scripts: it comes from the content server, never from a local file.
    if (!IsHttpAddress(url)) {
      // A plain web request refuses the address, and fails in a later frame like any other, so
      // that a hook that retries at once does not spin inside one frame.
      const auto refused = engine::WebRequest::Get(url);
      refused->WhenDone([self = Weak<Manager>(&manager), path, url, refused] {
        if (const auto manager = self.Lock()) {
          FailFromServer(*manager, path, url + ": " + refused->GetError());
        }
      });
      return;
    }
    const auto request = AssetBundle::LoadFromAddress(url);
    request->WhenDone([self = Weak<Manager>(&manager), path, url, request] {
      const auto manager = self.Lock();
      if (!manager) return;
      if (const auto bundle = request->GetBundle()) {
        Answer(*manager, path, bundle);
        return;
      }
      // The message names the address, which the handler's log line shows beside the path.
      FailFromServer(*manager, path, url + ": " + request->GetError());
    });
  }

  static void FailFromServer(Manager& manager, const std::string& path, const std::string& error) {
    if (auto failed = manager.OnDownloadABPackageFailed) {
      // The callbacks stay in loadAbCallbacks while the handler holds this retry, so a later
      // success answers them all, including those that joined meanwhile.
      const Callback<void()> retry = [self = Weak<Manager>(&manager), path] {
        if (const auto manager = self.Lock()) LoadFromServer(*manager, path);
      };
      failed(path, DownloadErrorCode::NetError, error, retry);
      return;
    }
    Answer(manager, path, nullptr);
  }
};

// Has to run before the first download, because DownloadAssetBundlePackage uses the listener
// without a null check.
void PackageManager::InitBundleLoads() {
  LoadingAssetBundlesListener = New<BatchDownloadPackageListener>("LoadingAssetBundles");
  LoadingAssetBundlesListener->autoCompleted = false;
  LoadingAssetBundlesListener->Start();
}

// Milder than StopBundleLoads: registered downloads and waiting callbacks stay, so loads under way
// can still be answered.
void PackageManager::ReleaseBundleLoads() {
  notReadyAssetLoadingDict.Clear();
  if (LoadingAssetBundlesListener) LoadingAssetBundlesListener->Stop();
}

// Waiting callbacks are dropped without being called. Emptying the listener map makes IsCurrent
// false, so deferred steps and retries from before do nothing, and the count and clock return to
// their state before a wave.
void PackageManager::StopBundleLoads() {
  if (LoadingAssetBundlesListener) {
    LoadingAssetBundlesListener->Stop();
    LoadingAssetBundlesListener->Clear();
  }
  loadSampleDic.Clear();
  loadAbCallbacks.Clear();
  downloadingAbPackageListener.Clear();
  downloadingAbPacakgeProxy.Clear();
  notReadyAssetLoadingDict.Clear();
  waitLoadCount = 0;
  firstTriggerLoadTime = 0;
}

void PackageManager::CheckLoadTimeout() {
  if (firstTriggerLoadTime <= 0) return;
  if (engine::Time::RealtimeSinceStartup() - firstTriggerLoadTime < LoadABTimeoutTime) return;
  // Cleared before the hook runs, so the timeout is raised once in a wave; the clock starts again
  // only after the count has fallen to 0 and risen. With a LoadABTimeoutTime of 10 and a wave
  // begun at 5, the hook runs at the first check from 15 on.
  firstTriggerLoadTime = 0;
  if (auto timeout = LoadABTimeout) timeout();
}

bool PackageManager::TryLoadAssetBundle(const std::string& bundlePath,
                                        const BundleReceiver& callback) {
  const auto package = GetPackageByPath(bundlePath);
  // False means that no package holds the path and that the callback was not kept, so the caller
  // has to answer it.
  if (!package) return false;
  // A load of this path is under way already, so the callback only joins it and no second load
  // begins.
  if (auto* waiting = loadAbCallbacks.Find(bundlePath)) {
    waiting->push_back(callback);
    return true;
  }
  // Registered before any load starts, because the hook or the loader may answer at once and
  // Answer looks for this entry.
  loadAbCallbacks.Set(bundlePath, {callback});
  if (!SaveToLocalDisk) {
    if (auto hook = OnLoadImpl) {
      hook(bundlePath, [self = Weak<PackageManager>(this), bundlePath,
                        package](const Ref<engine::AssetBundle>& bundle) {
        const auto manager = self.Lock();
        // The request may have been cancelled or stopped while the hook was working; without this
        // check a result of none would start a download that nobody waits for.
        if (!manager || !manager->loadAbCallbacks.Contains(bundlePath)) return;
        if (bundle) {
          BundleLoads::Answer(*manager, bundlePath, bundle);
        } else {
          manager->DownloadAssetBundlePackage(package, bundlePath);
        }
      });
      return true;
    }
  }
  if (IsDownloaded(package)) {
    // Passing no bundle tells LoadAssetBundle to fetch it itself, here without a download in the
    // queue.
    LoadAssetBundle(bundlePath, nullptr);
  } else {
    DownloadAssetBundlePackage(package, bundlePath);
  }
  return true;
}

void PackageManager::DownloadAssetBundlePackage(const Ref<PackageInfo>& package,
                                                const std::string& bundlePath) {
  // One download serves the whole package. If bundles a and b lie in the same package, the second
  // request only extends the list to a and b, and a path listed already is not added again.
  if (const auto* existing = downloadingAbPackageListener.Find(package->Path)) {
    auto& waiting = (*existing)->WaitLoadAbPathList;
    if (std::ranges::find(waiting, bundlePath) == waiting.end()) waiting.push_back(bundlePath);
    return;
  }
  // Fetched before anything is spawned or registered, so that if LoadQueue throws, no
  // half-registered download stays behind under the package path.
  const auto queue = BundleLoads::LoadQueue(*this);
  const auto proxy = ProxyPool::Global().Spwan();
  proxy->SetPackage(package);
  proxy->SetExpectQueue(queue);
  proxy->isLoadRequest = true;
  downloadingAbPacakgeProxy.Set(package->Path, proxy);

  const auto listener = ListenerPool::Global().Spwan();
  listener->WaitLoadAbPathList.push_back(bundlePath);
  downloadingAbPackageListener.Set(package->Path, listener);
  BundleLoads::CountIn(*this, *listener);
  // Built from weak handles, so the listener's own callbacks can carry it without keeping the
  // listener alive.
  const BundleLoads::Entry entry{package->Path, proxy, listener, listener->Generation(), package};
  const Weak<PackageManager> self(this);
  listener->OnSuccess_ = [self, entry] {
    if (const auto manager = self.Lock()) BundleLoads::OnSuccess(*manager, entry);
  };
  listener->OnFailed_ = [self, entry](int32_t code, const std::string& message) {
    if (const auto manager = self.Lock()) BundleLoads::OnFailed(*manager, entry, code, message);
  };
  // The receiver and the batches are attached before the proxy starts, so that none of them misses
  // an early event.
  proxy->AddReceiver(Ref<IPackageDownloadReceiver>(listener));

  LoadingAssetBundlesListener->Add(proxy);
  for (const auto& [name, sampler] : loadSampleDic) sampler->Add(proxy);
  proxy->Start();

  notReadyAssetLoadingDict.Set(package->Path, package);
  if (auto notReady = OnLoadNotReadyAsset) {
    // Starting a proxy that runs already changes nothing.
    notReady(package, [self, entry] {
      const auto manager = self.Lock();
      if (manager && entry.IsCurrent(*manager)) entry.proxy()->Start();
    });
  } else {
    proxy->Start();
  }
}

void PackageManager::LoadAssetBundle(const std::string& path,
                                     const Ref<engine::AssetBundle>& bundle) {
  if (bundle) {
    engine::Guarded([&] { BundleLoads::Answer(*this, path, bundle); });
    return;
  }
  if (auto hook = OnLoadImpl) {
    // The callbacks leave the map before the hook runs and belong to its answer from then on: a
    // new request for the path starts a load of its own, and a cancel no longer reaches them.
    auto callbacks = BundleLoads::TakeCallbacks(*this, path);
    hook(path, [callbacks](const Ref<engine::AssetBundle>& loaded) {
      for (const auto& callback : callbacks) {
        if (callback) engine::Guarded([&] { callback(loaded); });
      }
    });
    return;
  }
  if (SaveToLocalDisk) {
    BundleLoads::LoadFromDisk(*this, path);
  } else {
    BundleLoads::LoadFromServer(*this, path);
  }
}

// Works only while the package has a registered download, which includes a failed one that waits
// for its retry.
void PackageManager::TryCancleLoadAssetBundle(const std::string& bundlePath) {
  const auto package = GetPackageByPath(bundlePath);
  if (!package) return;
  const auto* found = downloadingAbPackageListener.Find(package->Path);
  if (!found) return;
  // Holds the listener beyond the removal of its map entry, as it is still needed for the count
  // and the pool.
  const auto listener = *found;
  auto& waiting = listener->WaitLoadAbPathList;
  const auto position = std::ranges::find(waiting, bundlePath);
  const bool removed = position != waiting.end();
  if (removed) waiting.erase(position);
  loadAbCallbacks.Remove(bundlePath);
  const auto* proxyEntry = downloadingAbPacakgeProxy.Find(package->Path);
  // Other bundles may still need the package. With a and b waiting, cancelling a only shortens the
  // list; cancelling b then empties it and stops the download.
  if (!removed || !waiting.empty() || !proxyEntry) return;
  const auto proxy = *proxyEntry;
  notReadyAssetLoadingDict.Remove(package->Path);
  downloadingAbPacakgeProxy.Remove(package->Path);
  // Unregistered before Stop, so anything the stopping proxy still reports fails the IsCurrent
  // check.
  downloadingAbPackageListener.Remove(package->Path);
  // A withdrawn download no longer holds the wave or the batches open; one that had failed has
  // left the count already.
  BundleLoads::CountOut(*this, *listener);
  LoadingAssetBundlesListener->Withdraw(proxy);
  for (const auto& [name, sampler] : loadSampleDic) sampler->Withdraw(proxy);
  proxy->Stop();
  ProxyPool::Global().Recycle(proxy);
  ListenerPool::Global().Recycle(listener);
}

// A sampler gathers only downloads that begin after it, since they are added as they are
// registered. A name in use returns the running sampler, so nested callers share one.
Ref<BatchDownloadPackageListener> PackageManager::BeginSampleLoadAbs(const std::string& name) {
  if (const auto* existing = loadSampleDic.Find(name)) return *existing;
  auto sampler = New<BatchDownloadPackageListener>(name);
  sampler->autoCompleted = true;
  sampler->Start();
  loadSampleDic.Set(name, sampler);
  return sampler;
}

void PackageManager::EndSampleLoadAbs(const std::string& name) {
  const auto* existing = loadSampleDic.Find(name);
  if (!existing) return;
  // Keeps the sampler alive after its entry is removed, so it can still be stopped; an unknown
  // name is ignored.
  const auto sampler = *existing;
  loadSampleDic.Remove(name);
  sampler->Stop();
}

}  // namespace ostrel::packages
