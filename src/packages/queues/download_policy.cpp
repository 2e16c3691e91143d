/*
 * Picks a queue for a download from what its proxies ask for, and pauses or resumes the queues
 * against each other when one changes state. The base class does the picking,
 * DefaultDownloadPolicy the pausing. Speed limits are passed through to the queue manager.
 */
#include "packages/queues/download_policy.h"

#include "packages/downloads/package_download_handler.h"
#include "packages/queues/download_queue.h"
#include "packages/queues/download_queue_manager.h"
#include "reflect/type_builder.h"

namespace ostrel::packages {

void DownloadPolicy::Initialize() {
  for (const auto* queue : {&loadQueue_, &normalQueue_, &silentQueue_}) {
    if (*queue) (*queue)->ParallelCount = 5;
  }
}

Ref<DownloadQueue> DownloadPolicy::GetCurrentDownloadQueue(const PackageDownloadHandler& handler) {
  const auto proxies = handler.GetProxys();
  if (proxies.empty()) return nullptr;
  const DownloadState expected = handler.ExpectState();
  Ref<DownloadQueue> answer;
  for (const auto& proxy : proxies) {
    // If the download is to run, a paused proxy that wants the load queue does not count; a
    // running one that wants the normal queue puts it there.
    if (proxy->GetState() != expected) continue;
    const auto& wanted = proxy->GetExpectQueue();
    if (wanted && wanted == loadQueue_) return loadQueue_;
    if (wanted && wanted == normalQueue_) answer = normalQueue_;
  }
  return answer ? answer : silentQueue_;
}

int32_t DownloadPolicy::GetSpeedLimit() const {
  const auto manager = queueManager.Lock();
  return manager ? manager->GetSpeedLimit() : 0;
}

void DownloadPolicy::SetSpeedLimit(int32_t speed) {
  if (const auto manager = queueManager.Lock()) manager->SetSpeedLimit(speed);
}

void DefaultDownloadPolicy::Initialize() {
  // Unlike the base class, this needs all three queues to be set.
  GetLoadQueue()->ParallelCount = 10;
  GetNormalQueue()->ParallelCount = 3;
  GetSilentQueue()->ParallelCount = 3;
}

void DefaultDownloadPolicy::OnQueueStateChanged(DownloadQueue&) {
  using State = DownloadQueue::QueueState;
  if (GetLoadQueue()->GetState() == State::Downloading) {
    GetNormalQueue()->Pause();
    GetSilentQueue()->Pause();
    return;
  }
  // Resume comes before the state is read, because it may start waiting downloads: with two
  // waiting the normal queue turns to Downloading and the silent one is paused.
  GetNormalQueue()->Resume();
  if (GetNormalQueue()->GetState() == State::Downloading) {
    GetSilentQueue()->Pause();
  } else {
    GetSilentQueue()->Resume();
  }
}

void DownloadPolicy::Describe(TypeBuilder<DownloadPolicy>& type) {
  type.Property("LoadQueue", &DownloadPolicy::GetLoadQueue)
      .Property("NormalQueue", &DownloadPolicy::GetNormalQueue)
      .Property("SilentQueue", &DownloadPolicy::GetSilentQueue)
      .Property("SpeedLimit", &DownloadPolicy::GetSpeedLimit, &DownloadPolicy::SetSpeedLimit);
}

void DefaultDownloadPolicy::Describe(TypeBuilder<DefaultDownloadPolicy>& type) {
  type.Constructor<>();
}

}  // namespace ostrel::packages
