/*
 * Carries a login from the channel or a stored token to the success that the game sees. The
 * interceptor holds back the channel's success and starts the exchange with the server. That reply
 * passes through OnChannelLoginSuc, CheckRealName and DealFCM, which sends Login_Suc_To_Game, and
 * the interceptor renames this to Login_Suc. The stored-token path skips the channel and joins at
 * OnChannelLoginSuc. Failures sent from here meet the interceptor too, where `retry_` and the
 * stored token decide whether the login starts over or the game is told.
 */
#include "sdk/services/user_auth_handler.h"

#include "base/number.h"
#include "engine/device/application.h"
#include "engine/device/preferences.h"
#include "engine/scene/console.h"
#include "sdk/services/requests.h"
#include "sdk/tovin_sdk.h"
#include "sdk_infra/log.h"
#include "sdk_infra/panels/real_name.h"
#include "sdk_infra/state/shared_state.h"
#include "sdk_infra/utils.h"

namespace ostrel::sdk {

using namespace sdk_infra;

namespace {

/// A token that expires sooner than this is not worth trying.
constexpr int64_t kTokenMarginSeconds = 300;

bool HasStoredToken() { return Preferences::HasKey(TovinSDKCache::login_token_cache_key); }
std::string StoredToken() { return Preferences::GetString(TovinSDKCache::login_token_cache_key); }
void DeleteStoredToken() { Preferences::DeleteKey(TovinSDKCache::login_token_cache_key); }

/// A token whose payload cannot be made sense of is an error.
bool IsTokenUsable(const std::string& token) {
  if (token.empty()) return false;
  const std::vector<std::string> parts = Split(token, ".");
  // The token consists of parts joined by dots, and the second is Base64 of a JSON object whose
  // "exp" is the expiry in seconds.
  const std::string payload = TovinUtils::Base64Decode(At(parts, 1));
  if (payload.empty()) return false;
  const auto exp = Parse<int64_t>(ParseObject(payload).At("exp").Text());
  SdkLog::i(fmt::format("AutoLogin exp={}", exp));
  // At a time of 1,000, an expiry of 1,299 is refused and one of 1,300 is accepted.
  if (exp < TovinUtils::GetTimestampWithSeconds() + kTokenMarginSeconds) {
    SdkLog::i("AutoLogin login_token 过期");
    return false;
  }
  SdkLog::i("AutoLogin login_token 未过期，将进行自动登录");
  return true;
}

/// Leaves the data without its two tokens, which the game is not to see.
void TakeLoginValues(Json& data) {
  TovinSDKCache::gid = data.At("game_id").Text();
  TovinSDKCache::tovin_uid = data.At("tovin_uid").Text();
  TovinSDKCache::channel_uid = data.At("channel_uid").Text();
  TovinSDKCache::tovin_token = data.At("tovin_token").Text();
  TovinSDKCache::login_token = TovinUtils::SafetyGetDictValue(data, "login_token").Text();
  // An empty login_token does not overwrite the one in the preferences.
  if (!TovinSDKCache::login_token.empty()) {
    Preferences::SetString(TovinSDKCache::login_token_cache_key, TovinSDKCache::login_token);
  }
  // Has to follow the reads above and precede DealFCM, which dumps this same object as the game's
  // payload.
  data.Remove("login_token");
  data.Remove("tovin_token");
}

/// Takes the real-name values of a login reply, and says whether the player has to verify.
bool NeedsRealName(const Json& info) {
  const bool hasSwitch = info.Has("realname_switch");
  if (hasSwitch) {
    SdkLog::i("处理实名认证逻辑");
    TovinSDKCache::realname_switch = IntegerAt(info, "realname_switch");
    TovinSDKCache::crc = info.At("crc").Text();
  }
  // `hasSwitch` is tested first, because the cached switch may stem from an earlier login when
  // this reply has none.
  if (!hasSwitch || TovinSDKCache::realname_switch == 0) {
    SdkLog::i("实名认证系统关闭");
    return false;
  }
  SdkLog::i("实名认证系统开启");
  TovinSDKCache::fangchenmi_flag = IntegerAt(info, "fangchenmi_flag");
  // With the switch on, a flag of 0 or less asks for verification, and 1 or more counts as
  // verified.
  if (TovinSDKCache::fangchenmi_flag <= 0) return true;
  SdkLog::i(fmt::format("已完成实名认证! state:{0}", TovinSDKCache::fangchenmi_flag));
  return false;
}

// The reason stays in the log; the game gets a fixed text for refusals and network errors alike.
void FailUnbind(const std::string& reason) {
  SdkLog::w("unbind fail: " + reason);
  SendResult(TovinSDKCode::Unbind_Char_Fail, "UNBIND_CHARACTER_FAIL");
}

}  // namespace

UserAuthHandler::UserAuthHandler(Ref<IChannel> channel) : channel_(std::move(channel)) {
  TovinListenerHandler::Instance().SetInterceptor(
      Bind(this, &UserAuthHandler::UserAuthInterceptor),
      {TovinSDKCode::Login_Suc, TovinSDKCode::Switch_Account_Suc, TovinSDKCode::Login_Suc_To_Game,
       TovinSDKCode::Logout_Suc, TovinSDKCode::Login_Fail});
}

TovinListenerHandler::Interception UserAuthHandler::UserAuthInterceptor(int code,
                                                                        const std::string& data) {
  // The first value of the returned triple says whether the result goes on to the listeners; the
  // other two are the code and data it goes on with.
  switch (code) {
    case TovinSDKCode::Login_Suc:
    case TovinSDKCode::Switch_Account_Suc:
      GetTovinSDKUidAndToken(data);
      // Held back, since the player is not logged in to the SDK until the server has answered.
      return {false, code, data};
    case TovinSDKCode::Login_Fail:
      return {!AbsorbFailure(), code, data};
    case TovinSDKCode::Login_Suc_To_Game:
      // A completed login gives the next one its own retry.
      retry_ = Retry::Unused;
      // Renamed on its way through instead of being sent anew: a fresh Login_Suc would land in the
      // first case and start another exchange.
      return {true, TovinSDKCode::Login_Suc, data};
    case TovinSDKCode::Logout_Suc:
      TovinSDKCache::ClearUserInfoCache();
      break;
  }
  return {true, code, data};
}

// Only once for each login: a reply can store a new token and then fail, again and again.
bool UserAuthHandler::AbsorbFailure() {
  // Has to be read before the token is deleted below. The first failure with a token moves Unused
  // to Requested, LoginChannel makes that Running, and a second failure finds Running, goes to the
  // game and resets the state to Unused.
  const bool absorbs = HasStoredToken() && retry_ == Retry::Unused;
  DeleteStoredToken();
  // Set before the login is started again, because LoginChannel tells a retry from a new login by
  // finding Requested here.
  retry_ = absorbs ? Retry::Requested : Retry::Unused;
  if (absorbs) TovinSDK::LoginChannel();
  return absorbs;
}

void UserAuthHandler::LoginChannel() {
  // A call that finds anything but Requested is a new login and regains its retry, even if an
  // earlier one never finished.
  retry_ = retry_ == Retry::Requested ? Retry::Running : Retry::Unused;
  StartLogin();
}

void UserAuthHandler::StartLogin() {
  if (!channel_) return;
  if (CheckAutoLogin()) return AutoLogin();
  channel_->Login();
}

// A setting that the channel does not have reads as "", which means off; "1" alone turns the
// automatic login on.
bool UserAuthHandler::CheckAutoLogin() {
  const std::string setting =
      channel_->GetTovinSDKParam(TovinSDKCache::auto_login_switch).value_or("");
  SdkLog::i("auto_login_switch==" + setting);
  if (setting != "1" || !HasStoredToken()) return false;
  try {
    if (IsTokenUsable(StoredToken())) return true;
    // An expired token is removed at once, so that a later failure does not count as one with a
    // token stored.
    DeleteStoredToken();
  } catch (const Error& error) {
    SdkLog::e("CheckAutoLogin 出错！");
    // Only its kind, since the message may quote the token's payload.
    Console::LogError(ErrorTypeName(error) + " in the stored login token");
  }
  return false;
}

void UserAuthHandler::AutoLogin() {
  // Both handlers hold this reference, which keeps the object alive until the reply has come.
  const Ref self(this);
  ServicePost(
      TovinSDKUrls::Auto_Login_Url,
      Json::Object({{"device_id", Device::GetUniqueId()}, {"login_token", StoredToken()}}),
      Spinner::Shown,
      [self](const std::string& reply) {
        // Checked before the shared path, because OnChannelLoginSuc would report a refusal as
        // Login_Fail instead of falling back to the channel.
        if (!TovinNetworkBean::Parse(reply).IsSuccess()) {
          self->FallBackToChannel("自动登录失败1，将尝试常规登录。");
        } else if (!Guarded([&] { self->OnChannelLoginSuc(reply, Credentials::StoredToken); })) {
          self->FallBackToChannel("自动登录失败2，将尝试常规登录。");
        }
      },
      [self](const std::string&) { self->FallBackToChannel("自动登录失败3，将尝试常规登录。"); });
}

void UserAuthHandler::FallBackToChannel(std::string_view reason) {
  SdkLog::i(reason);
  // Must happen before StartLogin: with the token gone, CheckAutoLogin says no and the channel's
  // login runs. Otherwise the same token could be tried again without end.
  DeleteStoredToken();
  StartLogin();
}

// The text is taken by value because the real-name callback passes `cacheLoginData` itself, which
// would otherwise be moved onto itself.
void UserAuthHandler::GetTovinSDKUidAndToken(std::string data) {
  cacheLoginData = std::move(data);
  std::optional<Json> parameters = Json::TryParse(cacheLoginData);
  if (!parameters || !parameters->IsObject()) {
    return SdkLog::e("the channel's login data is no JSON object");
  }
  parameters->Set("device_id", Device::GetUniqueId());
  // Logs the keys alone, which keeps the login values out of the log.
  for (const Json::Member& parameter : parameters->Members()) SdkLog::i(parameter.key);
  ServicePost(
      TovinSDKUrls::Login_Channel_Url, std::move(*parameters), Spinner::Shown,
      [self = Ref(this)](const std::string& reply) {
        self->OnChannelLoginSuc(reply, Credentials::ChannelData);
      },
      &OnChannelLoginFail);
}

// Serves both kinds of login; `credentials` is only passed along so that the real-name step knows
// which request to repeat. Errors thrown by the steps below, such as a missing member, become a
// Login_Fail.
void UserAuthHandler::OnChannelLoginSuc(const std::string& reply, Credentials credentials) {
  TovinNetworkBean bean = TovinNetworkBean::Parse(reply);
  if (!bean.IsSuccess()) return SendResult(TovinSDKCode::Login_Fail, bean.Msg);
  try {
    TakeLoginValues(bean.Data);
    if (const Json* extension = bean.Data.Find("extension")) {
      channel_->SetLoginExtension(extension->Text());
    }
    CheckRealName(bean.Data, credentials);
  } catch (const Error& error) {
    SdkLog::e(error);
    SendResult(TovinSDKCode::Login_Fail, "LOGIN_FAIL");
  }
}

void UserAuthHandler::OnChannelLoginFail(const std::string& error) {
  SendResult(TovinSDKCode::Login_Fail, error);
  SdkLog::i("OnLoginError in ChannelSDK,errorMsg=" + error);
}

void UserAuthHandler::CheckRealName(const Json& data, Credentials credentials) {
  const Json& info = data.At("info");
  if (!info.IsObject()) Throw(ErrorKind::InvalidCast, "the login reply's \"info\" is no object");
  // No result is sent on this branch. The login goes on when the panel's callback repeats the
  // request.
  if (NeedsRealName(info)) return OpenRealNamePanel(info, credentials);
  DealFCM(data);
}

void UserAuthHandler::OpenRealNamePanel(const Json& info, Credentials credentials) {
  TovinSDKUrls::Real_Name_URL = info.At("real_name_url").Text();
  TovinSDKUrls::Query_Real_Name_Status_URL = info.At("real_name_status_url").Text();
  SdkLog::i("show the real name panel");
  TovinRealName::Instance()->show(
      [self = Ref(this), credentials](int, const std::string&) {
        // A token login has no channel data to send again, so it repeats its own request. Either
        // way the new reply passes CheckRealName once more, with a fresh flag.
        if (credentials == Credentials::StoredToken) return self->AutoLogin();
        self->GetTovinSDKUidAndToken(self->cacheLoginData);
      },
      [](const std::string&) { SdkLog::i("实名认证失败，继续等待用户实名成功"); });
}

void UserAuthHandler::DealFCM(const Json& data) {
  SdkLog::i("开始处理防沉迷逻辑");
  const Json& info = data.At("info");
  // "fangchenmi_block" is read only when the switch is 1. Switch 1 with block 1 fails the login,
  // while switch 1 with block 0, or a switch that is 0 or absent, lets it through.
  if (info.Has("fangchenmi_switch") && IntegerAt(info, "fangchenmi_switch") == 1) {
    SdkLog::i("防沉迷系统开启");
    if (IntegerAt(info, "fangchenmi_block") == 1) {
      SdkLog::i("被防沉迷系统阻挡");
      return SendResult(TovinSDKCode::Login_Fail, "LOGIN_DISABLE");
    }
    SdkLog::i("未被防沉迷系统阻挡");
  } else {
    SdkLog::i("防沉迷系统未开启");
  }
  // Not Login_Suc, which the interceptor would take for a channel login.
  SendResult(TovinSDKCode::Login_Suc_To_Game, data.Dump());
}

void UserAuthHandler::UnbindCharacter(const std::string& serverId, const std::string& roleId,
                                      const std::string& serverPath) {
  ServicePost(
      TovinSDKUrls::Unbind_Char_Url,
      Json::Object({{"server_id", serverId},
                    {"role_id", roleId},
                    {"notify_path", serverPath},
                    {"channel_id", TovinSDKCache::channel_id}}),
      Spinner::Shown,
      [](const std::string& text) {
        const auto reply = TovinNetworkBean::Parse(text);
        if (!reply.IsSuccess()) return FailUnbind(reply.Msg);
        SendResult(TovinSDKCode::Unbind_Char_Suc, "UNBIND_CHARACTER_SUC");
      },
      &FailUnbind);
}

}  // namespace ostrel::sdk
