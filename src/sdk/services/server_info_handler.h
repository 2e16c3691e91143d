#pragma once

#include <string>
#include <vector>

#include "base/json.h"
#include "sdk_infra/results/listener_handler.h"

namespace ostrel::sdk {

using ServerIds = std::vector<std::string>;

class IServerInfo {
 public:
  virtual ~IServerInfo() = default;

  /// Answers 2301 or 2302.
  virtual void GetRecentServerAndRole() = 0;
  /// Answers 1201 or 1202; a failure to get the roles only leaves them empty.
  virtual void GetServerList(bool getRoleInfo) = 0;
  /// The state of at most five servers. Answers 2001 or 2002.
  virtual void GetServer(const std::string& serverId, const ServerIds& otherIds) = 0;
  /// Answers 2501 or 2502; for a minute, the same ids get the same answer without a request.
  virtual void GetServerCharNum(ServerIds serverIds) = 0;
};

/// Fetches the game servers, and the player's roles on them. Each request builds its own answer,
/// so that several may be under way.
class ServerInfoHandler final : public Object,
                                public IServerInfo,
                                public sdk_infra::TovinListenerHandler::IEvent {
 public:
  ServerInfoHandler();

  /// The "server_list" of a reply's data as objects, also where it came as rows under a header.
  static Json DealServerList(Json& data);

  void GetRecentServerAndRole() override;
  void GetServerList(bool getRoleInfo) override;
  void GetServer(const std::string& serverId, const ServerIds& otherIds) override;
  void GetServerCharNum(ServerIds serverIds) override;

  /// Keeps the last list that the game got, for the role reports.
  void OnEvent(int code, const std::string& data) override;

 private:
  void OnCharNumReply(const ServerIds& serverIds, const std::string& text);

  /// The answer for `_cachedServerIds`; empty until it has come.
  std::string _serverCharNumCache;
  ServerIds _cachedServerIds;
  int64_t _lastSavingTime = 0;
};

}  // namespace ostrel::sdk
