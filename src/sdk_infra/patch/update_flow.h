#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/text.h"
#include "engine/scene/worker_job.h"

// What the three update flows have in common. Main thread only.
namespace ostrel::sdk_infra {

/// Runs a flow's jobs for a worker one after another, in the order in which they were asked: a job
/// starts once the one before it has answered, so that the answer to the last query asked is the
/// one that stays, as when each query was worked out within its call. Main thread only.
class WorkLane {
 public:
  /// Runs `work` through a WorkerJob, and then `then` with its result on the main thread, or `fail`
  /// with the text of the error that it raised. The work co-owns what it captures, reads and
  /// writes only files and the preferences, and touches neither Lua nor the scene: it is how a
  /// flow reads and compares a list that may be large. A job asked from within an answer goes on
  /// with that answer's query, and so comes before the jobs that were waiting.
  template <class Work, class Then, class Fail>
  void WorkThenAnswer(Work work, Then then, Fail fail) {
    Enqueue([work = std::move(work), then = std::move(then),
             fail = std::move(fail)](const std::shared_ptr<State>& state) {
      using Result = decltype(work());
      const auto result = std::make_shared<std::optional<Result>>();
      const Ref<engine::WorkerJob> job =
          engine::WorkerJob::Start([result, work] { result->emplace(work()); });
      job->WhenDone([state, result, job = Weak<engine::WorkerJob>(job), then, fail] {
        Answer(state, [&] {
          try {
            job->RethrowError();
          } catch (const std::exception& raised) {
            return fail(std::string(raised.what()));
          }
          then(**result);
        });
      });
    });
  }

 private:
  struct State;
  using Job = std::function<void(const std::shared_ptr<State>&)>;

  void Enqueue(Job job);
  /// Runs the answer, and then starts the next job, even when the answer raises an error.
  static void Answer(const std::shared_ptr<State>& state, const std::function<void()>& answer);
  static void StartNext(const std::shared_ptr<State>& state);

  // Shared with the running job, whose answer may come after the lane has gone.
  std::shared_ptr<State> state_;
};

/// Runs the step, and gives the text of the error that it raises, which is logged. Any thread.
OptionalText FaultOf(const std::function<void()>& step);

/// Passes a flow's events to each listener once, in the order set. Listeners outlive the flow.
template <class Listener>
class FlowListeners {
 public:
  void SetListener(Listener& listener) {
    if (std::ranges::count(externalListenerList, &listener) > 0) return;
    externalListenerList.push_back(&listener);
  }

 protected:
  template <class Event, class... A>
  void Notify(Event event, const A&... arguments) const {
    for (Listener* listener : std::vector(externalListenerList)) (listener->*event)(arguments...);
  }

 private:
  std::vector<Listener*> externalListenerList;
};

/// The events of both patch flows, but for the progress, which each spells in its own way.
class PatchEvents {
 public:
  virtual ~PatchEvents() = default;
  virtual void OnGetGamePatchInfoSuc(const std::string& path, int64_t totalSize) = 0;
  virtual void OnGetGamePatchDownloadListFail(const std::string& msg) = 0;
  virtual void OnGetGamePatchInfoFail(const std::string& msg) = 0;
  virtual void OnDownloadGamePatchSuc(const std::string& path) = 0;
  virtual void OnDownloadGamePatchFail(const std::string& msg) = 0;
};

/// The content servers and the version that a flow's queries have brought.
class ContentSource {
 public:
  /// The servers of every call are added to those before. An empty list is logged, changes nothing
  /// and gives false.
  bool Init(const Json& servers, std::string version);
  bool IsInit() const { return !baseCdns.empty() && !hotVer.empty(); }
  const std::string& GetHotVer() const { return hotVer; }
  /// Moves on with every Init.
  const std::string& GetBaseCdn() const;

  // The layout of the first patch flow and of the zip flow.
  std::string GetGameResUrl() const;
  std::string GetGameResListUrl() const;

 private:
  std::vector<std::string> baseCdns;
  std::string hotVer;
  size_t requestCount = 0;
};

/// One request to the update service.
struct UpdateQuery {
  /// Takes the reply's "data", and says whether the flow goes on.
  std::function<bool(const Json& data)> read;
  std::function<void()> proceed;
  std::function<void(const std::string& msg)> fail;
  /// What `fail` gets when `read` or `proceed` raises an error.
  std::string unusableText;

  void Send(const std::string& url) const;
};

/// Shows the dialog of a forced update, and sends its result, when the reply's version is above
/// the app's. A malformed reply is an error.
bool OfferForcedUpdate(const Json& data);

/// The patch folder's records, which the flows share.
namespace patch_records {

/// Whether the app's version is another than when a list was last fetched.
bool IsOfAnotherAppVersion(std::string_view cacheName);
void RememberAppVersion();
/// Stores a list's digest under the key, and says whether it differs from the one before. A worker
/// computes the digest, since a list may be large.
bool RememberDigest(const char* key, const std::string& digest);
/// When the store cannot be saved, it keeps the old version and raises an error.
void SaveHotVersion(const std::string& version);

// Both first end a download that runs, which then fails.
/// Deletes the folder, the hot version and the list's digest.
void ClearPatches();
/// Deletes the folder, and what the zip flow knows of it.
void ClearZips();

}  // namespace patch_records

/// The steps that the two patch flows share.
template <class Listener>
class PatchFlow : public FlowListeners<Listener> {
 protected:
  using FlowListeners<Listener>::Notify;

  /// `choose` fills the source from the reply; `onList` runs once the list is in its file.
  void Query(const std::string& url, std::function<void(const Json&)> choose,
             std::function<std::string()> listUrl, std::string listName,
             std::function<void(const ContentSource&, const std::string& file)> onList);
  /// False when it has answered instead: before any query, or with nothing to download.
  bool MayStart(bool isAnythingNeeded);
  /// Tells of a job's success, or of its failure when `record` raises an error.
  bool Conclude(const std::function<void()>& record);
  /// The same, for a record made on a worker, which raised the error of that text, if any.
  bool Concluded(const OptionalText& fault);
  void FailInfo(const std::string& msg);
  void FailList(const std::string& error);
  void FailDownload(const std::string& msg);

  ContentSource source_;
  WorkLane lane_;
};

class GamePatchListener : public PatchEvents {
 public:
  virtual void OnDownloadGamePatching(int64_t downloadSize, int64_t totalSize, int64_t speed) = 0;
};

class GamePatchListener2 : public PatchEvents {
 public:
  virtual void OnDownloadgamePatching(int64_t downloadSize, int64_t totalSize, int64_t speed) = 0;
};

extern template class PatchFlow<GamePatchListener>;
extern template class PatchFlow<GamePatchListener2>;

}  // namespace ostrel::sdk_infra
