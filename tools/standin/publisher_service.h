#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/json.h"
#include "standin/http_server.h"

namespace ostrel::standin {

/// The publisher's server: one game server, one notice, two products, and every login is good.
class PublisherService {
 public:
  static constexpr std::string_view kContentPath = "/cdn/";

  /// `settings` is the object that docs/stand-in.md describes.
  PublisherService(Json settings, std::string contentFolder, int gamePort)
      : settings_(std::move(settings)),
        contentFolder_(std::move(contentFolder)),
        gamePort_(gamePort) {}

  /// Nothing for a path that is not its own.
  std::optional<Json> Answer(const Request& request);

 private:
  /// The address table calls it `name` + "_url", and it is served at "/" + `name`.
  struct Route {
    std::string name;
    /// Gives the reply's "data"; without one that is empty.
    Json (PublisherService::*answer)(const Request&) = nullptr;
  };
  static const std::vector<Route>& Routes();

  Json Init(const Request& request);
  Json Extra(const Request& request);
  Json Update(const Request& request);
  Json Login(const Request& request);
  Json AutoLogin(const Request& request);
  Json Session(const Request& request, const std::string& uid);
  Json SubmitRealName(const Request& request);
  Json RealNameStatus(const Request& request);
  Json Servers(const Request& request);
  Json RoleCounts(const Request& request);
  Json Roles(const Request& request);
  Json KeepRole(const Request& request);
  Json EnterServer(const Request& request);
  Json Notices(const Request& request);
  Json Products(const Request& request);
  Json Order(const Request& request);

  const Json settings_;
  const std::string contentFolder_;
  const int gamePort_;
  std::set<std::string> verifiedUsers_;
  /// The last one reported of each user.
  std::map<std::string, Json> roles_;
  int orderCount_ = 0;
};

}  // namespace ostrel::standin
