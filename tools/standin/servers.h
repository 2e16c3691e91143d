#pragma once

#include <string>

#include "standin/game_server.h"
#include "standin/http_server.h"

namespace ostrel::standin {

/// All that a game talks to: the game server, and one HTTP server in the roles of the publisher's,
/// the account and the content server. See docs/stand-in.md.
class Servers {
 public:
  /// The folder may hold "settings.json", and the content in "cdn". It need not exist.
  explicit Servers(const std::string& folder);

  /// What the SDK's launch record takes as its domain.
  const std::string& Domain() const { return http_.Origin(); }

 private:
  GameServer game_;
  HttpServer http_;
};

}  // namespace ostrel::standin
