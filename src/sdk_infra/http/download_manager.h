#pragma once

#include <atomic>
#include <memory>

#include "base/http.h"
#include "sdk_infra/http/download_task.h"

namespace ostrel::sdk_infra::tovin_space {

/// Fetches the files of one job on five workers: it resumes partial files, checks each digest and
/// retries. It never calls back; TovinNetwork polls the job.
class DownloadManager {
 public:
  static constexpr int maxCount = 5;

  /// The bounds of each request, for the attempts that start later: 15 s until the answer
  /// starts, 5 s for each pause of its body, and the shared floor, since a trickle never pauses
  /// for long; the whole attempt is held to the time that its file's listed size takes at the
  /// floor. A tripped bound fails the attempt as a network error.
  static inline SharedHttpBounds bounds{HttpBounds{
      .response = 15, .stall = 5, .floor = HttpBounds::kFloor, .span = HttpBounds::kSpan}};
  /// Seconds between a network error and the worker's next try, as the package downloads pause.
  static inline std::atomic<double> retryPause = 1;

  /// One for the whole process, for callers that poll their job themselves.
  static DownloadManager& Instance();

  /// Returns at once. Workers of an earlier run are ended first.
  void Download(const std::shared_ptr<DownloadTask>& task);
  /// Each worker ends at its next check, and takes no further file.
  void StopDownload();
  bool isStoped() const;
  std::shared_ptr<DownloadTask> GetTask() const;

  /// Whether every worker has ended, so that none touches a file any more.
  bool IsIdle() const;
  void StopAndWait();
  /// Lets go of a run whose workers have all ended, and with it of its job's records.
  void ForgetEnded();

 private:
  class Run;
  std::shared_ptr<Run> run_;
};

}  // namespace ostrel::sdk_infra::tovin_space
