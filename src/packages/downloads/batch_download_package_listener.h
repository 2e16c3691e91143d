#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "base/ordered_map.h"
#include "packages/download/speed_invoker.h"
#include "packages/downloads/package_download_receiver.h"
#include "packages/manager/package_manager.h"
#include "reflect/callback.h"

namespace ostrel::packages {

class PackageDownloadHandlerProxy;

/// Sums up a batch of package downloads for a progress display: packages and bytes added and
/// finished, progress, speed, and one callback when the whole batch is done. The package manager's
/// tick list steps it. The receiver calls may come from transfer threads; the callbacks run on the
/// main thread.
class BatchDownloadPackageListener final : public Object,
                                           public IPackageDownloadReceiver,
                                           public ITick {
  OSTREL_CLASS(BatchDownloadPackageListener, Object, "")

 public:
  explicit BatchDownloadPackageListener(std::string name);
  ~BatchDownloadPackageListener() override;

  const std::string& GetName() const { return Name; }
  void SetName(std::string name) { Name = std::move(name); }
  int32_t GetTotalCount() const { return TotalCount; }
  void SetTotalCount(int32_t count) { TotalCount = count; }
  int32_t GetDownloadedCount() const { return downloadedCount; }
  int64_t GetTotalDonwloadLength() const { return totalDonwloadLength; }
  /// The finished packages and the bytes of those under way.
  int64_t GetDownloadedLength() const;
  /// 0 while nothing was added.
  float GetProgress() const;
  int32_t GetDownloadSpeed() const;

  /// A second proxy of the same package path counts once.
  void Add(const Ref<PackageDownloadHandlerProxy>& proxy);
  /// Takes a proxy out again, as if it had never been added; the batch completes when that leaves
  /// nothing to wait for.
  void Withdraw(const Ref<PackageDownloadHandlerProxy>& proxy);
  void Start();
  void Stop();
  void Clear();
  void Tick() override;

  void OnStart(PackageDownloadHandler& handler) override;
  void OnStop(PackageDownloadHandler& handler) override;
  void OnPause(PackageDownloadHandler&) override {}
  void OnResume(PackageDownloadHandler&) override {}
  void OnFailed(PackageDownloadHandler&, int32_t, const std::string&) override {}
  void OnSuccess(PackageDownloadHandler& handler) override;
  void OnProgressChanged(PackageDownloadHandler&) override {}
  void OnReceiveData(PackageDownloadHandler& handler, uint64_t length, bool isCachedData) override;

  bool autoCompleted = false;
  Callback<void(int32_t speed)> OnSpeedChanged;
  Callback<void()> OnProgressChanged_;
  Callback<void()> OnCompleted;

 private:
  void Unsubscribe(const Ref<PackageDownloadHandlerProxy>& proxy);
  void ResetTotals();
  void CompleteIfDone(int32_t finished);

  std::recursive_mutex lock_;
  OrderedMap<std::string, Ref<PackageDownloadHandlerProxy>> proxyDict;
  std::vector<Ref<PackageDownloadHandler>> downloading;
  std::atomic<bool> progresschanged = false;
  bool isStoped = false;
  std::atomic<int32_t> downloadedCount = 0;
  std::atomic<int64_t> totalDonwloadLength = 0;
  std::atomic<int64_t> downloadedLength = 0;
  SpeedInvoker speedInvoker;
  std::string Name;
  std::atomic<int32_t> TotalCount = 0;
};

}  // namespace ostrel::packages
