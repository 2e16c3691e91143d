#pragma once

#include <string>
#include <vector>

#include "sdk_infra/http/download_task.h"
#include "sdk_infra/patch/update_flow.h"

namespace ostrel::sdk_infra {

/// The first patch flow. It goes by file lengths and by digests that the list changes, replaces
/// files in place, and wipes the patch folder when the app's version is new to it.
class GamePatchSDK final : public PatchFlow<GamePatchListener> {
 public:
  static GamePatchSDK& GetInstance();

  void GetGamePatchInfo(const std::string& url);
  /// While another job runs it gives no result.
  void StartHotUpdate();

 private:
  void ChooseVersion(const Json& data);
  void OnList(const ContentSource& source, const std::string& file);
  /// Of a worker. `isModified`: whether a list has changed in this process, or changes now.
  static std::vector<DownloadBean> GetNeedDownloadPatch(const std::vector<DownloadBean>& listed,
                                                        bool isModified, const std::string& folder);

  // These three are of one query.
  std::vector<DownloadBean> requireDownloadBeans;
  std::string hotVer_;
  std::string listText_;
  /// Stays set once a list has changed: partial files may then be of the old one.
  bool LIST_FILE_MODIFY = false;
};

}  // namespace ostrel::sdk_infra
