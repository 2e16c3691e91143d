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
  /// What one query has found. Its job keeps it, whatever later queries find.
  struct Plan {
    std::string hotVer;
    std::string listText;
    BeansByName web;
    std::vector<DownloadBean> needDownloadBeans = {};
  };

  void ChooseVersion(const Json& data);
  void UnpackList(const ContentSource& source, const std::string& zip);
  void CompareWithPacked(const ContentSource& source);
  void Adopt(Plan plan, std::string_view packedList);
  void Install(const std::shared_ptr<const Plan>& plan);
  void DeleteDropped(const Plan& plan) const;

  std::shared_ptr<const Plan> plan_;
  bool isDowning = false;
};

}  // namespace ostrel::sdk_infra
