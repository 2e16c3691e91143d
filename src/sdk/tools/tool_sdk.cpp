#include "sdk/tools/tool_sdk.h"

#include "base/ordered_map.h"
#include "reflect/type_builder.h"
#include "sdk/tools/tallyo_sdk.h"
#include "sdk_infra/utils.h"

namespace ostrel::sdk {
namespace {

/// As a script gives them: a table, or nil.
using Properties = std::optional<OrderedMap<std::string, Value>>;

Json ScalarOf(const Value& value) {
  if (value.IsNone()) return {};
  if (value.GetKind() == Value::Kind::Bool) return value.RawBool();
  if (value.GetKind() == Value::Kind::Integer) return value.RawInteger();
  if (value.GetKind() == Value::Kind::Double) return value.RawReal();
  return value.ToText();
}

/// A table among the values is a list.
Json JsonOf(const Properties& properties) {
  if (!properties) return {};
  Json object = Json::Object();
  for (const auto& [key, value] : *properties) {
    Json& stored = object.Set(key, value.GetObject() ? Json::Array() : ScalarOf(value));
    if (!value.GetObject()) continue;
    for (const Value& item : value.As<std::vector<Value>>()) stored.Add(ScalarOf(item));
  }
  return object;
}

}  // namespace

void TovinPermissionCode::Describe(TypeBuilder<TovinPermissionCode>& type) {
  for (const char* name :
       {"CAMERA", "READ_CONTACTS", "WRITE_CONTACTS", "ACCESS_FINE_LOCATION", "RECORD_AUDIO",
        "POST_NOTIFICATIONS", "BLUETOOTH", "ANDROID_ACCESS_COARSE_LOCATION",
        "ANDROID_ACCESS_BACKGROUND_LOCATION", "ANDROID_READ_EXTERNAL_STORAGE",
        "ANDROID_WRITE_EXTERNAL_STORAGE", "IOS_READ_MEDIA_IMAGES", "IOS_WRITE_MEDIA_IMAGES"}) {
    type.Constant(name, name);
  }
}

ToolSDK& ToolSDK::GetInstance() {
  static Ref<ToolSDK>& instance = *new Ref<ToolSDK>;
  if (!instance) {
    instance = New<ToolSDK>();
    instance->Init();
  }
  return *instance;
}

void ToolSDK::Init() {
  toolSDK = NewToolsAndroid();
  if (!sdk_infra::TovinUtils::HasNative()) toolSDK = NewToolsDefault();
}

void ToolSDK::StartRecord(const std::string& serverHost, VoiceQuality quality, int duration) {
  const char* level = quality == VoiceQuality::Low      ? "1"
                      : quality == VoiceQuality::Middle ? "2"
                                                        : "3";
  toolSDK->StartRecord(serverHost, level, duration);
}

void ToolSDK::RequestPermissions(const std::optional<ITools::Permissions>& other,
                                 const std::optional<ITools::Permissions>& must,
                                 const OptionalText& reasonMsg, const OptionalText& positiveMsg,
                                 const OptionalText& negativeMsg, const OptionalText& settingsMsg) {
  const ITools::Permissions none;
  toolSDK->RequestPermissions(other.value_or(none), must.value_or(none), reasonMsg, positiveMsg,
                              negativeMsg, settingsMsg);
}

void ToolSDK::SetTallyoConfig(const std::string& appId, const std::string& serverUrl,
                              bool enableLog, bool) {
  TallyoSDK::GetInstance().SetTallyoConfig(appId, serverUrl, enableLog, false);
}

void ToolSDK::TallyoDataSetID(const std::string& id) { TallyoSDK::GetInstance().SetAccountID(id); }

std::string ToolSDK::TallyoDataGetDistinctId() { return TallyoSDK::GetInstance().GetAccountID(); }

void ToolSDK::TallyoData_track(const std::string& eventName, const Json& properties) {
  TallyoSDK::GetInstance().Track(eventName, properties);
}

void ToolSDK::TallyoDataFlush() { TallyoSDK::GetInstance().Flush(); }

void ToolSDK::TallyoData_user(const Json& properties) {
  TallyoSDK::GetInstance().UserSet(properties);
}

void ToolSDK::TallyoData_SuperProperties(const Json& properties) {
  TallyoSDK::GetInstance().TallyoData_SuperProperties(properties);
}

void ToolSDK::SdkTrack(const std::string& step) {
  TallyoSDK::GetInstance().Track("sdk_step", Json::Object({{"step", step}}));
}

void ToolSDK::GameStepInfo(const std::string& step, const Json& properties) {
  TallyoSDK::GetInstance().StepTrack(step, properties);
}

void ToolSDK::Describe(TypeBuilder<ToolSDK>& type) {
  // Scripts reach the device tools only through the SDK bridge, with its checks and its queue.
  type.Hidden()
      .Constant("AUDIO_RECORD_SUC", AUDIO_RECORD_SUC)
      .Constant("AUDIO_RECORD_FAIL", AUDIO_RECORD_FAIL)
      .Constant("AUDIO_RECORD_CANCEL", AUDIO_RECORD_CANCEL)
      .Constant("AUDIO_PLAY_START", AUDIO_PLAY_START)
      .Constant("AUDIO_PLAY_STOP", AUDIO_PLAY_STOP)
      .Constant("AUDIO_RECORD_START", AUDIO_RECORD_START)
      .Constant("AUDIO_PLAY_COMPLETE", AUDIO_PLAY_COMPLETE)
      .Constant("PUSH_TOKEN", PUSH_TOKEN)
      .Constant("NOTCH_SUC", NOTCH_SUC)
      .Constant("DEVICEINFO_SUC", DEVICEINFO_SUC)
      .Constant("OPEN_NOTCH_SUC", OPEN_NOTCH_SUC)
      .Constant("BATTERY_INFO_SUC", BATTERY_INFO_SUC)
      .Constant("REQUEST_PERMISSION_RESULT_SUC", REQUEST_PERMISSION_RESULT_SUC)
      .Constant("REQUEST_PERMISSION_RESULT_FAIL", REQUEST_PERMISSION_RESULT_FAIL)
      .Constant("AD_LOAD_SUC", AD_LOAD_SUC)
      .Constant("AD_LOAD_FAIL", AD_LOAD_FAIL)
      .Constant("AD_LOADING", AD_LOADING)
      .Constant("AD_EXPIRED", AD_EXPIRED)
      .Constant("AD_SHOWN", AD_SHOWN)
      .Constant("AD_CLICKED", AD_CLICKED)
      .Constant("AD_DISMISSED", AD_DISMISSED)
      .Constant("AD_SHOW_FAILED", AD_SHOW_FAILED)
      .Constant("AD_COMPLETE", AD_COMPLETE)
      .Constant("AD_EARNED", AD_EARNED);
  type.StaticMethod("GetInstance", [] { return Ref<ToolSDK>(&GetInstance()); })
      .Method("GetPushToken", &ToolSDK::GetPushToken)
      .Method("RequestPermissions", &ToolSDK::RequestPermissions)
      .Method("StartRecord", &ToolSDK::StartRecord)
      .Method("StopRecord", &ToolSDK::StopRecord)
      .Method("CancelRecord", &ToolSDK::CancelRecord)
      .Method("PlayVideo", &ToolSDK::PlayVideo)
      .Method("StopPlayingVideo", &ToolSDK::StopPlayingVideo)
      .Method("AddNotify", &ToolSDK::AddNotify)
      .Method("CleanAllNotify", &ToolSDK::CleanAllNotify)
      .Method("RemoveNotify", &ToolSDK::RemoveNotify)
      .Method("UDPPush", &ToolSDK::UDPPush)
      .Method("SetCenterUrl", &ToolSDK::SetCenterUrl)
      .Method("GetNotchScreen", &ToolSDK::GetNotchScreen)
      .Method("OpenNotchScreen", &ToolSDK::OpenNotchScreen)
      .Method("GetDeviceInfo", &ToolSDK::GetDeviceInfo)
      .Method("GetCarrierType", &ToolSDK::GetCarrierType)
      .Method("GetNetworkType", &ToolSDK::GetNetworkType)
      .Method("GetMemory", &ToolSDK::GetMemory)
      .Method("GetUSS", &ToolSDK::GetUSS)
      .Method("GetBatteryInfo", &ToolSDK::GetBatteryInfo)
      .Method("DownloadAndInstallApk", &ToolSDK::DownloadAndInstallApk)
      .Method("GetOSVersion", &ToolSDK::GetOSVersion)
      .Method("CheckPermission", &ToolSDK::CheckPermission)
      .Method("ShowWebview", &ToolSDK::ShowWebview)
      .Method("LaunchSettings", &ToolSDK::LaunchSettings)
      .Method("GetVersionCode", &ToolSDK::GetVersionCode)
      .Method("Bugly_SetDeviceId", &ToolSDK::Bugly_SetDeviceId)
      .Method("Bugly_SetDeviceModel", &ToolSDK::Bugly_SetDeviceModel)
      .Method("Bugly_SetUserSceneTag", &ToolSDK::Bugly_SetUserSceneTag)
      .Method("Bugly_SetUserData", &ToolSDK::Bugly_SetUserData)
      .Method("Bugly_SetUid", &ToolSDK::Bugly_SetUid)
      .Method("Bugly_ReportException", &ToolSDK::Bugly_ReportException)
      .Method("Bugly_ReportLog", &ToolSDK::Bugly_ReportLog)
      .Method("Crashlytics_SetUId", &ToolSDK::Crashlytics_SetUId)
      .Method("Crashlytics_ReportLog", &ToolSDK::Crashlytics_ReportLog)
      .Method("Crashlytics_ReportException", &ToolSDK::Crashlytics_ReportException)
      .Method("HTP_Report", &ToolSDK::HTP_Report)
      .Method("HTP_Logout", &ToolSDK::HTP_Logout)
      .Method("PreloadRewardedAD", &ToolSDK::PreloadRewardedAD)
      .Method("ShowRewardedAD", &ToolSDK::ShowRewardedAD)
      .Method("GetADStatus", &ToolSDK::GetADStatus)
      .Method("TallyoDataSetID", &ToolSDK::TallyoDataSetID)
      .Method("TallyoDataGetDistinctId", &ToolSDK::TallyoDataGetDistinctId)
      .Method("TallyoData_track",
              [](ToolSDK& self, const std::string& name, const Properties& properties) {
                self.TallyoData_track(name, JsonOf(properties));
              })
      .Defaults(nullptr)
      .Method("TallyoDataFlush", &ToolSDK::TallyoDataFlush)
      .Method("TallyoData_user",
              [](ToolSDK& self, const Properties& properties) {
                self.TallyoData_user(JsonOf(properties));
              })
      .Method("TallyoData_SuperProperties",
              [](ToolSDK& self, const Properties& properties) {
                self.TallyoData_SuperProperties(JsonOf(properties));
              })
      .Method("SdkTrack", &ToolSDK::SdkTrack)
      .Method("GameStepInfo",
              [](ToolSDK& self, const std::string& name, const Properties& properties) {
                self.GameStepInfo(name, JsonOf(properties));
              })
      .Defaults(nullptr)
      .Method("SetTallyoConfig", &ToolSDK::SetTallyoConfig)
      .Defaults(false);
}

}  // namespace ostrel::sdk
