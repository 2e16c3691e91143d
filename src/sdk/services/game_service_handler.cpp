/*
 * Talks to the SDK server about game servers, notices and roles, mostly with data from
 * TovinSDKCache. LoginServer stores the chosen server there and posts the login; OnLoginReply
 * completes the game's URL, answers the game and then has ReportLogin tell the server.
 * ReportRoleInfo reads the same cached server, so it belongs after a login.
 */
#include "sdk/services/game_service_handler.h"

#include "base/url.h"
#include "engine/device/application.h"
#include "sdk/services/requests.h"
#include "sdk/tools/tool_sdk.h"
#include "sdk/tovin_sdk.h"
#include "sdk_infra/log.h"
#include "sdk_infra/results/listener_handler.h"
#include "sdk_infra/state/records.h"
#include "sdk_infra/state/shared_state.h"
#include "sdk_infra/utils.h"

namespace ostrel::sdk {

using namespace sdk_infra;

namespace {

// Reads server_id from the cache, so LoginServer has to store the new one before calling this.
Json BiParams() {
  ToolSDK& tools = ToolSDK::GetInstance();
  return Json::Object({{"channel_id", TovinSDKCache::channel_id},
                       {"phone_device", Device::GetUniqueId()},
                       {"phone_name", Device::GetModel()},
                       {"phone_memory", std::to_string(Device::GetMemoryMegabytes())},
                       {"phone_os_vsn", tools.GetOSVersion()},
                       {"phone_os", "Android"},
                       {"phone_operator", tools.GetCarrierType()},
                       {"phone_network", tools.GetNetworkType()},
                       {"platform_user_id", TovinSDKCache::tovin_uid},
                       {"server_id", TovinSDKCache::server_id},
                       {"channel_uid", TovinSDKCache::channel_uid}});
}

/// Moves "game_login_params" into the query of "game_login_url".
void DealLoginUrl(Json& data) {
  // The Error is caught in OnLoginReply, which answers "LOGIN_FAIL".
  if (!data.IsObject()) Throw(ErrorKind::NullReference, "the login reply has no data");
  const Json* parameters = data.Find("game_login_params");
  // Without parameters the URL is passed on as it came.
  if (!parameters) return;
  std::string url = data.At("game_login_url").Text();
  for (const auto& [key, value] : parameters->Members()) {
    // Adds only the separator that is still needed. With a=1 and b=2, "play" becomes
    // "play?a=1&b=2", "play?x=9" becomes "play?x=9&a=1&b=2", and "play?" gets no stray "&".
    if (!Contains(url, "?")) url += '?';
    if (!url.ends_with('?') && !url.ends_with('&')) url += '&';
    url += PercentEncode(key) + "=" + PercentEncode(value.Text());
  }
  // parameters points into data, so data is changed only after the loop has finished with it.
  data.Set("game_login_url", url);
  data.Remove("game_login_params");
}

// Runs in the background: no spinner, and both outcomes go to the log without a result for the
// game.
void ReportLogin() {
  ServicePost(
      TovinSDKUrls::Report_User_Login_Url,
      Json::Object({{"channel_id", TovinSDKCache::channel_id},
                    {"server_id", TovinSDKCache::server_id},
                    {"tovin_uid", TovinSDKCache::tovin_uid}}),
      Spinner::Hidden,
      [](const std::string& text) { SdkLog::w("cur server login report suc:" + text); },
      [](const std::string& text) { SdkLog::w("cur server login report fail:" + text); });
}

void OnLoginReply(const std::string& text) {
  TovinNetworkBean reply = TovinNetworkBean::Parse(text);
  if (!reply.IsSuccess()) return SendResult(TovinSDKCode::Login_Game_Server_Fail, reply.Msg);
  try {
    DealLoginUrl(reply.Data);
    SendResult(TovinSDKCode::Login_Game_Server_Suc, reply.Data.Dump());
  } catch (const Error& error) {
    SdkLog::w(error);
    SendResult(TovinSDKCode::Login_Game_Server_Fail, "LOGIN_FAIL");
  }
  // Reached whenever the server accepted the login, even if its data could not be used and the
  // game was told "LOGIN_FAIL". A refused login returns earlier and is not reported.
  ReportLogin();
}

void OnLoginError(const std::string& error) {
  SdkLog::w(error);
  SendResult(TovinSDKCode::Login_Game_Server_Fail, error);
}

bool IsReported(int type) {
  return type == TovinRoleInfo::CREATE_ROLE || type == TovinRoleInfo::LEVEL_UP ||
         type == TovinRoleInfo::REFRESH_INFO;
}

}  // namespace

void GameServiceHandler::LoginServer(const std::string& serverId, const Json& extraParam) {
  if (!TovinSDKCache::IsChannelLogin()) {
    SdkLog::w("登录服务器失败，未进行渠道登录");
    return SendResult(TovinSDKCode::Login_Game_Server_Fail, "NEED_LOGIN");
  }
  // Stored before the request, because BiParams below and ReportLogin later read it from the
  // cache. It stays there if the login fails.
  TovinSDKCache::server_id = serverId;
  ServicePost(TovinSDKUrls::Login_Game_Server_Url,
              Json::Object({{"server_id", serverId},
                            {"tovin_uid", TovinSDKCache::tovin_uid},
                            {"crc", TovinSDKCache::crc},
                            {"fangchenmi_flag", TovinSDKCache::fangchenmi_flag},
                            {"sdk_extension", extraParam.Dump()},
                            {"bi_params", BiParams().Dump()}}),
              Spinner::Shown, &OnLoginReply, &OnLoginError);
}

// Needs no login. The server's data or the error text goes straight to the game under the matching
// code.
void GameServiceHandler::GetGameNotices(const std::string& langCode) {
  ServicePost(TovinSDKUrls::Get_Maintenance_Notice_Url, Json::Object({{"lang_code", langCode}}),
              Spinner::Hidden,
              SendDataAs(TovinSDKCode::Get_Game_Notices_Suc, TovinSDKCode::Get_Game_Notices_Fail),
              SendTextAs(TovinSDKCode::Get_Game_Notices_Fail));
}

void GameServiceHandler::ReportRoleInfo(const TovinRoleInfo& roleInfo) {
  // Other report types are dropped here without a request or a log line.
  if (!IsReported(roleInfo.ReportType)) return;
  // The server the player logged into, not the one in roleInfo; that one is used only to look up
  // game_server_id, with "" if it is absent.
  const std::string& serverId = TovinSDKCache::server_id;
  // Falls back to the current server while no first one is known: with server_id "12", an empty
  // value sends "12" and "3" sends "3".
  const std::string& firstServerId = TovinSDKCache::first_server_id;
  ServicePost(
      TovinSDKUrls::Report_Role_Info_Url,
      Json::Object({
          {"channel_id", TovinSDK::GetChannelId()},
          {"tovin_uid", TovinSDKCache::tovin_uid},
          {"first_server_id", firstServerId.empty() ? serverId : firstServerId},
          {"role_id", roleInfo.RoleId},
          {"role_name", roleInfo.RoleName},
          {"role_level", roleInfo.RoleLevel},
          {"game_server_id", TovinSDKCache::GetGameServerId(roleInfo.ServerId.value_or(""))},
          {"server_id", serverId},
          {"server_name", roleInfo.ServerName},
          {"time", std::to_string(TovinUtils::GetTimestamp())},
          {"extra", roleInfo.Extra},
      }),
      Spinner::Hidden, nullptr,
      [](const std::string& error) { SdkLog::i("Report role info failed: " + error); });
}

}  // namespace ostrel::sdk
