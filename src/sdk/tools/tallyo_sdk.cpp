#include "sdk/tools/tallyo_sdk.h"

#include "base/pattern.h"
#include "engine/device/application.h"
#include "sdk/tools/analytics.h"
#include "sdk/tools/tool_sdk.h"
#include "sdk/tovin_sdk_impl.h"
#include "sdk_infra/log.h"
#include "sdk_infra/panels/panels.h"
#include "sdk_infra/state/shared_state.h"
#include "sdk_infra/utils.h"

namespace ostrel::sdk {

using namespace sdk_infra;

namespace {

Weak<AnalyticsRecorder> Recorder() { return TovinTallyo::Instance()->Recorder(); }

bool IsValidName(std::string_view name) {
  static const Pattern rule("^[a-zA-Z]{1}[0-9a-zA-Z_]{0,49}$");
  return rule.IsMatch(name);
}

bool HasValidKeys(const Json& properties) {
  if (properties.IsNull()) return true;
  for (const Json::Member& property : properties.Members()) {
    if (IsValidName(property.key)) continue;
    SdkLog::e(property.key + " 无效");
    return false;
  }
  return true;
}

void AddNew(Json& properties, const char* key, const std::string& value) {
  if (properties.Has(key))
    Throw(ErrorKind::Argument, fmt::format("the property {} is the SDK's own", key));
  properties.Set(key, value);
}

void AddCps(Json& properties) {
  if (!TovinSDKCache::cps.empty()) AddNew(properties, "cps", TovinSDKCache::cps);
}

void AddCommon(Json& properties) {
  const Json common = TallyoSDK::GetCommonParam();
  for (const auto& [key, value] : common.Members()) {
    if (!properties.Has(key)) properties.Set(key, value);
  }
}

Json WithoutEmpty(const Json& properties) {
  Json kept = Json::Object();
  for (const auto& [key, value] : properties.Members()) {
    if (!value.IsNull() && !value.Text().empty()) kept.Set(key, value);
  }
  return kept;
}

/// False unless both are given.
bool StartAnalytics(const std::string& appId, const std::string& serverUrl, bool enableLog) {
  if (IsBlank(appId) || IsBlank(serverUrl)) return false;
  TovinTallyo::Instance()->SetParams(appId, serverUrl, enableLog);
  Recorder()->StartRecording();
  TallyoSDK::mInited = true;
  return true;
}

}  // namespace

const std::map<int, std::string>& TallyoConstConfiguration::TrackingEventMap() {
  static const std::map<int, std::string> steps = {
      {101, "-20201"},  {102, "-20202"},  {2201, "-20211"}, {2202, "-20212"}, {1801, "-30101"},
      {1802, "-30102"}, {1901, "-30201"}, {1903, "-30202"}, {2102, "-30300"}, {2101, "-30301"},
      {2103, "-30302"}, {1001, "-40101"}, {1002, "-40102"}, {1102, "-40300"}, {1101, "-40301"},
      {1103, "-40302"}, {111, "-50101"},  {112, "-50102"},  {1301, "-50201"}, {1302, "-50202"},
      {2301, "-50401"}, {2302, "-50402"}, {1201, "-60101"}, {1202, "-60102"}, {2001, "-60111"},
      {2002, "-60112"}, {1401, "-60201"}, {1402, "-60202"}, {1701, "-60501"}, {1702, "-60502"},
      {1501, "-60601"}, {1502, "-60602"}};
  return steps;
}

std::string TallyoConstConfiguration::GetTrackingStep(int code) {
  const auto found = TrackingEventMap().find(code);
  return found == TrackingEventMap().end() ? "" : found->second;
}

class TallyoSDK::OnResultListener final : public Object, public TovinSDKListener {
 public:
  void OnResult(int code, const std::string&) override {
    if (!mInited) return;
    if (code == TovinSDKCode::Hot_Update_Ing && std::exchange(startDownloadHotCalled, true)) return;
    if (code == TovinSDKCode::Get_Hot_Update_Info_Suc) startDownloadHotCalled = false;
    const std::string step = TallyoConstConfiguration::GetTrackingStep(code);
    if (step.empty()) return;
    try {
      ToolSDK::GetInstance().GameStepInfo(step);
    } catch (const std::exception& error) {
      SdkLog::e(fmt::format("TovinSDK内部打点报错，code={} step={}", code, step));
      SdkLog::e(error);
    }
  }
};

TallyoSDK::TallyoSDK() {
  if (const Weak<TovinTallyo> node = TovinTallyo::Instance()) node->Init();
  TovinListenerHandler::Instance().SetListener(New<OnResultListener>());
}

TallyoSDK& TallyoSDK::GetInstance() {
  static TallyoSDK instance;
  return instance;
}

void TallyoSDK::SetTallyoConfig(const std::string& appId, const std::string& serverUrl,
                                bool enableLog, bool) {
  TovinSDKImpl& sdk = TovinSDKImpl::Instance();
  const std::string channelAppId = sdk.GetTovinSDKParam("Tallyo_AppId").value_or("");
  const std::string channelServerUrl = sdk.GetTovinSDKParam("Tallyo_ServerUrl").value_or("");
  if (StartAnalytics(channelAppId, channelServerUrl, enableLog)) return;

  if (!TovinSDKImpl::IsTestChannel()) {
    SdkLog::w("SDK后台未配置数据分析的AppId或ServerUrl。");
    SdkLog::w("自SDK 0.1.12起，这些参数在后台配置，由打包工具写入包体，并优先于代码中设置的值。");
    SdkLog::w("本次将尝试使用代码传入的值。");
  }
  if (StartAnalytics(appId, serverUrl, enableLog)) return;

  constexpr const char* kInvalid = "代码传入的数据分析AppId或ServerUrl无效";
  SdkLog::e(kInvalid);
  TovinTips::Toast(kInvalid);
}

void TallyoSDK::StepTrack(const std::string& step, Json properties) {
  if (IsBlank(step)) return SdkLog::e(" step 无效");
  if (properties.IsNull()) properties = Json::Object();
  AddCommon(properties);
  AddNew(properties, "step", step);
  AddCps(properties);
  Recorder()->Track("app_step", WithoutEmpty(properties));
}

void TallyoSDK::Track(const std::string& eventName, Json properties) {
  if (!IsValidName(eventName) || !HasValidKeys(properties)) {
    return SdkLog::e("事件名称 或 属性值的key 无效");
  }
  if (properties.IsNull()) properties = Json::Object();
  AddCps(properties);
  AddCommon(properties);
  Recorder()->Track(eventName, WithoutEmpty(properties));
}

void TallyoSDK::UserSet(Json properties) {
  if (!HasValidKeys(properties)) return SdkLog::e("属性值的key 无效");
  if (properties.IsNull()) properties = Json::Object();
  AddCps(properties);
  Recorder()->UserSet(properties);
}

void TallyoSDK::TallyoData_SuperProperties(const Json& properties) {
  if (!HasValidKeys(properties)) return SdkLog::e("属性值的key 无效");
  Recorder()->SetSuperProperties(properties);
}

void TallyoSDK::SetAccountID(const std::string& id) { Recorder()->Login(id); }

std::string TallyoSDK::GetAccountID() { return Device::GetUniqueId(); }

void TallyoSDK::Flush() { Recorder()->Flush(); }

void TallyoSDK::Test() {
  Recorder()->Track("test_event");
  Flush();
}

Json TallyoSDK::GetCommonParam() {
  return Json::Object({{"phone_device", Device::GetUniqueId()},
                       {"client_time", std::to_string(TovinUtils::GetTimestamp())},
                       {"game_name", Application::GetProductName()},
                       {"platformId", TovinSDKCache::channel_id},
                       {"channel_id", TovinSDKCache::channel_id},
                       {"versionName", Application::GetVersion()},
                       {"osType", "Android"}});
}

}  // namespace ostrel::sdk
