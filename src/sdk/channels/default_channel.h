#pragma once

#include "sdk/channels/channel.h"

namespace ostrel::sdk {

/// The channel for tests, and wherever there is no Java side. A payment is only confirmed by the
/// player, and is then reported to the server as paid.
class TovinSDKDefault final : public Object, public IChannel {
 public:
  bool CheckChannelNative() override { return true; }
  OptionalText GetInitUrl() override;
  // It has no domains: these two fail, and so its channel id has to be below 100.
  OptionalText GetTovinCenterDomain() override;
  OptionalText GetTovinRoleDomain() override;
  void InitSDK() override;
  void Login() override;
  void SetLoginExtension(const std::string&) override {}
  Json GetSDKExtension() override { return Json::Object(); }
  void Pay(const Ref<sdk_infra::TovinPayInfo>& payInfo, const Json& productDic) override;
  void ReportRoleInfoToChannel(const sdk_infra::TovinRoleInfo& roleInfo) override;
  bool Logout() override;
  bool SwitchLogin() override { return false; }
  bool Exit() override;
  OptionalText GetChannelId() override;
  OptionalText GetSubChannelId() override { return "SubChannelId"; }
  OptionalText ExtendFunc(const std::string& funcName, const Json& dictionary) override;
  void NotifyNative(int, const std::string&) override {}
  void DealProductList(const std::string& data) override;
  OptionalText GetTovinSDKParam(const std::string&) override { return ""; }
};

struct TovinSDKDefaultExtend {
  /// Answers 151 with a text that describes the call, and returns nothing.
  static OptionalText ExtendFunc(const std::string& funcName, const Json& dictionary);
};

}  // namespace ostrel::sdk
