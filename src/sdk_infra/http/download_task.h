#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "reflect/callback.h"

namespace ostrel::sdk_infra {

/// One file to download.
struct DownloadBean {
  std::string url = {};
  std::string localPath = {};
  std::string md5 = {};
  /// As its list has it.
  std::string name = {};
  int64_t size = 0;
  /// Attempts left after one that fails. Network errors use up none.
  int retryCount = 3;

  std::string ToString() const;
};

/// The sum of the sizes, a negative one counting as 0; it stops at the largest int64_t.
int64_t TotalSizeOf(const std::vector<DownloadBean>& beans);

/// One job of downloads, shared by the workers and the main thread, which alone runs the callbacks.
class DownloadTask {
 public:
  using OnText = Callback<void(const std::string&)>;
  using OnProgress = Callback<void(int64_t downloadedSize, int64_t totalSize, int64_t speed)>;
  using OnFile = Callback<void(const DownloadBean&)>;

  DownloadTask(std::string taskId, std::vector<DownloadBean> downloadBeanList, OnText onDownloadSuc,
               OnProgress onDownloadIng, OnText onDownloadError, OnFile onDownloadFileSuc = {});

  const std::string taskId;
  const std::vector<DownloadBean> downloadBeanList;
  const OnText onDownloadSuc;
  const OnProgress onDownloadIng;
  const OnText onDownloadError;
  const OnFile onDownloadFileSuc;

  /// Every operation takes it; hold it to make several of them one step.
  [[nodiscard]] std::unique_lock<std::recursive_mutex> Lock() const {
    return std::unique_lock(obj);
  }

  void SetSuc(bool flag) { Store(isSuc, flag); }
  void SetStop(bool flag) { Store(isStop, flag); }
  void SetError(bool flag) { Store(isError, flag); }
  void SetMsg(std::string text) { Store(msg, std::move(text)); }
  void SetCallbacked() { Store(callbacked, true); }
  bool IsSuc() const { return Load(isSuc); }
  bool IsStop() const { return Load(isStop); }
  bool IsError() const { return Load(isError); }
  bool IsCallbacked() const { return Load(callbacked); }
  std::string GetMsg() const { return Load(msg); }

  /// The last file makes the job a success.
  void AddFileCount(int count, const DownloadBean& bean);
  void AddDownloadSize(int64_t size);
  void ReduceDownloadSize(int64_t size);
  void AddWebExceptionCount(int count);
  bool IsWebException() const { return Load(webExceptionCount) > 30; }
  int64_t GetTotalSize() const { return totalSize; }
  int64_t GetDownloadedSize() const;

  bool isHaveFinishFileOperation() const;
  /// Reports the oldest finished file, under the lock.
  void operationFinishFile();

 private:
  template <class T>
  void Store(T& field, T value) {
    const auto lock = Lock();
    field = std::move(value);
  }
  template <class T>
  T Load(const T& field) const {
    const auto lock = Lock();
    return field;
  }

  mutable std::recursive_mutex obj;
  const int64_t totalSize;
  const int totalCount;
  std::deque<DownloadBean> downSuccessList;
  bool isStop = false, isSuc = false, isError = false, callbacked = false;
  std::string msg;
  int64_t downloadedSize = 0;
  int downloadedCount = 0;
  int webExceptionCount = 0;
};

}  // namespace ostrel::sdk_infra
