#include "base/number.h"
#include "engine/device/application.h"
#include "engine/device/java_bridge.h"
#include "engine/scene/console.h"
#include "sdk/channels/android_channel.h"
#include "sdk/tools/tools.h"
#include "sdk_infra/state/records.h"

namespace ostrel::sdk {
namespace {

using Text = const std::string&;

constexpr const char* kNotch = "com.tovin.weftsdk.plugin.TovinVyrNotch";
constexpr const char* kAudio = "com.tovin.weftsdk.plugin.TovinVyrAudio";
constexpr const char* kPush = "com.tovin.weftsdk.plugin.TovinVyrPush";
constexpr const char* kTools = "com.tovin.weftsdk.utils.TovinTools";
constexpr const char* kBugly = "com.tovin.weftsdk.bugly.BuglyManager";
constexpr const char* kCrashlytics = "com.tovin.weftsdk.crashlytics.CrashlyticsManager";
constexpr const char* kHtp = "com.tovin.weftsdk.htp.HtpManager";
constexpr const char* kAd = "com.tovin.weftsdk.plugin.TovinAD";

class ToolsAndroid final : public Object, public ITools {
 public:
  void SetCenterUrl(Text centerUrl) override { Plugin(kNotch, "setCenterURl", {centerUrl}); }
  void GetNotchScreen() override { Plugin(kNotch, "getNotchScreen"); }
  void OpenNotchScreen() override { Plugin(kNotch, "openNotchScreen"); }
  void GetDeviceInfo() override { Plugin(kNotch, "getDeviceInfo"); }

  void StartRecord(Text serverHost, Text quality, int duration) override {
    Plugin(kAudio, "startRecordVideo", {serverHost, quality, std::to_string(duration)});
  }
  void CancelRecord() override { Plugin(kAudio, "cancelRecordVideo"); }
  void StopRecord() override { Plugin(kAudio, "stopRecordVideo"); }
  void PlayVideo(Text voiceUrl) override { Plugin(kAudio, "startPlayVideo", {voiceUrl}); }
  void StopPlayingVideo() override { Plugin(kAudio, "stopPlayVideo"); }

  std::string GetPushToken() override { return ""; }
  void AddNotify(Text content, int delay, Text jobId) override {
    Plugin(kPush, "addNotify", {content, std::to_string(delay), jobId});
  }
  void CleanAllNotify() override { Plugin(kPush, "cleanAllNotify"); }
  void RemoveNotify(Text jobId) override { Plugin(kPush, "removeNotify", {jobId}); }
  void UDPPush(Text serverHost, Text serverPort, Text userId) override {
    Plugin(kPush, "UDPPush", {serverHost, serverPort, userId});
  }

  OptionalText GetCarrierType() override { return PluginText(kTools, "getCarrierType"); }
  OptionalText GetNetworkType() override { return PluginText(kTools, "getNetworkType"); }
  OptionalText GetMemory() override { return PluginText(kTools, "getMemory"); }
  OptionalText GetUSS() override { return PluginText(kTools, "getUSS"); }
  OptionalText GetOSVersion() override { return PluginText(kTools, "getOSVersion"); }
  void GetBatteryInfo() override { Plugin(kTools, "getBatteryInfo"); }
  void DownloadAndInstallApk(Text version, Text url) override {
    Plugin(kTools, "downloadAndInstallApk", {version, url});
  }
  void LaunchSettings() override { Plugin(kTools, "launchSettings"); }

  bool CheckPermission(Text permission) override {
    return Direct<bool>("checkPermission", {permission});
  }

  void RequestPermissions(const Permissions& other, const Permissions& must,
                          const OptionalText& reasonMsg, const OptionalText& positiveMsg,
                          const OptionalText& negativeMsg,
                          const OptionalText& settingsMsg) override {
    const Json request = Json::Object(
        {{"mustPermissions", Json::Array({must.begin(), must.end()})},
         {"otherPermissions", Json::Array({other.begin(), other.end()})},
         {"reasonMsg", reasonMsg.value_or("我们需要这些权限才能正常执行")},
         {"positiveMsg", positiveMsg.value_or("我已明白")},
         {"negativeMsg", negativeMsg.value_or("取消")},
         {"settingsMsg", settingsMsg.value_or("您需要去应用程序设置当中手动开启权限")}});
    Direct("requestPermissions", {request.Dump()});
  }

  Ref<WebViewManager> ShowWebview(const WebViewManager::Config& config) override {
    const Ref<ToolsAndroid> self = this;
    return New<WebViewManager>([self](Text json) { self->Direct("setWebViewConfig", {json}); },
                               [self] { self->Direct("createWebView"); })
        ->SetConfig(config);
  }

  int GetVersionCode() override {
    int code = 0;
    Guarded([&] {
      const Value manager = Call(jo, "getPackageManager");
      const Value info = Call(manager, "getPackageInfo", {Call(jo, "getPackageName"), 0});
      code = JavaBridge::Current().GetField(info, "versionCode").As<int>();
    });
    return code;
  }

  void Bugly_SetDeviceId(Text id) override { Plugin(kBugly, "buglySetDeviceId", {id}); }
  void Bugly_SetDeviceModel(Text model) override { Plugin(kBugly, "buglySetDeviceModel", {model}); }
  void Bugly_SetUserSceneTag(Text tag) override { Plugin(kBugly, "buglySetUserSceneTag", {tag}); }
  void Bugly_SetUserData(Text data) override { Plugin(kBugly, "buglySetUserData", {data}); }
  void Bugly_SetUid(Text uid) override {
    Bugly_SetDeviceId(Device::GetUniqueId());
    Bugly_SetDeviceModel(Device::GetModel());
    Plugin(kBugly, "buglySetUid", {uid});
  }
  void Bugly_ReportException(Text exceptionType, Text data) override {
    Plugin(kBugly, "buglyReportException", {exceptionType, data});
  }
  void Bugly_ReportLog(Text tag, Text logLevel, Text data) override {
    Plugin(kBugly, "buglyReportLog", {tag, logLevel, data});
  }
  void Crashlytics_SetUId(Text uid) override { Plugin(kCrashlytics, "crashlyticsSetUid", {uid}); }
  void Crashlytics_ReportLog(Text data) override {
    Plugin(kCrashlytics, "crashlyticsReportLog", {data});
  }
  void Crashlytics_ReportException(Text exceptionType, Text data) override {
    Plugin(kCrashlytics, "crashlyticsReportException", {exceptionType, data});
  }

  void HTP_Report(const sdk_infra::TovinRoleInfo& role) override {
    Plugin(kHtp, "htpReport",
           {std::to_string(role.ReportType), role.RoleId, role.RoleName, "", role.ServerName,
            role.ServerId, role.Extra});
  }
  void HTP_Logout() override { Plugin(kHtp, "htpLogout"); }

  void PreloadRewardedAD(Text adId) override { Plugin(kAd, "preloadRewardedAD", {adId}); }
  void ShowRewardedAD(Text adId) override { Plugin(kAd, "showRewardedAD", {adId}); }
  TovinADStatus GetADStatus(Text adId) override {
    const std::string status = PluginText(kAd, "_getAdStatus", {adId}).value_or("");
    const int value = TryParse<int>(status).value_or(0);
    // A status that the game cannot name counts as a failed query.
    const bool isKnown = value >= 0 && value <= static_cast<int>(TovinADStatus::EXPIRED);
    return isKnown ? static_cast<TovinADStatus>(value) : TovinADStatus::UNLOAD;
  }

 private:
  using Arguments = std::initializer_list<Value>;
  using Texts = std::vector<OptionalText>;

  static Value Call(const Value& object, std::string_view method, Arguments arguments = {}) {
    if (object.IsNone())
      Throw(ErrorKind::NullReference, fmt::format("no Java object for {}", method));
    return JavaBridge::Current().Call(object, method, {arguments.begin(), arguments.size()});
  }

  template <class Result = Value>
  Result Direct(std::string_view method, Arguments arguments = {}) {
    Result result{};
    Guarded([&] { result = Call(jo, method, arguments).As<Result>(); });
    return result;
  }
  void Plugin(const char* className, const char* method, const Texts& arguments = {}) {
    Direct("callPluginFunc", {className, method, arguments});
  }
  OptionalText PluginText(const char* className, const char* method, const Texts& arguments = {}) {
    return Direct<OptionalText>("callPluginFuncWithReturn", {className, method, arguments});
  }

  const Value jo = FindCurrentActivity();
};

}  // namespace

Ref<ITools> NewToolsAndroid() { return New<ToolsAndroid>(); }

}  // namespace ostrel::sdk
