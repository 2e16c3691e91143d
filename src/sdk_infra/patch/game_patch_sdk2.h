#pragma once

#include <memory>
#include <string>

#include "sdk_infra/patch/patch_list.h"
#include "sdk_infra/patch/update_flow.h"

namespace ostrel::sdk_infra {

/// The main patch flow. It goes by names alone, so changed content needs a new name; in return the
/// installed patch stays whole until the new one is, wherever the process dies.
class GamePatchSDK2 final : public PatchFlow<GamePatchListener2> {
 public:
  static GamePatchSDK2& GetInstance();

  /// Works out which files the patch folder lacks.
  void GetGamePatchInfo(const std::string& url);
  /// Downloads them, and then records the hot version.
  void StartHotUpdate();

 private:
  /// What one query has found. Its job keeps it, whatever later queries find. It holds the list as
  /// its text, and makes the DownloadBeans of the needed files only for the job.
  struct Plan {
    std::string hotVer;
    std::string baseCdn;
    PatchList web;
    /// Indexes of web lines, in list order.
    std::vector<size_t> needed = {};
    int64_t totalSize = 0;

    std::vector<DownloadBean> NeededBeans() const;
  };
  struct Survey;

  void ChooseVersion(const Json& data);
  void UnpackList(const ContentSource& source, const std::string& zip);
  void Unpack(const ContentSource& source, const std::string& zip);
  void CompareWithPacked(const ContentSource& source);
  void StartSurvey(std::shared_ptr<Survey> survey);
  void Adopt(const std::shared_ptr<Survey>& survey);
  void RefuseList(std::string_view why);
  void Install(const std::shared_ptr<const Plan>& plan);
  /// Any thread.
  static void DeleteDropped(const Plan& plan, const Plan* newest, const PatchList& backup,
                            const std::string& folder);

  std::shared_ptr<const Plan> plan_;
  bool isDowning = false;
  /// Counts the rewrites of the backup, each of which makes older surveys stale.
  uint64_t backupRevision_ = 0;
};

}  // namespace ostrel::sdk_infra
