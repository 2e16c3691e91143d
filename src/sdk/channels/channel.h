#pragma once

#include <string>
#include <string_view>

#include "base/json.h"
#include "base/text.h"
#include "reflect/object.h"

namespace ostrel::sdk_infra {
class TovinPayInfo;
class TovinRoleInfo;
}  // namespace ostrel::sdk_infra

namespace ostrel::sdk {

/// The publisher's platform-specific half of the SDK. What takes time is answered through the
/// result dispatcher. A text is absent when the platform could not supply it.
class IChannel {
 public:
  virtual ~IChannel() = default;

  virtual bool CheckChannelNative() = 0;
  virtual OptionalText GetInitUrl() = 0;
  virtual OptionalText GetTovinCenterDomain() = 0;
  virtual OptionalText GetTovinRoleDomain() = 0;
  /// Answers 101 or 102.
  virtual void InitSDK() = 0;
  /// Answers 111 with the channel's login data, or 112.
  virtual void Login() = 0;
  virtual void SetLoginExtension(const std::string& data) = 0;
  /// An object that goes along with game-server logins and orders; null when there is none.
  virtual Json GetSDKExtension() = 0;
  /// Answers 121 or 122.
  virtual void Pay(const Ref<sdk_infra::TovinPayInfo>& payInfo, const Json& productDic) = 0;
  virtual void ReportRoleInfoToChannel(const sdk_infra::TovinRoleInfo& roleInfo) = 0;

  // These three say whether the channel has taken the matter over.
  virtual bool Logout() = 0;
  virtual bool SwitchLogin() = 0;
  virtual bool Exit() = 0;

  /// An integer; below 100 for a test channel.
  virtual OptionalText GetChannelId() = 0;
  virtual OptionalText GetSubChannelId() = 0;
  /// May also answer 151 or 152.
  virtual OptionalText ExtendFunc(const std::string& funcName, const Json& dictionary) = 0;
  /// Hears of every result before anything else does.
  virtual void NotifyNative(int code, const std::string& data) = 0;
  /// Answers 1501 or 1502.
  virtual void DealProductList(const std::string& data) = 0;
  virtual OptionalText GetTovinSDKParam(const std::string& key) = 0;
};

}  // namespace ostrel::sdk
