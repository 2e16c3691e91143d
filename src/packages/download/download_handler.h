#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/cancellation.h"
#include "packages/collections/safe_operate_list.h"
#include "packages/collections/simple_object_pool.h"
#include "packages/download/download_handler_receiver.h"
#include "packages/download/download_result.h"
#include "packages/download/file_savers.h"
#include "packages/download/speed_limiter.h"
#include "reflect/object.h"

namespace ostrel::packages {

class DebugInfoCollector;

/// The download of one address into one sink. A transport subclass makes one attempt; this class
/// does all around it: Start, Pause, Resume and Stop (an operation that comes while another is
/// changing the state, or while an attempt is being cancelled, is parked and runs after it), the
/// registration with DownloadManager, resuming from the bytes in the sink, retries after a delay,
/// one attempt at a time per address, pacing by a SpeedLimiter, pooled buffers and any number of
/// receivers.
///
/// The control operations belong to the main thread. A running attempt owns the handler, its sink
/// and the limiter that it joined, so the handler may be dropped while it runs.
class DownloadHandler : public Object, public ISpeedRestricted, public IDownloader {
  OSTREL_CLASS(DownloadHandler, Object, "Ostrel.Download")

 public:
  enum class DownloadState { None, Downloading, CancelDownloading, Paused, Stoped, Completed };
  OSTREL_NESTED_ENUM(DownloadState, "Ostrel.Download.DownloadHandler", None, Downloading,
                     CancelDownloading, Paused, Stoped, Completed)
  enum class NextOperate { None, Start, Stop, Pause, Resume };
  OSTREL_NESTED_ENUM(NextOperate, "Ostrel.Download.DownloadHandler", None, Start, Stop, Pause,
                     Resume)

  using Buffer_ = std::vector<char>;
  /// Hands the result of one attempt back; called once.
  using DownloadCompletion = std::function<void(DownloadResult result)>;

  static constexpr int BUFFER_LENGTH = 1048576;
  /// 1 MiB transfer buffers, one of them made in advance.
  static SimpleObjectPool<Buffer_>& bufferPool();

  /// An empty address is an Argument error; without a saver the bytes go to a MemorySaver.
  DownloadHandler(std::string url, Ref<DownloadFileSaver> saver);
  ~DownloadHandler() override;

  // The control operations, on the main thread.
  void Start() override;
  void Pause() override;
  void Resume() override;
  void Stop() override;

  /// An empty receiver is ignored. Receivers are held weakly: their owner keeps them.
  void AddReceiver(const Ref<IDownloadHandlerReceiver>& receiver);
  /// Adds only when it is not there.
  void TryAddReceiver(const Ref<IDownloadHandlerReceiver>& receiver);
  void RemoveReceiver(const Ref<IDownloadHandlerReceiver>& receiver);
  bool ContainsReceiver(const Ref<IDownloadHandlerReceiver>& receiver) const;

  void ResetRetryTimes() { downloadingTimes = 0; }
  /// Cancels the running attempt by hand.
  void HandleDownloadingCancel();

  // ISpeedRestricted: the limiter's speed, and BUFFER_LENGTH for a transport that uses buffers.
  int GetSpeed() const override;
  int GetBufferLength() const override;
  /// Its own limiter, else the global one of DownloadManager.
  Ref<SpeedLimiter> GetSpeedLimit() const override;
  void SetSpeedLimit(const Ref<SpeedLimiter>& limiter) override;

  virtual bool IsUseBuffer() const { return false; }
  /// Received ÷ total, 0 while the total is unknown.
  virtual float GetProgress() const;
  virtual bool SupportInterruptRecovery() const = 0;
  /// Attempts run on the pool when true, else on the main thread.
  virtual bool MultiThreadSupport() const { return false; }
  /// Forgets the id, as DownloadManager::Add requires.
  virtual void Reset() { Id = 0; }

  /// Once a frame while it is registered as downloading: delivers byte counts, or starts a retry
  /// when its delay has run out.
  virtual void Tick(float deltaTime);
  virtual void WriteDebugInfo(DebugInfoCollector& collector) const;

  int64_t GetDownloadedLength() const { return downloadedLength.load(); }
  /// Also tells the receivers.
  void SetDownloadedLength(int64_t length);
  bool GetInterruptRecovery() const { return interruptRecovery.load(); }
  /// Only a transport that can resume takes true.
  void SetInterruptRecovery(bool value);
  /// ErrorCode above 0; a failure with InnerError reads as none.
  bool IsError() const { return ErrorCode > 0; }
  DownloadState GetState() const { return state.load(); }
  NextOperate GetNextOperate() const { return nextOperate; }
  int GetDownloadingTimes() const { return downloadingTimes.load(); }
  float GetRetryDelay() const { return retryDelay; }
  const Ref<DownloadFileSaver>& GetSaver() const { return saver; }
  /// The caller's tag.
  Ref<Object> GetUserData() const;
  /// The handler itself, as its own tag, is held weakly: it would never be freed otherwise.
  void SetUserData(const Ref<Object>& data);

  /// Set by the scheduler's stop-all at shutdown: the attempt ends without telling anyone.
  std::atomic<bool> forceStop{false};
  std::atomic<int> RetryTimes{5};
  /// Seconds between attempts.
  float RetryDelay = 1;
  /// Seconds for a whole attempt, throttling included.
  std::atomic<float> AsyncDownloadTimeout{30};
  /// The scheduler's id; 0 while it is not registered.
  int Id = 0;
  const std::string Url;
  /// The length at the end, once the transport knows it.
  std::atomic<int64_t> TotalLength{0};
  /// What the caller expects, such as the package size.
  std::optional<int64_t> ExpectTotalLength;
  std::atomic<bool> IsDone{false};
  /// The last attempt ended while downloading with nothing parked.
  std::atomic<bool> IsNormalDone{false};
  std::atomic<int> ErrorCode{0};
  std::string ErrorMessage;
  std::atomic<bool> IsSuccessed{false};
  std::chrono::duration<double> LastDownloadCostTime{};
  int LastRetryTimes = 0;

 protected:
  // The steps of one attempt, for transports.
  virtual void OnBeforeDownloading() = 0;
  /// One attempt from byte `startRange`. It answers through `done`, exactly once: before it returns
  /// on the pool, or later on the main thread. A failure that it raises counts as the attempt's.
  virtual void OnDownloading(int64_t startRange, DownloadCompletion done) = 0;
  virtual void OnAfterDownloading() = 0;
  /// Aborts the running attempt; on the main thread, while the attempt may run on the pool.
  virtual void OnCancelDownloading() = 0;

  // For transports, from the attempt's thread.
  /// Writes to the sink; with `colloctLength` the bytes are counted as received.
  void WriteData(std::span<const char> buffer, int64_t position, int64_t length,
                 bool colloctLength);
  /// Writes to the sink, then counts the bytes as the limiter allows, waiting for its grants. False
  /// when the attempt was cancelled meanwhile.
  bool WriteDataWithSpeedLimit(std::span<const char> buffer, int64_t position, int64_t length);
  void ReceiveData(int64_t length, bool isCachedData);
  void NotifyProgressChanged();
  /// Forgets the bytes that the sink holds, for an answer that starts again at byte 0.
  void RestartFromZero();
  /// Raised when the running attempt is paused, stopped or shut down.
  Cancellation AttemptCancellation() const;
  /// Ends the waits for the limiter's grants after that many seconds of the running attempt.
  void SetAttemptDeadline(double seconds);

  /// The transfer buffer, held during an attempt.
  std::shared_ptr<Buffer_> Buffer;
  std::atomic<int64_t> downloadedLength{0};
  std::atomic<DownloadState> state{DownloadState::None};

 private:
  friend class DownloadManager;
  struct Attempt;

  void Begin();
  void HandNextState();
  void HandStartDownload();
  void HandDownloading();
  void HandEndDownload();
  void CancelFor(NextOperate operate);
  void DoResume();
  void StopPaused();
  void RunAttempt(const std::shared_ptr<Attempt>& attempt);
  void FinishAttempt(const std::shared_ptr<Attempt>& attempt, DownloadResult result);
  void FailAttempt(const std::shared_ptr<Attempt>& attempt, const std::exception& error);
  void FinishEarly(const std::shared_ptr<Attempt>& attempt, std::optional<DownloadResult> failure);
  void CompleteStep(const std::shared_ptr<Attempt>& attempt, const DownloadResult& result);
  void DownloadFailed(int code, const std::string& message);
  void DownloadSuccess();
  void DeliverReceivedData();
  int GetNowLoadLeng(int expected);
  std::shared_ptr<Attempt> CurrentAttempt() const;
  void SetAttempt(std::shared_ptr<Attempt> attempt);

  template <class Notify>
  void NotifyReceivers(const Notify& notify);

  NextOperate nextOperate = NextOperate::None;
  bool isStateHanding = false;
  mutable std::recursive_mutex locker;
  SafeOperateList<Weak<IDownloadHandlerReceiver>> receivers;
  float retryDelay = 0;
  std::atomic<int> downloadingTimes{0};
  std::atomic<bool> interruptRecovery{false};
  std::atomic<int64_t> receiveDataCache{0};
  std::atomic<int64_t> receiveCacheDataCache{0};
  Ref<DownloadFileSaver> saver;
  Ref<SpeedLimiter> speedLimit;
  Ref<Object> userData;
  bool isOwnUserData = false;
  /// The attempt in flight, if any. The attempt owns the handler while it runs, not the other way.
  std::weak_ptr<Attempt> attempt_;
  mutable std::mutex attemptLock_;
};

}  // namespace ostrel::packages
