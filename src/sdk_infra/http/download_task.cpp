/*
 * Keeps the tally of one download job behind a single recursive lock. Downloading code adds bytes
 * and finished files, while the poller reads flags and progress and takes finished files off a
 * queue, one per call. Reaching the file count sets the success flag.
 */
#include "sdk_infra/http/download_task.h"

#include <algorithm>
#include <cstdint>

#include "base/text.h"

namespace ostrel::sdk_infra {

std::string DownloadBean::ToString() const {
  return fmt::format("DownloadBean{{url='{}', localPath='{}', md5='{}', name='{}', size={}}}", url,
                     localPath, md5, name, size);
}

int64_t TotalSizeOf(const std::vector<DownloadBean>& beans) {
  int64_t total = 0;
  for (const DownloadBean& bean : beans) {
    const int64_t size = std::max<int64_t>(bean.size, 0);
    // Compares before adding, so the sum can't overflow: with 5 left below INT64_MAX, a size of 10
    // gives INT64_MAX.
    total = size > INT64_MAX - total ? INT64_MAX : total + size;
  }
  return total;
}

// Members initialise in declaration order, so the totals read the member list; `beans` is moved
// from by then.
DownloadTask::DownloadTask(std::string taskId, std::vector<DownloadBean> beans,
                           OnText onDownloadSuc, OnProgress onDownloadIng, OnText onDownloadError,
                           OnFile onDownloadFileSuc)
    : taskId(std::move(taskId)),
      downloadBeanList(std::move(beans)),
      onDownloadSuc(std::move(onDownloadSuc)),
      onDownloadIng(std::move(onDownloadIng)),
      onDownloadError(std::move(onDownloadError)),
      onDownloadFileSuc(std::move(onDownloadFileSuc)),
      totalSize(TotalSizeOf(downloadBeanList)),
      totalCount(static_cast<int>(downloadBeanList.size())) {}

void DownloadTask::AddFileCount(int count, const DownloadBean& bean) {
  const auto lock = Lock();
  downloadedCount += count;
  if (downloadedCount >= totalCount) isSuc = true;
  downSuccessList.push_back(bean);
}

void DownloadTask::AddDownloadSize(int64_t size) {
  const auto lock = Lock();
  downloadedSize += size;
}

void DownloadTask::ReduceDownloadSize(int64_t size) {
  const auto lock = Lock();
  // Taking 50 from 30 leaves 0, not -20.
  downloadedSize -= std::clamp<int64_t>(size, 0, downloadedSize);
}

void DownloadTask::AddWebExceptionCount(int count) {
  const auto lock = Lock();
  webExceptionCount += count;
}

int64_t DownloadTask::GetDownloadedSize() const {
  // The smaller of the two: 120 counted of 100 reads as 100.
  return std::clamp<int64_t>(totalSize, 0, Load(downloadedSize));
}

bool DownloadTask::isHaveFinishFileOperation() const {
  const auto lock = Lock();
  return !downSuccessList.empty();
}

void DownloadTask::operationFinishFile() {
  const auto lock = Lock();
  if (!onDownloadFileSuc || downSuccessList.empty()) return;
  // Dequeued before the callback runs, so a throw there can't report the file twice.
  const DownloadBean oldest = std::move(downSuccessList.front());
  downSuccessList.pop_front();
  onDownloadFileSuc(oldest);
}

}  // namespace ostrel::sdk_infra
