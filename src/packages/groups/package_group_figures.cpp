/*
 * Totals and progress are computed on demand by walking the tree: each tree-wide figure takes the
 * group's own share and adds what its children return, holding the parent's lock while it takes
 * theirs. The downloaded figures come from the counter, the loaded map and the downloads in flight
 * when IsRunningOrFinished says so, and otherwise from asking the manager about each package. The
 * asynchronous queries copy what they need under the lock, release it, and then fan out; a shared
 * record collects the partial answers, and the last one to arrive calls the caller back.
 */
#include <algorithm>
#include <memory>

#include "core/utils/next_frame_answers.h"
#include "packages/downloads/package_download_handler.h"
#include "packages/groups/package_group.h"

// The figures of a group, and the queries that may wait for the catalogue's asynchronous test.
namespace ostrel::packages {
namespace {

// Estimates the bytes from the proxy's fraction and the package size, cut to whole bytes: 0.5 of
// 1001 gives 500. A proxy without a package counts as 0.
int64_t InFlightLength(const PackageDownloadHandlerProxy& proxy) {
  const auto& package = proxy.GetPackage();
  if (!package) return 0;
  return static_cast<int64_t>(proxy.GetProgress() * static_cast<float>(package->Size));
}

// Divides as doubles, since a float cannot hold large byte counts exactly, and narrows only the
// result: 1 of 4 gives 0.25.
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
  // Must hold the full number of expected answers before the first query goes out, because an
  // answer may come at once and would otherwise finish the sum early. It may not start at 0, which
  // the decrement in Add would wrap.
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

// The counter is reset by Start and raised by each package found in the cache or downloaded since,
// so it means something only for a group that has started. The other branch asks the manager once
// per package, so its cost grows with the list.
int32_t PackageGroup::GetCurrentGroupDownloadedCount() const {
  std::lock_guard lock(locker);
  if (IsRunningOrFinished()) return downloadedCount;
  const auto manager = Manager();
  return static_cast<int32_t>(std::ranges::count_if(
      downloadInfoList, [&](const auto& package) { return manager->IsDownloaded(package); }));
}

int32_t PackageGroup::GetDownloadedCount() const {
  std::lock_guard lock(locker);
  // Takes the same lock again, which works because the mutex is recursive.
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
  // With every package counted, the total is the answer and neither map needs summing. Otherwise a
  // loaded package of 100 bytes and one of 50 that is half done give 125.
  if (downloadedCount >= static_cast<int32_t>(downloadInfoList.size())) return totalLength;
  int64_t length = 0;
  {
    // The loaded map has its own lock, taken here inside the group's, the same order as in Start.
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
  if (AskedFromAnAnswer(this, {},
                        [self = Ref(this), asked] { self->GetCurrentProgressAsync(asked); }))
    return;
  const ProgressAnswer callback = AnsweringAs<int32_t, int32_t, int64_t, int64_t>(this, asked);
  std::vector<Ref<PackageInfo>> packages;
  int64_t inFlight = 0;
  {
    std::lock_guard lock(locker);
    packages = downloadInfoList;
    for (const auto& [path, proxy] : downloadingMap) inFlight += InFlightLength(*proxy);
  }
  // No package would mean no answer to count down on, so an empty list is answered directly.
  if (packages.empty()) {
    callback(0, 0, 0, 0);
    return;
  }
  auto sums = std::make_shared<ProgressSums>();
  sums->answer = callback;
  sums->pending = packages.size();
  // Seeds the sum with partial downloads, to which the answers add whole sizes: with packages of
  // 100 and 50 bytes, the first downloaded and 20 bytes of the second in flight, the caller gets
  // 1, 2, 120, 150.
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
  // One answer per child and one for the group's own packages, so two children make 3. An empty
  // child still answers, with zeros, and so is counted like the others.
  sums->pending = kids.size() + 1;
  const ProgressAnswer add = [sums](int32_t dc, int32_t tc, int64_t dl, int64_t tl) {
    sums->Add(dc, tc, dl, tl);
  };
  GetCurrentProgressAsync(add);
  for (const auto& child : kids) child->GetProgressAsync(add);
}

// Before the first start the waiting and downloading lists say nothing, so the manager is asked;
// an empty group is then complete. Afterwards the group is complete when nothing waits and nothing
// is in flight, so a failed package put back on the waiting list keeps it incomplete.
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
  if (AskedFromAnAnswer(this, {},
                        [self = Ref(this), asked] { self->IsCurrentCompleteAsync(asked); }))
    return;
  const CompleteAnswer callback = AnsweringAs<bool>(this, asked);
  if (downloadState != DownloadState::None) {
    callback(IsCurrentComplete());
    return;
  }
  // Compares counts rather than lengths, since a missing package of size 0 would leave the lengths
  // equal. An empty group gives 0 and 0, which is complete.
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
  // This closure takes only a weak reference to the group. If the group is gone when the last
  // child answers, own stays false and so does the result, whatever the children said.
  const Weak<PackageGroup> self(this);
  for (const auto& child : kids) {
    child->IsCompleteAsync([answers, self](bool complete) {
      answers->all = answers->all && complete;
      if (--answers->pending != 0) return;
      const auto group = self.Lock();
      bool own = false;
      if (group) {
        // The group's own lists are read when the last child answers, not when the query was made,
        // so packages that finished or came back to wait in the meantime are taken into account.
        std::lock_guard lock(group->locker);
        own = group->waitDownloadList.empty() && group->downloadingMap.empty();
      }
      answers->answer(answers->all && own);
    });
  }
}

}  // namespace ostrel::packages
