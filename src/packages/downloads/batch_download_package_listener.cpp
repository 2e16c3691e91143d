/*
 * Keeps the running totals of a group of package downloads. Add subscribes to a proxy and raises
 * the totals, OnStart and OnStop keep the list of running handlers, and OnSuccess moves a
 * package's bytes from that list to the finished sum. CompleteIfDone runs the callbacks when the
 * finished count reaches TotalCount. lock_ guards the proxy map and the running list, while the
 * counters are atomics. Start enters the manager's tick list, from which Tick hands out progress
 * and speed.
 */
#include "packages/downloads/batch_download_package_listener.h"

#include <algorithm>

#include "engine/scene/console.h"
#include "packages/catalog/remote_res_config.h"
#include "packages/downloads/package_download_handler.h"
#include "reflect/type_builder.h"

namespace ostrel::packages {

BatchDownloadPackageListener::BatchDownloadPackageListener(std::string name)
    : Name(std::move(name)) {}

BatchDownloadPackageListener::~BatchDownloadPackageListener() = default;

int64_t BatchDownloadPackageListener::GetDownloadedLength() const {
  // lock_ is not mutable, so a const getter has to cast to take it.
  auto& self = const_cast<BatchDownloadPackageListener&>(*this);
  std::lock_guard lock(self.lock_);
  int64_t length = downloadedLength;
  // Two finished packages of 100 bytes each and a running one with 30 received give 230.
  for (const auto& handler : downloading) length += handler->GetDownloadedLength();
  return length;
}

float BatchDownloadPackageListener::GetProgress() const {
  const int64_t total = totalDonwloadLength;
  if (total == 0) return 0;
  // Divided as doubles, since a float cannot hold every byte count above 16777216.
  return static_cast<float>(static_cast<double>(GetDownloadedLength()) /
                            static_cast<double>(total));
}

int32_t BatchDownloadPackageListener::GetDownloadSpeed() const { return speedInvoker.GetSpeed(); }

void BatchDownloadPackageListener::Add(const Ref<PackageDownloadHandlerProxy>& proxy) {
  const auto& package = proxy->GetPackage();
  if (!package) return;
  {
    std::lock_guard lock(lock_);
    // A repeated path returns before the totals grow and before a second subscription, so that one
    // success matches one count.
    if (proxyDict.Contains(package->Path)) return;
    proxyDict.Set(package->Path, proxy);
  }
  ++TotalCount;
  progresschanged = true;
  totalDonwloadLength += package->Size;
  // Subscribed last, so that the totals already include the package when its first event comes,
  // and outside lock_, because the proxy takes a lock of its own.
  proxy->AddReceiver(Ref<IPackageDownloadReceiver>(this));
}

void BatchDownloadPackageListener::Unsubscribe(const Ref<PackageDownloadHandlerProxy>& proxy) {
  proxy->RemoveReceiver(Ref<IPackageDownloadReceiver>(this));
}

void BatchDownloadPackageListener::OnStart(PackageDownloadHandler& handler) {
  std::lock_guard lock(lock_);
  downloading.emplace_back(&handler);
}

void BatchDownloadPackageListener::OnStop(PackageDownloadHandler& handler) {
  std::lock_guard lock(lock_);
  const auto found = std::ranges::find(downloading, Ref(&handler));
  if (found != downloading.end()) downloading.erase(found);
}

void BatchDownloadPackageListener::OnReceiveData(PackageDownloadHandler&, uint64_t length,
                                                 bool isCachedData) {
  progresschanged = true;
  if (!isCachedData) speedInvoker.AddLength(static_cast<int64_t>(length));
}

void BatchDownloadPackageListener::OnSuccess(PackageDownloadHandler& handler) {
  const auto& package = handler.GetPackage();
  if (!package) return;
  downloadedLength += package->Size;
  Ref<PackageDownloadHandlerProxy> proxy;
  {
    std::lock_guard lock(lock_);
    if (const auto* found = proxyDict.Find(package->Path)) {
      proxy = *found;
      proxyDict.Remove(package->Path);
      // No OnStop follows for this proxy once it is unsubscribed below, so the handler has to
      // leave the running list here. Otherwise its bytes would stay counted twice.
      const auto running = std::ranges::find(downloading, Ref(&handler));
      if (running != downloading.end()) downloading.erase(running);
    }
  }
  if (proxy) Unsubscribe(proxy);
  // The result of the increment itself is passed on, so that two successes on different threads
  // cannot both see the final count.
  CompleteIfDone(++downloadedCount);
}

void BatchDownloadPackageListener::Withdraw(const Ref<PackageDownloadHandlerProxy>& proxy) {
  const auto& package = proxy->GetPackage();
  if (!package) return;
  {
    std::lock_guard lock(lock_);
    const auto* found = proxyDict.Find(package->Path);
    // Add keeps the first proxy of a path, and a finished package has already left the map. In
    // both cases this proxy holds no share of the totals.
    if (!found || *found != proxy) return;
    proxyDict.Remove(package->Path);
    std::erase_if(downloading, [&](const auto& handler) {
      return handler->GetPackage() && handler->GetPackage()->Path == package->Path;
    });
  }
  Unsubscribe(proxy);
  totalDonwloadLength -= package->Size;
  progresschanged = true;
  const int32_t left = --TotalCount;
  // Taking out the last package ends the batch without a callback. Otherwise the rest may all be
  // finished: with 2 of 3 done, withdrawing the third leaves 2 of 2 and completes the batch.
  if (left > 0) CompleteIfDone(downloadedCount);
}

void BatchDownloadPackageListener::CompleteIfDone(int32_t finished) {
  if (finished != TotalCount) return;
  // A listener that was not stopped stays on the tick list after its batch is done.
  if (autoCompleted && isStoped) {
    speedInvoker.Reset();
    if (const auto manager = PackageManager::Instance()) manager->RemoveTick(Ref<ITick>(this));
  }
  if (auto changed = OnProgressChanged_) engine::Guarded([&] { changed(); });
  if (auto completed = OnCompleted) engine::Guarded([&] { completed(); });
  // Comes after the callbacks, which can still read the finished numbers. With autoCompleted the
  // totals stay, and a later Add counts on from them.
  if (!autoCompleted) ResetTotals();
}

void BatchDownloadPackageListener::ResetTotals() {
  totalDonwloadLength = 0;
  downloadedLength = 0;
  downloadedCount = 0;
  TotalCount = 0;
}

void BatchDownloadPackageListener::Tick() {
  // Read and cleared in one step: many data events between two ticks give one callback, and a
  // change that arrives during the callback is reported at the next tick.
  if (progresschanged.exchange(false)) {
    if (auto changed = OnProgressChanged_) changed();
  }
  speedInvoker.Tick([this](int speed) {
    if (auto changed = OnSpeedChanged) changed(speed);
  });
}

void BatchDownloadPackageListener::Start() {
  isStoped = false;
  if (const auto manager = PackageManager::Instance()) manager->AddTick(Ref<ITick>(this));
}

// Ticking goes on after this. Only a completion that finds this flag together with autoCompleted
// leaves the tick list.
void BatchDownloadPackageListener::Stop() { isStoped = true; }

void BatchDownloadPackageListener::Clear() {
  std::vector<Ref<PackageDownloadHandlerProxy>> proxies;
  {
    std::lock_guard lock(lock_);
    // Copied out, so that the unsubscribing below runs without the lock.
    proxies = proxyDict.Values();
    proxyDict.Clear();
  }
  for (const auto& proxy : proxies) Unsubscribe(proxy);
  ResetTotals();
  progresschanged = false;
  speedInvoker.Reset();
}

void BatchDownloadPackageListener::Describe(TypeBuilder<BatchDownloadPackageListener>& type) {
  type.Constructor<std::string>()
      .Implements<IPackageDownloadReceiver>()
      .Property("Name", &BatchDownloadPackageListener::GetName,
                &BatchDownloadPackageListener::SetName)
      .Property("TotalCount", &BatchDownloadPackageListener::GetTotalCount,
                &BatchDownloadPackageListener::SetTotalCount)
      .Property("DownloadedCount", &BatchDownloadPackageListener::GetDownloadedCount)
      .Property("TotalDonwloadLength", &BatchDownloadPackageListener::GetTotalDonwloadLength)
      .Property("DownloadedLength", &BatchDownloadPackageListener::GetDownloadedLength)
      .Property("Progress", &BatchDownloadPackageListener::GetProgress)
      .Property("DownloadSpeed", &BatchDownloadPackageListener::GetDownloadSpeed)
      .Field("autoCompleted", &BatchDownloadPackageListener::autoCompleted)
      .Field("OnSpeedChanged", &BatchDownloadPackageListener::OnSpeedChanged)
      .Field("OnProgressChanged", &BatchDownloadPackageListener::OnProgressChanged_)
      .Field("OnCompleted", &BatchDownloadPackageListener::OnCompleted)
      .Method("Add", &BatchDownloadPackageListener::Add)
      .Method("Start", &BatchDownloadPackageListener::Start)
      .Method("Stop", &BatchDownloadPackageListener::Stop)
      .Method("Clear", &BatchDownloadPackageListener::Clear)
      .Method("Tick", &BatchDownloadPackageListener::Tick);
}

}  // namespace ostrel::packages
