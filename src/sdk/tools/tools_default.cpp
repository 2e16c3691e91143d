/*
 * Answers the device-tool calls with fixed values or simulated work, sending its results through
 * the SDK bridge as a code and a text. Notch calls go on to a Java object where there is a Java
 * side. Recording captures no sound: a timer, or an early stop, uploads a ready-made audio file,
 * and playback is reported complete by a second timer. Two flags tell these timers, when they
 * fire, whether they still have something to report. The web view made here stores its address
 * when configured and opens it in the system's browser when created, so configuration has to come
 * first.
 */
#include "base/files.h"
#include "engine/device/application.h"
#include "engine/device/java_bridge.h"
#include "engine/engine.h"
#include "engine/scene/console.h"
#include "sdk/tools/tool_sdk.h"
#include "sdk_infra/http/network.h"
#include "sdk_infra/log.h"
#include "sdk_infra/panels/audio_player.h"
#include "sdk_infra/results/listener_handler.h"
#include "sdk_infra/state/shared_state.h"
#include "sdk_infra/timers/timmer.h"

namespace ostrel::sdk {
namespace {

using namespace sdk_infra;
using Text = const std::string&;

void Send(int code, Text data) { TovinSDKBridge::GetInstance()->OnPCResult(code, data); }

/// At once, it would complete the launch step before that has made its settings.
Frameloop ReportNoNotch() {
  co_await NextFrame();
  // The value is the text "false", not a JSON boolean, so a reader of this result has to compare
  // strings.
  Send(ToolSDK::NOTCH_SUC, R"({"hasNotchScreen":"false"})");
}

// The action runs after the caller has returned, so the callers here capture a Ref to the object
// instead of a bare `this`. That keeps the object alive for as long as the timer holds the action.
void After(int seconds, TovinTimmer::TimerCallback action) {
  TovinTimmer::Instance()->AddTimmer(
      New<TovinTimmer::TimmerEntity>(std::move(action), false, 1, seconds, 0, false));
}

/// What stands in for a recording: the game's own file, or else the runtime's.
std::string AudioFile() {
  const std::string own =
      path::Combine(Application::GetDataPath(), "TovinSDK/Resources/TovinSDK/test_Audio.wav");
  // Only the game's own file is tested for; the second path is returned untested.
  return files::Exists(own)
             ? own
             : path::Combine(Engine::Settings().builtInFolder, "TovinSDK/test_Audio.wav");
}

/// From a reply such as "success~abc/x.wav!".
std::string UploadedAddress(Text reply) {
  const size_t tilde = reply.find('~');
  // In the example the tilde is at 7, so the text from 8 on is "abc/x.wav!", and dropping its last
  // character gives "abc/x.wav". A reply without a tilde is taken whole and loses its last
  // character too. The detour through UTF-16 makes that one character and not one byte: a closing
  // mark such as "！" takes three bytes in UTF-8, and removing one of them would leave broken text.
  std::u16string address = ToUtf16(tilde == reply.npos ? reply : reply.substr(tilde + 1));
  if (!address.empty()) address.pop_back();
  return ToUtf8(address);
}

class ToolsDefault final : public Object, public ITools {
 public:
  bool CheckPermission(Text) override { return true; }
  void RequestPermissions(const Permissions& other, const Permissions& must, const OptionalText&,
                          const OptionalText&, const OptionalText&, const OptionalText&) override {
    // The optional permissions come first and the required ones after them. One that is in both
    // lists appears twice in the result.
    Json granted = Json::Array({other.begin(), other.end()});
    for (Text permission : must) granted.Add(permission);
    Send(ToolSDK::REQUEST_PERMISSION_RESULT_SUC,
         Json::Object(
             {{"allGranted", true}, {"grantedList", granted}, {"deniedList", Json::Array()}})
             .Dump());
  }

  OptionalText GetCarrierType() override { return "宽带"; }
  OptionalText GetNetworkType() override { return "LAN"; }
  OptionalText GetOSVersion() override { return Device::GetOperatingSystem(); }
  OptionalText GetMemory() override {
    // Widened before multiplying, because 4096 megabytes are already 4294967296 bytes, too many
    // for 32 bits.
    const int64_t bytes = int64_t{Device::GetMemoryMegabytes()} * 1024 * 1024;
    // The total stands for both figures, so free memory always equals the maximum here.
    return Json::Object({{"freeMemory", bytes}, {"maxMemory", bytes}}).Dump();
  }
  OptionalText GetUSS() override { return "0"; }
  void GetBatteryInfo() override {
    Send(ToolSDK::BATTERY_INFO_SUC, R"({"level":100,"scale":100,"isCharging":1})");
  }
  int GetVersionCode() override { return 0; }
  TovinADStatus GetADStatus(Text) override { return TovinADStatus::UNLOAD; }
  std::string GetPushToken() override { return ""; }

  void GetNotchScreen() override {
    // With a Java side nothing is sent from here. Without one, the answer is sent a frame later by
    // the frame loop.
    if (JavaBridge::Current().HasJavaSide()) return CallNotch("getNotchScreen");
    TovinSDKBridge::GetInstance()->StartFrameloop(ReportNoNotch());
  }
  void GetDeviceInfo() override { CallNotch("getDeviceInfo"); }
  void OpenNotchScreen() override { CallNotch("openNotchScreen"); }
  void SetCenterUrl(Text centerUrl) override {
    CallNotch("setCenterURl", std::array{Value(centerUrl)});
  }

  void StartRecord(Text serverHost, Text, int duration) override {
    _ServerHost = serverHost;
    _interval = duration;
    // The timer reads this flag when it fires, not when it is set up, so a cancel during the wait
    // still counts.
    _IsCancelAutoUpload = false;
    After(duration, [self = Ref<ToolsDefault>(this)] {
      if (!self->_IsCancelAutoUpload) self->Upload();
    });
    Send(ToolSDK::AUDIO_RECORD_START, "Recording....");
  }
  void CancelRecord() override {
    _IsCancelAutoUpload = true;
    Send(ToolSDK::AUDIO_RECORD_CANCEL, "cancel record audio");
  }
  void StopRecord() override {
    // Set before the upload, so that the timer still pending from StartRecord does not send the
    // file a second time.
    _IsCancelAutoUpload = true;
    Upload();
  }

  void PlayVideo(Text voiceUrl) override {
    SdkLog::i("默认渠道，播放默认测试音频: " + voiceUrl);
    // Cleared before playback starts, since the timer set in OnPlay reads it to decide whether to
    // report completion.
    _StopPlayAudio = false;
    TovinAudioPlayer::Instance()->StartAudio(voiceUrl, Bind(this, &ToolsDefault::OnPlay));
  }
  void StopPlayingVideo() override {
    _StopPlayAudio = true;
    TovinAudioPlayer::Instance()->StopAudio([] { Send(ToolSDK::AUDIO_PLAY_STOP, "Stop Play"); });
  }

  // SetConfig calls KeepUrl at once, so the address is already stored when the caller receives the
  // view. Calling Create on the view then runs OpenUrl.
  Ref<WebViewManager> ShowWebview(const WebViewManager::Config& config) override {
    return New<WebViewManager>(Bind(this, &ToolsDefault::KeepUrl),
                               Bind(this, &ToolsDefault::OpenUrl))
        ->SetConfig(config);
  }

  // A desktop has none of these.
  void DownloadAndInstallApk(Text, Text) override {}
  void LaunchSettings() override {}
  void AddNotify(Text, int, Text) override {}
  void CleanAllNotify() override {}
  void RemoveNotify(Text) override {}
  void UDPPush(Text, Text, Text) override {}
  void Bugly_SetDeviceId(Text) override {}
  void Bugly_SetDeviceModel(Text) override {}
  void Bugly_SetUserSceneTag(Text) override {}
  void Bugly_SetUserData(Text) override {}
  void Bugly_SetUid(Text) override {}
  void Bugly_ReportException(Text, Text) override {}
  void Bugly_ReportLog(Text, Text, Text) override {}
  void Crashlytics_SetUId(Text) override {}
  void Crashlytics_ReportLog(Text) override {}
  void Crashlytics_ReportException(Text, Text) override {}
  void HTP_Report(const TovinRoleInfo&) override {}
  void HTP_Logout() override {}
  void PreloadRewardedAD(Text) override {}
  void ShowRewardedAD(Text) override {}

 private:
  /// An Android build without the publisher's SDK still has the notch service.
  void CallNotch(std::string_view method, Args arguments = {}) {
    JavaBridge& java = JavaBridge::Current();
    if (!java.HasJavaSide()) return;
    Guarded([&] {
      // The Java object is fetched on the first call that needs it and kept for later ones.
      if (notchObject.IsNone()) PrepareNotch(java);
      java.Call(notchObject, method, arguments);
    });
  }

  void PrepareNotch(JavaBridge& java) {
    const Value activity = java.CurrentActivity();
    notchObject = java.CallStatic("com.tovin.defaultnotch.Notch", "getInstance", {});
    java.SetField(notchObject, "activity", activity);
    java.Call(notchObject, "hasNotch", {});
    // A default address. If SetCenterUrl is the first notch call, this one is sent first and the
    // caller's follows through the same Java method.
    java.Call(notchObject, "setCenterURl",
              std::array{Value(TovinConfig::domain + "/phone/phone_model/get_by_code")});
  }

  void Upload() {
    const std::string audioFile = AudioFile();
    Console::Log(audioFile);
    TovinNetwork::Instance()->UploadFile(
        _ServerHost, audioFile, Bind(this, &ToolsDefault::OnUploaded),
        [](Text error) { Send(ToolSDK::AUDIO_RECORD_FAIL, error); });
  }

  void OnUploaded(Text reply) {
    // An upload that went through can still carry a refusal, so the reply's text decides which
    // code is sent.
    if (!Contains(reply, "success")) return Send(ToolSDK::AUDIO_RECORD_FAIL, reply);
    Send(ToolSDK::AUDIO_RECORD_SUC,
         Json::Object({{"url", UploadedAddress(reply)}, {"time", _interval}}).Dump());
  }

  void OnPlay() {
    Send(ToolSDK::AUDIO_PLAY_START, "Start Play");
    // The wait is five seconds whatever the length of the audio.
    After(5, [self = Ref<ToolsDefault>(this)] {
      if (!self->_StopPlayAudio) Send(ToolSDK::AUDIO_PLAY_COMPLETE, "Complete!");
    });
  }

  void KeepUrl(Text json) {
    // Text that does not parse becomes an empty Json. Without a "url" member the earlier address
    // stays.
    const Json config = Json::TryParse(json).value_or(Json());
    if (const Json* address = config.Find("url")) url = address->Text();
  }
  void OpenUrl() { Application::OpenURL(url); }

  Value notchObject;
  bool _IsCancelAutoUpload = false;
  std::string _ServerHost;
  // The length asked for in StartRecord. It goes back as "time" in the success result, also when
  // the recording was stopped early.
  int _interval = 0;
  bool _StopPlayAudio = false;
  std::string url;
};

}  // namespace

// The class is local to its source, so other code can make one only through here and sees it as an
// ITools.
Ref<ITools> NewToolsDefault() { return New<ToolsDefault>(); }

}  // namespace ostrel::sdk
