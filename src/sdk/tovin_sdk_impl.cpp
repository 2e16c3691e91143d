#include "sdk/tovin_sdk_impl.h"

#include "base/number.h"
#include "engine/device/application.h"
#include "sdk/services/requests.h"
#include "sdk/tools/tallyo_sdk.h"
#include "sdk/tools/tool_sdk.h"
#include "sdk_infra/http/network.h"
#include "sdk_infra/log.h"
#include "sdk_infra/state/shared_state.h"
#include "sdk_infra/utils.h"

namespace ostrel::sdk {

using namespace sdk_infra;

namespace {

constexpr float kSerialIntervalSeconds = 3;

constexpr std::pair<std::string_view, const char*> kStepCodes[] = {
    {"GetInitExtraData", "-20210"},     {"GetGameResUpdataInfo", "-30100"},
    {"StartDownloadGameRes", "-30111"}, {"GetHotUpdateInfo", "-40100"},
    {"GetHotUpdateInfo2", "-40100"},    {"StartHotUpdate", "-40200"},
    {"StartHotUpdate2", "-40200"},      {"LoginChannel", "-50100"},
    {"GetGameNotices", "-50200"},       {"GetRecentServerAndRole", "-50302"},
    {"GetServerList", "-60100"},        {"GetServer", "-60110"},
    {"LoginServer", "-60200"},          {"GetAppInfo", "-60500"},
    {"GetProductList", "-60600"},
};

}  // namespace

void TovinSdkBaseImpl::SendStepOf(std::string_view operation) {
  if (!TallyoSDK::mInited) return;
  for (const auto& [name, code] : kStepCodes) {
    if (name == operation) ToolSDK::GetInstance().GameStepInfo(code);
  }
}

void TovinSdkBaseImpl::Announce(std::string_view operation) {
  SdkLog::i(operation);
  SendStepOf(operation);
}

void TovinSdkBaseImpl::RunSerially(const std::string& operation, const Work& work) {
  Ref<SerialExecute>& executor = _methodExecutors[operation];
  if (!executor) executor = New<SerialExecute>(kSerialIntervalSeconds);
  executor->Execute([operation, work] {
    Announce(operation);
    work();
  });
}

void TovinSdkBaseImpl::RunDebounced(const std::string& operation, const Work& work) {
  Ref<Debounce>& executor = _methodDebounceExecutors[operation];
  if (!executor) executor = New<Debounce>(false);
  executor->Execute(work, 0);
}

TovinSDKImpl& TovinSDKImpl::Instance() {
  static TovinSDKImpl& instance = *new TovinSDKImpl;
  return instance;
}

Ref<TovinRoleInfo> TovinSDKImpl::EncodeRoleInfo(std::string_view jsonData, bool isReport) {
  const Json fields = ParseObject(jsonData);
  const auto text = [&](std::string_view key) { return TovinUtils::GetValueFromDic(fields, key); };
  const auto role = New<TovinRoleInfo>();
  if (isReport) role->ReportType = Parse<int>(text("ReportType"));
  role->RoleId = text("RoleId");
  role->RoleName = text("RoleName");
  role->RoleLevel = text("RoleLevel");
  role->ServerId = text("ServerId");
  role->ServerName = text("ServerName");
  role->VipLevel = text("VipLevel");
  role->Power = text("Power");
  role->MoneyNum = Parse<int>(text("MoneyNum"));
  role->CreateRoleTime = text("CreateRoleTime");
  role->Extra = text("Extra");
  return role;
}

void TovinSDKImpl::Init(bool isDebug, const std::string& initUrl) {
  _tovinCore->Init(isDebug, initUrl);
  _userAuth = New<UserAuthHandler>(Channel());
  _assetsUpdate = New<AssetsUpdateHandler>();
  _serverInfo = New<ServerInfoHandler>();
  _gameService = New<GameServiceHandler>();
  _payment = New<PaymentHandler>(Channel());
  _tovinConfiguration = New<TovinConfigHandler>();
  Channel()->InitSDK();
}

OptionalText TovinSDKImpl::GetTovinSDKParam(const std::string& key) const {
  return Channel() ? Channel()->GetTovinSDKParam(key) : std::nullopt;
}

void TovinSDKImpl::ClearCache2() {
  if (_assetsUpdate) _assetsUpdate->ClearCache2();
}

void TovinSDKImpl::InitOperation() {
  TovinNetwork::Instance()->DoGetLocalFileContent(
      Application::GetPackedAssetsPath() + "/tovin-operation-config.txt",
      [](const std::string& text) { TovinSDKCache::cps = text; });
}

}  // namespace ostrel::sdk
