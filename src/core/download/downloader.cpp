#include "core/download/downloader.h"

#include <algorithm>
#include <array>

#include "base/files.h"
#include "base/http.h"
#include "base/scope_exit.h"
#include "base/url.h"
#include "base/workers.h"
#include "core/log/log.h"
#include "core/timers/timer_manager.h"
#include "engine/device/partial_file.h"
#include "engine/device/web_request.h"
#include "reflect/type_builder.h"

namespace ostrel::core {
namespace {

/// A file that the server announces has the time that it takes at the floor, if that is longer.
constexpr HttpBounds kDefaultBounds = {.response = 180,
                                       .stall = 180,
                                       .floor = HttpBounds::kFloor,
                                       .span = HttpBounds::kSpan,
                                       .deadline = 180,
                                       .followsAnnouncedSize = true};
constexpr int kSharedRetryCount = 3;
constexpr int kSharedThreadSize = 8;
constexpr size_t kBlockSize = 1024;

/// Nothing for a path that would leave the folder. A leading "/" does not, since it is appended.
std::optional<std::string> TargetOf(const std::string& savePath, const std::string& path) {
  if (IsBlank(path) || !ConfinedPath(savePath, TrimStart(path, "/"))) return std::nullopt;
  // After these two, a path could still begin at the root or complete a "..".
  if (savePath.empty()) return "./" + path;
  if (path::FileName(savePath) == ".") return savePath + "/" + path;
  return savePath + path;
}

/// No size is listed for a file: it may be as long as the server announces, and one of unknown
/// length is held to the bound of every body, so that an endless body ends. Either keeps to the
/// free space of its disk.
void WriteBody(HttpResponse& response, const std::string& path) {
  const std::optional<int64_t> announced = response.ContentLength();
  if (announced) base::files::CheckRoomFor(path, *announced);
  base::files::RoomForGrowth room(path);
  File file(path, File::Mode::Create);
  std::array<char, kBlockSize> block;
  const int64_t limit =
      announced && *announced >= 0 ? *announced : int64_t{engine::WebRequest::defaultBodyLimit};
  for (int64_t total = 0; const size_t count = response.Read(block);) {
    total += static_cast<int64_t>(count);
    engine::WebRequest::RefuseBodyPast(limit, total);
    room.Take(static_cast<int64_t>(count));
    file.Write({block.data(), count});
  }
}

void FetchInto(const std::string& target, const HttpRequest& request) {
  HttpResponse response(request);
  if (!response.IsSuccess()) Throw(ErrorKind::Network, response.StatusLine());
  files::CreateFolderOf(target);
  // A name of its own, since a list may hold a path twice; what a killed run left goes.
  const engine::PartialFile partial(target);
  WriteBody(response, partial.Path());
  files::Move(partial.Path(), target);
}

}  // namespace

struct Downloader::Batch {
  Batch(std::string rootURL, std::vector<std::string> paths, std::string savePath)
      : rootURL(std::move(rootURL)),
        savePath(std::move(savePath)),
        paths(std::move(paths)),
        states(this->paths.size()) {}

  int Total() const { return static_cast<int>(paths.size()); }

  void Download(int index, const Limits& limits) {
    bool isWritten = false;
    // The state goes last, since the task may complete as soon as that is set.
    const ScopeExit record([&] {
      if (isWritten) {
        ++mDownloaded;
      } else {
        mFailed.Enqueue(index);
      }
      states[index] = isWritten ? DONE : FAILED;
    });
    isWritten = Fetch(paths[index], limits);
    if (!isWritten) Log::Info(fmt::format("Fail {0}: {1}", index, paths[index]));
  }

  bool Fetch(const std::string& path, const Limits& limits) const {
    const std::optional<std::string> target = TargetOf(savePath, path);
    if (!target) return false;
    HttpRequest request{.url = rootURL + path, .cancellation = cancellation};
    if (!IsHttpAddress(request.url)) {
      Log::Warning(Error(ErrorKind::NotSupported, "not an http(s) address: " + request.url));
      return false;
    }
    for (int failCount = 1; !cancellation.IsCancelled(); ++failCount) {
      request.bounds = limits.bounds.Get();
      try {
        FetchInto(path::Absolute(*target), request);
        return true;
      } catch (const std::exception& error) {
        // The error gives the status; the address tells which of the files it was.
        Log::Warning(error, request.url);
      }
      if (failCount >= limits.retryCount) break;
    }
    return false;
  }

  const std::string rootURL;
  const std::string savePath;
  const std::vector<std::string> paths;
  std::vector<std::atomic<State>> states;
  std::atomic<int> mDownloaded{0};
  SynchronizedQueue<int> mFailed;
  /// Raised only at the exit.
  const Cancellation cancellation;
};

Downloader::Task::Task(std::string name, std::string rootURL, std::vector<std::string> paths,
                       std::string savePath, int slots, OnProgress onProgress,
                       OnComplete onComplete)
    : name(std::move(name)),
      mOnProgress(std::move(onProgress)),
      mOnComplete(std::move(onComplete)),
      batch_(std::make_shared<Batch>(std::move(rootURL), std::move(paths), std::move(savePath))),
      slots_(std::max(slots, 1)) {}

bool Downloader::Task::HasFilesToStart() const {
  return !waitForAbort && nextEntry_ < batch_->Total();
}

void Downloader::Task::FillSlots(const std::shared_ptr<Limits>& limits) {
  std::erase_if(mDownings, [this](int index) { return batch_->states[index] != DOING; });
  while (std::ssize(mDownings) < slots_ && HasFilesToStart()) {
    const int index = nextEntry_++;
    batch_->states[index] = DOING;
    mDownings.push_back(index);
    Workers::Run([batch = batch_, index, limits] { batch->Download(index, *limits); });
  }
}

void Downloader::Task::Report() {
  const std::vector<int> failed = batch_->mFailed.ToArray();
  const int downloaded = batch_->mDownloaded;
  const int mTotal = batch_->Total();
  const int mDowning = static_cast<int>(mDownings.size());
  Log::Info(fmt::format("{0}:{1}/{2}/{3}", name, failed.size(), downloaded, mTotal));
  if (mDowning > 0 || HasFilesToStart()) {
    mOnProgress(name, mDowning, static_cast<int>(failed.size()), downloaded, mTotal);
  } else {
    mState = DONE;
    mOnComplete(name, failed, downloaded, mTotal);
  }
}

Downloader::Downloader(int retryCount, int maxThreadSize)
    : limits_(std::make_shared<Limits>(kDefaultBounds, retryCount)) {
  SetMaxThreadSize(maxThreadSize);
  TimerManager::AddTimer("DownloaderNoticeProgress", 1, false,
                         Bind(this, &Downloader::NoticeProgress));
  TimerManager::AddTimer("DownloaderMonitor", 0.1f, false, Bind(this, &Downloader::Monitor));
}

Downloader& Downloader::Instance() {
  static auto& mInstance =
      *new Ref<Downloader>(New<Downloader>(kSharedRetryCount, kSharedThreadSize));
  return *mInstance;
}

void Downloader::Start(std::string name, std::string rootURL, std::vector<std::string> paths,
                       std::string savePath, OnProgress onProgress, OnComplete onComplete) {
  Downloader& shared = Instance();
  shared.AddTask(New<Task>(std::move(name), std::move(rootURL), std::move(paths),
                           std::move(savePath), shared.mMaxThreadSize, std::move(onProgress),
                           std::move(onComplete)));
  if (!shared.mRunning) shared.Start();
}

void Downloader::AddTask(const Ref<Task>& task) { mTasks.Enqueue(task); }

void Downloader::Start() {
  Log::Info("Downloader Start");
  mRunning = true;
}

void Downloader::Pause() {
  Log::Info("Downloader Pause");
  mRunning = false;
}

void Downloader::Stop() {
  Log::Info("Downloader Stop");
  Pause();
  mTasks.Clear();
  if (mRunningTask) mRunningTask->waitForAbort = true;
  Start();
}

bool Downloader::IsIdle() const { return mTasks.Count() == 0 && !mRunningTask; }

Downloader::TimeoutField::operator int() const {
  return static_cast<int>(limits_.bounds.Get().response * 1000);
}

Downloader::TimeoutField& Downloader::TimeoutField::operator=(int milliseconds) {
  limits_.bounds.Set(limits_.bounds.Get().WithTimeout(milliseconds / 1000.0));
  return *this;
}

void Downloader::SetTimeout(int milliseconds) { mTimeout = milliseconds; }

void Downloader::SetMinSpeed(int bytesPerSecond, int milliseconds) {
  HttpBounds bounds = limits_->bounds.Get();
  bounds.floor = std::max(bytesPerSecond, 0);
  bounds.span = std::max(milliseconds, 0) / 1000.0;
  limits_->bounds.Set(bounds);
}

void Downloader::SetMaxThreadSize(int count) { mMaxThreadSize = std::max(count, 1); }

void Downloader::Monitor(const Object&) {
  if (!mRunning) return;
  if (IsIdle()) {
    mRunning = false;
  } else if (!mRunningTask) {
    mRunningTask = mTasks.Dequeue();
    mRunningTask->mState = DOING;
  } else if (mRunningTask->mState == DONE) {
    mRunningTask.Reset();
  } else {
    mRunningTask->FillSlots(limits_);
  }
}

void Downloader::NoticeProgress(const Object&) {
  const Ref<Task> task = mRunningTask;
  if (mRunning && task && task->mState == DOING) task->Report();
}

void Downloader::Describe(TypeBuilder<Downloader>& type) {
  using Text = std::string;
  type.Constructor<int, int>()
      .StaticProperty("Instance", &Instance)
      .StaticMethod("Start",
                    Overload<Text, Text, std::vector<Text>, Text, OnProgress, OnComplete>(&Start))
      .Method("Start", Overload<>(&Downloader::Start))
      .Method("Pause", &Downloader::Pause)
      .Method("Stop", &Downloader::Stop)
      .Method("IsIdle", &Downloader::IsIdle)
      .Method("SetTimeout", &Downloader::SetTimeout)
      .Method("SetRetryCount", &Downloader::SetRetryCount)
      .Method("SetMinSpeed", &Downloader::SetMinSpeed)
      .Method("SetMaxThreadSize", &Downloader::SetMaxThreadSize);
}

}  // namespace ostrel::core
