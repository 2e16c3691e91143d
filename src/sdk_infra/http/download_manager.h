#pragma once

#include <atomic>
#include <memory>

#include "sdk_infra/http/download_task.h"

namespace ostrel::sdk_infra::tovin_space {

/// Fetches the files of one job on five workers: it resumes partial files, checks each digest and
/// retries. It never calls back; TovinNetwork polls the job.
class DownloadManager {
 public:
  static constexpr int maxCount = 5;

  /// The bounds of each request, in seconds, for the attempts that start later: until the answer
  /// starts, for each pause of its body, and a floor of speed, since a trickle never pauses for
  /// long. A body slower than `minSpeed` bytes a second over `minSpeedTime` seconds fails the
  /// attempt as a pause does, as a network error. 0 is no bound.
  static inline std::atomic<double> responseTimeout = 15;
  static inline std::atomic<double> stallTimeout = 5;
  static inline std::atomic<double> minSpeed = 1024;
  static inline std::atomic<double> minSpeedTime = 10;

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
