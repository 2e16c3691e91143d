#include "app/sdk_manager.h"

#include <algorithm>

#include "base/number.h"
#include "engine/device/application.h"
#include "engine/scene/console.h"
#include "host/launcher.h"
#include "host/loading_ui.h"
#include "sdk/bridge/lirwen_frameloop.h"
#include "sdk/bridge/sdk_interface_callback.h"
#include "sdk/services/requests.h"
#include "sdk/tools/tool_sdk.h"
#include "sdk/tovin_sdk.h"
#include "ui/screen/safe_area.h"

namespace ostrel::app {
namespace {

using host::Launcher;
using sdk::SdkInterfaceCallBack;
using sdk::TovinSDK;
using sdk_infra::TovinSDKCode;

struct SdkResponseEntry {
  int respName;
  void (*onAction)(const std::string& body);
};

void SendRequest(const std::string& reqName) {
  sdk::SdkInterface::Instance().CallSdkInterface(reqName, {});
}

void ShowFailureDialog(const std::string& reason) {
  // The launch goes no further: the dialog's one button quits.
  Launcher::FailLaunch("the publisher SDK did not start: " + reason);
  const Weak<StageNode> screen = Launcher::Instance()->GetApp()->GetLaunchLoadingUi();
  const auto ui = screen ? screen->GetComponent<host::SimpleWebGLLaunchLoadingUi>() : nullptr;
  if (!ui) return;
  ui->ShowDialog("Tips", "SDK Init Fail. Please re-enter.", "Exit", &Application::Quit, "", {});
}

void TakeAppInfo(const std::string& body) {
  const std::optional<Json> parsed = Json::TryParse(body);
  if (!parsed) return Console::LogError("appinfo解析异常:" + body);
  SDKManager::appInfo = parsed->IsObject() ? *parsed : Json();
}

void TakeNotch(const Json& reply) {
  constexpr float kHomeIndicatorPixels = 8;
  auto& checker = ui::UIScreenOrientationChecker::Instance();
  const Json* hasNotch = reply.Find("hasNotchScreen");
  if (hasNotch && !hasNotch->Text().empty()) checker.UsedUIAdapter = hasNotch->Text() == "true";
  const Json* notch = reply.Find("notchWight");
  if (!checker.UsedUIAdapter || !notch) return;
  checker.SetNotchHeight(static_cast<float>(Parse<int>(notch->Text())), kHomeIndicatorPixels);
}

void ConfigureAnalytics() {
  const auto record = Launcher::GetConfigration<host::SDKConfigration>();
  if (!record) return;
  Console::Log("TALLYO APPID:" + record->tallyoId + ",Domain:" + record->tallyoDomain);
  sdk::ToolSDK::GetInstance().SetTallyoConfig(record->tallyoId, record->tallyoDomain, false);
  sdk::SdkInterface::tallyoIsReady = true;
}

void DecideHotFix() {
  const auto game = Launcher::RequireConfigration<host::GameConfigration>();
  const bool isCustom = game->hotfixMod == host::HotfixMod::Custom;
  const bool canPatch =
      !Application::IsEditor() && Application::GetPlatform() != RuntimePlatform::MiniGame;
  Launcher::Instance()->GetApp()->SetUseHotFix(isCustom || canPatch);
  if (isCustom) Log::Info("[设置本地热更地址]:  " + game->hotfixUrl);
}

}  // namespace

void SDKManager::Init(const Callback<void()>& callback) {
  sdk::LirwenFrameloop::InitSingleton(true);
  SdkInterfaceCallBack::InitSingleton(true);
  InitSdk(callback);
}

void SDKManager::InitSdk(const Callback<void()>& callback) {
  initCallback = callback;
  SdkInterfaceCallBack::Instance()->SetHostsideCallBack(&OnSDKCallBack);
  TovinSDK::SetListener(New<sdk::NivGameSDKListner>());
  TovinSDK::Init(true, "");
}

bool SDKManager::OnSDKCallBack(int head, const std::string& body) {
  static constexpr SdkResponseEntry responses[] = {
      {TovinSDKCode::Init_Suc, &StartWithSDK},
      {TovinSDKCode::Init_Fail, &ShowFailureDialog},
      {TovinSDKCode::Get_App_Info_Suc, &TakeAppInfo},
      {TovinSDKCode::Get_App_Info_Fail, nullptr},
      {TovinSDKCode::Get_Init_Extra_Data_Suc, &OnExtraData},
      {TovinSDKCode::Get_Init_Extra_Data_Fail, &OnExtraDataFailed},
      {TovinSDKCode::Get_Notch_Suc, &OnNotch},
  };
  const auto* entry = std::ranges::find(responses, head, &SdkResponseEntry::respName);
  if (entry == std::end(responses)) {
    Log::Warning("HostsideSdkManager:OnSDKCallBack, methodName do not exist.", head);
    return false;
  }
  Log::Info("HostsideSdkManager:OnSDKCallBack, methodName ", head);
  if (entry->onAction) entry->onAction(body);
  return true;
}

void SDKManager::StartWithSDK(const std::string& body) {
  extraData = body;
  // Both before any request: without its address, the extra data fails inside the call.
  extraInitDone = false;
  notchInitDone = false;
  SendRequest("GetAppInfo");
  SendRequest("GetInitExtraData");
  ConfigureAnalytics();
  sdk::ToolSDK::GetInstance().OpenNotchScreen();
  sdk::ToolSDK::GetInstance().GetNotchScreen();
  TovinSDK::GetHotCacheDir2();
  DecideHotFix();
  InvokeInitCallback();
}

void SDKManager::OnNotch(const std::string& body) {
  try {
    TakeNotch(sdk::ParseObject(body));
  } catch (const Error& error) {
    Console::LogError("刘海屏解析异常:" + body + FullText(error));
  }
  notchInitDone = true;
  InvokeInitCallback();
}

void SDKManager::OnExtraData(const std::string& body) {
  Console::Log("获取额外参数成功:" + body);
  extraData = body;
  extraInitDone = true;
  InvokeInitCallback();
}

void SDKManager::OnExtraDataFailed(const std::string& body) {
  Console::LogError("获取额外参数失败:" + body);
  extraInitDone = true;
  InvokeInitCallback();
}

void SDKManager::InvokeInitCallback() {
  // Before the SDK has started, a stray reply must not complete the step.
  if (!extraData || !notchInitDone || !extraInitDone) return;
  // First, since the scripts can start inside the completion and need their results.
  SdkInterfaceCallBack::Instance()->SetHostsideCallBack({});
  std::exchange(initCallback, {})();
}

void SDKExtraData::InitData(std::string_view json) {
  const Json data = Json::Parse(json);
  if (const Json* other = data.Find("other")) otherDatas = Json::Parse(other->Text());
}

bool SDKExtraData::IsDebug() const {
  const Json* debug = GetOtherData("debug");
  return debug && !debug->IsNull() && ToLower(debug->Text()) == "true";
}

}  // namespace ostrel::app
