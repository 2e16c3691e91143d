#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <numeric>

#include "core/utils/next_frame_answers.h"
#include "engine/scene/console.h"
#include "engine/scene/game_time.h"
#include "packages/collections/simple_object_pool.h"
#include "packages/downloads/package_download_handler.h"
#include "packages/groups/package_group.h"

// Starting, stepping, completing, pausing and stopping a group.
namespace ostrel::packages {
namespace {

using ProxyPool = SimpleObjectPool<PackageDownloadHandlerProxy>;

/// What a start from inside the answers of a completion is marked with.
const std::string kCompletion = "completion";

/// The pause before the first retry of a failed package, and the longest that the doubling reaches.
constexpr float kFirstRetryPause = 1;
constexpr float kLongestRetryPause = 32;

/// Orders the packages by priority, equal ones in the order they came, so that the same list always
/// starts alike. A stable radix sort of the priorities takes time in proportion to the list, and
/// skips each byte that every priority shares, as the high ones of small priorities do.
void SortByPriority(std::vector<Ref<PackageInfo>>& packages) {
  struct Keyed {
    uint32_t key;  // the priority's bits, its sign flipped so that unsigned order is signed order
    size_t place;
  };
  std::vector<Keyed> keyed, spare(packages.size());
  keyed.reserve(packages.size());
  for (size_t place = 0; place < packages.size(); ++place)
    keyed.push_back({std::bit_cast<uint32_t>(packages[place]->Priority) ^ 0x8000'0000u, place});
  for (int shift = 0; shift < 32; shift += 8) {
    std::array<size_t, 257> starts{};
    for (const auto& entry : keyed) ++starts[((entry.key >> shift) & 0xff) + 1];
    if (std::ranges::find(starts, keyed.size()) != starts.end()) continue;
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    for (const auto& entry : keyed) spare[starts[(entry.key >> shift) & 0xff]++] = entry;
    keyed.swap(spare);
  }
  std::vector<Ref<PackageInfo>> sorted;
  sorted.reserve(packages.size());
  for (const auto& entry : keyed) sorted.push_back(std::move(packages[entry.place]));
  packages = std::move(sorted);
}

}  // namespace

void PackageGroup::Start() {
  std::lock_guard lock(locker);
  if (IsActive()) return;
  // A start from inside the answers of its own completion completes no earlier than the next
  // frame, so that a handler that starts again neither recurses nor spins the tick list.
  if (Answering::Now(this, kCompletion)) completionHold_.HoldThisFrame();
  SetDownloadState(DownloadState::Downloading);
  waitDownloadList.clear();
  waitDownloadMap.clear();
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
        waitDownloadMap.insert_or_assign(package->Path, package);
      }
    }
    ContinueStart();
    return;
  }
  const auto manager = Manager();
  const int32_t started = version;
  expectedAnswers_ = static_cast<int32_t>(packages.size());
  waitDownloadMap.reserve(packages.size());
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
  } else if (!downloadingMap.Contains(package->Path) &&
             waitDownloadMap.try_emplace(package->Path, package).second) {
    waitDownloadList.push_back(package);
  }
  if (++answers_ == expectedAnswers_) ContinueStart();
}

void PackageGroup::ContinueStart() {
  Manager()->AddTick(Ref<ITick>(this));
  speedInvoker.Reset();
  if (waitDownloadList.empty() && downloadingMap.empty() && CompletionDue() && IsComplete()) {
    Complete();
  } else if (SortPriority) {
    SortByPriority(waitDownloadList);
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
  waitDownloadMap.erase(package->Path);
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

void PackageGroup::Pause() { Switch(DownloadState::Downloading, DownloadState::Paused); }

void PackageGroup::Resume() { Switch(DownloadState::Paused, DownloadState::Downloading); }

void PackageGroup::Switch(DownloadState from, DownloadState to) {
  std::lock_guard lock(locker);
  if (downloadState != from) return;
  SetDownloadState(to);
  const bool pausing = to == DownloadState::Paused;
  for (const auto& proxy : downloadingMap.Values()) pausing ? proxy->Pause() : proxy->Resume();
  for (const auto& child : children.Values()) pausing ? child->Pause() : child->Resume();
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

}  // namespace ostrel::packages
