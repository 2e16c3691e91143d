#pragma once

#include <gmock/gmock.h>

#include <atomic>
#include <string>
#include <vector>

#include "kit/engine_test.h"
#include "kit/http_test_server.h"
#include "packages/catalog/remote_res_config.h"
#include "packages/downloads/package_download_handler.h"
#include "packages/manager/package_manager.h"

namespace ostrel::packages {

/// Records what a package download tells one requester, one word per call.
class RecordingReceiver final : public Object, public IPackageDownloadReceiver {
  OSTREL_CLASS(RecordingReceiver, Object, "")

 public:
  void OnStart(PackageDownloadHandler&) override { Note("start"); }
  void OnStop(PackageDownloadHandler&) override { Note("stop"); }
  void OnPause(PackageDownloadHandler&) override { Note("pause"); }
  void OnResume(PackageDownloadHandler&) override { Note("resume"); }
  void OnFailed(PackageDownloadHandler&, int32_t errorCode, const std::string& message) override;
  void OnSuccess(PackageDownloadHandler&) override { Note("success"); }
  void OnProgressChanged(PackageDownloadHandler&) override {}
  void OnReceiveData(PackageDownloadHandler&, uint64_t length, bool) override { bytes += length; }

  std::vector<std::string> Events() const;
  bool Has(const std::string& event) const;
  int32_t code = 0;
  std::string message;
  /// The bytes it heard of, cached ones included.
  std::atomic<uint64_t> bytes = 0;

 private:
  void Note(std::string event);
  mutable std::mutex lock_;
  std::vector<std::string> events_;
};

/// A package manager on a fresh cache, initialised with a catalogue of single-bundle packages that
/// a loopback server serves under "/cdn/".
class FlowTest : public kit::EngineTest {
 protected:
  kit::HttpTestServer server;
  Weak<PackageManager> manager;
  Ref<RemoteResConfig> config;

  FlowTest();
  void SetUp() override;
  void TearDown() override;

  /// Adds a package to the catalogue and serves its bytes; call before Initialize.
  Ref<PackageInfo> AddPackage(const std::string& path, const std::string& bytes,
                              int32_t priority = 0);
  /// Packs the entries with the default packer unless given another.
  Ref<PackageInfo> AddPacked(const std::string& path,
                             const std::vector<std::pair<std::string, std::string>>& entries,
                             const Ref<IPackagePacker>& packer = nullptr);
  void Initialize();
  Ref<PackageDownloadHandlerProxy> Proxy(const Ref<PackageInfo>& package,
                                         const Ref<DownloadQueue>& queue = nullptr);
  Ref<DownloadQueue> LoadQueue() const;
  Ref<DownloadQueue> NormalQueue() const;
  Ref<DownloadQueue> SilentQueue() const;
  std::string CachePath(const std::string& path) const;
  static uint32_t Crc(const std::string& bytes);
  static std::string Bytes(size_t count, char fill = 'x');
};

}  // namespace ostrel::packages
