/*
 * Runs package downloads in order of arrival, with at most ParallelCount started at once. A
 * handler waits in downloadHandlerMap, moves to downloadingHandlerMap when DispatchDownloadTask
 * starts it, and leaves on completion, stop or a pause by its proxies. Its currentDownloadQueue
 * names the queue that holds it, and moving between queues relies on that. State changes are
 * reported to the queue manager, and those reports, like a handler's own calls, may re-enter the
 * queue, so loops that call handlers mostly walk copies.
 */
#include "packages/queues/download_queue.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/scene/console.h"
#include "packages/catalog/remote_res_config.h"
#include "packages/debug_info_collector.h"
#include "packages/download/speed_limiter.h"
#include "packages/downloads/package_download_handler.h"
#include "packages/manager/package_manager.h"
#include "packages/queues/download_queue_manager.h"
#include "reflect/type_builder.h"

namespace ostrel::packages {

DownloadQueue::DownloadQueue(Weak<DownloadQueueManager> manager,
                             Weak<PackageManager> packageManager, Ref<SpeedLimiter> limiter)
    : ID(staticID++),
      queueManager(std::move(manager)),
      packageManager(std::move(packageManager)),
      speedLimiter(std::move(limiter)) {}

void DownloadQueue::SetState(QueueState value) {
  if (state == value) return;
  // Stored before anyone is told, so a nested call sees the new state and setting the same value
  // again ends at once. The manager hears of it before OnStateChanged does.
  state = value;
  if (auto manager = queueManager.Lock()) manager->OnQueueStateChanged(*this);
  if (auto changed = OnStateChanged) engine::Guarded([&] { changed(value); });
}

void DownloadQueue::SetSpeedLimiter(const Ref<SpeedLimiter>& limiter) {
  speedLimiter = limiter;
  // Waiting handlers need nothing here, as they get the limiter when they are dispatched.
  for (const auto& running : downloadingHandlerMap) running->SetSpeedLimit(limiter);
}

int32_t DownloadQueue::GetSpeed() const { return speedLimiter->GetSpeed(); }

void DownloadQueue::SetSpeed(int32_t speed) { speedLimiter->SetSpeed(speed); }

bool DownloadQueue::IsWaiting(const PackageDownloadHandler& handler) const {
  return std::ranges::any_of(downloadHandlerMap,
                             [&](const auto& entry) { return entry.Get() == &handler; });
}

bool DownloadQueue::IsRunning(const PackageDownloadHandler& handler) const {
  return std::ranges::any_of(downloadingHandlerMap,
                             [&](const auto& entry) { return entry.Get() == &handler; });
}

void DownloadQueue::Erase(std::vector<Ref<PackageDownloadHandler>>& list,
                          const PackageDownloadHandler& handler) {
  std::erase_if(list, [&](const auto& entry) { return entry.Get() == &handler; });
}

void DownloadQueue::Suspend(PackageDownloadHandler& handler) {
  if (handler.isStopping) return;
  // Marked before the pause, since Resume only wakes running handlers that carry this mark.
  handler.IsPuased = true;
  handler.Pause();
}

void DownloadQueue::StartRequest(const Ref<PackageDownloadHandler>& downloadHandler) {
  AddToQueue(downloadHandler);
  DispatchDownloadTask();
}

void DownloadQueue::AddToQueue(const Ref<PackageDownloadHandler>& downloadHandler) {
  const auto current = downloadHandler->currentDownloadQueue.Lock();
  // Already held here, waiting or running, so a repeated request does not add a second entry.
  if (current.Get() == this) return;
  if (current) {
    current->Detach(downloadHandler);
    Suspend(*downloadHandler);
    // The queue that it leaves must not hold the policy's pauses with nothing left in it.
    current->SettleIfEmpty();
    // Settling the old queue reports a state change, and a nested call may already have put the
    // handler on this waiting list. A second entry is avoided.
    if (IsWaiting(*downloadHandler)) {
      downloadHandler->currentDownloadQueue = this;
      return;
    }
  }
  downloadHandlerMap.push_back(downloadHandler);
  downloadHandler->currentDownloadQueue = this;
}

// Leaves currentDownloadQueue alone, because AddToQueue is about to point it to the new queue.
// RemoveFromQueue is the form that clears it.
void DownloadQueue::Detach(const Ref<PackageDownloadHandler>& handler) {
  Erase(downloadHandlerMap, *handler);
  Erase(downloadingHandlerMap, *handler);
}

void DownloadQueue::RemoveFromQueue(const Ref<PackageDownloadHandler>& downloadHandler) {
  Detach(downloadHandler);
  // Cleared only if it still names this queue, so that a handler which has moved on keeps its new
  // one.
  if (downloadHandler->currentDownloadQueue.Get() == this)
    downloadHandler->currentDownloadQueue = nullptr;
}

void DownloadQueue::StopRequest(const Ref<PackageDownloadHandler>& downloadHandler) {
  if (const auto current = downloadHandler->currentDownloadQueue.Lock()) {
    current->RemoveFromQueue(downloadHandler);
    if (current.Get() != this) current->SettleIfEmpty();
  }
  downloadHandler->Stop();
  DispatchDownloadTask();
  // Needed after the dispatch, which returns at once when nothing waits and would leave an empty
  // queue marked as downloading.
  SettleIfEmpty();
}

// Goes by what all the proxies together expect, not by the one that paused. If another still wants
// the package, it stays queued or moves here. Otherwise it leaves its queue altogether and, when
// resumed, joins at the back.
void DownloadQueue::PauseRequest(const Ref<PackageDownloadHandler>& downloadHandler) {
  switch (downloadHandler->ExpectState()) {
    case DownloadState::Paused:
      if (const auto current = downloadHandler->currentDownloadQueue.Lock()) {
        current->RemoveFromQueue(downloadHandler);
        current->SettleIfEmpty();
      }
      Suspend(*downloadHandler);
      break;
    case DownloadState::Downloading:
      AddToQueue(downloadHandler);
      DispatchDownloadTask();
      break;
    default:
      break;
  }
}

void DownloadQueue::ResumeRequest(const Ref<PackageDownloadHandler>& downloadHandler) {
  if (downloadHandler->ExpectState() != DownloadState::Downloading) return;
  AddToQueue(downloadHandler);
  DispatchDownloadTask();
}

void DownloadQueue::ChangeResquest(const Ref<PackageDownloadHandler>& downloadHandler) {
  switch (downloadHandler->ExpectState()) {
    case DownloadState::Stoped:
      // The manager is told before the stop, while the handler is still in its queue.
      if (auto manager = queueManager.Lock()) manager->OnDownloadCompleted(downloadHandler);
      StopRequest(downloadHandler);
      break;
    case DownloadState::Paused:
      PauseRequest(downloadHandler);
      break;
    case DownloadState::Downloading:
      AddToQueue(downloadHandler);
      DispatchDownloadTask();
      break;
    default:
      break;
  }
}

void DownloadQueue::OnDownloadCompleted(const Ref<PackageDownloadHandler>& downloadHandler) {
  if (auto manager = packageManager.Lock()) manager->MainThreadGuard();
  RemoveFromQueue(downloadHandler);
  if (auto manager = queueManager.Lock()) manager->OnDownloadCompleted(downloadHandler);
  if (!downloadingHandlerMap.empty()) {
    DispatchDownloadTask();
    return;
  }
  // Nothing runs any more. A paused queue with entries waiting must stay paused, or the next Tick
  // would start them. In the other cases it turns idle, and the Tick starts what still waits.
  if (state == QueueState::Paused && !downloadHandlerMap.empty()) return;
  SetState(QueueState::Idle);
}

void DownloadQueue::Pause() {
  // Set first, so that a dispatch from a nested call is refused. The suspended handlers stay in
  // the running list and keep their slots, which lets Resume find them.
  SetState(QueueState::Paused);
  const auto running = downloadingHandlerMap;
  for (const auto& handler : running) Suspend(*handler);
}

void DownloadQueue::Resume() {
  // A queue whose paused downloads go on again is downloading, or HasFileDownloading would miss
  // them.
  const bool downloading = state == QueueState::Downloading || !downloadingHandlerMap.empty();
  SetState(downloading ? QueueState::Downloading : QueueState::Idle);
  const auto running = downloadingHandlerMap;
  for (const auto& handler : running) {
    if (!handler->isStopping && handler->IsPuased) handler->Resume();
  }
  DispatchDownloadTask();
}

void DownloadQueue::StopAll() {
  const auto running = downloadingHandlerMap;
  for (const auto& handler : running) handler->Stop();
  for (const auto& handler : running) {
    // A pointer left behind would make AddToQueue take the handler for already queued and ignore a
    // later start.
    if (handler->currentDownloadQueue.Get() == this) handler->currentDownloadQueue = nullptr;
  }
  for (const auto& handler : downloadHandlerMap) {
    if (handler->currentDownloadQueue.Get() == this) handler->currentDownloadQueue = nullptr;
  }
  downloadHandlerMap.clear();
  downloadingHandlerMap.clear();
}

// Fills the free slots from the front of the waiting list. With ParallelCount 3, two running and
// four waiting, one is started and three go on waiting.
void DownloadQueue::DispatchDownloadTask() {
  if (state == QueueState::Paused || downloadHandlerMap.empty() ||
      downloadingHandlerMap.size() >= ParallelCount) {
    return;
  }
  // A download may complete inside its own start, from the cache, and re-enter this queue: walk a
  // copy and look each entry up again before it starts.
  const auto waiting = downloadHandlerMap;
  for (const auto& handler : waiting) {
    if (downloadingHandlerMap.size() >= ParallelCount) break;
    // A handler that is unpacking keeps its place and is tried again on a later dispatch. One that
    // a nested call has started or removed is skipped.
    if (handler->unpacking || !IsWaiting(*handler)) continue;
    Erase(downloadHandlerMap, *handler);
    // Listed as running before Start, so that a nested dispatch counts its slot and a completion
    // inside Start finds it to remove.
    downloadingHandlerMap.push_back(handler);
    handler->SetSpeedLimit(speedLimiter);
    handler->Start();
  }
  if (downloadingHandlerMap.empty() && downloadHandlerMap.empty()) {
    SettleIfEmpty();
  } else {
    SetState(QueueState::Downloading);
  }
}

void DownloadQueue::SettleIfEmpty() {
  if (state == QueueState::Downloading && downloadingHandlerMap.empty() &&
      downloadHandlerMap.empty()) {
    SetState(QueueState::Idle);
  }
}

// Catches what no event dispatches, such as handlers that were unpacking or a slot freed by a
// pause.
void DownloadQueue::Tick(float) { DispatchDownloadTask(); }

void DownloadQueue::WriteDebugInfo(DebugInfoCollector& debugInfoCollector) {
  // The total counts waiting handlers only, since dispatching moves the running ones to the other
  // list.
  debugInfoCollector.Write(fmt::format(
      "DownloadQueue:state:{},parallel:{},speed:{},total:{},downloading:{}", Value(state).ToText(),
      ParallelCount, GetSpeed(), downloadHandlerMap.size(), downloadingHandlerMap.size()));
  debugInfoCollector.IncIndentLevel();
  const auto running = downloadingHandlerMap;
  for (const auto& handler : running) {
    const auto& package = handler->GetPackage();
    debugInfoCollector.WriteLine(package ? package->Path : std::string());
    debugInfoCollector.IncIndentLevel();
    handler->WriteDebugInfo(debugInfoCollector);
    debugInfoCollector.DecIndentLevel();
  }
  debugInfoCollector.DecIndentLevel();
}

void DownloadQueue::Describe(TypeBuilder<DownloadQueue>& type) {
  type.Property("ID", &DownloadQueue::GetID)
      .Property("State", &DownloadQueue::GetState, &DownloadQueue::SetState)
      .Property("SpeedLimiter", &DownloadQueue::GetSpeedLimiter, &DownloadQueue::SetSpeedLimiter)
      .Property("Speed", &DownloadQueue::GetSpeed, &DownloadQueue::SetSpeed)
      .Field("ParallelCount", &DownloadQueue::ParallelCount)
      .Field("OnStateChanged", &DownloadQueue::OnStateChanged)
      .Method("Pause", &DownloadQueue::Pause)
      .Method("Resume", &DownloadQueue::Resume)
      .Method("StopAll", &DownloadQueue::StopAll)
      .Method("DispatchDownloadTask", &DownloadQueue::DispatchDownloadTask);
}

}  // namespace ostrel::packages
