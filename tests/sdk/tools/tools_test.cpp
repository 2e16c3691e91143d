/*
 * Exercises the SDK's tools from both sides: as calls handed to a scripted Java bridge, and as the
 * desktop substitutes that do the work themselves against a local HTTP server. Most checks start
 * an operation, step the engine until its answer is due, then compare what reached the listener,
 * the console, the server or the disk. The session values and the tools are reached through
 * statics and singletons, so a test sets up its bridge, cache or SDK before it calls the tools.
 * The last test looks at the same tools from Lua, where the bridge is the way in.
 */
#include "base/files.h"
#include "core/log/log.h"
#include "core/timers/timer_manager.h"
#include "engine/canvas/canvas.h"
#include "engine/device/screen.h"
#include "host/launch_records.h"
#include "host/launcher.h"
#include "kit/engine_test.h"
#include "kit/http_test_server.h"
#include "kit/launcher_test.h"
#include "kit/scripted_publisher.h"
#include "sdk/channels/default_channel.h"
#include "sdk/desktop/sdk_interface_default.h"
#include "sdk/tools/analytics.h"
#include "sdk/tools/tool_sdk.h"
#include "sdk/tovin_sdk_impl.h"
#include "sdk_infra/log.h"
#include "sdk_infra/panels/audio_player.h"
#include "sdk_infra/results/listener_handler.h"
#include "sdk_infra/state/shared_state.h"
#include "sdk_infra/timers/timmer.h"

namespace ostrel::sdk {
namespace {

using namespace sdk_infra;
using Lines = std::vector<std::string>;

// Flattens each result to "code data" in one list, so a single comparison checks codes, payloads
// and their order of arrival.
class Listener final : public Object, public TovinSDKListener {
 public:
  void OnResult(int code, const std::string& data) override {
    heard.push_back(fmt::format("{} {}", code, data));
  }
  Lines heard;
};

class ToolsTest : public kit::EngineTest {
 protected:
  // The default member initialisers below run before this body, so the listener already exists
  // when it is registered.
  ToolsTest() { TovinListenerHandler::Instance().SetListener(listener); }

  const Ref<Listener> listener = New<Listener>();
  kit::HttpTestServer server;
};

TEST_F(ToolsTest, OnAndroidTheToolsAreCallsOfTheActivity) {
  const auto java = New<kit::ScriptedPublisher>("");
  JavaBridge::Install(java);
  TovinSDKCache::tovin_uid = "u 1";
  ToolSDK& tools = ToolSDK::GetInstance();
  tools.StartRecord("host", VoiceQuality::Hight, 5);
  tools.RequestPermissions(ITools::Permissions{"CAMERA"}, std::nullopt, "why", std::nullopt,
                           std::nullopt, std::nullopt);
  const auto builder = New<WebViewManager::Config::Builder>()->SetUrl("http://a/?channel_id=9");
  // The second ShowBtnBack does not undo the first: the button list checked below has no back
  // button.
  tools.ShowWebview(*builder->ShowBtnBack(false)->ShowBtnBack(true)->Build())->Create();
  EXPECT_EQ(tools.GetVersionCode(), 42);
  // Without this answer the chain of Java calls breaks at its next link, getPackageInfo. The
  // version then falls back to 0 and an error names the call that had no object.
  java->answers.erase("getPackageManager");
  EXPECT_EQ(ToolSDK::GetInstance().GetVersionCode(), 0);
  ExpectError("no Java object for getPackageInfo");
  // Of these answers, "3" alone means loaded. Another number, a negative one and text that is no
  // number all count as not loaded, and none of them throws.
  for (const auto& [answer, status] : {std::pair("3", TovinADStatus::LOADED),
                                       {"7", TovinADStatus::UNLOAD},
                                       {"-1", TovinADStatus::UNLOAD},
                                       {"x", TovinADStatus::UNLOAD}}) {
    java->Returns("callPluginFuncWithReturn", answer);
    EXPECT_EQ(ToolSDK::GetInstance().GetADStatus("ad"), status) << answer;
  }

  // The Java side gets class, method and arguments in one call, and the quality crosses as its
  // number, here 3.
  EXPECT_EQ(Value(java->Calls("callPluginFunc").at(0)).ToText(),
            "com.tovin.weftsdk.plugin.TovinVyrAudio,startRecordVideo,host,3,5");
  // A permission given as a plain list lands among the optional ones, and the absent button text
  // is filled with a default.
  EXPECT_THAT(java->Calls("requestPermissions").at(0).at(0).ToText(),
              testing::StartsWith(R"({"mustPermissions":[],"otherPermissions":["CAMERA"],)"
                                  R"("reasonMsg":"why","positiveMsg":"我已明白")"));
  const Json page = Json::Parse(java->Calls("setWebViewConfig").at(0).at(0).ToText());
  // The address already has a query, so the uid is joined with "&". It goes in as it is, with its
  // space unescaped.
  EXPECT_EQ(page.At("url").Text(), "http://a/?channel_id=9&tovin_uid=u 1");
  EXPECT_EQ(page.At("displayBtns").Dump(), R"(["FORWARD","REFRESH","CANCEL"])");
  EXPECT_EQ(java->Calls("createWebView").size(), 1);
}

TEST_F(ToolsTest, TheDesktopAnswersTheNotchLaterAndUploadsARecordingOnce) {
  TovinTimmer::Instance()->StartTimmer();
  server.Serve("/voice", "success~abc/x.wav!");
  ToolSDK& tools = ToolSDK::GetInstance();
  tools.GetNotchScreen();
  tools.StartRecord(server.Url("/voice"), VoiceQuality::Low, 1);
  ASSERT_TRUE(StepUntil([&] { return listener->heard.size() == 3; }));
  // 505 comes before 700 although the notch was asked for first, because the notch answer is
  // deferred. The server's reply "success~abc/x.wav!" is cut down to the bare path "abc/x.wav".
  EXPECT_EQ(listener->heard, (Lines{"505 Recording....", R"(700 {"hasNotchScreen":"false"})",
                                    R"(500 {"url":"abc/x.wav","time":1})"}));
  EXPECT_THAT(server.Requests().at(0).body, testing::StartsWith("RIFF"));

  // Cancelled before its one second is over. Stepping two seconds passes the moment at which it
  // would have been uploaded, so the count stays at the one request of the first recording.
  tools.StartRecord(server.Url("/voice"), VoiceQuality::Low, 1);
  tools.CancelRecord();
  StepSeconds(2);
  EXPECT_EQ(server.Requests().size(), 1);
}

TEST_F(ToolsTest, TheDesktopNamesARecordingThatItCannotPlay) {
  SdkLog::EnableLog(true);
  const auto player = engine::StageNode::Create("Audio")->AddComponent<TovinAudioPlayer>();
  player->StartAudio(server.Url("/missing.wav"), [] {});
  const std::string line = "Load Audio Error: " + server.Url("/missing.wav") + ": HTTP/1.1 404";
  EXPECT_TRUE(StepUntil([&] { return ConsoleText().find(line) != std::string::npos; }, 5))
      << ConsoleText();
}

TEST_F(ToolsTest, TheDesktopOpensOnlyAnAddressInTheBrowser) {
  TovinSDKCache::tovin_token = "SECRET";
  for (const char* address : {"--help", "http://a/b"}) {
    const auto page = New<WebViewManager::Config::Builder>()->SetUrl(address)->Build();
    ToolSDK::GetInstance().ShowWebview(*page)->Create();
  }
  ExpectError("Refusing to open the address \"--help\"");
  EXPECT_THAT(ConsoleText(), testing::HasSubstr("Open in the browser: http://a/b"));
  // The session token set above must not be printed along with the opened address.
  EXPECT_THAT(ConsoleText(), testing::Not(testing::HasSubstr("SECRET")));
}

TEST_F(ToolsTest, AnalyticsCheckNamesCleanPropertiesAndTrackAPatchOnce) {
  TovinSDKImpl::Instance().SetTovinSDK(New<TovinSDKDefault>());
  ToolSDK::GetInstance().SetTallyoConfig("app", "server", false);
  // Five codes leave three steps in the list below: 1102 gives -40300, its immediate repeat
  // nothing, 1001 gives -40101, the later 1102 gives -40300 again, and 5001 nothing.
  for (const int code : {1102, 1102, 1001, 1102, 5001}) SendResult(code, "");
  ToolSDK& tools = ToolSDK::GetInstance();
  // A name that starts with a digit, a name of 51 characters and a property key with a space each
  // drop the whole event, so none of the three shows up in the file.
  tools.TallyoData_track("1st", {});
  tools.TallyoData_track(std::string(51, 'x'), {});
  tools.TallyoData_track("keys", Json::Parse(R"({"bad key": 1})"));
  tools.TallyoData_track(
      "e", Json::Parse(R"({"osType": "mine", "zero": 0, "empty": "", "list": [1, "a"]})"));
  // The events are read back from the file below, so they have to be flushed first.
  tools.TallyoDataFlush();

  Lines seen;
  Json properties;
  // An event with a step is listed by that step, any other by its name. The properties are
  // overwritten on each pass, so after the loop they are those of the last event, "e".
  for (const std::string& line : SplitLines(files::ReadText(AnalyticsRecorder::EventFile()))) {
    const Json event = Json::Parse(line);
    if (event.At("event").Text() == "scene_load") continue;
    properties = event.At("properties");
    seen.push_back((properties.Has("step") ? properties.At("step") : event.At("event")).Text());
  }
  EXPECT_EQ(seen, (Lines{"app_install", "app_start", "-40300", "-40101", "-40300", "e"}));
  EXPECT_EQ(properties.At("osType").Text(), "mine");
  EXPECT_EQ(properties.At("list").Dump(), R"([1,"a"])");
  // Zero is a value and stays, while an empty string is removed. The caller never passed
  // phone_device, so it comes from the recorder.
  EXPECT_TRUE(properties.Has("zero") && properties.Has("phone_device") && !properties.Has("empty"));
}

TEST_F(ToolsTest, AFileListParsesComparesAndKeepsItsFirstSum) {
  const auto list = New<ListSettings>("k"), old = New<ListSettings>("k");
  // Blank lines and the carriage return are tolerated, and the sizes add up to 10 + 5 = 15.
  list->Parse("a|B2|x|10\r\n\n  \nb|D4|y|5");
  old->Parse("c|B2|z|1");
  EXPECT_EQ(list->FileTotalSize(), 15);
  // Entries are matched by their second field alone: "a" goes because the old list also has B2,
  // though every other field differs. The total still reads 15 afterwards, not the 5 that is left.
  list->ComperOtherSetting(*old);
  EXPECT_EQ(list->ToString(), "b|D4|y|5\n");
  EXPECT_EQ(list->FileTotalSize(), 15);
  EXPECT_THROW(list->Parse("a|b|c"), Error);

  const std::string root = dataFolder.Path("res/");
  // The root occurs twice in this file's full path. Only the leading one may be cut off, or the
  // stored path would lose its middle.
  list->Add(root, dataFolder.Write("res/ui" + root + "a", "hello"));
  EXPECT_EQ(list->list.at(0)->path, "ui" + root + "a");
  // The MD5 of "hello", in upper-case hex.
  EXPECT_EQ(list->list.at(0)->fileMd5, "5D41402ABC4B2A76B9719D911017C592");
}

TEST_F(ToolsTest, TheSubstituteFetchesWhatIsNewAndNothingOutsideItsFolder) {
  Log::InitConsoleLogger();
  TimerManager::Init(New<StagehostGetTime>());
  const std::string name = server.Url("/a");
  // The local list already holds the OLD entry, so of the served 9, 5 and 2 bytes only 5 + 2 = 7
  // count as new.
  dataFolder.Write("StreamingResources/" + name + "/list.settings", "p|OLD|kept|9");
  server.Serve("/a/list.settings", "p|OLD|kept|9\np|NEW|new|5\np|BAD|../../../../out|2");
  server.Serve("/a/new", "hello");
  // Each poll also updates TimerManager, so that its timers advance during the wait.
  const auto awaitReply = [&](const char* reply) {
    return StepUntil(
        [&] {
          TimerManager::Update();
          return Contains(ConsoleText(), reply);
        },
        20);
  };

  const auto substitute = New<SdkInterfaceDefault>();
  substitute->getDynamicUpdate(name + "|" + server.Url("/missing"));
  ASSERT_TRUE(awaitReply(R"({"head":"get_dynamic_update_total_size","body":"7"})"));
  substitute->downDynamicUpdate();
  ASSERT_TRUE(awaitReply(R"({"head":"get_dynamic_update_per","body":"7"})"));

  EXPECT_EQ(files::ReadBytes(SdkInterfaceDefault::dynamicPath() + name + "/new"), "hello");
  // The entry whose path climbs out of the folder ends as a failed download, and the one already
  // held locally is not requested at all.
  EXPECT_THAT(ConsoleText(), testing::HasSubstr("DownloadDynamic fail, url:" + name + "/../"));
  EXPECT_THAT(server.Requests("/a/kept"), testing::IsEmpty());
  // Reversal goes by whole characters. Reversing bytes would break the three-byte and four-byte
  // UTF-8 sequences here.
  EXPECT_EQ(SdkInterfaceDefault::ReverseStr("a中😀"), "😀中a");
  TakeErrors();
}

TEST_F(ToolsTest, TheSubstituteLogsAtOnceAndRepliesToTheErrorLogAFrameLater) {
  Log::InitConsoleLogger();
  const auto substitute = New<SdkInterfaceDefault>();
  substitute->initSdk();
  substitute->realNameRegister("张三", "110101199003071234");
  EXPECT_THAT(ConsoleText(), testing::HasSubstr("SdkInterfaceDefault:initSdk"));
  // The call is logged at once, but its reply must not be there until a frame has been stepped.
  EXPECT_THAT(ConsoleText(), testing::Not(testing::HasSubstr("sdk_init")));
  Step();
  ExpectError(R"(走錯路了:{"head":"sdk_init","body":"true"})");
  ExpectError(R"(走錯路了:{"head":"realname_success","body":{"msg":"real name ok",)");
}

class DesktopNotchTest : public kit::LauncherTest {};

TEST_F(DesktopNotchTest, TheSubstituteScalesTheNotchToTheCanvasInLandscapeOnly) {
  Log::InitConsoleLogger();
  Launch()->mainCanvas->GetNode()->GetOrAddComponent<CanvasScaler>()->referenceResolution = {720,
                                                                                             1280};
  Screen::SetResolution(2400, 1080);
  const auto substitute = New<SdkInterfaceDefault>();
  // The same screen is asked twice. Landscape reports a notch with its size and side, portrait
  // reports none and leaves those fields out.
  for (const auto orientation : {ScreenOrientation::LandscapeRight, ScreenOrientation::Portrait}) {
    Screen::SetOrientation(orientation);
    substitute->openNotchScreen();
  }
  // The body is itself JSON packed into a string, hence the escaped quotes.
  ExpectError(R"("body":"{\"hasNotchScreen\":\"true\", \"notchWight\":\"183\", )"
              R"(\"notchHeight\":\"74\", \"notchLocation\":\"right\"}"})");
  ExpectError(R"("body":"{\"hasNotchScreen\":\"false\"}"})");
}

TEST_F(ToolsTest, ScriptsReachTheDeviceToolsAndTheAccountKeysOnlyThroughTheBridge) {
  // Both fields are set from C++, so a nil read in the script shows that the key is withheld, not
  // that it is empty.
  const auto record = New<host::SDKConfigration>();
  record->channelId = "9";
  record->attribution_appkey = "vendor";
  Lua()->Globals()->Set("record", Value(record));
  // The walk stops at the first missing name, so an absent parent table gives nil instead of an
  // indexing error. Writing the withheld key must raise an error that names it, while channelId
  // stays readable.
  RunLua(R"(
    for _, path in ipairs{"TovinSpace.ToolSDK", "TovinSpace.WebViewManager", "VyrSpace.VyrConstants",
                          "SdkInterfaceAndroid"} do
      local found = Host
      for name in path:gmatch("[^.]+") do found = found and found[name] end
      assertEqual(found, nil)
    end
    local bridge = Host.SdkInterface.Instance
    assert(bridge.CallSdkInterface and bridge.TallyoData_track and bridge.isDynamicUpdateOpen)
    assertEqual(record.channelId, "9")
    assertEqual(record.attribution_appkey, nil)
    assertError(function() record.attribution_appkey = "mine" end, "attribution_appkey")
  )");
}

}  // namespace
}  // namespace ostrel::sdk
