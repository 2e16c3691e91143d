#pragma once

#include "base/json.h"
#include "sdk/tools/tools.h"

namespace ostrel::sdk {

/// The facade for the device's features, which tools.h describes, and for analytics.
class ToolSDK final : public Object {
  OSTREL_CLASS(ToolSDK, Object, "TovinSpace")

 public:
  static constexpr int AUDIO_RECORD_SUC = 500;
  static constexpr int AUDIO_RECORD_FAIL = 501;
  static constexpr int AUDIO_RECORD_CANCEL = 502;
  static constexpr int AUDIO_PLAY_START = 503;
  static constexpr int AUDIO_PLAY_STOP = 504;
  static constexpr int AUDIO_RECORD_START = 505;
  static constexpr int AUDIO_PLAY_COMPLETE = 506;
  static constexpr int PUSH_TOKEN = 600;
  static constexpr int NOTCH_SUC = 700;
  static constexpr int DEVICEINFO_SUC = 701;
  static constexpr int OPEN_NOTCH_SUC = 702;
  static constexpr int BATTERY_INFO_SUC = 800;
  static constexpr int REQUEST_PERMISSION_RESULT_SUC = 801;
  static constexpr int REQUEST_PERMISSION_RESULT_FAIL = 802;
  static constexpr int AD_LOAD_SUC = 901;
  static constexpr int AD_LOAD_FAIL = 902;
  static constexpr int AD_LOADING = 903;
  static constexpr int AD_EXPIRED = 904;
  static constexpr int AD_SHOWN = 911;
  static constexpr int AD_CLICKED = 912;
  static constexpr int AD_DISMISSED = 913;
  static constexpr int AD_SHOW_FAILED = 914;
  static constexpr int AD_COMPLETE = 915;
  static constexpr int AD_EARNED = 916;

  /// The first call chooses the tool set, for good.
  static ToolSDK& GetInstance();

  void StartRecord(const std::string& serverHost, VoiceQuality quality, int duration);
  void StopRecord() { toolSDK->StopRecord(); }
  void CancelRecord() { toolSDK->CancelRecord(); }
  void PlayVideo(const std::string& voiceUrl) { toolSDK->PlayVideo(voiceUrl); }
  void StopPlayingVideo() { toolSDK->StopPlayingVideo(); }

  void AddNotify(const std::string& content, int delay, const std::string& jobId) {
    toolSDK->AddNotify(content, delay, jobId);
  }
  void CleanAllNotify() { toolSDK->CleanAllNotify(); }
  void RemoveNotify(const std::string& jobId) { toolSDK->RemoveNotify(jobId); }
  void UDPPush(const std::string& serverHost, const std::string& serverPort,
               const std::string& userId) {
    toolSDK->UDPPush(serverHost, serverPort, userId);
  }

  void SetCenterUrl(const std::string& centerUrl) { toolSDK->SetCenterUrl(centerUrl); }
  void GetNotchScreen() { toolSDK->GetNotchScreen(); }
  void OpenNotchScreen() { toolSDK->OpenNotchScreen(); }
  void GetDeviceInfo() { toolSDK->GetDeviceInfo(); }

  OptionalText GetCarrierType() { return toolSDK->GetCarrierType(); }
  OptionalText GetNetworkType() { return toolSDK->GetNetworkType(); }
  OptionalText GetMemory() { return toolSDK->GetMemory(); }
  OptionalText GetUSS() { return toolSDK->GetUSS(); }
  void GetBatteryInfo() { toolSDK->GetBatteryInfo(); }
  void DownloadAndInstallApk(const std::string& version, const std::string& url) {
    toolSDK->DownloadAndInstallApk(version, url);
  }
  OptionalText GetOSVersion() { return toolSDK->GetOSVersion(); }
  bool CheckPermission(const std::string& permission) {
    return toolSDK->CheckPermission(permission);
  }
  Ref<WebViewManager> ShowWebview(const WebViewManager::Config& config) {
    return toolSDK->ShowWebview(config);
  }
  void LaunchSettings() { toolSDK->LaunchSettings(); }
  int GetVersionCode() { return toolSDK->GetVersionCode(); }

  void Bugly_SetDeviceId(const std::string& deviceId) { toolSDK->Bugly_SetDeviceId(deviceId); }
  void Bugly_SetDeviceModel(const std::string& deviceModel) {
    toolSDK->Bugly_SetDeviceModel(deviceModel);
  }
  void Bugly_SetUserSceneTag(const std::string& tag) { toolSDK->Bugly_SetUserSceneTag(tag); }
  void Bugly_SetUserData(const std::string& userData) { toolSDK->Bugly_SetUserData(userData); }
  void Bugly_SetUid(const std::string& uid) { toolSDK->Bugly_SetUid(uid); }
  void Bugly_ReportException(const std::string& exceptionType, const std::string& data) {
    toolSDK->Bugly_ReportException(exceptionType, data);
  }
  void Bugly_ReportLog(const std::string& tag, const std::string& logLevel,
                       const std::string& data) {
    toolSDK->Bugly_ReportLog(tag, logLevel, data);
  }
  void Crashlytics_SetUId(const std::string& uid) { toolSDK->Crashlytics_SetUId(uid); }
  void Crashlytics_ReportLog(const std::string& data) { toolSDK->Crashlytics_ReportLog(data); }
  void Crashlytics_ReportException(const std::string& exceptionType, const std::string& data) {
    toolSDK->Crashlytics_ReportException(exceptionType, data);
  }

  void HTP_Report(const sdk_infra::TovinRoleInfo& roleInfo) { toolSDK->HTP_Report(roleInfo); }
  void HTP_Logout() { toolSDK->HTP_Logout(); }

  void PreloadRewardedAD(const std::string& adId) { toolSDK->PreloadRewardedAD(adId); }
  void ShowRewardedAD(const std::string& adId) { toolSDK->ShowRewardedAD(adId); }
  TovinADStatus GetADStatus(const std::string& adId) { return toolSDK->GetADStatus(adId); }

  /// The token comes as a result.
  void GetPushToken() { toolSDK->GetPushToken(); }
  /// An absent list counts as empty.
  void RequestPermissions(const std::optional<ITools::Permissions>& other,
                          const std::optional<ITools::Permissions>& must,
                          const OptionalText& reasonMsg, const OptionalText& positiveMsg,
                          const OptionalText& negativeMsg, const OptionalText& settingsMsg);

  // See TallyoSDK. Properties are an object, or null.
  void SetTallyoConfig(const std::string& appId, const std::string& serverUrl, bool enableLog,
                       bool autoLog = false);
  void TallyoDataSetID(const std::string& id);
  std::string TallyoDataGetDistinctId();
  void TallyoData_track(const std::string& eventName, const Json& properties);
  void TallyoDataFlush();
  void TallyoData_user(const Json& properties);
  void TallyoData_SuperProperties(const Json& properties);
  void SdkTrack(const std::string& step);
  void GameStepInfo(const std::string& step, const Json& properties = {});

 private:
  void Init();

  Ref<ITools> toolSDK;
};

}  // namespace ostrel::sdk
