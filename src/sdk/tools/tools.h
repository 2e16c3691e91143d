#pragma once

#include <string>
#include <vector>

#include "base/text.h"
#include "sdk/tools/web_view.h"

namespace ostrel::sdk_infra {
class TovinRoleInfo;
}

namespace ostrel::sdk {

enum class VoiceQuality { Low, Middle, Hight };
OSTREL_ENUM(VoiceQuality, "TovinSpace", Low, Middle, Hight)

enum class TovinADStatus { UNLOAD, LOADING, LOADERROR, LOADED, EXPIRED };
OSTREL_ENUM(TovinADStatus, "TovinSpace", UNLOAD, LOADING, LOADERROR, LOADED, EXPIRED)

/// The names that CheckPermission and RequestPermissions take.
class TovinPermissionCode {
  OSTREL_STATIC_CLASS(TovinPermissionCode, "TovinSpace")
};

// The families of device tools. What takes time is answered through the result dispatcher, with
// the codes of ToolSDK. A text is absent when the platform could not supply it.

class IAudio {
 public:
  virtual ~IAudio() = default;
  /// Uploads to `serverHost` when stopped, or after `duration` seconds.
  virtual void StartRecord(const std::string& serverHost, const std::string& quality,
                           int duration) = 0;
  virtual void StopRecord() = 0;
  virtual void CancelRecord() = 0;
  virtual void PlayVideo(const std::string& voiceUrl) = 0;
  virtual void StopPlayingVideo() = 0;
};

class IPush {
 public:
  virtual ~IPush() = default;
  virtual std::string GetPushToken() = 0;
  virtual void AddNotify(const std::string& content, int delay, const std::string& jobId) = 0;
  virtual void CleanAllNotify() = 0;
  virtual void RemoveNotify(const std::string& jobId) = 0;
  virtual void UDPPush(const std::string& serverHost, const std::string& serverPort,
                       const std::string& userId) = 0;
};

class IScreen {
 public:
  virtual ~IScreen() = default;
  virtual void SetCenterUrl(const std::string& centerUrl) = 0;
  virtual void GetNotchScreen() = 0;
  virtual void OpenNotchScreen() = 0;
  virtual void GetDeviceInfo() = 0;
};

class IUtil {
 public:
  using Permissions = std::vector<std::string>;

  virtual ~IUtil() = default;
  virtual OptionalText GetCarrierType() = 0;
  virtual OptionalText GetNetworkType() = 0;
  virtual OptionalText GetMemory() = 0;
  virtual OptionalText GetUSS() = 0;
  virtual void GetBatteryInfo() = 0;
  virtual void DownloadAndInstallApk(const std::string& version, const std::string& url) = 0;
  virtual OptionalText GetOSVersion() = 0;
  virtual bool CheckPermission(const std::string& permission) = 0;
  /// An absent text has a default.
  virtual void RequestPermissions(const Permissions& other, const Permissions& must,
                                  const OptionalText& reasonMsg, const OptionalText& positiveMsg,
                                  const OptionalText& negativeMsg,
                                  const OptionalText& settingsMsg) = 0;
  /// The view shows once Create is called on the result.
  virtual Ref<WebViewManager> ShowWebview(const WebViewManager::Config& config) = 0;
  virtual void LaunchSettings() = 0;
};

class ICrash {
 public:
  virtual ~ICrash() = default;
  virtual void Bugly_SetDeviceId(const std::string& deviceId) = 0;
  virtual void Bugly_SetDeviceModel(const std::string& deviceModel) = 0;
  virtual void Bugly_SetUserSceneTag(const std::string& userSceneTag) = 0;
  virtual void Bugly_SetUserData(const std::string& userData) = 0;
  virtual void Bugly_SetUid(const std::string& uid) = 0;
  virtual void Bugly_ReportException(const std::string& exceptionType, const std::string& data) = 0;
  virtual void Bugly_ReportLog(const std::string& tag, const std::string& logLevel,
                               const std::string& data) = 0;
  virtual void Crashlytics_SetUId(const std::string& uid) = 0;
  virtual void Crashlytics_ReportLog(const std::string& data) = 0;
  virtual void Crashlytics_ReportException(const std::string& exceptionType,
                                           const std::string& data) = 0;
};

class IAC {
 public:
  virtual ~IAC() = default;
  virtual void HTP_Report(const sdk_infra::TovinRoleInfo& roleInfo) = 0;
  virtual void HTP_Logout() = 0;
};

class INativeFunction {
 public:
  virtual ~INativeFunction() = default;
  /// 0 when it is not known.
  virtual int GetVersionCode() = 0;
};

class IAD {
 public:
  virtual ~IAD() = default;
  virtual void PreloadRewardedAD(const std::string& adId) = 0;
  virtual void ShowRewardedAD(const std::string& adId) = 0;
  /// UNLOAD when it is not known.
  virtual TovinADStatus GetADStatus(const std::string& adId) = 0;
};

/// The whole tool set of a platform.
class ITools : public IAudio,
               public IPush,
               public IScreen,
               public IUtil,
               public ICrash,
               public IAC,
               public INativeFunction,
               public IAD {};

/// Calls into the publisher's Java side. A call that fails is logged, and never throws.
Ref<ITools> NewToolsAndroid();
/// Simulates the tools where there is no such side.
Ref<ITools> NewToolsDefault();

}  // namespace ostrel::sdk
