/*
 * Plays the publisher's web API from a table that maps each route to a member function. The init
 * answer hands the client the address of every route, and later requests are looked up in the same
 * table, so the two cannot drift apart. Sessions, verified users, reported roles and the order
 * count are plain members or derived from the request. What a handler returns can be changed key
 * by key through the settings before it is wrapped in the common envelope.
 */
#include "standin/publisher_service.h"

#include <algorithm>
#include <ctime>

#include "base/crypto.h"
#include "base/files.h"
#include "base/number.h"
#include "base/text.h"
#include "standin/account_service.h"

namespace ostrel::standin {
namespace {

constexpr const char* kServerId = "1";
constexpr int kLoginTokenSeconds = 30 * 24 * 3600;
constexpr int kAdultFlag = 4;

Json Envelope(Json data) {
  return Json::Object({{"status", 1}, {"msg", ""}, {"data", std::move(data)}});
}

/// The client reads the expiry from its middle part.
std::string LoginToken(const std::string& uid) {
  // AutoLogin reads the uid back from these claims, so a login can be resumed without any record
  // being kept here. The expiry lies 2,592,000 seconds ahead.
  const Json claims =
      Json::Object({{"exp", std::time(nullptr) + kLoginTokenSeconds}, {"uid", uid}});
  // Base64 text has no dots, so splitting at them gives the claims back whole as the second part.
  return fmt::format("standin.{}.unsigned", ToBase64(claims.Dump()));
}

std::string PublisherUid(const std::string& channelUid) { return "t" + channelUid; }

Json Product(const char* id, const char* name, int price) {
  return Json::Object({{"id", id},
                       {"product_id", fmt::format("gems_{}", id)},
                       {"name", name},
                       {"desc", name},
                       {"price", price},
                       {"currency", "CNY"}});
}

/// The highest N for which there is a folder "listsetting/N", or 0.
int NewestPatch(const std::string& contentFolder) {
  const std::string lists = path::Combine(contentFolder, "listsetting");
  int newest = 0;
  if (!files::FolderExists(lists)) return newest;
  for (const std::string& folder : files::ListFolders(lists)) {
    // Compares numbers, not text: the folders 9, 12 and "old" give 12, since a name that is no
    // number counts as 0.
    newest = std::max(newest, TryParse<int>(path::FileName(folder)).value_or(0));
  }
  return newest;
}

}  // namespace

const std::vector<PublisherService::Route>& PublisherService::Routes() {
  using S = PublisherService;
  // An entry without a function is still announced and answered, with empty data.
  static const std::vector<Route> routes = {
      {"channel_extra", &S::Extra},
      {"dynamic_update", &S::Update},
      {"login_three", &S::Login},
      {"auto_login", &S::AutoLogin},
      {"real_name", &S::SubmitRealName},
      {"real_name_status", &S::RealNameStatus},
      {"server_list", &S::Servers},
      {"server", &S::Servers},
      {"server_user_num", &S::RoleCounts},
      {"get_user_role_info", &S::Roles},
      {"get_lately_login", &S::Roles},
      {"report_user_role_info", &S::KeepRole},
      {"login_server", &S::EnterServer},
      {"notice_list", &S::Notices},
      {"goods_list", &S::Products},
      {"create_order", &S::Order},
      {"payback"},
      {"report_user_login"},
      {"delete_account"},
      {"unbind_role"},
  };
  return routes;
}

std::optional<Json> PublisherService::Answer(const Request& request) {
  // Tested before the table, because its path varies with the channel and so cannot be matched
  // whole.
  if (request.path.starts_with("/api/p") && Contains(request.path, "/init/"))
    return Envelope(Init(request));
  for (const Route& route : Routes()) {
    if (request.path != "/" + route.name) continue;
    Json data = route.answer ? (this->*route.answer)(request) : Json::Object();
    // Settings under the route's name are laid over the answer last, so they replace the handler's
    // value for a key or add a new one. The init answer returns earlier and is not changed.
    if (const Json* changes = settings_.Find(route.name)) {
      for (const auto& [key, value] : changes->Members()) data.Set(key, value);
    }
    return Envelope(std::move(data));
  }
  return std::nullopt;
}

Json PublisherService::Init(const Request& request) {
  Json urls = Json::Object({{"host", request.origin}, {"sy_login_url", AccountService::kBase}});
  // Turns "server_list" into the key "server_list_url" with the value "/server_list", the very
  // path that Answer compares.
  for (const Route& route : Routes()) urls.Set(route.name + "_url", "/" + route.name);
  // The path starts with "/api/p<channel>/".
  const std::string channel = Split(request.path, "/")[2].substr(1);
  return Json::Object(
      {{"channel_id", channel}, {"extra", Json::Object()}, {"urls", Json::Array({urls})}});
}

Json PublisherService::Extra(const Request& request) {
  return Json::Object({{"res_cdn", request.origin + std::string(kContentPath)},
                       {"res_version", request.Field("version")}});
}

Json PublisherService::Update(const Request& request) {
  Json patches = Json::Array();
  // Zero means that there is no patch folder, and the list then stays empty.
  if (const int newest = NewestPatch(contentFolder_)) {
    patches.Add(
        Json::Object({{"main", request.Field("version")}, {"sub", std::to_string(newest)}}));
  }
  return Json::Object(
      {{"force_update_version", ""},
       {"hot_update_url", Json::Array({request.origin + std::string(TrimEnd(kContentPath, "/"))})},
       {"hot_update_list", patches}});
}

Json PublisherService::Login(const Request& request) {
  return Session(request, request.Field("uid"));
}

// Starts a new session from the uid in the token's middle part, so the client gets a fresh token
// with a later expiry. A token without that part cannot be used.
Json PublisherService::AutoLogin(const Request& request) {
  const std::vector<std::string> parts = Split(request.Field("login_token"), ".");
  return Session(request, Json::Parse(FromBase64(At(parts, 1))).At("uid").Text());
}

Json PublisherService::Session(const Request& request, const std::string& uid) {
  Json info = Json::Object();
  // Unless the setting is on, `info` stays an empty object and the client is told nothing of real
  // names.
  if (const Json* realName = settings_.Find("askRealName"); realName && realName->AsBool()) {
    info = Json::Object({{"realname_switch", 1},
                         {"crc", Md5Hex(uid)},
                         {"fangchenmi_flag", verifiedUsers_.contains(uid) ? kAdultFlag : 0},
                         {"real_name_url", request.origin + "/real_name"},
                         {"real_name_status_url", request.origin + "/real_name_status"}});
  }
  return Json::Object({{"game_id", "1"},
                       {"tovin_uid", PublisherUid(uid)},
                       {"channel_uid", uid},
                       {"tovin_token", ToHex(RandomBytes(16))},
                       {"login_token", LoginToken(uid)},
                       {"info", info}});
}

Json PublisherService::SubmitRealName(const Request& request) {
  // Any submission verifies the user, whatever else it holds. The `open_id` has to be the channel
  // uid, since Session looks that up in the same set.
  verifiedUsers_.insert(request.Field("open_id"));
  return RealNameStatus(request);
}

Json PublisherService::RealNameStatus(const Request& request) {
  const std::string uid = request.Field("open_id");
  return Json::Object(
      {{"flag", verifiedUsers_.contains(uid) ? kAdultFlag : 0}, {"crc", Md5Hex(uid)}});
}

Json PublisherService::Servers(const Request&) {
  // Both ids are the same constant that Roles and RoleCounts use, so a role is found on the one
  // server listed here.
  const Json server = Json::Object({{"server_id", kServerId},
                                    {"game_server_id", kServerId},
                                    {"server_name", "Stand-in"},
                                    {"host", "127.0.0.1"},
                                    {"port", gamePort_}});
  return Json::Object({{"server_list", Json::Array({server})}, {"rnd_num", 1}});
}

Json PublisherService::RoleCounts(const Request&) {
  return Json::Object({{kServerId, roles_.size()}});
}

Json PublisherService::Roles(const Request& request) {
  // Roles are kept by `tovin_uid`, the prefixed form that Session gives out, not by the channel
  // uid. A user without a role gets empty lists and an empty server id.
  const auto role = roles_.find(request.Field("tovin_uid"));
  const bool hasRole = role != roles_.end();
  return Json::Object(
      {{"first_server_id", hasRole ? kServerId : ""},
       {"role_info_list", hasRole ? Json::Array({role->second}) : Json::Array()},
       {"recent_login_server_list", hasRole ? Json::Array({kServerId}) : Json::Array()}});
}

Json PublisherService::KeepRole(const Request& request) {
  // Assigning a new object drops the earlier role, so each user has one at most and the last
  // report counts.
  Json& role = roles_[request.Field("tovin_uid")] = Json::Object();
  for (const char* key : {"server_id", "role_id", "role_name", "role_level"})
    role.Set(key, request.Field(key));
  return Json::Object();
}

Json PublisherService::EnterServer(const Request& request) {
  // Uses the same port as the server list, so both ways of finding the game server lead to one
  // place.
  return Json::Object({{"game_login_url", fmt::format("tcp://127.0.0.1:{}", gamePort_)},
                       {"game_login_params", Json::Object({{"uid", request.Field("tovin_uid")}})}});
}

Json PublisherService::Notices(const Request&) {
  const Json notice =
      Json::Object({{"title", "Welcome"}, {"content", "You are on the stand-in servers."}});
  return Json::Object({{"notice_list", Json::Array({notice})}});
}

Json PublisherService::Products(const Request&) {
  return Json::Object({{"product_list", Json::Array({Product("1", "60 gems", 600),
                                                     Product("2", "300 gems", 3000)})}});
}

Json PublisherService::Order(const Request&) {
  // Counts up before the number is used, so no two orders of this object share an id.
  return Json::Object(
      {{"order_id", fmt::format("order-{}", ++orderCount_)}, {"extension", Json::Object()}});
}

}  // namespace ostrel::standin
