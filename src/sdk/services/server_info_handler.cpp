/*
 * Asks the SDK server about game servers and the player's roles, and passes the replies on to the
 * game as coded results. The recent-servers query and the server list with roles take two
 * requests, the second started from the handler of the first, which hands on what it has gathered.
 * The login ids come from the static TovinSDKCache, which also receives first_server_id and the
 * last list sent. That list gets there through the listener registered in the constructor, not
 * through the request code. Only the character counts are cached in the handler itself.
 */
#include "sdk/services/server_info_handler.h"

#include <algorithm>
#include <unordered_set>

#include "base/number.h"
#include "base/text.h"
#include "engine/device/application.h"
#include "engine/scene/console.h"
#include "sdk/services/requests.h"
#include "sdk_infra/log.h"
#include "sdk_infra/state/shared_state.h"
#include "sdk_infra/utils.h"

namespace ostrel::sdk {

using namespace sdk_infra;

namespace {

// In the unit of TovinUtils::GetTimestamp, whose differences are compared with it.
constexpr int64_t kCharNumCacheMilliseconds = 60'000;
constexpr size_t kMostOtherIds = 4;

// The ids travel as one text, so {"7", "9"} is sent as "7,9". Used for single refreshes as well as
// for the second step of the recent-servers query.
void RequestServerStates(const ServerIds& ids, const TextHandler& onReply,
                         const TextHandler& onError) {
  ServicePost(TovinSDKUrls::Get_Server_Status_Url,
              Json::Object({{"server_id", Join(ids, ",")}, {"version", Application::GetVersion()}}),
              Spinner::Hidden, onReply, onError);
}

// Recent servers and roles.

void FailRecent() {
  SendResult(TovinSDKCode::Get_Recent_Server_And_Role_Fail, "GET_RECENT_SERVER_AND_ROLE_FAIL");
}

// The game gets the fixed failure text; the network's own message goes to the console only.
void OnRecentError(const std::string& error) {
  Console::Log(error);
  FailRecent();
}

/// A handler of one of the two replies; `read` gets its data.
TextHandler RecentStep(std::string failure, Callback<void(const Json&)> read) {
  // Catches what `read` throws, so data with a missing or mistyped member ends in the same failure
  // result as a refusal. When `read` starts another request, the handler of that request runs
  // after this try block has been left and needs a RecentStep of its own.
  return [failure = std::move(failure), read = std::move(read)](const std::string& text) {
    const auto reply = TovinNetworkBean::Parse(text);
    if (!reply.IsSuccess()) return FailRecent();
    try {
      read(reply.Data);
    } catch (const Error& error) {
      SdkLog::e(failure + error.what());
      FailRecent();
    }
  };
}

/// Roles and recent ids on servers that are not among `servers` are left out.
void SendRecent(const Json& servers, const Json& recentRoleInfoList,
                const ServerIds& recentLoginServerList) {
  // With recent ids 3 and 5 and a state for 5 alone, the role on 3 is dropped and the recent list
  // becomes ["5"].
  std::unordered_set<std::string> answered;
  for (const Json& server : servers.Items()) answered.insert(server.At("server_id").Text());
  Json roles = Json::Array();
  for (const Json& role : recentRoleInfoList.Items()) {
    if (answered.contains(role.At("server_id").Text())) roles.Add(role);
  }
  // Follows the order of the role reply, whatever order the states came in.
  Json recent = Json::Array();
  for (const std::string& id : recentLoginServerList) {
    if (answered.contains(id)) recent.Add(id);
  }
  const Json recentBackResult = Json::Object(
      {{"server_list", servers}, {"role_info_list", roles}, {"recent_login_server_list", recent}});
  SendResult(TovinSDKCode::Get_Recent_Server_And_Role_Suc, recentBackResult.Dump());
}

void ReadRecentRoles(const Json& data) {
  // Stored before the lists are read, so it is kept even when one of them turns out to be
  // unusable.
  TovinSDKCache::first_server_id = data.At("first_server_id").Text();
  ServerIds ids;
  for (const Json& id : data.At("recent_login_server_list").Items()) ids.push_back(id.Text());
  // Only a reference into the reply. The lambda below captures a copy, as the reply is gone by the
  // time the states arrive.
  const Json& roles = data.At("role_info_list");
  // Without recent servers there is nothing to ask: the game gets a success with three empty
  // lists.
  if (ids.empty()) return SendRecent(Json::Array(), Json::Array(), {});
  // The request names the ids in reverse, "3,2,1" for a reply of 1, 2, 3, while the captured `ids`
  // keep the original order for the answer.
  RequestServerStates(ServerIds(ids.rbegin(), ids.rend()),
                      RecentStep("获取最近登录区服信息失败 message:",
                                 [roles, ids](const Json& states) {
                                   SendRecent(states.At("server_list"), roles, ids);
                                 }),
                      &OnRecentError);
}

// The server list.

/// The answer to one request, shared by the two handlers of its role request.
class ServerListAnswer final : public Object {
 public:
  // Throws when the data lacks a usable list; OnServerList turns that into the failure result.
  explicit ServerListAnswer(Json& data) {
    // This moves the list out of `data`, which must not be asked for it afterwards.
    backResult.Set("server_list", ServerInfoHandler::DealServerList(data));
    backResult.Set("rnd_num", data.At("rnd_num"));
    // Objects, although the values that replace them are lists: scripts expect it.
    for (const char* key : kRoleKeys) backResult.Set(key, Json::Object());
  }

  void Send() const { SendResult(TovinSDKCode::Get_Server_List_Suc, backResult.Dump()); }

  // Both handlers end in Send, so the server list reaches the game whether or not the roles could
  // be fetched.
  void SendWithRoles() {
    ServicePost(TovinSDKUrls::Get_User_Info_Url,
                Json::Object({{"channel_id", TovinSDKCache::channel_id},
                              {"tovin_uid", TovinSDKCache::tovin_uid}}),
                Spinner::Hidden, Bind(this, &ServerListAnswer::OnGetUserInfoSuc),
                Bind(this, &ServerListAnswer::OnGetUserInfoFail));
  }

 private:
  static constexpr const char* kRoleKeys[] = {"role_info_list", "recent_login_server_list"};

  void OnGetUserInfoSuc(const std::string& text) {
    SdkLog::w("OnGetUserInfoSuc data = " + text);
    const std::string failure = "获取角色信息失败 message:";
    const auto reply = TovinNetworkBean::Parse(text);
    try {
      if (reply.IsSuccess()) {
        TakeRoles(reply.Data);
      } else {
        SdkLog::w(failure + reply.Msg);
      }
    } catch (const Error& error) {
      SdkLog::e(failure + error.what());
    }
    // Stands after the try block, so that a refusal or unusable role data still leads to the one
    // answer.
    Send();
  }

  void OnGetUserInfoFail(const std::string& error) {
    SdkLog::w("OnGetUserInfoFail data = " + error);
    Send();
  }

  // A key that the data lacks keeps the empty object from the constructor, and an absent
  // first_server_id leaves the cached one alone.
  void TakeRoles(const Json& data) {
    for (const char* key : kRoleKeys) {
      if (const Json* value = data.Find(key)) backResult.Set(key, *value);
    }
    if (const Json* id = data.Find("first_server_id")) TovinSDKCache::first_server_id = id->Text();
  }

  Json backResult = Json::Object();
};

void OnServerList(const std::string& text, bool getRoleInfo) {
  // Not const, since building the answer takes the list out of the reply's data.
  TovinNetworkBean reply = TovinNetworkBean::Parse(text);
  if (!reply.IsSuccess()) return SendResult(TovinSDKCode::Get_Server_List_Fail, reply.Msg);
  Ref<ServerListAnswer> answer;
  try {
    answer = New<ServerListAnswer>(reply.Data);
  } catch (const Error& error) {
    SdkLog::w(error);
    return SendResult(TovinSDKCode::Get_Server_List_Fail, "GET_SERVERLIST_FAIL");
  }
  getRoleInfo ? answer->SendWithRoles() : answer->Send();
}

void OnServerListFail(const std::string& error) {
  SdkLog::w("OnServerListFail" + error);
  SendResult(TovinSDKCode::Get_Server_List_Fail, error);
}

// A success without "server_list" counts as a failure. The game gets the same fixed text for it as
// for a refusal, whose own message is not passed on.
void OnServerStates(const std::string& text) {
  const auto reply = TovinNetworkBean::Parse(text);
  if (reply.IsSuccess() && reply.Data.Has("server_list")) {
    return SendResult(TovinSDKCode::Refresh_Server_Info_Suc, reply.Data.Dump());
  }
  if (reply.IsSuccess()) SdkLog::w("Response Msg error, 'server_list' is null.\nresult: " + text);
  SendResult(TovinSDKCode::Refresh_Server_Info_Fail, "GET_SERVERLIST_FAIL");
}

/// Nothing when the reply is a refusal or cannot be used.
OptionalText RoleCountsOf(const std::string& text) {
  const auto reply = TovinNetworkBean::Parse(text);
  if (!reply.IsSuccess()) return std::nullopt;
  try {
    // Each count arrives as JSON inside a text, so {"12": "3"} becomes {"12": 3}. A single count
    // that does not parse discards the whole set.
    std::vector<Json::Member> counts;
    for (const auto& [id, count] : reply.Data.Members()) {
      counts.push_back({id, Json::Parse(count.Text())});
    }
    return Json::FromMembers(std::move(counts)).Dump();
  } catch (const Error& error) {
    SdkLog::w(error);
    return std::nullopt;
  }
}

}  // namespace

// Both results carry a "server_list", and whichever was sent last is the one that OnEvent keeps.
ServerInfoHandler::ServerInfoHandler() {
  TovinListenerHandler::Instance().SetEventListener(
      this, {TovinSDKCode::Get_Server_List_Suc, TovinSDKCode::Get_Recent_Server_And_Role_Suc});
}

void ServerInfoHandler::OnEvent(int, const std::string& data) { TovinSDKCache::server_list = data; }

// With the header ["id", "name"], the row ["1", "A"] becomes {"id": "1", "name": "A"}. A row
// shorter than the header just lacks the last keys. Without a header the rows are returned as they
// came.
Json ServerInfoHandler::DealServerList(Json& data) {
  if (!data.At("server_list").IsArray()) {
    Throw(ErrorKind::InvalidCast, "\"server_list\" is no list");
  }
  Json servers = std::move(*data.Find("server_list"));
  const Json* header = data.Find("server_header");
  if (!header) return servers;

  std::vector<std::string> names;
  for (const Json& name : header->Items()) names.push_back(name.Text());
  for (Json& row : servers.Items()) {
    Json server = Json::Object();
    int64_t column = 0;
    for (Json& value : row.Items()) server.Set(At(names, column++), std::move(value));
    // Replaces the row only after its values have been moved into the new object.
    row = std::move(server);
  }
  return servers;
}

void ServerInfoHandler::GetRecentServerAndRole() {
  // Answered at once, without a request, because the parameters below come from the login.
  if (!TovinSDKCache::IsChannelLogin()) {
    return SendResult(TovinSDKCode::Get_Recent_Server_And_Role_Fail, "NEED_LOGIN");
  }
  ServicePost(TovinSDKUrls::Get_Lately_Login_Url,
              Json::Object({{"tovin_uid", TovinSDKCache::tovin_uid},
                            {"channel_id", TovinSDKCache::channel_id},
                            {"tovin_token", TovinSDKCache::tovin_token}}),
              Spinner::Hidden, RecentStep("获取最近登录角色信息失败 message:", &ReadRecentRoles),
              &OnRecentError);
}

void ServerInfoHandler::GetServerList(bool getRoleInfo) {
  if (!TovinSDKCache::IsChannelLogin()) {
    return SendResult(TovinSDKCode::Get_Server_List_Fail, "NEED_LOGIN");
  }
  ServicePost(
      TovinSDKUrls::Get_Server_List_Url, Json::Object({{"version", Application::GetVersion()}}),
      Spinner::Shown, [getRoleInfo](const std::string& text) { OnServerList(text, getRoleInfo); },
      &OnServerListFail);
}

void ServerInfoHandler::GetServer(const std::string& serverId, const ServerIds& otherIds) {
  if (otherIds.size() >= kMostOtherIds) Console::LogWarning("查询服务器数量过多");
  ServerIds ids{serverId};
  // Takes the first four in the caller's order: with six other ids, the request names five servers
  // and the last two are left out.
  std::copy_n(otherIds.begin(), std::min(otherIds.size(), kMostOtherIds), std::back_inserter(ids));
  RequestServerStates(ids, &OnServerStates, SendTextAs(TovinSDKCode::Refresh_Server_Info_Fail));
}

void ServerInfoHandler::GetServerCharNum(ServerIds serverIds) {
  // Empty ids go before the comparison, so a list that differs only by them still hits the cache.
  // The order counts, though: 1, 2 and 2, 1 are different questions.
  std::erase(serverIds, "");
  // An answer saved at 100,000 is reused up to 159,999; at 160,000 a new request goes out.
  const bool isFresh = TovinUtils::GetTimestamp() - _lastSavingTime < kCharNumCacheMilliseconds;
  if (isFresh && serverIds == _cachedServerIds && !_serverCharNumCache.empty()) {
    return SendResult(TovinSDKCode::Get_CharNum_Of_Server_Suc, _serverCharNumCache);
  }
  // Old counts and new ids must change together, before the request starts. An empty text marks
  // the answer as outstanding, so the same question asked again meanwhile, or after a failure,
  // sends a new request.
  _serverCharNumCache.clear();
  _cachedServerIds = serverIds;
  ServicePost(
      TovinSDKUrls::Get_Char_Num_Of_Server_Url,
      Json::Object({{"game_server_ids", Join(serverIds, ",")}}), Spinner::Shown,
      [self = Ref(this), serverIds](const std::string& text) {
        self->OnCharNumReply(serverIds, text);
      },
      SendTextAs(TovinSDKCode::Get_CharNum_Of_Server_Fail));
}

void ServerInfoHandler::OnCharNumReply(const ServerIds& serverIds, const std::string& text) {
  const OptionalText counts = RoleCountsOf(text);
  if (!counts) return SendResult(TovinSDKCode::Get_CharNum_Of_Server_Fail, "GET_SERVERLIST_FAIL");
  // A later request may have asked about other servers meanwhile.
  if (serverIds == _cachedServerIds) {
    _serverCharNumCache = *counts;
    // The minute runs from the arrival of the reply, not from the request.
    _lastSavingTime = TovinUtils::GetTimestamp();
  }
  // Sent even when the counts were not cached, since the request that asked for them still needs
  // its answer.
  SendResult(TovinSDKCode::Get_CharNum_Of_Server_Suc, *counts);
}

}  // namespace ostrel::sdk
