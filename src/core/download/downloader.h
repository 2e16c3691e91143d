#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "base/http.h"
#include "core/collections/synchronized_queue.h"
#include "reflect/callback.h"

namespace ostrel::core {

/// Fetches lists of files over HTTP, one list at a time and several files at once.
///
/// Two named timers drive it, so TimerManager must have its time source first, and only the first
/// Downloader ever runs. Operations and callbacks belong to the main thread.
class Downloader : public Object {
  OSTREL_CLASS(Downloader, Object, "Ostrel.Utils")

  struct Batch;
  struct Limits {
    /// Shared by every request of the downloader, in seconds and bytes a second as every bound;
    /// the setters below take milliseconds.
    SharedHttpBounds bounds;
    std::atomic<int> retryCount;
  };
  const std::shared_ptr<Limits> limits_;

 public:
  /// Once a second.
  using OnProgress =
      Callback<void(const std::string& name, int running, int failed, int downloaded, int total)>;
  /// `failed` holds indexes from 0, in the order in which their files were given up.
  using OnComplete = Callback<void(const std::string& name, const std::vector<int>& failed,
                                   int downloaded, int total)>;

  enum State { FAILED = -1, TODO_, DOING, DONE };

  /// Each path goes from `rootURL + path` to `savePath + path`, where a file is replaced only by a
  /// whole one. A blank path, one with a ".." segment and an address that is not http(s) fail.
  class Task final : public Object {
   public:
    Task(std::string name, std::string rootURL, std::vector<std::string> paths,
         std::string savePath, int slots, OnProgress onProgress, OnComplete onComplete);

   private:
    friend class Downloader;

    void FillSlots(const std::shared_ptr<Limits>& limits);
    void Report();
    bool HasFilesToStart() const;

    const std::string name;
    const OnProgress mOnProgress;
    const OnComplete mOnComplete;
    /// All that the workers touch.
    const std::shared_ptr<Batch> batch_;
    const int slots_;
    /// The indexes of the files that were in flight at the last monitor tick.
    std::vector<int> mDownings;
    int nextEntry_ = 0;
    State mState = TODO_;
    bool waitForAbort = false;
  };

  /// Attempts for each file, the first included.
  std::atomic<int>& mRetryCount = limits_->retryCount;
  /// In milliseconds, for the answer, for each pause of its body and for the whole request, which
  /// an announced file may outlast by the time that it takes at the floor: a view of the bounds
  /// that SetTimeout sets, for requests created afterwards.
  class TimeoutField {
   public:
    explicit TimeoutField(Limits& limits) : limits_(limits) {}
    operator int() const;
    TimeoutField& operator=(int milliseconds);

   private:
    Limits& limits_;
  } mTimeout{*limits_};

  Downloader(int retryCount, int maxThreadSize);

  static Downloader& Instance();
  /// Queues a task on the shared instance, and starts that.
  static void Start(std::string name, std::string rootURL, std::vector<std::string> paths,
                    std::string savePath, OnProgress onProgress, OnComplete onComplete);

  void AddTask(const Ref<Task>& task);

  /// It pauses by itself when it runs out of tasks.
  void Start();
  /// Files in flight go on, but nothing starts and nothing is reported.
  void Pause();
  /// Drops the queued tasks without a word. The running one completes after its files in flight.
  void Stop();
  bool IsIdle() const;

  /// As `mTimeout`; 180000 unless set.
  void SetTimeout(int milliseconds);
  void SetRetryCount(int count) { mRetryCount = count; }
  /// The speed floor: an attempt fails when its body comes slower than `bytesPerSecond` over
  /// `milliseconds` of waiting for it, as a trickling server would hold it for ever; 1024 bytes a
  /// second over 10000 ms unless set. Either 0 is no floor. An announced length then bounds the
  /// time of a file too, since each span brings its share.
  void SetMinSpeed(int bytesPerSecond, int milliseconds);
  /// For tasks that are created from now on; at least 1.
  void SetMaxThreadSize(int count);

 private:
  void Monitor(const Object& timer);
  void NoticeProgress(const Object& timer);

  int mMaxThreadSize;
  SynchronizedQueue<Ref<Task>> mTasks;
  Ref<Task> mRunningTask;
  bool mRunning = false;
};

}  // namespace ostrel::core
