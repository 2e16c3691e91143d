#pragma once

#include "sdk/channels/channel.h"

namespace ostrel::sdk {

class IGameService {
 public:
  virtual ~IGameService() = default;

  /// Answers 1401 or 1402.
  virtual void LoginServer(const std::string& serverId, const Json& extraParam) = 0;
  /// Answers 1301 or 1302.
  virtual void GetGameNotices(const std::string& langCode) = 0;
  /// Only creations, level-ups and refreshes are sent, and nothing is answered.
  virtual void ReportRoleInfo(const sdk_infra::TovinRoleInfo& roleInfo) = 0;
};

/// Logs the player into a game server at the SDK server, fetches notices and reports roles.
class GameServiceHandler final : public Object, public IGameService {
 public:
  void LoginServer(const std::string& serverId, const Json& extraParam) override;
  void GetGameNotices(const std::string& langCode) override;
  void ReportRoleInfo(const sdk_infra::TovinRoleInfo& roleInfo) override;
};

}  // namespace ostrel::sdk
