#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/ordered_map.h"
#include "core/utils/next_frame_answers.h"
#include "packages/download/speed_invoker.h"
#include "packages/downloads/package_download_receiver.h"
#include "packages/manager/package_manager.h"
#include "reflect/callback.h"

namespace ostrel::packages {

class DownloadQueue;
class PackageDownloadHandlerProxy;

/// A named set of packages, with child groups, downloaded together: it skips what the cache holds,
/// starts a few downloads at a time in priority order, and reports progress, speed, completion and
/// errors. The package manager's tick list steps it while it downloads. Everything runs on the main
/// thread but the progress reports of the transfers, which only set flags and count bytes.
///
/// Control operations take a parent's lock before its children's; failure reports a child's before
/// its parent's. Both happen on the main thread only, where the locks are re-entrant.
class PackageGroup : public Object, public IPackageDownloadReceiver, public ITick {
  OSTREL_CLASS(PackageGroup, Object, "")

 public:
  enum class DownloadFileErrorHandMethod : int32_t { None = 0, Confirm = 1, StopAll = 2 };
  OSTREL_NESTED_ENUM(DownloadFileErrorHandMethod, "PackageGroup", None, Confirm, StopAll)
  using ErrorDelegate = Callback<void(int32_t errorCode, const std::string& message,
                                      const std::string& path, const std::string& url)>;
  using ProgressAnswer = Callback<void(int32_t downloadedCount, int32_t totalCount,
                                       int64_t downloadedLength, int64_t totalLength)>;
  using CompleteAnswer = Callback<void(bool complete)>;

  explicit PackageGroup(std::string name);
  /// The record's packages in record order, and a child for each child record.
  explicit PackageGroup(const PackageGroupInfo& info);
  ~PackageGroup() override;

  // Contents.
  /// A second child of one name is an error, and so are a child that another group holds, one
  /// that contains this group, and one whose tree would nest deeper than kMaxGroupDepth.
  void AddGroup(const Ref<PackageGroup>& child);
  /// Refuses its tree, with an InvalidOperation error, if it would nest deeper than kMaxGroupDepth
  /// with this group at that depth.
  void CheckDepth(int depth) const;
  Ref<PackageGroup> GetGroup(const std::string& name) const;
  /// Names separated by "/", the first a child of this group.
  Ref<PackageGroup> GetGroupByPath(const std::string& path) const;
  /// A path that the group holds already is an error.
  void AddDownloadFile(const Ref<PackageInfo>& package);
  /// Looks the package up in the catalogue; an unknown path is logged and skipped.
  void AddDownloadFile(const std::string& path);
  void AddDownloadFiles(const std::vector<Ref<PackageInfo>>& packages);
  void AddDownloadFiles(const std::vector<std::string>& paths);
  bool TryAddDownloadFile(const Ref<PackageInfo>& package);
  void Clear(bool clearSubGroups);

  // Control.
  /// A started group lives until it ends, and reports how, though nothing else holds it.
  virtual void Start();
  virtual void Stop();
  virtual void Pause();
  virtual void Resume();

  // Figures.
  int32_t GetCurrentGroupTotalCount() const;
  int32_t GetTotalCount() const;
  int32_t GetCurrentGroupDownloadedCount() const;
  int32_t GetDownloadedCount() const;
  int64_t GetCurrentGroupTotalLength() const { return totalLength; }
  int64_t GetTotalLength() const;
  int64_t GetCurrentGroupDownloadedLength() const;
  int64_t GetDownloadedLength() const;
  /// Over the whole tree; 0 for a total of 0.
  float GetProgress() const;
  /// Own packages only; 0 for a total of 0.
  float GetCurrentGroupProgress() const;
  DownloadState GetDownloadState() const { return downloadState; }
  int32_t GetSpeed() const;
  const Ref<DownloadQueue>& GetExpectQueue() const { return expectQueue; }
  /// Moves the downloads in flight.
  void SetExpectQueue(const Ref<DownloadQueue>& queue);
  const std::string& GetName() const { return Name; }
  void SetName(std::string name) { Name = std::move(name); }
  const Weak<PackageGroup>& GetParent() const { return parent; }
  const OrderedMap<std::string, Ref<PackageGroup>>& GetChildren() const { return children; }
  const std::vector<Ref<PackageInfo>>& GetDownloadInfoList() const { return downloadInfoList; }

  // Queries that may wait for the catalogue's asynchronous test. One asked from inside the answer
  // of a query of this group is answered in the next frame, so that a handler that asks again
  // neither recurses nor loops.
  void GetCurrentProgressAsync(const ProgressAnswer& callback);
  void GetProgressAsync(const ProgressAnswer& callback);
  bool IsCurrentComplete() const;
  bool IsComplete() const;
  void IsCurrentCompleteAsync(const CompleteAnswer& callback);
  void IsCompleteAsync(const CompleteAnswer& callback);

  void OnChildSuccess(PackageDownloadHandler& handler);
  void OnChildProgressChanged();
  void OnChildReceiveData(uint64_t length, bool fromCache);
  /// A child's failure, which the parent handles by its own method and passes up.
  void OnClildOnFailed(PackageGroup& child, PackageDownloadHandler& handler, int32_t code,
                       const std::string& message);

  void OnStart(PackageDownloadHandler&) override {}
  void OnStop(PackageDownloadHandler&) override {}
  void OnPause(PackageDownloadHandler&) override {}
  void OnResume(PackageDownloadHandler&) override {}
  void OnFailed(PackageDownloadHandler& handler, int32_t errorCode,
                const std::string& message) override;
  void OnSuccess(PackageDownloadHandler& handler) override;
  void OnProgressChanged(PackageDownloadHandler& handler) override;
  void OnReceiveData(PackageDownloadHandler& handler, uint64_t length, bool fromCache) override;
  void Tick() override;

  int32_t ConcurrentCount = 3;
  DownloadFileErrorHandMethod ErrorHandMethod = DownloadFileErrorHandMethod::None;
  bool SortPriority = false;
  bool StartClearDownloadedList = false;

  Callback<void(DownloadState state)> OnStateChanged;
  Callback<void()> OnProgressChanged_;
  Callback<void(int32_t speed)> OnSpeedChanged;
  Callback<void()> OnCompleted;
  ErrorDelegate OnError;

 private:
  /// Pause and Resume: from one state to the other, with the downloads and the children.
  void Switch(DownloadState from, DownloadState to);
  void Fill(const PackageGroupInfo& info, GroupNesting& nesting);
  bool Holds(const PackageGroup& child) const;
  void SetDownloadState(DownloadState state);
  bool IsActive() const;
  bool IsRunningOrFinished() const;
  void OnStartAnswer(int32_t started, const Ref<PackageInfo>& package, bool downloaded);
  void ContinueStart();
  void Complete();
  bool CompletionDue() const;
  /// Starts the last waiting package whose pause after a failure, if any, is over.
  void StartNextDownload();
  /// The earliest end of a waiting package's pause.
  float FirstRetryDue() const;
  /// Whether the package's pause after its last failure is over.
  bool IsRetryDue(const PackageInfo& package) const;
  /// Counts the failure and returns the pause before the package may start again.
  float NoteFailure(const std::string& path);
  void LogFailure(const std::string& path, const std::string& url, int32_t code,
                  const std::string& message, const std::string& then) const;
  void MarkLoaded(const Ref<PackageInfo>& package);
  bool IsLoaded(const std::string& path) const;
  void MarkProgress();
  void ApplyErrorMethod();
  void QueueError(int32_t code, const std::string& message, const std::string& path,
                  const std::string& url);
  Ref<PackageManager> Manager() const;

  Weak<PackageManager> packageManager;
  OrderedMap<std::string, Ref<PackageInfo>> downloadInfoMap;
  std::vector<Ref<PackageInfo>> downloadInfoList;
  std::vector<Ref<PackageInfo>> waitDownloadList;
  /// The waiting packages by path; its order never shows.
  TextMap<Ref<PackageInfo>> waitDownloadMap;
  OrderedMap<std::string, Ref<PackageDownloadHandlerProxy>> downloadingMap;
  mutable std::recursive_mutex locker;
  std::atomic<DownloadState> downloadState = DownloadState::None;
  std::atomic<bool> downloadProgressChanged = false;
  int32_t downloadedCount = 0;
  int64_t totalLength = 0;
  OrderedMap<std::string, Ref<PackageGroup>> children;
  Weak<PackageGroup> parent;
  int32_t version = 0;
  int32_t answers_ = 0;
  int32_t expectedAnswers_ = 0;
  Ref<DownloadQueue> expectQueue;
  SpeedInvoker speedInvoker;
  std::string Name;
  mutable std::mutex loadedLock_;
  OrderedMap<std::string, Ref<PackageInfo>> currentGroupLoadedMap;
  /// Packages that failed since the last start, so that one that keeps failing is retried after
  /// a pause that doubles each time rather than once a frame.
  struct Retry {
    int failures = 0;
    float due = 0;
  };
  std::unordered_map<std::string, Retry> retries_;
  /// While every waiting package pauses: the unscaled time at which the first pause ends, and the
  /// length of the waiting list then. The list grows with each package that comes to wait, so a
  /// tick looks again at a new length; a start or a clear forgets it.
  struct Wake {
    float at = 0;
    size_t waiting = 0;
  } retryWake_;
  /// Set by a start from inside the answers of the group's completion.
  EndsNoEarlierThanNextFrame completionHold_;
};

}  // namespace ostrel::packages
