/*
 * Runs one shared download of a package for several requesters. A proxy records what its requester
 * wants and passes it to the queue manager; the shared handler builds a transfer, listens to it
 * and relays its events to the proxies, which relay them to their receivers. When the transfer
 * stops, its outcome may first go through a check on a worker, and a report delayed to the main
 * thread then tells the proxies of success or failure. isStopping marks the time between the two,
 * and generation_ lets a pooled handler drop results of an earlier use.
 */
#include "packages/downloads/package_download_handler.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "base/workers.h"
#include "engine/assets/asset_bundle.h"
#include "engine/scene/console.h"
#include "lua/handles.h"
#include "packages/catalog/remote_res_config.h"
#include "packages/debug_info_collector.h"
#include "packages/download/download_handler.h"
#include "packages/download/download_result.h"
#include "packages/download/file_savers.h"
#include "packages/download/http_file_downloader.h"
#include "packages/download/speed_limiter.h"
#include "packages/download/stagehost_web_request_downloader.h"
#include "packages/manager/package_manager.h"
#include "packages/queues/download_queue.h"
#include "packages/queues/download_queue_manager.h"
#include "reflect/type_builder.h"

namespace ostrel::packages {
namespace {

/// A script's table as a receiver. Transfers report from their own threads, and Lua may only run on
/// the main thread, so those calls are carried over to it.
class LuaPackageDownloadReceiver : public lua::TableAdapter, public IPackageDownloadReceiver {
 public:
  using TableAdapter::TableAdapter;

  void OnStart(PackageDownloadHandler& handler) override { Call("OnStart", handler); }
  void OnStop(PackageDownloadHandler& handler) override { Call("OnStop", handler); }
  void OnPause(PackageDownloadHandler& handler) override { Call("OnPause", handler); }
  void OnResume(PackageDownloadHandler& handler) override { Call("OnResume", handler); }
  void OnFailed(PackageDownloadHandler& handler, int32_t errorCode,
                const std::string& message) override {
    Call("OnFailed", handler, errorCode, message);
  }
  void OnSuccess(PackageDownloadHandler& handler) override { Call("OnSuccess", handler); }
  void OnProgressChanged(PackageDownloadHandler& handler) override {
    Call("OnProgressChanged", handler);
  }
  void OnReceiveData(PackageDownloadHandler& handler, uint64_t length, bool isCachedData) override {
    Call("OnReceiveData", handler, static_cast<int64_t>(length), isCachedData);
  }

 private:
  // The arguments are taken by value and copied into the closure, because a posted call runs after
  // the caller's frame is gone. The two references keep the adapter and the handler alive until
  // then. The name is kept as a bare pointer, which holds because the callers pass string
  // literals.
  template <class... A>
  void Call(const char* name, PackageDownloadHandler& handler, A... arguments) {
    auto call = [self = Ref<LuaPackageDownloadReceiver>(this), sender = Ref(&handler), name,
                 arguments...] { self->table->Invoke<void>(name, sender, arguments...); };
    if (base::MainThread::IsCurrent()) {
      call();
    } else {
      base::MainThread::Post(std::move(call));
    }
  }
};

}  // namespace

// ---- the shared download ----

PackageDownloadHandler::PackageDownloadHandler(Weak<PackageManager> manager)
    : packageManager(std::move(manager)) {}

PackageDownloadHandler::~PackageDownloadHandler() = default;

// Id and Url are derived from the package and change along with it. Null clears both, which
// OnRecycled relies on, and the url is empty when the manager is already gone.
void PackageDownloadHandler::SetPackage(const Ref<PackageInfo>& value) {
  package = value;
  if (!value) {
    Id = 0;
    Url.clear();
    return;
  }
  Id = value->GetId();
  const auto manager = packageManager.Lock();
  Url = manager ? manager->GetPackageRequestUrl(value->Path) : std::string();
}

void PackageDownloadHandler::SetSpeedLimit(const Ref<SpeedLimiter>& limiter) {
  // Stored as well as passed on, because BuildTransfer gives the stored limiter to a transfer that
  // is made later.
  speedLimt = limiter;
  if (downloadHandler) downloadHandler->SetSpeedLimit(limiter);
}

int PackageDownloadHandler::ProxyCount() const {
  std::lock_guard lock(proxysLock_);
  return static_cast<int>(proxys.size());
}

std::vector<Ref<PackageDownloadHandlerProxy>> PackageDownloadHandler::GetProxys() const {
  std::lock_guard lock(proxysLock_);
  return proxys;
}

// The largest state among the proxies wins, so the numeric order of DownloadState is part of this
// rule. Without proxies nobody wants the download, and the answer is Stoped rather than None.
DownloadState PackageDownloadHandler::ExpectState() const {
  std::lock_guard lock(proxysLock_);
  if (proxys.empty()) return DownloadState::Stoped;
  DownloadState highest = DownloadState::None;
  for (const auto& proxy : proxys) highest = std::max(highest, proxy->GetState());
  return highest;
}

void PackageDownloadHandler::AddProxy(const Ref<PackageDownloadHandlerProxy>& proxy) {
  std::lock_guard lock(proxysLock_);
  // A proxy listed twice would hear each event twice.
  if (std::ranges::find(proxys, proxy) == proxys.end()) proxys.push_back(proxy);
}

void PackageDownloadHandler::RemoveProxy(const Ref<PackageDownloadHandlerProxy>& proxy) {
  std::lock_guard lock(proxysLock_);
  std::erase(proxys, proxy);
}

// Pairs the proxies with their generations under the lock, so that NotifyProxies can run without
// it and a receiver may add or remove proxies during an event.
std::vector<PackageDownloadHandler::ProxyEntry> PackageDownloadHandler::Snapshot() const {
  std::lock_guard lock(proxysLock_);
  std::vector<ProxyEntry> entries;
  entries.reserve(proxys.size());
  for (const auto& proxy : proxys) entries.emplace_back(proxy, proxy->Generation());
  return entries;
}

template <class Notify>
void PackageDownloadHandler::NotifyProxies(const std::vector<ProxyEntry>& proxies, Notify notify) {
  for (const auto& [proxy, generation] : proxies) {
    // A receiver may have sent it back to its pool, and someone else may hold it by now.
    if (proxy->Generation() != generation) continue;
    engine::Guarded([&] { notify(*proxy); });
  }
}

// Compares addresses only. A late event of a transfer that this handler has since dropped fails
// the test and is ignored.
bool PackageDownloadHandler::IsCurrent(const DownloadHandler& handler) const {
  return current_ == &handler;
}

void PackageDownloadHandler::Start() {
  // A finished transfer still waits for its check or its report. Starts are refused until the
  // report has run or a retry clears the flag.
  if (isStopping) return;
  const auto manager = Ref<PackageManager>(packageManager);
  if (!manager) return;
  // A package that is already on disk needs no transfer; its requesters still get their events,
  // within this call.
  if (manager->SaveToLocalDisk && manager->IsDownloaded(package)) {
    CompleteFromCache();
    return;
  }
  // A transfer left from an earlier start is started again, not replaced.
  if (!downloadHandler) BuildTransfer();
  // A queue that takes the download over starts it again; it must still hear each event once.
  downloadHandler->TryAddReceiver(Ref<IDownloadHandlerReceiver>(this));
  downloadHandler->Start();
}

// Chooses the saver and the transport from the manager's settings. The settings are read here
// only, so a later change of them does not reach a transfer that already exists.
void PackageDownloadHandler::BuildTransfer() {
  const auto manager = Ref<PackageManager>(packageManager);
  Ref<DownloadFileSaver> saver;
  if (manager->SaveToLocalDisk) {
    saver = New<DiskFileSaver>(manager->PathToDiskPath(package->Path));
  } else {
    saver = New<EmptySaver>();
  }
  Ref<DownloadHandler> transfer;
  if (isWebGL || manager->UseWWWRequest) {
    // Decides where the body ends up: the plain transport writes it to the saver, the other one
    // turns it into a bundle in memory.
    if (manager->SaveToLocalDisk) {
      transfer = New<StagehstWebRequestDownloader>(Url, saver);
    } else {
      transfer = New<StagehstWebRequestABDownloader>(Url, saver);
    }
  } else {
    transfer = New<HttpFileDownloader>(Url, saver);
  }
  transfer->SetUserData(package);
  transfer->SetInterruptRecovery(manager->InterruptRecovery);
  // For the web request transports, a size of 0 or more also becomes the limit of the body.
  transfer->ExpectTotalLength = package->Size;
  transfer->RetryTimes = manager->RetryTimes;
  transfer->AsyncDownloadTimeout = manager->AsyncDownloadTimeout;
  transfer->SetSpeedLimit(speedLimt);
  downloadHandler = transfer;
  // Set before Start subscribes to the transfer; IsCurrent turns its events away without it.
  current_ = transfer.Get();
}

// Plays a whole download without a transfer: start or resume, then success, then stop. Progress
// and length are set first, because receivers can read them from the handler they are given.
void PackageDownloadHandler::CompleteFromCache() {
  Progress = 1;
  DownloadedLength = package ? package->Size : 0;
  const auto proxies = Snapshot();
  NotifyProxies(proxies, [&](PackageDownloadHandlerProxy& proxy) {
    // The event depends on what each proxy waits for: None and Downloading get a start, Paused
    // gets a resume, and another state gets neither.
    const auto state = proxy.GetState();
    if (state == DownloadState::None || state == DownloadState::Downloading) {
      proxy.OnStart(*this);
    } else if (state == DownloadState::Paused) {
      proxy.OnResume(*this);
    }
  });
  // Held to the end, in case leaving the queue drops the last other reference. The proxies come
  // from a snapshot taken earlier, since a recycle would empty the list.
  const Ref<PackageDownloadHandler> self(this);
  LeaveQueue();
  NotifyProxies(proxies, [&](PackageDownloadHandlerProxy& proxy) { proxy.OnSuccess(*this); });
  NotifyProxies(proxies, [&](PackageDownloadHandlerProxy& proxy) { proxy.OnStop(*this); });
}

void PackageDownloadHandler::LeaveQueue() {
  // A handler that is in no queue, or whose queue is gone, has nobody to tell.
  if (const auto queue = currentDownloadQueue.Lock()) queue->OnDownloadCompleted(this);
}

void PackageDownloadHandler::Pause() {
  if (isStopping) return;
  IsPuased = true;
  if (downloadHandler) downloadHandler->Pause();
}

void PackageDownloadHandler::Resume() {
  if (isStopping || !IsPuased) return;
  if (downloadHandler) downloadHandler->Resume();
}

void PackageDownloadHandler::Stop() {
  if (isStopping) return;
  if (downloadHandler) {
    // Unsubscribed first, so that a stop on request does not come back through OnStop as the end
    // of a transfer to be reported.
    downloadHandler->RemoveReceiver(Ref<IDownloadHandlerReceiver>(this));
    downloadHandler->Stop();
  } else {
    // Without a transfer no event will follow, so the queue has to be told here.
    LeaveQueue();
  }
}

void PackageDownloadHandler::CopyProgress(const DownloadHandler& handler) {
  Progress = handler.GetProgress();
  DownloadedLength = handler.GetDownloadedLength();
}

void PackageDownloadHandler::OnStart(const Ref<DownloadHandler>& transfer) {
  if (!IsCurrent(*transfer)) return;
  // Copied before the proxies are told, because they and their receivers read the progress from
  // this handler and not from the transfer.
  CopyProgress(*transfer);
  NotifyProxies(Snapshot(), [&](PackageDownloadHandlerProxy& proxy) { proxy.OnStart(*this); });
}

void PackageDownloadHandler::OnPause(const Ref<DownloadHandler>& transfer) {
  if (!IsCurrent(*transfer)) return;
  NotifyProxies(Snapshot(), [&](PackageDownloadHandlerProxy& proxy) { proxy.OnPause(*this); });
}

void PackageDownloadHandler::OnResume(const Ref<DownloadHandler>& transfer) {
  if (!IsCurrent(*transfer)) return;
  CopyProgress(*transfer);
  NotifyProxies(Snapshot(), [&](PackageDownloadHandlerProxy& proxy) { proxy.OnResume(*this); });
}

void PackageDownloadHandler::OnProgressChanged(const Ref<DownloadHandler>& transfer) {
  if (!IsCurrent(*transfer)) return;
  CopyProgress(*transfer);
  NotifyProxies(Snapshot(),
                [&](PackageDownloadHandlerProxy& proxy) { proxy.OnProgressChanged(*this); });
}

void PackageDownloadHandler::OnReceiveData(const Ref<DownloadHandler>& transfer, uint64_t length,
                                           bool isCachedData) {
  if (!IsCurrent(*transfer)) return;
  NotifyProxies(Snapshot(), [&](PackageDownloadHandlerProxy& proxy) {
    proxy.OnReceiveData(*this, length, isCachedData);
  });
}

// Does nothing, since OnStop reads the error code and message from the transfer and reports the
// failure from there.
void PackageDownloadHandler::OnFailed(const Ref<DownloadHandler>&, int, const std::string&) {}

void PackageDownloadHandler::OnSuccess(const Ref<DownloadHandler>& transfer) {
  if (!isWebGL) return;
  auto* request = dynamic_cast<StagehstWebRequestABDownloader*>(transfer.Get());
  if (!request) return;
  const auto bundle = request->GetDownloadedDatas();
  for (const auto& proxy : GetProxys()) {
    // Put on the proxies here, because the report that tells them of the success carries no
    // bundle. Proxies that did not ask for a load are left alone.
    if (proxy->isLoadRequest) proxy->assetBundle = bundle;
  }
}

// Takes one of three ways at the end of a transfer: a failure is reported, a package that needs
// checking goes to a worker, and another success is reported directly. isStopping is set in all
// three, so that a second stop event is ignored.
void PackageDownloadHandler::OnStop(const Ref<DownloadHandler>& transfer) {
  if (!IsCurrent(*transfer) || isStopping) return;
  isStopping = true;
  const auto manager = Ref<PackageManager>(packageManager);
  // The transfer was given its own RetryTimes, so a failure that arrives here is reported as it
  // stands.
  if (!transfer->IsSuccessed) {
    QueueReport({false, transfer->ErrorCode, transfer->ErrorMessage}, generation_);
    return;
  }
  // Only a package saved to disk can take this way, and only if it is packed or CRC validation is
  // switched on.
  if (manager && manager->SaveToLocalDisk && (package->Packed() || manager->CRCValidate)) {
    unpacking = true;
    // The task carries its own references and the generation of this moment. A recycle during the
    // check can then neither take the package away from it nor have its result mistaken for one of
    // the next use.
    base::Workers::Run(
        [self = Ref<PackageDownloadHandler>(this), owned = downloadHandler, checked = package,
         generation = generation_.load()] { self->CheckOnPool(owned, checked, generation); });
    return;
  }
  QueueReport({true, 0, {}}, generation_);
}

// The check holds the transfer, so that it outlives a recycle of this object.
void PackageDownloadHandler::CheckOnPool(Ref<DownloadHandler>, Ref<PackageInfo> checked,
                                         uint64_t generation) {
  const auto manager = packageManager.Lock();
  Report report;
  if (manager && checked) {
    report.success = manager->HandleSeparatPackage(checked, report.code, report.message);
  } else {
    report.code = DownloadErrorCode::LocalPackageNotExist;
  }
  unpacking = false;
  // Tested before the retry counter is touched, which after a recycle belongs to the next use.
  if (generation != generation_) return;
  // The counter starts at 4 and is lowered before the comparison: failed checks take it to 3, 2
  // and 1 and download again, and the fourth takes it to 0 and is reported. A success leaves it as
  // it is, and only OnSpwaned refills it.
  if (!report.success && --retryTimes > 0) {
    // Cleared first, because the restart gives up while the flag is set, and OnStop would ignore
    // the end of the repeated transfer.
    isStopping = false;
    RestartTransfer(generation);
    return;
  }
  QueueReport(std::move(report), generation);
}

// Starts the same transfer again from the main thread; it is still subscribed from the first
// start. The state is tested when the step runs and not when it is queued, since a recycle may
// come in between.
void PackageDownloadHandler::RestartTransfer(uint64_t generation) {
  const auto manager = Ref<PackageManager>(packageManager);
  if (!manager) return;
  manager->MainThreadInvoke([self = Ref<PackageDownloadHandler>(this), generation] {
    if (self->generation_ != generation || !self->downloadHandler || self->isStopping) return;
    self->downloadHandler->Start();
  });
}

// Called from transfer events and from the worker, so the outcome travels by value and the
// receivers hear of it later, outside the caller's stack.
void PackageDownloadHandler::QueueReport(Report report, uint64_t generation) {
  const auto manager = Ref<PackageManager>(packageManager);
  if (!manager) return;
  manager->MainThreadDelayInvoke(
      [self = Ref<PackageDownloadHandler>(this), report = std::move(report), generation] {
        // After a recycle or a stop of everything, the result belongs to nobody.
        if (self->generation_ != generation || !self->isStopping) return;
        self->RunReport(report);
      });
}

void PackageDownloadHandler::RunReport(const Report& report) {
  // Taken before the queue is left, for the same reason as in CompleteFromCache.
  const auto proxies = Snapshot();
  const Ref<PackageDownloadHandler> self(this);
  // The queue hears of the end before the receivers do, so that whatever they start in response
  // comes after it.
  LeaveQueue();
  if (report.success) {
    if (const auto manager = packageManager.Lock()) {
      // A flag that cannot be written (a full disk) is logged; the requesters still hear of it.
      engine::Guarded([&] { manager->OnDownloadSuccess(package); });
    }
    NotifyProxies(proxies, [&](PackageDownloadHandlerProxy& proxy) { proxy.OnSuccess(*this); });
  } else {
    NotifyProxies(proxies, [&](PackageDownloadHandlerProxy& proxy) {
      proxy.OnFailed(*this, report.code, report.message);
    });
  }
  NotifyProxies(proxies, [&](PackageDownloadHandlerProxy& proxy) { proxy.OnStop(*this); });
  // Cleared last: while the receivers are being told, a Start, Pause, Resume or Stop on this
  // handler does nothing.
  isStopping = false;
}

// Allows four checks of a downloaded package for each use of the pooled object; CheckOnPool counts
// them down.
void PackageDownloadHandler::OnSpwaned() { retryTimes = 4; }

void PackageDownloadHandler::OnRecycled() {
  // Raised before anything is cleared, so that a check, restart or report still under way finds
  // itself out of date.
  ++generation_;
  {
    std::lock_guard lock(proxysLock_);
    proxys.clear();
  }
  if (downloadHandler) {
    // A transfer that still runs (a download stopped while others waited) must not come back here.
    downloadHandler->RemoveReceiver(Ref<IDownloadHandlerReceiver>(this));
    if (downloadHandler->GetState() != DownloadHandler::DownloadState::Stoped)
      downloadHandler->Stop();
  }
  downloadHandler = nullptr;
  current_ = nullptr;
  IsPuased = false;
  isStopping = false;
  unpacking = false;
  SetPackage(nullptr);
  currentDownloadQueue = nullptr;
  speedLimt = nullptr;
  Progress = 0;
  DownloadedLength = 0;
}

void PackageDownloadHandler::WriteDebugInfo(DebugInfoCollector& debugInfoCollector) {
  if (!downloadHandler) {
    debugInfoCollector.Write("null");
    return;
  }
  const auto proxies = GetProxys();
  const bool hasLoadRequest =
      std::ranges::any_of(proxies, [](const auto& proxy) { return bool(proxy->isLoadRequest); });
  debugInfoCollector.WriteLine(fmt::format(
      "IsPuased:{},isStopping:{},proxys:{},hasLoadRequest:{}", Value(bool(IsPuased)).ToText(),
      Value(bool(isStopping)).ToText(), proxies.size(), Value(hasLoadRequest).ToText()));
  debugInfoCollector.WriteLine("");
  downloadHandler->WriteDebugInfo(debugInfoCollector);
}

// ---- one requester ----

PackageDownloadHandlerProxy::PackageDownloadHandlerProxy(Ref<PackageInfo> package)
    : Package(std::move(package)) {
  // A proxy constructed with a package must really get one. A recycled proxy has none, which is
  // why the length getters below answer 0 for null.
  if (!Package) throw std::invalid_argument("package");
}

namespace {

/// The queue manager of the package manager's instance; none before it is initialised is an error.
Ref<DownloadQueueManager> Queues() {
  const Ref<PackageManager> manager(PackageManager::Instance());
  const auto& queues = manager->GetQueueManager();
  if (!queues) throw std::logic_error("PackageManager.Initialize has not run");
  return queues;
}

}  // namespace

void PackageDownloadHandlerProxy::Start() {
  std::lock_guard lock(locker);
  const auto state = State.load();
  // A repeated start is ignored while the request is under way or paused. After a failure it goes
  // through although the state may still be Downloading, because OnFailed sets only the flag.
  if (!downloadFailed && state != DownloadState::None && state != DownloadState::Stoped) return;
  downloadFailed = false;
  // Set before the queue manager is called, since ExpectState and CompleteFromCache read it and
  // the request may lead to them at once.
  State = DownloadState::Downloading;
  Queues()->StartRequest(this);
}

void PackageDownloadHandlerProxy::Stop() {
  std::lock_guard lock(locker);
  if (State == DownloadState::Stoped) return;
  State = DownloadState::Stoped;
  Queues()->StopRequest(this);
}

void PackageDownloadHandlerProxy::Pause() {
  std::lock_guard lock(locker);
  // Only a running request can be paused, and Resume accepts only a paused one, so neither of them
  // brings back a stopped request.
  if (State != DownloadState::Downloading) return;
  State = DownloadState::Paused;
  Queues()->PauseRequest(this);
}

void PackageDownloadHandlerProxy::Resume() {
  std::lock_guard lock(locker);
  if (State != DownloadState::Paused) return;
  State = DownloadState::Downloading;
  Queues()->ResumeRequest(this);
}

void PackageDownloadHandlerProxy::SetExpectQueue(const Ref<DownloadQueue>& queue) {
  if (expectQueue == queue) return;
  expectQueue = queue;
  // A request that is downloading is moved at once; in another state the wish is only stored.
  if (State == DownloadState::Downloading) Queues()->ChangeResquest(this);
}

void PackageDownloadHandlerProxy::AddReceiver(const Ref<IPackageDownloadReceiver>& receiver) {
  if (!receiver) return;
  std::lock_guard lock(receiversLock_);
  receivers.emplace_back(receiver);
  // The entries in receivers are weak, as Forward has to lock them before use. A script's adapter
  // may have no other owner on this side, so it is kept here too until it is removed or the proxy
  // is recycled.
  if (dynamic_cast<lua::TableAdapter*>(receiver.Owner())) scriptReceivers_.push_back(receiver);
}

void PackageDownloadHandlerProxy::RemoveReceiver(const Ref<IPackageDownloadReceiver>& receiver) {
  std::lock_guard lock(receiversLock_);
  const auto found =
      std::ranges::find_if(receivers, [&](const auto& entry) { return entry == receiver; });
  // One entry goes per call. AddReceiver does not look for duplicates, so a receiver added twice
  // has to be removed twice.
  if (found != receivers.end()) receivers.erase(found);
  const auto kept = std::ranges::find(scriptReceivers_, receiver);
  if (kept != scriptReceivers_.end()) scriptReceivers_.erase(kept);
}

// Entries whose receiver is gone still count, since Forward skips them without erasing them.
int PackageDownloadHandlerProxy::ReceiverCount() const {
  std::lock_guard lock(receiversLock_);
  return static_cast<int>(receivers.size());
}

int64_t PackageDownloadHandlerProxy::TotalDonwloadLength() const {
  return Package ? Package->Size : 0;
}

int64_t PackageDownloadHandlerProxy::DownloadedLength() const {
  // Worked out from the ratio: a progress of 0.25 on 1000 bytes gives 250, with fractions cut off.
  // A float carries about seven digits, so the result is approximate for large packages.
  return Package ? static_cast<int64_t>(Progress * static_cast<float>(Package->Size)) : 0;
}

template <class Notify>
void PackageDownloadHandlerProxy::Forward(Notify notify) {
  // From a copy and without the lock: a receiver may take a group's lock, and the main thread may
  // hold that one while it subscribes to this proxy.
  std::vector<Ref<IPackageDownloadReceiver>> copy;
  {
    std::lock_guard lock(receiversLock_);
    copy.reserve(receivers.size());
    for (const auto& receiver : receivers) {
      // A receiver that no longer exists is skipped, and the strong reference keeps the others
      // alive through their call.
      if (auto strong = receiver.Lock()) copy.push_back(std::move(strong));
    }
  }
  for (const auto& receiver : copy) engine::Guarded([&] { notify(*receiver); });
}

void PackageDownloadHandlerProxy::OnStart(PackageDownloadHandler& handler) {
  Forward([&](IPackageDownloadReceiver& receiver) { receiver.OnStart(handler); });
}

void PackageDownloadHandlerProxy::OnStop(PackageDownloadHandler& handler) {
  Forward([&](IPackageDownloadReceiver& receiver) { receiver.OnStop(handler); });
}

void PackageDownloadHandlerProxy::OnPause(PackageDownloadHandler& handler) {
  Forward([&](IPackageDownloadReceiver& receiver) { receiver.OnPause(handler); });
}

void PackageDownloadHandlerProxy::OnResume(PackageDownloadHandler& handler) {
  Forward([&](IPackageDownloadReceiver& receiver) { receiver.OnResume(handler); });
}

void PackageDownloadHandlerProxy::OnFailed(PackageDownloadHandler& handler, int32_t errorCode,
                                           const std::string& message) {
  downloadFailed = true;
  Forward(
      [&](IPackageDownloadReceiver& receiver) { receiver.OnFailed(handler, errorCode, message); });
}

void PackageDownloadHandlerProxy::OnSuccess(PackageDownloadHandler& handler) {
  // Set here too, because a package completed from the cache reports success without a progress
  // event before it.
  Progress = 1;
  Forward([&](IPackageDownloadReceiver& receiver) { receiver.OnSuccess(handler); });
}

void PackageDownloadHandlerProxy::OnProgressChanged(PackageDownloadHandler& handler) {
  // Updated before the event is passed on, so that a receiver that reads the proxy gets the new
  // value.
  Progress = handler.GetProgress();
  Forward([&](IPackageDownloadReceiver& receiver) { receiver.OnProgressChanged(handler); });
}

void PackageDownloadHandlerProxy::OnReceiveData(PackageDownloadHandler& handler, uint64_t length,
                                                bool isCachedData) {
  Forward([&](IPackageDownloadReceiver& receiver) {
    receiver.OnReceiveData(handler, length, isCachedData);
  });
}

void PackageDownloadHandlerProxy::OnRecycled() {
  // Makes a notification round that was begun with the old generation pass over this proxy.
  ++generation_;
  {
    std::lock_guard lock(receiversLock_);
    receivers.clear();
    scriptReceivers_.clear();
  }
  Package = nullptr;
  State = DownloadState::None;
  Progress = 0;
  downloadFailed = false;
  isLoadRequest = false;
}

// ---- descriptions ----

void IPackageDownloadReceiver::Describe(TypeBuilder<IPackageDownloadReceiver>& type) {
  // Lets a script's table serve as a receiver through the adapter above.
  type.AdaptedBy<LuaPackageDownloadReceiver>();
}

// Scripts can read the shared download but change only its speed limit and the static isWebGL.
// Starting, pausing and stopping go through a proxy.
void PackageDownloadHandler::Describe(TypeBuilder<PackageDownloadHandler>& type) {
  type.Property("Package", &PackageDownloadHandler::GetPackage)
      .Property("Id", &PackageDownloadHandler::GetId)
      .Property("Url", &PackageDownloadHandler::GetUrl)
      .Property("Progress", &PackageDownloadHandler::GetProgress)
      .Property("DownloadedLength", &PackageDownloadHandler::GetDownloadedLength)
      .Property("IsPuased", &PackageDownloadHandler::GetIsPuased)
      .Property("ProxyCount", &PackageDownloadHandler::ProxyCount)
      .Property("Proxys", &PackageDownloadHandler::GetProxys)
      .Property("ExpectState", &PackageDownloadHandler::ExpectState)
      .Property("SpeedLimit", &PackageDownloadHandler::GetSpeedLimit,
                &PackageDownloadHandler::SetSpeedLimit)
      .StaticProperty(
          "isWebGL", [] { return bool(PackageDownloadHandler::isWebGL); },
          [](bool value) { PackageDownloadHandler::isWebGL = value; });
}

void PackageDownloadHandlerProxy::Describe(TypeBuilder<PackageDownloadHandlerProxy>& type) {
  type.Constructor<>()
      .Constructor([](Ref<PackageInfo> package) {
        // A null package throws std::invalid_argument from the constructor.
        return New<PackageDownloadHandlerProxy>(std::move(package));
      })
      .Method("Start", &PackageDownloadHandlerProxy::Start)
      .Method("Stop", &PackageDownloadHandlerProxy::Stop)
      .Method("Pause", &PackageDownloadHandlerProxy::Pause)
      .Method("Resume", &PackageDownloadHandlerProxy::Resume)
      .Method("AddReceiver", &PackageDownloadHandlerProxy::AddReceiver)
      .Method("RemoveReceiver", &PackageDownloadHandlerProxy::RemoveReceiver)
      .Property("ExpectQueue", &PackageDownloadHandlerProxy::GetExpectQueue,
                &PackageDownloadHandlerProxy::SetExpectQueue)
      .Property("State", &PackageDownloadHandlerProxy::GetState)
      .Property("Package", &PackageDownloadHandlerProxy::GetPackage,
                &PackageDownloadHandlerProxy::SetPackage)
      .Property("Progress", &PackageDownloadHandlerProxy::GetProgress)
      .Property("TotalDonwloadLength", &PackageDownloadHandlerProxy::TotalDonwloadLength)
      .Property("DownloadedLength", &PackageDownloadHandlerProxy::DownloadedLength)
      .Property("isLoadRequest",
                [](const PackageDownloadHandlerProxy& proxy) { return bool(proxy.isLoadRequest); });
}

}  // namespace ostrel::packages
