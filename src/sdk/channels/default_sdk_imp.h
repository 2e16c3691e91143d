#pragma once

#include "base/json.h"
#include "sdk_infra/panels/single_ui.h"
#include "sdk_infra/state/records.h"

namespace ostrel::sdk {

/// A role's values, as "Name=value" each followed by `separator`.
std::string RoleLines(const sdk_infra::TovinRoleInfo& role, std::string_view separator);

/// The default channel's panel, in which the player confirms a purchase. It exists from Pay until
/// that choice.
class DefaultSDKImp final : public sdk_infra::TovinSingleUI<DefaultSDKImp> {
  OSTREL_CLASS(DefaultSDKImp, sdk_infra::TovinSingleUI<DefaultSDKImp>, "")

 public:
  /// Shows the whole purchase when the SDK is in debug mode, and else only asks about the price.
  void Pay(const Ref<sdk_infra::TovinPayInfo>& payInfo, const Json& productDic);

 protected:
  void Awake() override;

 private:
  void ShowOnly(std::string_view shown);
  void ShowPayPanel();
  void OnPayConfirm();
  void OnPayCancel();
  void Close();

  Ref<sdk_infra::TovinPayInfo> cachePayInfo;
};

}  // namespace ostrel::sdk
