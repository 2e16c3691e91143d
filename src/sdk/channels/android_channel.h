#pragma once

#include <initializer_list>

#include "reflect/value.h"
#include "sdk/channels/channel.h"

namespace ostrel::sdk {

/// The host app's current activity; none, after a warning, when it cannot be had.
Value FindCurrentActivity();

/// The channel of the publisher's Android SDK: each operation is a method of the host activity. A
/// call that fails is logged, and gives false or no text.
class TovinSDKAndroid final : public Object, public IChannel {
 public:
  bool CheckChannelNative() override;
  OptionalText GetInitUrl() override { return CallForText("getInitUrl"); }
  OptionalText GetTovinCenterDomain() override { return CallForText("getTovinCenterDomain"); }
  OptionalText GetTovinRoleDomain() override { return CallForText("getTovinRoleDomain"); }
  /// The Java side starts by itself.
  void InitSDK() override {}
  void Login() override { Call("login"); }
  void SetLoginExtension(const std::string& data) override { Call("setLoginExtension", {data}); }
  Json GetSDKExtension() override;
  void Pay(const Ref<sdk_infra::TovinPayInfo>& payInfo, const Json& productDic) override;
  void ReportRoleInfoToChannel(const sdk_infra::TovinRoleInfo& roleInfo) override;
  bool Logout() override { return CallIfSupported("isSupportLogout", "logout"); }
  bool SwitchLogin() override { return CallIfSupported("isSupportSwitchLogin", "switchLogin"); }
  bool Exit() override { return CallIfSupported("isSupportExit", "exit"); }
  OptionalText GetChannelId() override { return CallForText("getChannelId"); }
  OptionalText GetSubChannelId() override { return CallForText("getSubChannelId"); }
  OptionalText ExtendFunc(const std::string& funcName, const Json& dictionary) override;
  void NotifyNative(int code, const std::string& data) override;
  void DealProductList(const std::string& data) override { Call("dealProductList", {data}); }
  OptionalText GetTovinSDKParam(const std::string& key) override;

 private:
  using Arguments = std::initializer_list<Value>;

  template <class Result = Value>
  Result CallFor(std::string_view method, Arguments arguments);
  void Call(std::string_view method, Arguments arguments = {});
  OptionalText CallForText(std::string_view method, Arguments arguments = {});
  bool CallIfSupported(std::string_view question, std::string_view method);

  const Value activity_ = FindCurrentActivity();
};

}  // namespace ostrel::sdk
