#include "sdk_infra/http/download_manager.h"

#include <array>
#include <atomic>
#include <optional>
#include <unordered_set>

#include "base/files.h"
#include "base/http.h"
#include "base/text.h"
#include "base/workers.h"
#include "engine/device/web_request.h"
#include "engine/scene/console.h"
#include "sdk_infra/log.h"
#include "sdk_infra/utils.h"

namespace ostrel::sdk_infra::tovin_space {
namespace {

bool HasItsDigest(const DownloadBean& bean) {
  return TovinUtils::GetMD5HashFromFile(bean.localPath) == ToLower(bean.md5);
}

bool IsNetworkError(const std::exception& error) {
  const auto* ours = dynamic_cast<const Error*>(&error);
  return ours && (ours->Kind() == ErrorKind::Network || ours->Kind() == ErrorKind::Timeout);
}

void WarnOfDuplicates(const DownloadTask& task) {
  std::unordered_set<std::string_view> seen;
  for (const DownloadBean& bean : task.downloadBeanList) {
    if (!seen.insert(bean.localPath).second) Log::e(bean.localPath + " 文件已存在列表中");
  }
}

}  // namespace

/// What the workers of one job share. The job's lock guards the queue.
class DownloadManager::Run : public std::enable_shared_from_this<Run> {
 public:
  explicit Run(std::shared_ptr<DownloadTask> task)
      : currTask(std::move(task)),
        downloadQueue(currTask->downloadBeanList.begin(), currTask->downloadBeanList.end()) {}

  void StartWorker(std::string name) {
    // The count falls with the last copy of the job, and so also when the pool drops it unrun.
    ++workers;
    const std::shared_ptr<Run> counted(this, [kept = shared_from_this()](Run* run) {
      --run->workers;
      run->workers.notify_all();
    });
    Workers::Run([counted, name = std::move(name)] { counted->DownloadJob(name); });
  }

  void Stop() {
    currTask->SetStop(true);
    stop.Cancel();
  }

  const std::shared_ptr<DownloadTask> currTask;
  const Cancellation stop;
  std::atomic<int> workers = 0;

 private:
  void DownloadJob(const std::string& name) {
    while (const std::optional<DownloadBean> bean = Take()) {
      Attempt(*bean);
      if (stop.IsCancelled()) Log::i("线程" + name + "已被停止。");
    }
    Log::i(name + "DownloadJob end");
  }

  std::optional<DownloadBean> Take() {
    const auto lock = currTask->Lock();
    if (stop.IsCancelled() || downloadQueue.empty()) return std::nullopt;
    std::optional<DownloadBean> bean = std::move(downloadQueue.front());
    downloadQueue.pop_front();
    return bean;
  }

  void Attempt(const DownloadBean& bean) {
    int64_t counted = 0;
    int64_t before = 0;  // what the file held when the try began
    try {
      if (IsCompleteOnDisk(bean)) return currTask->AddFileCount(1, bean);
      Transfer(bean, counted, before);
    } catch (const std::exception& error) {
      if (stop.IsCancelled()) return;
      // A try that a bound ended (a trickle, a stall) made none, whatever it brought.
      const auto* ours = dynamic_cast<const Error*>(&error);
      const bool progressed = counted > before && ours && ours->Kind() == ErrorKind::Network;
      currTask->ReduceDownloadSize(counted);
      if (IsNetworkError(error)) return RetryAfterNetworkError(bean, progressed);
      Log::e(error);
      return Retry(bean, bean.localPath + " 文件下载异常1");
    }
    if (const OptionalText fault = Verify(bean)) {
      Log::e(*fault);
      Guarded([&] {
        const auto lock = currTask->Lock();
        files::Delete(bean.localPath);
      });
      currTask->ReduceDownloadSize(counted);
      return Retry(bean, *fault);
    }
    currTask->AddFileCount(1, bean);
  }

  /// Otherwise it leaves no file, or a shorter one to resume.
  bool IsCompleteOnDisk(const DownloadBean& bean) {
    const auto lock = currTask->Lock();
    files::CreateFolderOf(bean.localPath);
    if (!files::Exists(bean.localPath)) return false;
    const int64_t length = files::Size(bean.localPath);
    if (length == bean.size && HasItsDigest(bean)) return true;
    if (length >= bean.size) files::Delete(bean.localPath);
    return false;
  }

  /// `counted` follows what this attempt has added to the job's size.
  void Transfer(const DownloadBean& bean, int64_t& counted, int64_t& before) {
    File file(bean.localPath, File::Mode::Update);
    counted = before = file.Length();
    currTask->AddDownloadSize(counted);

    HttpResponse response(RequestFor(bean, counted));
    if (!response.IsSuccess()) Throw(ErrorKind::Network, response.StatusLine());
    // A server that ignores the range sends the file from its start.
    if (response.Status() != 206 && counted > 0) {
      file.Resize(0);
      currTask->ReduceDownloadSize(std::exchange(counted, 0));
    }
    file.Seek(counted);
    // A body of unknown length has its room checked as it grows.
    const int64_t expected =
        bean.size > 0 ? bean.size - counted : response.ContentLength().value_or(-1);
    base::files::CheckRoomFor(bean.localPath, expected);
    base::files::RoomForGrowth room(bean.localPath);

    std::array<char, 8192> buffer;
    while (const size_t count = response.Read(buffer)) {
      stop.ThrowIfCancelled();
      // A listed file never grows past its size, whatever the server sends, and one listed
      // without a size not past the bound of every body.
      const auto size = static_cast<int64_t>(count);
      if (bean.size <= 0) {
        engine::WebRequest::RefuseBodyPast(engine::WebRequest::defaultBodyLimit, counted + size);
      }
      if (expected < 0) room.Take(size);
      const int64_t kept = bean.size > 0 ? std::clamp<int64_t>(bean.size - counted, 0, size) : size;
      file.Write({buffer.data(), static_cast<size_t>(kept)});
      counted += kept;
      currTask->AddDownloadSize(kept);
      if (kept < size) {
        Throw(ErrorKind::InvalidData,
              fmt::format("{} is longer than its listed {} bytes", bean.localPath, bean.size));
      }
    }
  }

  HttpRequest RequestFor(const DownloadBean& bean, int64_t offset) const {
    HttpRequest request{
        .url = bean.url, .bounds = bounds.Get().ForSize(bean.size - offset), .cancellation = stop};
    // The range ends one past the last byte; servers clamp it.
    if (bean.size > 0) request.headers = {{"Range", fmt::format("bytes={}-{}", offset, bean.size)}};
    return request;
  }

  static OptionalText Verify(const DownloadBean& bean) {
    try {
      if (HasItsDigest(bean)) return std::nullopt;
      return bean.localPath + " MD5不正确";
    } catch (const std::exception& error) {
      return error.what();
    }
  }

  /// A try that brought bytes made progress and uses up no network error. The worker pauses
  /// before its next try, so that a server that cuts every answer short is not asked again at once.
  void RetryAfterNetworkError(const DownloadBean& bean, bool progressed) {
    {
      const auto lock = currTask->Lock();
      if (!progressed) currTask->AddWebExceptionCount(1);
      if (currTask->IsWebException()) return Fail(bean.localPath + "网络异常");
      // Queued before the pause, which is this worker's: a worker that is free takes it at once.
      downloadQueue.push_back(bean);
    }
    Log::i(bean.localPath + " is queued again after a network error");
    stop.Sleep(retryPause);
  }

  void Retry(DownloadBean bean, const std::string& messageIfLast) {
    const auto lock = currTask->Lock();
    if (bean.retryCount-- < 1) return Fail(messageIfLast);
    downloadQueue.push_back(std::move(bean));
  }

  void Fail(const std::string& message) {
    if (stop.IsCancelled()) return;
    currTask->SetError(true);
    currTask->SetMsg(message);
    Stop();
  }

  std::deque<DownloadBean> downloadQueue;
};

DownloadManager& DownloadManager::Instance() {
  static auto& instance = *new DownloadManager;
  return instance;
}

void DownloadManager::Download(const std::shared_ptr<DownloadTask>& task) {
  if (!task) return Log::e("任务为空！");
  if (task->downloadBeanList.empty()) {
    Console::Log("没有需要下载的文件。");
    return task->SetSuc(true);
  }
  StopAndWait();
  task->SetStop(false);
  task->SetSuc(false);
  task->SetError(false);
  task->SetMsg("");
  WarnOfDuplicates(*task);
  run_ = std::make_shared<Run>(task);
  for (int index = 0; index < maxCount; ++index) run_->StartWorker(fmt::format("Thread-{}", index));
}

void DownloadManager::StopDownload() {
  if (run_) run_->Stop();
}

void DownloadManager::StopAndWait() {
  if (IsIdle()) return;
  run_->Stop();
  while (const int workers = run_->workers) run_->workers.wait(workers);
}

void DownloadManager::ForgetEnded() {
  if (IsIdle()) run_.reset();
}

bool DownloadManager::isStoped() const { return run_ && run_->stop.IsCancelled(); }
bool DownloadManager::IsIdle() const { return !run_ || run_->workers == 0; }

std::shared_ptr<DownloadTask> DownloadManager::GetTask() const {
  return run_ ? run_->currTask : nullptr;
}

}  // namespace ostrel::sdk_infra::tovin_space
