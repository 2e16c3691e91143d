/*
 * Each request from a requester's proxy is resolved to one handler per package, looked up or made
 * in a map, and the policy then picks the queue that runs it. The last proxy to leave stops the
 * download. A finished handler leaves the map at once but goes back to the pool only in Tick,
 * which also drives the policy, the root limiter and the dispatch of the queues. Initialize should
 * come before the first request, since without a policy no queue is found and nothing is queued.
 */
#include "packages/queues/download_queue_manager.h"

#include <fmt/format.h>

#include <stdexcept>

#include "packages/catalog/remote_res_config.h"
#include "packages/collections/simple_object_pool.h"
#include "packages/debug_info_collector.h"
#include "packages/download/speed_limiter.h"
#include "packages/downloads/package_download_handler.h"
#include "packages/manager/package_manager.h"
#include "packages/queues/download_policy.h"
#include "packages/queues/download_queue.h"
#include "reflect/type_builder.h"

namespace ostrel::packages {

// Defined here so that the header needs neither the pool template nor the handler type.
struct DownloadQueueManager::Pool {
  // The factory keeps only a weak reference, so pooled handlers do not hold the package manager
  // alive.
  explicit Pool(Weak<PackageManager> manager)
      : handlers(5, [manager] { return New<PackageDownloadHandler>(manager); }) {}

  SimpleObjectPool<PackageDownloadHandler> handlers;
};

// The pool's factory copies packageManager, which is initialised first because the class declares
// it before the pool. Swapping those two members would hand the factory an unset reference.
DownloadQueueManager::DownloadQueueManager()
    : packageManager(PackageManager::Instance()),
      packageDownloadHandlerPool(std::make_unique<Pool>(packageManager)),
      SpeedLimiter_(New<SpeedLimiter>()) {}

// Defaulted here, not in the header, because destroying the unique_ptr needs the complete Pool
// type.
DownloadQueueManager::~DownloadQueueManager() = default;

// Does nothing once the package manager is gone.
void DownloadQueueManager::MainThreadGuard() const {
  if (const auto manager = packageManager.Lock()) manager->MainThreadGuard();
}

// The three queues are in place before Policy->Initialize runs, so the policy can use them there.
void DownloadQueueManager::Initialize() {
  // A policy that is to replace the default has to be set before this point: here it is given its
  // manager and its queues, while SetPolicy only stores it.
  if (!Policy) Policy = New<DefaultDownloadPolicy>();
  Policy->queueManager = this;
  Policy->packageManager = packageManager;
  Policy->SetLoadQueue(CreateDownloadQueue());
  Policy->SetNormalQueue(CreateDownloadQueue());
  Policy->SetSilentQueue(CreateDownloadQueue());
  Policy->Initialize();
}

void DownloadQueueManager::Release() {
  if (Policy) Policy->Release();
}

// A queue the requester chose itself is kept. Callers run this before they ask the policy for a
// queue.
void DownloadQueueManager::DefaultQueue(PackageDownloadHandlerProxy& proxy) {
  if (!proxy.GetExpectQueue() && Policy) proxy.SetExpectQueue(Policy->GetNormalQueue());
}

// Null when there is no policy, so callers test the result before using it.
Ref<DownloadQueue> DownloadQueueManager::QueueFor(const PackageDownloadHandler& handler) {
  return Policy ? Policy->GetCurrentDownloadQueue(handler) : nullptr;
}

void DownloadQueueManager::StartRequest(const Ref<PackageDownloadHandlerProxy>& proxy) {
  MainThreadGuard();
  DefaultQueue(*proxy);
  // Two requesters of one package get the same handler, which then carries both proxies. A proxy
  // without a package throws here, before anything is registered.
  const auto handler = GeOrCreateDownloadHandler(proxy->GetPackage(), true);
  // Added before the policy is asked, so that its choice of queue can take this requester into
  // account.
  handler->AddProxy(proxy);
  if (const auto queue = QueueFor(*handler)) {
    queue->AddToQueue(handler);
    queue->DispatchDownloadTask();
  }
}

void DownloadQueueManager::PauseRequest(const Ref<PackageDownloadHandlerProxy>& proxy) {
  MainThreadGuard();
  DefaultQueue(*proxy);
  const auto& package = proxy->GetPackage();
  const auto handler = package ? FindDownloadHandler(*package) : nullptr;
  if (!handler) return;
  // The queue receives the shared handler, not the proxy, so the pause is not limited to this one
  // requester.
  if (const auto queue = QueueFor(*handler)) queue->PauseRequest(handler);
}

void DownloadQueueManager::ResumeRequest(const Ref<PackageDownloadHandlerProxy>& proxy) {
  MainThreadGuard();
  DefaultQueue(*proxy);
  const auto& package = proxy->GetPackage();
  const auto handler = package ? FindDownloadHandler(*package) : nullptr;
  if (!handler) return;
  if (const auto queue = QueueFor(*handler)) queue->ResumeRequest(handler);
}

// Withdraws one requester, not the download. With two proxies on a handler, the first stop leaves
// a count of 1 and the queue is only told of a change; the second leaves 0 and the download is
// stopped.
void DownloadQueueManager::StopRequest(const Ref<PackageDownloadHandlerProxy>& proxy) {
  const auto& package = proxy->GetPackage();
  const auto handler = package ? FindDownloadHandler(*package) : nullptr;
  if (!handler) return;
  handler->RemoveProxy(proxy);
  ChangeDownloadHandler(handler);
}

void DownloadQueueManager::ChangeResquest(const Ref<PackageDownloadHandlerProxy>& proxy) {
  MainThreadGuard();
  DefaultQueue(*proxy);
  const auto& package = proxy->GetPackage();
  ChangeDownloadHandler(package ? FindDownloadHandler(*package) : nullptr);
}

void DownloadQueueManager::ChangeDownloadHandler(
    const Ref<PackageDownloadHandler>& downloadHandler) {
  if (!downloadHandler) return;
  if (downloadHandler->ProxyCount() > 0) {
    if (const auto queue = QueueFor(*downloadHandler)) queue->ChangeResquest(downloadHandler);
    return;
  }
  // Uses the queue the handler is in, not the one the policy would choose now, since only the
  // former can let go of it.
  if (const auto queue = downloadHandler->currentDownloadQueue.Lock()) {
    queue->StopRequest(downloadHandler);
  } else {
    // In no queue, so none would report the end; the handler is retired directly.
    OnDownloadCompleted(downloadHandler);
  }
}

// Search and insertion share one lock, so two threads asking for the same package cannot each make
// a handler. The key is the address of the PackageInfo: two objects describing the same package
// count as two downloads.
Ref<PackageDownloadHandler> DownloadQueueManager::GeOrCreateDownloadHandler(
    const Ref<PackageInfo>& package, bool createNew) {
  if (!package) {
    if (createNew) throw std::invalid_argument("通过不存在的 PackageInfo 获取下载信息");
    return nullptr;
  }
  std::lock_guard lock(handlersLock_);
  if (const auto found = packageDownloadHandlers.find(package.Get());
      found != packageDownloadHandlers.end()) {
    return found->second;
  }
  if (!createNew) return nullptr;
  auto handler = packageDownloadHandlerPool->handlers.Spwan();
  handler->SetPackage(package);
  packageDownloadHandlers.emplace(package.Get(), handler);
  return handler;
}

// Returns a Ref of its own, so the handler stays alive for the caller even if it is unregistered
// right after the lock is released.
Ref<PackageDownloadHandler> DownloadQueueManager::FindDownloadHandler(
    const PackageInfo& package) const {
  std::lock_guard lock(handlersLock_);
  const auto found = packageDownloadHandlers.find(&package);
  return found == packageDownloadHandlers.end() ? nullptr : found->second;
}

size_t DownloadQueueManager::DownloadHandlerCount() const {
  std::lock_guard lock(handlersLock_);
  return packageDownloadHandlers.size();
}

Ref<DownloadQueue> DownloadQueueManager::GetCurrentDownloadQueue(
    const PackageDownloadHandler& handler) {
  return QueueFor(handler);
}

void DownloadQueueManager::Unregister(const PackageDownloadHandler& handler) {
  std::lock_guard lock(handlersLock_);
  const auto& package = handler.GetPackage();
  if (!package) return;
  const auto found = packageDownloadHandlers.find(package.Get());
  // The entry must still be this very handler. If A completes, a new request registers B for the
  // same package, and A is then reported a second time, erasing by package alone would drop B.
  if (found != packageDownloadHandlers.end() && found->second.Get() == &handler) {
    packageDownloadHandlers.erase(found);
  }
}

void DownloadQueueManager::OnDownloadCompleted(const Ref<PackageDownloadHandler>& downloadHandler) {
  // Taken out of the map first, so that a new request for the package gets a fresh handler and not
  // one that is about to be recycled. This also releases the handlers lock before the recycle lock
  // is taken.
  Unregister(*downloadHandler);
  std::lock_guard lock(recycleLock_);
  // Completion may be reported twice for one run (a stop, then the queue's own report); the pool
  // must get each object once.
  for (const auto& waiting : recycleOnTick) {
    if (waiting == downloadHandler) return;
  }
  recycleOnTick.push_back(downloadHandler);
}

// Changes caused by the global Pause and Resume are held back from the policy by the flag.
void DownloadQueueManager::OnQueueStateChanged(DownloadQueue& downloadQueue) {
  if (!ignoreQueueChanged && Policy) Policy->OnQueueStateChanged(downloadQueue);
}

Ref<DownloadQueue> DownloadQueueManager::CreateDownloadQueue() {
  auto limiter = New<SpeedLimiter>();
  // Links the queue's own limiter to the shared root one, through which SetSpeedLimit reaches all
  // the queues made here.
  limiter->SetSpeedLimit(SpeedLimiter_);
  auto queue = New<DownloadQueue>(this, packageManager, limiter);
  downloadQueues.Set(queue->GetID(), queue);
  return queue;
}

// Drops only this map's reference and does not stop the queue first.
bool DownloadQueueManager::DeleteDownloadQueue(uint32_t id) { return downloadQueues.Remove(id); }

Ref<DownloadQueue> DownloadQueueManager::GetDownloadQueue(uint32_t id) const {
  const auto* queue = downloadQueues.Find(id);
  return queue ? *queue : nullptr;
}

void DownloadQueueManager::Pause() {
  ignoreQueueChanged = true;
  if (!temPauseList) temPauseList = std::make_unique<std::vector<Ref<DownloadQueue>>>();
  for (const auto& [id, queue] : downloadQueues) {
    // Queues that were paused already are left off the list, so Resume does not wake them. With
    // load Downloading and normal Paused by the policy, only load is listed and later resumed, and
    // normal stays as the policy left it.
    if (queue->GetState() == DownloadQueue::QueueState::Paused) continue;
    temPauseList->push_back(queue);
    queue->Pause();
  }
  ignoreQueueChanged = false;
}

void DownloadQueueManager::Resume() {
  if (!temPauseList) return;
  ignoreQueueChanged = true;
  // Moved into a local so that a Pause made during the loop fills a new list rather than the one
  // being walked. The clear that follows gives the moved-from vector a known, empty state.
  const auto paused = std::move(*temPauseList);
  temPauseList->clear();
  for (const auto& queue : paused) queue->Resume();
  ignoreQueueChanged = false;
}

void DownloadQueueManager::StopAll() {
  // A copy, so that queues may be added or deleted by what StopAll sets off without upsetting the
  // loops.
  const auto queues = downloadQueues.Values();
  for (const auto& queue : queues) queue->StopAll();
  {
    // The lock ends with this block, before the state changes below can call into the policy.
    std::lock_guard lock(handlersLock_);
    packageDownloadHandlers.clear();
  }
  // Only now that every queue is empty may they go Idle, or the policy would resume a lower queue
  // that is about to be emptied.
  for (const auto& queue : queues) {
    // Paused queues keep their state.
    if (queue->GetState() == DownloadQueue::QueueState::Downloading) {
      queue->SetState(DownloadQueue::QueueState::Idle);
    }
  }
}

// Looks at queue states only: a paused queue with downloads waiting does not count.
bool DownloadQueueManager::HasFileDownloading() const {
  for (const auto& [id, queue] : downloadQueues) {
    if (queue->GetState() == DownloadQueue::QueueState::Downloading) return true;
  }
  return false;
}

int32_t DownloadQueueManager::GetSpeedLimit() const { return SpeedLimiter_->GetSpeed(); }

void DownloadQueueManager::SetSpeedLimit(int32_t speed) { SpeedLimiter_->SetSpeed(speed); }

// The policy and the root limiter are advanced before the queues dispatch, so new downloads start
// under this tick's settings. Recycling comes last and so includes handlers completed by that
// dispatch.
void DownloadQueueManager::Tick(float deltaTime) {
  if (Policy) Policy->Tick(deltaTime);
  SpeedLimiter_->Tick(deltaTime);
  const auto queues = downloadQueues.Values();
  for (const auto& queue : queues) queue->DispatchDownloadTask();
  std::vector<Ref<PackageDownloadHandler>> finished;
  {
    std::lock_guard lock(recycleLock_);
    // The swap keeps the lock short and lets the pool work without it. A completion reported
    // during recycling lands in the emptied list and waits for the next tick.
    finished.swap(recycleOnTick);
  }
  for (const auto& handler : finished) packageDownloadHandlerPool->handlers.Recycle(handler);
}

void DownloadQueueManager::WriteDebugInfo(DebugInfoCollector& debugInfoCollector) {
  debugInfoCollector.Write(
      fmt::format("QueueManager:speed:{},QueueCount:{}", GetSpeedLimit(), downloadQueues.size()));
  // Each increase needs its matching decrease, as the collector goes on to be used with whatever
  // level is left.
  debugInfoCollector.IncIndentLevel();
  if (Policy) {
    debugInfoCollector.Write(std::string(Policy->GetType().Name()));
    debugInfoCollector.IncIndentLevel();
    Policy->WriteDebugInfo(debugInfoCollector);
    debugInfoCollector.DecIndentLevel();
  }
  for (const auto& [id, queue] : downloadQueues) {
    debugInfoCollector.WriteLine(std::to_string(id));
    debugInfoCollector.IncIndentLevel();
    queue->WriteDebugInfo(debugInfoCollector);
    debugInfoCollector.DecIndentLevel();
  }
  debugInfoCollector.DecIndentLevel();
}

void DownloadQueueManager::Describe(TypeBuilder<DownloadQueueManager>& type) {
  // The strings are the names callers use through reflection, so a renamed method must keep its
  // string, odd spelling included. A property given only a getter cannot be set.
  type.Method("Pause", &DownloadQueueManager::Pause)
      .Method("Resume", &DownloadQueueManager::Resume)
      .Method("StopAll", &DownloadQueueManager::StopAll)
      .Method("CreateDownloadQueue", &DownloadQueueManager::CreateDownloadQueue)
      .Method("DeleteDownloadQueue", &DownloadQueueManager::DeleteDownloadQueue)
      .Method("GetDownloadQueue", &DownloadQueueManager::GetDownloadQueue)
      .Method("StartRequest", &DownloadQueueManager::StartRequest)
      .Method("PauseRequest", &DownloadQueueManager::PauseRequest)
      .Method("ResumeRequest", &DownloadQueueManager::ResumeRequest)
      .Method("StopRequest", &DownloadQueueManager::StopRequest)
      .Method("ChangeResquest", &DownloadQueueManager::ChangeResquest)
      .Property("HasFileDownloading", &DownloadQueueManager::HasFileDownloading)
      .Property("SpeedLimit", &DownloadQueueManager::GetSpeedLimit,
                &DownloadQueueManager::SetSpeedLimit)
      .Property("Policy", &DownloadQueueManager::GetPolicy, &DownloadQueueManager::SetPolicy)
      .Property("SpeedLimiter", &DownloadQueueManager::GetSpeedLimiter);
}

}  // namespace ostrel::packages
