#pragma once

#include "base/ordered_map.h"
#include "sdk/channels/channel.h"

namespace ostrel::sdk {

class ITovinConfiguration {
 public:
  virtual ~ITovinConfiguration() = default;

  /// "tovin_uid" and "channel_uid".
  virtual OrderedMap<std::string, std::string> GetUserInfo() = 0;
  /// Answers 1701 or 1702, inside the call.
  virtual void GetAppInfo() = 0;
  /// An undefined code is ignored.
  virtual void SetLanguage(const std::string& language) = 0;
  virtual std::string GetLanguage() = 0;
  virtual OptionalText GetChannelId(IChannel& channel) = 0;
  virtual OptionalText GetSubChannelId(IChannel& channel) = 0;
  /// Answers 2601 or 2602.
  virtual void DeleteAccount() = 0;
};

/// Answers questions about the player, the app and the device, and deletes the account.
class TovinConfigHandler final : public Object, public ITovinConfiguration {
 public:
  OrderedMap<std::string, std::string> GetUserInfo() override;
  void GetAppInfo() override;
  void SetLanguage(const std::string& language) override;
  std::string GetLanguage() override;
  OptionalText GetChannelId(IChannel& channel) override { return channel.GetChannelId(); }
  OptionalText GetSubChannelId(IChannel& channel) override { return channel.GetSubChannelId(); }
  void DeleteAccount() override;
};

}  // namespace ostrel::sdk
