/*
 * Answers questions about the player, app and device from TovinSDKCache and the device tools,
 * either as return values or as result codes through SendResult. GetAppInfo finishes inside the
 * call, while DeleteAccount posts a request whose outcome arrives in OnDeletionReply or
 * FailDeletion. The cached user data is cleared only once the server has confirmed the deletion.
 */
#include "sdk/services/config_handler.h"

#include "engine/device/application.h"
#include "engine/device/preferences.h"
#include "sdk/services/requests.h"
#include "sdk/tools/tool_sdk.h"
#include "sdk_infra/log.h"
#include "sdk_infra/results/listener_handler.h"
#include "sdk_infra/state/shared_state.h"
#include "sdk_infra/text/localization.h"

namespace ostrel::sdk {

using namespace sdk_infra;

namespace {

Json GatherAppInfo() {
  ToolSDK& tools = ToolSDK::GetInstance();
  return Json::Object({
      {"device_id", Device::GetUniqueId()},
      {"device_name", Device::GetName()},
      {"device_type", Device::GetKind()},
      {"device_model", Device::GetModel()},
      {"package_name", Application::GetPackageId()},
      {"app_name", Application::GetProductName()},
      {"app_version", Application::GetVersion()},
      {"app_hot_update_version", Preferences::GetString("tovin-local-hot-version")},
      {"channel_id", TovinSDKCache::channel_id},
      {"carrier_type", tools.GetCarrierType()},
      {"network_type", tools.GetNetworkType()},
      {"app_versionCode", std::to_string(tools.GetVersionCode())},
  });
}

// Serves both a failed request and a refusal by the server. The reason stays in the log; the game
// gets the same fixed text for either.
void FailDeletion(const std::string& reason) {
  SdkLog::w("delete account fail: " + reason);
  SendResult(TovinSDKCode::Delete_Account_Fail, "DELETE_ACCOUNT_FAIL");
}

void OnDeletionReply(const std::string& text) {
  const auto reply = TovinNetworkBean::Parse(text);
  if (!reply.IsSuccess()) return FailDeletion(reply.Msg);
  // In this order, so that the game's handler can still ask whose account it was.
  SendResult(TovinSDKCode::Delete_Account_Suc, "DELETE_ACCOUNT_SUC");
  TovinSDKCache::ClearUserInfoCache();
}

}  // namespace

OrderedMap<std::string, std::string> TovinConfigHandler::GetUserInfo() {
  return {{"tovin_uid", TovinSDKCache::tovin_uid}, {"channel_uid", TovinSDKCache::channel_uid}};
}

void TovinConfigHandler::GetAppInfo() {
  // Declared outside the try so that success is sent after it. An Error raised while that result
  // is delivered is then not caught here and answered a second time as a failure.
  Json info;
  try {
    info = GatherAppInfo();
  } catch (const Error& error) {
    SdkLog::e(error);
    return SendResult(TovinSDKCode::Get_App_Info_Fail, error.what());
  }
  SendResult(TovinSDKCode::Get_App_Info_Suc, info.Dump());
}

void TovinConfigHandler::SetLanguage(const std::string& language) {
  TovinLocalizationManager::SetLanguage(language);
}

std::string TovinConfigHandler::GetLanguage() { return TovinLocalizationManager::GetLanguage(); }

void TovinConfigHandler::DeleteAccount() {
  // Without a channel login no request is sent, and the game is told within the call.
  if (!TovinSDKCache::IsChannelLogin()) {
    return SendResult(TovinSDKCode::Delete_Account_Fail, "NEED_LOGIN");
  }
  ServicePost(TovinSDKUrls::Delete_Account_Url, Json::Object(), Spinner::Shown, &OnDeletionReply,
              &FailDeletion);
}

}  // namespace ostrel::sdk
