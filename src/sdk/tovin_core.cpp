/*
 * Starts the SDK, picks the channel and gets the table of service addresses before the game hears
 * of success. Results pass through Intercept, which shows them to the channel first. The channel's
 * Init_Suc stops there and sets off the filling of the table, by a request or by generating the
 * addresses. When that is done, Init_Suc_To_Game goes out, and Intercept turns it into the
 * Init_Suc that the game receives. A failed request or an unusable reply ends in Init_Fail
 * instead.
 */
#include "sdk/tovin_core.h"

#include "base/number.h"
#include "engine/scene/console.h"
#include "host/launcher.h"
#include "sdk/channels/android_channel.h"
#include "sdk/channels/default_channel.h"
#include "sdk/services/requests.h"
#include "sdk/tools/tallyo_sdk.h"
#include "sdk_infra/log.h"
#include "sdk_infra/panels/panels.h"
#include "sdk_infra/results/listener_handler.h"
#include "sdk_infra/state/shared_state.h"
#include "sdk_infra/text/localization.h"
#include "sdk_infra/timers/timmer.h"
#include "sdk_infra/utils.h"
#include "ui/localization/localization.h"

namespace ostrel::sdk {

using namespace sdk_infra;

namespace {

/// Until a language is chosen, the SDK speaks the one that the game launches in, as its launch
/// record names it, rather than the device's: its first toast lies over the game's first screen.
void TakeTheGamesLanguage() {
  if (const auto record = host::Launcher::GetConfigration<ui::LocalizationConfigration>()) {
    TovinLocalizationManager::SetLaunchLanguage(record->usedLang);
  }
}

Ref<IChannel> ChooseChannel() {
  const auto android = New<TovinSDKAndroid>();
  // The native check comes first, so the id is not asked for when that check fails. A test channel
  // falls through to the default channel as well, even if its native code is there.
  if (android->CheckChannelNative() && !IsTestChannel(*android)) return android;
  const std::string warning = "未找到TovinSDK的native代码，执行默认渠道逻辑！！";
  Console::LogWarning(warning);
  TovinTips::Toast(warning);
  return New<TovinSDKDefault>();
}

void TakeUrlTable(const Json& table) {
  using Urls = TovinSDKUrls;
  using Entry = std::pair<const char*, std::string*>;
  // Replaces the id that TakeUrlSourceFromChannel may have stored from the channel.
  TovinSDKCache::channel_id = table.At("channel_id").Text();
  const Entry required[] = {{"login_three_url", &Urls::Login_Channel_Url},
                            {"auto_login_url", &Urls::Auto_Login_Url},
                            {"dynamic_update_url", &Urls::Get_Hotupdate_Info_Url},
                            {"server_list_url", &Urls::Get_Server_List_Url},
                            {"server_url", &Urls::Get_Server_Status_Url},
                            {"login_server_url", &Urls::Login_Game_Server_Url},
                            {"create_order_url", &Urls::Create_Order_Url},
                            {"payback_url", &Urls::Pay_Callback_Url},
                            {"goods_list_url", &Urls::Get_Product_List_Url},
                            {"notice_list_url", &Urls::Get_Maintenance_Notice_Url},
                            {"get_user_role_info_url", &Urls::Get_User_Info_Url},
                            {"get_lately_login_url", &Urls::Get_Lately_Login_Url},
                            {"report_user_role_info_url", &Urls::Report_Role_Info_Url},
                            {"report_user_login_url", &Urls::Report_User_Login_Url}};
  const Entry optional[] = {{"server_user_num_url", &Urls::Get_Char_Num_Of_Server_Url},
                            {"channel_extra_url", &Urls::Channel_Extra_Url},
                            {"delete_account_url", &Urls::Delete_Account_Url},
                            {"unbind_role_url", &Urls::Unbind_Char_Url},
                            {"sy_login_url", &Urls::SY_Login_Url}};
  // The addresses are written one at a time into shared statics. An Error part of the way leaves
  // the earlier ones set, and OnInitReply then reports Init_Fail.
  for (const auto& [key, url] : required) *url = table.At(key).Text();
  for (const auto& [key, url] : optional) *url = TovinUtils::SafetyGetDictValue(table, key).Text();
  // Kept as JSON text, because it becomes the data of the success result.
  TovinSDKCache::GameExtraData = table.At("extra").Dump();
}

void OnInitReply(const std::string& text) {
  TovinNetworkBean reply = TovinNetworkBean::Parse(text);
  // A refusal by the service carries the service's own message; a table that cannot be read is
  // reported below with a fixed text, and its details go to the log.
  if (!reply.IsSuccess()) return SendResult(TovinSDKCode::Init_Fail, reply.Msg);
  try {
    TakeUrlTable(TovinUtils::ParseUrls(reply.Data));
  } catch (const Error& error) {
    SdkLog::e(error.what());
    return SendResult(TovinSDKCode::Init_Fail, "INIT_FAIL");
  }
  // This must not be Init_Suc, which Intercept would hold back and answer by filling the table
  // again.
  SendResult(TovinSDKCode::Init_Suc_To_Game, TovinSDKCache::GameExtraData);
}

void OnInitError(const std::string& error) {
  SdkLog::e("init tovin sdk error:get tovin sdk url error " + error);
  SendResult(TovinSDKCode::Init_Fail, "INIT_FAIL");
}

}  // namespace

bool IsTestChannel(IChannel& channel) {
  constexpr int kFirstPublishingChannel = 100;
  // "99" is a test channel and "100" is not. A missing id becomes empty text, which is no integer
  // either.
  return Parse<int>(channel.GetChannelId().value_or("")) < kFirstPublishingChannel;
}

void TovinCore::Init(bool isDebug, const std::string& initUrl) {
  SdkLog::EnableLog(isDebug);
  TovinSDKBridge::GetInstance();
  TovinGlobal::Init();
  // Comes before the localization instance is made and before ChooseChannel, which may already
  // show a toast.
  TakeTheGamesLanguage();
  TovinLocalizationManager::GetInstance();
  TovinTimmer::Instance()->StartTimmer();
  TallyoSDK::GetInstance();
  SdkLog::i("Init");
  // Set before any channel is chosen, so that the channel's first result cannot get past it.
  TovinListenerHandler::Instance().SetInterceptor(Bind(this, &TovinCore::Intercept), {});
  _channelSDK = ChooseChannel();
  // An address given by the caller wins over the channel's, and it makes FillUrlTable send a
  // request even for a publishing channel.
  if (initUrl.empty()) {
    TakeUrlSourceFromChannel();
  } else {
    TovinSDKUrls::Init_Url = initUrl;
  }
}

void TovinCore::TakeUrlSourceFromChannel() {
  // A test channel names one address from which the whole table is fetched. Any other gives its
  // domains and id, and Init_Url is left alone, because FillUrlTable takes an empty one as the
  // sign to generate the addresses.
  if (IsTestChannel(*_channelSDK)) {
    TovinSDKUrls::Init_Url = _channelSDK->GetInitUrl().value_or("");
    SdkLog::i("Init_Url = " + TovinSDKUrls::Init_Url);
    return;
  }
  TovinSDKUrls::Center_Domain = _channelSDK->GetTovinCenterDomain().value_or("");
  TovinSDKUrls::Role_Domain = _channelSDK->GetTovinRoleDomain().value_or("");
  TovinSDKCache::channel_id = _channelSDK->GetChannelId().value_or("");
  SdkLog::i("Center_Domain = " + TovinSDKUrls::Center_Domain);
  SdkLog::i("Role_Domain = " + TovinSDKUrls::Role_Domain);
}

TovinListenerHandler::Interception TovinCore::Intercept(int code, const std::string& data) {
  try {
    // The channel sees each code as it was sent, including the two that are held back or renamed
    // below. An Error in the channel is only logged, so the game still gets its result.
    _channelSDK->NotifyNative(code, data);
  } catch (const Error& error) {
    SdkLog::e(error);
  }
  switch (code) {
    case TovinSDKCode::Init_Suc:
      FillUrlTable();
      // The leading false keeps this result from the game, which waits for the outcome of the
      // table.
      return {false, code, data};
    case TovinSDKCode::Init_Suc_To_Game:
      TovinUtils::StartNetMonitor();
      return {true, TovinSDKCode::Init_Suc, data};
    case TovinSDKCode::Exit_Suc:
      TovinUtils::Exit();
      break;
  }
  return {true, code, data};
}

void TovinCore::FillUrlTable() {
  if (IsTestChannel(*_channelSDK) || !TovinSDKUrls::Init_Url.empty()) {
    return ServiceGet(TovinSDKUrls::Init_Url, Spinner::Shown, &OnInitReply, &OnInitError);
  }
  TovinSDKUrls::GenerateUrls(_channelSDK->GetChannelId().value_or(""), TovinGlobal::GetSysTemTag());
  // No request is needed on this path, so success goes out at once, with a fixed text in place of
  // the service's extra data.
  SendResult(TovinSDKCode::Init_Suc_To_Game, "INIT_SUC");
}

void TovinCore::GetInitExtraData() {
  ServiceGet(
      TovinSDKUrls::Channel_Extra_Url, Spinner::Hidden,
      SendDataAs(TovinSDKCode::Get_Init_Extra_Data_Suc, TovinSDKCode::Get_Init_Extra_Data_Fail),
      SendTextAs(TovinSDKCode::Get_Init_Extra_Data_Fail));
}

OptionalText TovinCore::ExtendFuc(const std::string& funcName, const Json& dictionary) {
  // A channel can count on getting an object and need not test for null.
  return _channelSDK->ExtendFunc(funcName, dictionary.IsNull() ? Json::Object() : dictionary);
}

void TovinCore::ShowExitDialog() {
  const auto dialog = TovinDialog::Instance();
  dialog->SetAll("EXIT_GAME", "EXIT_GAME_MSG", "CANCEL", "CONFIRM");
  // The callbacks stand in the order of the button texts above: cancel, then confirm.
  dialog->SetCallback([] { SendResult(TovinSDKCode::Exit_Fail, "EXIT_CANCEL"); },
                      [] {
                        // Sent before quitting, since nothing after the exit can be counted on to
                        // run.
                        SendResult(TovinSDKCode::Exit_Suc, "EXIT_SUC");
                        TovinUtils::Exit();
                      },
                      nullptr);
  dialog->Show();
}

}  // namespace ostrel::sdk
