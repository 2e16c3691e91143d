#include "packages/groups/package_group.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <stdexcept>

#include "core/utils/next_frame_answers.h"
#include "engine/scene/console.h"
#include "engine/scene/game_time.h"
#include "packages/collections/simple_object_pool.h"
#include "packages/downloads/package_download_handler.h"
#include "packages/queues/download_queue.h"
#include "reflect/type_builder.h"

namespace ostrel::packages {
namespace {

using ProxyPool = SimpleObjectPool<PackageDownloadHandlerProxy>;

/// What a start from inside the answers of a completion is marked with.
const std::string kCompletion = "completion";

/// The pause before the first retry of a failed package, and the longest that the doubling reaches.
constexpr float kFirstRetryPause = 1;
constexpr float kLongestRetryPause = 32;

int64_t InFlightLength(const PackageDownloadHandlerProxy& proxy) {
  const auto& package = proxy.GetPackage();
  if (!package) return 0;
  return static_cast<int64_t>(proxy.GetProgress() * static_cast<float>(package->Size));
}

float Ratio(int64_t part, int64_t whole) {
  return whole == 0 ? 0.0f
                    : static_cast<float>(static_cast<double>(part) / static_cast<double>(whole));
}

/// The sums that several asynchronous answers add up to.
struct ProgressSums {
  int32_t downloadedCount = 0;
  int32_t totalCount = 0;
  int64_t downloadedLength = 0;
  int64_t totalLength = 0;
  size_t pending = 0;
  PackageGroup::ProgressAnswer answer;

  void Add(int32_t dc, int32_t tc, int64_t dl, int64_t tl) {
    downloadedCount += dc;
    totalCount += tc;
    downloadedLength += dl;
    totalLength += tl;
    if (--pending == 0) answer(downloadedCount, totalCount, downloadedLength, totalLength);
  }
};

}  // namespace

PackageGroup::PackageGroup(std::string name)
    : packageManager(PackageManager::Instance()), Name(std::move(name)) {}

PackageGroup::PackageGroup(const PackageGroupInfo& info) : PackageGroup(info.Name) {
  GroupNesting nesting;
  Fill(info, nesting);
}

void PackageGroup::Fill(const PackageGroupInfo& info, GroupNesting& nesting) {
  const auto level = nesting.Enter(&info, info.Name);
  for (const auto& package : info.AbList) AddDownloadFile(package);
  for (const auto& record : info.Children) {
    auto child = New<PackageGroup>(record->Name);
    child->Fill(*record, nesting);
    AddGroup(child);
  }
}

PackageGroup::~PackageGroup() = default;

Ref<PackageManager> PackageGroup::Manager() const {
  auto manager = packageManager.Lock();
  if (!manager) throw std::runtime_error("PackageManager is gone");
  return manager;
}

// ---- contents ----

void PackageGroup::AddGroup(const Ref<PackageGroup>& child) {
  if (!child) throw std::invalid_argument("child");
  std::lock_guard lock(locker);
  int childDepth = 0;
  for (const PackageGroup* above = this; above; above = above->parent.Get()) {
    if (above == child.Get()) ThrowGroupContainsItself(child->Name);
    ++childDepth;
  }
  // With one parent to each group, the walk up finds every group that would contain the child. The
  // holder is asked by identity, as the child may have been renamed since.
  if (const auto holder = child->parent.Lock(); holder && holder->Holds(*child)) {
    Throw(ErrorKind::InvalidOperation,
          fmt::format("the package group \"{}\" is a child of \"{}\"", child->Name, holder->Name));
  }
  child->CheckDepth(childDepth);
  children.Add(child->Name, child);
  child->parent = this;
}

bool PackageGroup::Holds(const PackageGroup& child) const {
  std::lock_guard lock(locker);
  return std::ranges::any_of(children.Values(),
                             [&](const Ref<PackageGroup>& held) { return held.Get() == &child; });
}

void PackageGroup::CheckDepth(int depth) const {
  if (depth > kMaxGroupDepth) ThrowGroupsNestTooDeeply();
  std::lock_guard lock(locker);
  for (const auto& child : children.Values()) child->CheckDepth(depth + 1);
}

Ref<PackageGroup> PackageGroup::GetGroup(const std::string& name) const {
  std::lock_guard lock(locker);
  const auto* child = children.Find(name);
  return child ? *child : nullptr;
}

Ref<PackageGroup> PackageGroup::GetGroupByPath(const std::string& path) const {
  const auto slash = path.find('/');
  if (path.empty() || slash == std::string::npos || path.front() == '/' || path.back() == '/') {
    return nullptr;
  }
  const auto child = GetGroup(path.substr(0, slash));
  if (!child) return nullptr;
  const auto rest = path.substr(slash + 1);
  // The last name is a child of the group that the names before it lead to.
  return rest.find('/') == std::string::npos ? child->GetGroup(rest) : child->GetGroupByPath(rest);
}

void PackageGroup::AddDownloadFile(const Ref<PackageInfo>& package) {
  if (!package) throw std::invalid_argument("package");
  std::lock_guard lock(locker);
  downloadInfoMap.Add(package->Path, package);
  downloadInfoList.push_back(package);
  totalLength += package->Size;
}

void PackageGroup::AddDownloadFile(const std::string& path) {
  const auto package = Manager()->GetPackageByPath(path);
  if (!package) {
    engine::Console::LogError("未找到package信息:" + path);
    return;
  }
  AddDownloadFile(package);
}

void PackageGroup::AddDownloadFiles(const std::vector<Ref<PackageInfo>>& packages) {
  for (const auto& package : packages) AddDownloadFile(package);
}

void PackageGroup::AddDownloadFiles(const std::vector<std::string>& paths) {
  for (const auto& path : paths) AddDownloadFile(path);
}

bool PackageGroup::TryAddDownloadFile(const Ref<PackageInfo>& package) {
  if (!package) return false;
  std::lock_guard lock(locker);
  if (downloadInfoMap.Contains(package->Path)) return false;
  AddDownloadFile(package);
  return true;
}

void PackageGroup::Clear(bool clearSubGroups) {
  Stop();
  std::lock_guard lock(locker);
  const auto kids = children.Values();
  for (const auto& child : kids) child->Clear(clearSubGroups);
  if (clearSubGroups) {
    for (const auto& child : kids) child->parent = nullptr;
    children.Clear();
  }
  downloadInfoMap.Clear();
  downloadInfoList.clear();
  waitDownloadList.clear();
  waitDownloadMap.Clear();
  downloadingMap.Clear();
  retries_.clear();
  retryWake_ = {};
  downloadProgressChanged = false;
  downloadedCount = 0;
  totalLength = 0;
  speedInvoker.Reset();
}

// ---- state ----

void PackageGroup::SetDownloadState(DownloadState state) {
  if (downloadState == state) return;
  downloadState = state;
  if (auto changed = OnStateChanged) engine::Guarded([&] { changed(state); });
}

bool PackageGroup::IsActive() const {
  return static_cast<int32_t>(downloadState.load()) >= static_cast<int32_t>(DownloadState::Paused);
}

bool PackageGroup::IsRunningOrFinished() const {
  return static_cast<int32_t>(downloadState.load()) > static_cast<int32_t>(DownloadState::Stoped);
}

void PackageGroup::MarkLoaded(const Ref<PackageInfo>& package) {
  std::lock_guard lock(loadedLock_);
  if (!currentGroupLoadedMap.Contains(package->Path)) {
    currentGroupLoadedMap.Set(package->Path, package);
  }
}

bool PackageGroup::IsLoaded(const std::string& path) const {
  std::lock_guard lock(loadedLock_);
  return currentGroupLoadedMap.Contains(path);
}

void PackageGroup::MarkProgress() {
  downloadProgressChanged = true;
  if (const auto up = parent.Lock()) up->OnChildProgressChanged();
}

// ---- control ----

void PackageGroup::Start() {
  std::lock_guard lock(locker);
  if (IsActive()) return;
  // A start from inside the answers of its own completion completes no earlier than the next
  // frame, so that a handler that starts again neither recurses nor spins the tick list.
  if (Answering::Now(this, kCompletion)) completionHold_.HoldThisFrame();
  SetDownloadState(DownloadState::Downloading);
  waitDownloadList.clear();
  waitDownloadMap.Clear();
  downloadingMap.Clear();
  // A new start is the caller's retry, so it tries every package at once.
  retries_.clear();
  retryWake_ = {};
  downloadedCount = 0;
  if (StartClearDownloadedList) {
    std::lock_guard loadedLock(loadedLock_);
    currentGroupLoadedMap.Clear();
  }
  // Wraps rather than overflows; only equality matters.
  version = static_cast<int32_t>(static_cast<uint32_t>(version) + 1);
  answers_ = 0;
  const auto packages = downloadInfoList;
  if (packages.empty()) {
    ContinueStart();
    return;
  }
  if (PackageDownloadHandler::isWebGL) {
    for (const auto& package : packages) {
      if (IsLoaded(package->Path)) {
        ++downloadedCount;
      } else {
        waitDownloadList.push_back(package);
        waitDownloadMap.Set(package->Path, package);
      }
    }
    ContinueStart();
    return;
  }
  const auto manager = Manager();
  const int32_t started = version;
  expectedAnswers_ = static_cast<int32_t>(packages.size());
  for (const auto& package : packages) {
    // A started group lives until it ends, though a script keeps no reference to it.
    manager->IsDownloadedAsync(package, [self = Ref(this), started, package](bool downloaded) {
      self->OnStartAnswer(started, package, downloaded);
    });
  }
}

void PackageGroup::OnStartAnswer(int32_t started, const Ref<PackageInfo>& package,
                                 bool downloaded) {
  std::lock_guard lock(locker);
  if (started != version) return;
  if (downloaded) {
    ++downloadedCount;
    MarkLoaded(package);
  } else if (!downloadingMap.Contains(package->Path) && !waitDownloadMap.Contains(package->Path)) {
    waitDownloadList.push_back(package);
    waitDownloadMap.Set(package->Path, package);
  }
  if (++answers_ == expectedAnswers_) ContinueStart();
}

void PackageGroup::ContinueStart() {
  Manager()->AddTick(Ref<ITick>(this));
  speedInvoker.Reset();
  if (waitDownloadList.empty() && downloadingMap.empty() && CompletionDue() && IsComplete()) {
    Complete();
  } else if (SortPriority) {
    // Stable, so that equal priorities keep their order and the same list always starts alike.
    std::ranges::stable_sort(waitDownloadList, {},
                             [](const auto& package) { return package->Priority; });
  } else {
    std::ranges::reverse(waitDownloadList);
  }
  const auto kids = children.Values();
  for (const auto& child : kids) child->Start();
}

bool PackageGroup::CompletionDue() const { return !completionHold_.Held(); }

void PackageGroup::Complete() {
  const Answering completing(this, kCompletion);
  downloadProgressChanged = true;
  Stop();
  SetDownloadState(DownloadState::Completed);
  if (auto speed = OnSpeedChanged) engine::Guarded([&] { speed(0); });
  if (auto completed = OnCompleted) engine::Guarded([&] { completed(); });
}

void PackageGroup::Tick() {
  {
    std::lock_guard lock(locker);
    if (downloadProgressChanged.exchange(false)) {
      if (auto changed = OnProgressChanged_) changed();
    }
    if (downloadState == DownloadState::Downloading) {
      if (waitDownloadList.empty()) {
        if (CompletionDue() && IsComplete()) Complete();
      } else if (static_cast<int32_t>(downloadingMap.size()) < ConcurrentCount) {
        StartNextDownload();
      }
    }
  }
  speedInvoker.Tick([this](int speed) {
    if (auto changed = OnSpeedChanged) changed(speed);
  });
}

void PackageGroup::StartNextDownload() {
  // A package that joins the list, fresh or failed again, wakes the group.
  if (waitDownloadList.size() == retryWake_.waiting && engine::Time::UnscaledTime() < retryWake_.at)
    return;
  // Failed packages wait at the front, so one still in its pause lets the failed package before
  // it go first, and none starts while all of them pause.
  const auto next =
      std::ranges::find_if(waitDownloadList.rbegin(), waitDownloadList.rend(),
                           [this](const auto& package) { return IsRetryDue(*package); });
  if (next == waitDownloadList.rend()) {
    retryWake_ = {FirstRetryDue(), waitDownloadList.size()};
    return;
  }
  const auto package = *next;
  waitDownloadList.erase(std::next(next).base());
  waitDownloadMap.Remove(package->Path);
  const auto proxy = ProxyPool::Global().Spwan();
  proxy->SetPackage(package);
  proxy->SetExpectQueue(expectQueue);
  proxy->AddReceiver(Ref<IPackageDownloadReceiver>(this));
  downloadingMap.Set(package->Path, proxy);
  proxy->Start();
}

float PackageGroup::FirstRetryDue() const {
  float first = std::numeric_limits<float>::infinity();
  for (const auto& package : waitDownloadList) {
    const auto retry = retries_.find(package->Path);
    if (retry != retries_.end()) first = std::min(first, retry->second.due);
  }
  return first;
}

bool PackageGroup::IsRetryDue(const PackageInfo& package) const {
  const auto retry = retries_.find(package.Path);
  return retry == retries_.end() || engine::Time::UnscaledTime() >= retry->second.due;
}

float PackageGroup::NoteFailure(const std::string& path) {
  auto& retry = retries_[path];
  float pause = kFirstRetryPause;
  for (int i = 0; i < retry.failures && pause < kLongestRetryPause; ++i) pause *= 2;
  pause = std::min(pause, kLongestRetryPause);
  ++retry.failures;
  retry.due = engine::Time::UnscaledTime() + pause;
  return pause;
}

// Every failure is logged by the group that saw it, so that a package that can never succeed (a
// pack without a packer, an address the server refuses) shows in the log, and not only to a
// script that set OnError.
void PackageGroup::LogFailure(const std::string& path, const std::string& url, int32_t code,
                              const std::string& message, const std::string& then) const {
  engine::Console::LogWarning(fmt::format("package group \"{}\": {} failed with {} ({}) from {}{}",
                                          Name, path, code, message, url, then));
}

void PackageGroup::Pause() {
  std::lock_guard lock(locker);
  if (downloadState != DownloadState::Downloading) return;
  SetDownloadState(DownloadState::Paused);
  for (const auto& proxy : downloadingMap.Values()) proxy->Pause();
  for (const auto& child : children.Values()) child->Pause();
}

void PackageGroup::Resume() {
  std::lock_guard lock(locker);
  if (downloadState != DownloadState::Paused) return;
  SetDownloadState(DownloadState::Downloading);
  for (const auto& proxy : downloadingMap.Values()) proxy->Resume();
  for (const auto& child : children.Values()) child->Resume();
}

void PackageGroup::Stop() {
  std::lock_guard lock(locker);
  if (!IsActive()) return;
  SetDownloadState(DownloadState::Stoped);
  if (const auto manager = packageManager.Lock()) manager->RemoveTick(Ref<ITick>(this));
  auto proxies = downloadingMap.Values();
  std::ranges::reverse(proxies);
  for (const auto& proxy : proxies) proxy->Stop();
  for (const auto& child : children.Values()) {
    if (child->IsActive()) child->Stop();
  }
}

void PackageGroup::SetExpectQueue(const Ref<DownloadQueue>& queue) {
  std::lock_guard lock(locker);
  if (expectQueue == queue) return;
  expectQueue = queue;
  for (const auto& proxy : downloadingMap.Values()) proxy->SetExpectQueue(queue);
}

// ---- figures ----

int32_t PackageGroup::GetCurrentGroupTotalCount() const {
  std::lock_guard lock(locker);
  return static_cast<int32_t>(downloadInfoList.size());
}

int32_t PackageGroup::GetTotalCount() const {
  std::lock_guard lock(locker);
  int32_t count = static_cast<int32_t>(downloadInfoList.size());
  for (const auto& child : children.Values()) count += child->GetTotalCount();
  return count;
}

int32_t PackageGroup::GetCurrentGroupDownloadedCount() const {
  std::lock_guard lock(locker);
  if (IsRunningOrFinished()) return downloadedCount;
  const auto manager = Manager();
  return static_cast<int32_t>(std::ranges::count_if(
      downloadInfoList, [&](const auto& package) { return manager->IsDownloaded(package); }));
}

int32_t PackageGroup::GetDownloadedCount() const {
  std::lock_guard lock(locker);
  int32_t count = GetCurrentGroupDownloadedCount();
  for (const auto& child : children.Values()) count += child->GetDownloadedCount();
  return count;
}

int64_t PackageGroup::GetTotalLength() const {
  std::lock_guard lock(locker);
  int64_t length = totalLength;
  for (const auto& child : children.Values()) length += child->GetTotalLength();
  return length;
}

int64_t PackageGroup::GetCurrentGroupDownloadedLength() const {
  std::lock_guard lock(locker);
  if (!IsRunningOrFinished()) {
    const auto manager = Manager();
    int64_t length = 0;
    for (const auto& package : downloadInfoList) {
      if (manager->IsDownloaded(package)) length += package->Size;
    }
    return length;
  }
  if (downloadedCount >= static_cast<int32_t>(downloadInfoList.size())) return totalLength;
  int64_t length = 0;
  {
    std::lock_guard loadedLock(loadedLock_);
    for (const auto& [path, package] : currentGroupLoadedMap) length += package->Size;
  }
  for (const auto& [path, proxy] : downloadingMap) length += InFlightLength(*proxy);
  return length;
}

int64_t PackageGroup::GetDownloadedLength() const {
  std::lock_guard lock(locker);
  int64_t length = GetCurrentGroupDownloadedLength();
  for (const auto& child : children.Values()) length += child->GetDownloadedLength();
  return length;
}

float PackageGroup::GetProgress() const { return Ratio(GetDownloadedLength(), GetTotalLength()); }

float PackageGroup::GetCurrentGroupProgress() const {
  return Ratio(GetCurrentGroupDownloadedLength(), GetCurrentGroupTotalLength());
}

int32_t PackageGroup::GetSpeed() const { return speedInvoker.GetSpeed(); }

// ---- asynchronous queries ----

void PackageGroup::GetCurrentProgressAsync(const ProgressAnswer& asked) {
  if (!asked) return;
  if (AskedFromAnAnswer(this, {}, [self = Ref(this), asked] { self->GetCurrentProgressAsync(asked); }))
    return;
  const ProgressAnswer callback = AnsweringAs<int32_t, int32_t, int64_t, int64_t>(this, asked);
  std::vector<Ref<PackageInfo>> packages;
  int64_t inFlight = 0;
  {
    std::lock_guard lock(locker);
    packages = downloadInfoList;
    for (const auto& [path, proxy] : downloadingMap) inFlight += InFlightLength(*proxy);
  }
  if (packages.empty()) {
    callback(0, 0, 0, 0);
    return;
  }
  auto sums = std::make_shared<ProgressSums>();
  sums->answer = callback;
  sums->pending = packages.size();
  sums->downloadedLength = inFlight;
  const auto manager = Manager();
  for (const auto& package : packages) {
    manager->IsDownloadedAsync(package, [sums, package](bool downloaded) {
      sums->Add(downloaded ? 1 : 0, 1, downloaded ? package->Size : 0, package->Size);
    });
  }
}

void PackageGroup::GetProgressAsync(const ProgressAnswer& asked) {
  if (!asked) return;
  if (AskedFromAnAnswer(this, {}, [self = Ref(this), asked] { self->GetProgressAsync(asked); }))
    return;
  const ProgressAnswer callback = AnsweringAs<int32_t, int32_t, int64_t, int64_t>(this, asked);
  const auto kids = [&] {
    std::lock_guard lock(locker);
    return children.Values();
  }();
  auto sums = std::make_shared<ProgressSums>();
  sums->answer = callback;
  sums->pending = kids.size() + 1;
  const ProgressAnswer add = [sums](int32_t dc, int32_t tc, int64_t dl, int64_t tl) {
    sums->Add(dc, tc, dl, tl);
  };
  GetCurrentProgressAsync(add);
  for (const auto& child : kids) child->GetProgressAsync(add);
}

bool PackageGroup::IsCurrentComplete() const {
  std::lock_guard lock(locker);
  if (downloadState == DownloadState::None) {
    const auto manager = Manager();
    return std::ranges::all_of(downloadInfoList,
                               [&](const auto& package) { return manager->IsDownloaded(package); });
  }
  return waitDownloadList.empty() && downloadingMap.empty();
}

bool PackageGroup::IsComplete() const {
  std::lock_guard lock(locker);
  for (const auto& child : children.Values()) {
    if (!child->IsComplete()) return false;
  }
  return IsCurrentComplete();
}

void PackageGroup::IsCurrentCompleteAsync(const CompleteAnswer& asked) {
  if (!asked) return;
  if (AskedFromAnAnswer(this, {}, [self = Ref(this), asked] { self->IsCurrentCompleteAsync(asked); }))
    return;
  const CompleteAnswer callback = AnsweringAs<bool>(this, asked);
  if (downloadState != DownloadState::None) {
    callback(IsCurrentComplete());
    return;
  }
  GetCurrentProgressAsync(
      [callback](int32_t dc, int32_t tc, int64_t, int64_t) { callback(dc == tc); });
}

void PackageGroup::IsCompleteAsync(const CompleteAnswer& asked) {
  if (!asked) return;
  if (AskedFromAnAnswer(this, {}, [self = Ref(this), asked] { self->IsCompleteAsync(asked); }))
    return;
  const CompleteAnswer callback = AnsweringAs<bool>(this, asked);
  if (downloadState == DownloadState::None) {
    GetProgressAsync([callback](int32_t dc, int32_t tc, int64_t, int64_t) { callback(dc == tc); });
    return;
  }
  std::vector<Ref<PackageGroup>> kids;
  bool ownEmpty = false;
  {
    std::lock_guard lock(locker);
    kids = children.Values();
    ownEmpty = waitDownloadList.empty() && downloadingMap.empty();
  }
  if (kids.empty()) {
    callback(ownEmpty);
    return;
  }
  struct Answers {
    size_t pending;
    bool all;
    CompleteAnswer answer;
  };
  auto answers = std::make_shared<Answers>(Answers{kids.size(), true, callback});
  const Weak<PackageGroup> self(this);
  for (const auto& child : kids) {
    child->IsCompleteAsync([answers, self](bool complete) {
      answers->all = answers->all && complete;
      if (--answers->pending != 0) return;
      const auto group = self.Lock();
      bool own = false;
      if (group) {
        std::lock_guard lock(group->locker);
        own = group->waitDownloadList.empty() && group->downloadingMap.empty();
      }
      answers->answer(answers->all && own);
    });
  }
}

// ---- what the downloads report ----

void PackageGroup::OnSuccess(PackageDownloadHandler& handler) {
  const auto package = handler.GetPackage();
  if (!package) return;
  std::lock_guard lock(locker);
  if (const auto* proxy = downloadingMap.Find(package->Path)) {
    const auto done = *proxy;
    downloadingMap.Remove(package->Path);
    ProxyPool::Global().Recycle(done);
  }
  retries_.erase(package->Path);
  ++downloadedCount;
  MarkLoaded(package);
  MarkProgress();
}

void PackageGroup::OnFailed(PackageDownloadHandler& handler, int32_t errorCode,
                            const std::string& message) {
  const auto package = handler.GetPackage();
  const std::string path = package ? package->Path : std::string();
  const std::string url = handler.GetUrl();
  std::lock_guard lock(locker);
  std::string then;
  if (ErrorHandMethod == DownloadFileErrorHandMethod::None) {
    if (const auto* found = downloadingMap.Find(path)) {
      const auto proxy = *found;
      downloadingMap.Remove(path);
      proxy->Stop();
      ProxyPool::Global().Recycle(proxy);
      // At the front, so that it comes again after every other waiting package, and no earlier
      // than its pause allows.
      waitDownloadList.insert(waitDownloadList.begin(), package);
      waitDownloadMap.Set(path, package);
      then = fmt::format("; tried again in {} s", NoteFailure(path));
    }
  } else {
    Stop();
    then = "; the group stops until it is started again";
  }
  LogFailure(path, url, errorCode, message, then);
  QueueError(errorCode, message, path, url);
  if (const auto up = parent.Lock()) up->OnClildOnFailed(*this, handler, errorCode, message);
}

void PackageGroup::OnClildOnFailed(PackageGroup&, PackageDownloadHandler& handler, int32_t code,
                                   const std::string& message) {
  const auto package = handler.GetPackage();
  const std::string path = package ? package->Path : std::string();
  std::lock_guard lock(locker);
  if (ErrorHandMethod != DownloadFileErrorHandMethod::None) Stop();
  QueueError(code, message, path, handler.GetUrl());
  if (const auto up = parent.Lock()) up->OnClildOnFailed(*this, handler, code, message);
}

void PackageGroup::QueueError(int32_t code, const std::string& message, const std::string& path,
                              const std::string& url) {
  // The report keeps the group, which a script may have let go of.
  Manager()->MainThreadDelayInvoke([self = Ref(this), code, message, path, url] {
    if (auto error = self->OnError) error(code, message, path, url);
  });
}

void PackageGroup::OnProgressChanged(PackageDownloadHandler&) { MarkProgress(); }

void PackageGroup::OnReceiveData(PackageDownloadHandler&, uint64_t length, bool fromCache) {
  if (fromCache) return;
  speedInvoker.AddLength(static_cast<int64_t>(length));
  if (const auto up = parent.Lock()) up->OnChildReceiveData(length, fromCache);
}

void PackageGroup::OnChildSuccess(PackageDownloadHandler&) { downloadProgressChanged = true; }

void PackageGroup::OnChildProgressChanged() { downloadProgressChanged = true; }

void PackageGroup::OnChildReceiveData(uint64_t length, bool fromCache) {
  if (!fromCache) speedInvoker.AddLength(static_cast<int64_t>(length));
}

void PackageGroup::Describe(TypeBuilder<PackageGroup>& type) {
  type.Constructor<std::string>()
      .Constructor([](const PackageGroupInfo& info) { return New<PackageGroup>(info); })
      .Implements<IPackageDownloadReceiver>()
      .Method("AddGroup", &PackageGroup::AddGroup)
      .Method("GetGroup", &PackageGroup::GetGroup)
      .Method("GetGroupByPath", &PackageGroup::GetGroupByPath)
      .Method("AddDownloadFile", Overload<const Ref<PackageInfo>&>(&PackageGroup::AddDownloadFile))
      .Method("AddDownloadFile", Overload<const std::string&>(&PackageGroup::AddDownloadFile))
      .Method("AddDownloadFiles",
              Overload<const std::vector<Ref<PackageInfo>>&>(&PackageGroup::AddDownloadFiles))
      .Method("AddDownloadFiles",
              Overload<const std::vector<std::string>&>(&PackageGroup::AddDownloadFiles))
      .Method("TryAddDownloadFile", &PackageGroup::TryAddDownloadFile)
      .Method("Clear", &PackageGroup::Clear)
      .Method("Start", &PackageGroup::Start)
      .Method("Stop", &PackageGroup::Stop)
      .Method("Pause", &PackageGroup::Pause)
      .Method("Resume", &PackageGroup::Resume)
      .Method("GetCurrentProgressAsync", &PackageGroup::GetCurrentProgressAsync)
      .Method("GetProgressAsync", &PackageGroup::GetProgressAsync)
      .Method("IsCurrentComplete", &PackageGroup::IsCurrentComplete)
      .Method("IsComplete", &PackageGroup::IsComplete)
      .Method("IsCurrentCompleteAsync", &PackageGroup::IsCurrentCompleteAsync)
      .Method("IsCompleteAsync", &PackageGroup::IsCompleteAsync)
      .Method("Tick", &PackageGroup::Tick)
      .Property("Name", &PackageGroup::GetName, &PackageGroup::SetName)
      .Property("ExpectQueue", &PackageGroup::GetExpectQueue, &PackageGroup::SetExpectQueue)
      .Property("CurrentGroupTotalCount", &PackageGroup::GetCurrentGroupTotalCount)
      .Property("TotalCount", &PackageGroup::GetTotalCount)
      .Property("CurrentGroupDownloadedCount", &PackageGroup::GetCurrentGroupDownloadedCount)
      .Property("DownloadedCount", &PackageGroup::GetDownloadedCount)
      .Property("CurrentGroupTotalLength", &PackageGroup::GetCurrentGroupTotalLength)
      .Property("TotalLength", &PackageGroup::GetTotalLength)
      .Property("CurrentGroupDownloadedLength", &PackageGroup::GetCurrentGroupDownloadedLength)
      .Property("DownloadedLength", &PackageGroup::GetDownloadedLength)
      .Property("Progress", &PackageGroup::GetProgress)
      .Property("CurrentGroupProgress", &PackageGroup::GetCurrentGroupProgress)
      .Property("DownloadState", &PackageGroup::GetDownloadState)
      .Property("Speed", &PackageGroup::GetSpeed)
      .Property("Parent", &PackageGroup::GetParent)
      .Field("ConcurrentCount", &PackageGroup::ConcurrentCount)
      .Field("ErrorHandMethod", &PackageGroup::ErrorHandMethod)
      .Field("SortPriority", &PackageGroup::SortPriority)
      .Field("StartClearDownloadedList", &PackageGroup::StartClearDownloadedList)
      .Field("OnStateChanged", &PackageGroup::OnStateChanged)
      .Field("OnProgressChanged", &PackageGroup::OnProgressChanged_)
      .Field("OnSpeedChanged", &PackageGroup::OnSpeedChanged)
      .Field("OnCompleted", &PackageGroup::OnCompleted)
      .Field("OnError", &PackageGroup::OnError);
}

}  // namespace ostrel::packages
