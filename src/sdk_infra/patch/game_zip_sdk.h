#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sdk_infra/http/download_task.h"
#include "sdk_infra/patch/update_flow.h"

namespace ostrel::sdk_infra {

class GameZipListener {
 public:
  virtual ~GameZipListener() = default;
  virtual void OnGameZipGetInfoSuc(const std::string& path, int64_t totalSize) = 0;
  virtual void OnGameZipGetInfoFail(const std::string& msg) = 0;
  virtual void OnGameZipDownloadSuc(const std::string& path) = 0;
  virtual void OnGameZipDownloading(int64_t downloadSize, int64_t totalSize, int64_t speed) = 0;
  virtual void OnGameZipDownloadFail(const std::string& msg) = 0;
  virtual void OnResStartDecompress() = 0;
  virtual void OnResDecompressIng(int64_t decomSize, int64_t totalSize) = 0;
  virtual void OnResDecompressSuc(const std::string& path) = 0;
  virtual void OnResDecompressFail(const std::string& msg) = 0;
};

/// Downloads the resource archives of a version into the patch folder, and unpacks every archive
/// there that has not been unpacked. It wipes the folder when the app's version is new to it.
class GameZipSDK final : public FlowListeners<GameZipListener> {
 public:
  static GameZipSDK& GetInstance();

  void GetGameZipInfo(const std::string& url, const std::string& version);
  /// While another job runs it gives no result.
  void StartDownloadZip();

 private:
  using Beans = std::vector<DownloadBean>;

  void FetchList();
  void OnList(const std::string& file);
  // These run on a worker.
  static std::optional<Beans> ParseListSetting(const std::string& list, const std::string& folder,
                                               const std::string& baseUrl);
  /// `deletesStale`: whether the files of the wrong size are deleted, since they may be of an
  /// older list.
  static Beans GetNeedDownloadZip(Beans listed, bool deletesStale);
  void OnDownloaded();
  void DoUnZip();
  void FailInfo(const std::string& msg) const;
  void FailDownload(const std::string& msg) const;

  ContentSource source_;
  WorkLane lane_;
  /// Stays set once a list has changed: partial files may then be of the old one.
  bool LIST_FILE_MODIFY = false;
};

}  // namespace ostrel::sdk_infra
