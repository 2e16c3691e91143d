/*
 * Plays the platform's side of the SDK start-up: a scripted publisher is installed as the Java
 * bridge, and the tests send it numbered results in chosen orders. SDKManager::Init gets a
 * completion that counts its runs, notes the hot update setting and registers for later results.
 * The tests check that it waits for both the extra data and the notch reply, and that a bad reply
 * does not block it. The bridge must be installed before Init is called.
 */
#include "app/sdk_manager.h"

#include "engine/device/application.h"
#include "kit/http_test_server.h"
#include "kit/launcher_test.h"
#include "kit/scripted_publisher.h"
#include "sdk/bridge/sdk_interface.h"
#include "sdk_infra/results/listener_handler.h"
#include "sdk_infra/state/shared_state.h"
#include "ui/screen/safe_area.h"

namespace ostrel::app {
namespace {

using kit::ScriptedPublisher;

class SdkLaunchTest : public kit::LauncherTest {
 protected:
  /// Like the scripts, the completion registers for results and causes one at once.
  void Begin(std::string_view game = R"({"type": "GameConfigration", "name": "game"})") {
    // Switched off first, so a true `usedHotFix` can only come from the start-up. It is read
    // inside the completion, the moment at which the scripts would rely on it.
    Launch(game)->GetApp()->SetUseHotFix(false);
    SDKManager::Init([this] {
      ++completions;
      usedHotFix = host::Launcher::Instance()->GetApp()->GetUseHotFix();
      auto& bridge = sdk::SdkInterface::Instance();
      bridge.SetLuaCallBack({}, [this](const Ref<LuaTable>&, int code, const std::string&) {
        heard.push_back(code);
      });
      bridge.CallSdkInterface("GetAppInfo", {});
    });
  }

  void BeginOnAndroid() {
    JavaBridge::Install(New<ScriptedPublisher>(server.Url()));
    Begin();
  }

  kit::HttpTestServer server;
  int completions = 0;
  bool usedHotFix = false;
  std::vector<int> heard;
};

TEST_F(SdkLaunchTest, CompletesOnTheLaterReplyAndThenLeavesResultsToTheScripts) {
  // `other` is a string that itself holds JSON, and its flag is the text "True", so IsDebug has to
  // see through both layers.
  const std::string extra = R"({"other":"{\"debug\":\"True\"}"})";
  server.Serve("/api/p100/channel_extra/*", R"({"status":1,"msg":"","data":)" + extra + "}");
  BeginOnAndroid();
  ScriptedPublisher::Send(101, "");
  ScriptedPublisher::Send(5001, "{}");
  ASSERT_TRUE(StepUntil([&] { return SDKManager::extraData == extra; }));
  EXPECT_EQ(completions, 0);

  // An unreadable notch reply is logged but still counts as the reply, so the launch goes on.
  ScriptedPublisher::Send(700, "not json");
  ExpectError("刘海屏解析异常:");
  EXPECT_EQ(completions, 1);
  // The 101, 5001 and 700 sent before are not among these: the listener hears only what follows
  // its registration.
  EXPECT_EQ(heard, (std::vector{50, 1701}));
  EXPECT_EQ(SDKManager::appInfo.At("channel_id"), "100");
  EXPECT_EQ(SDKManager::appInfo.At("app_versionCode"), "42");
  SDKExtraData data;
  data.InitData(*SDKManager::extraData);
  EXPECT_TRUE(data.IsDebug());
}

TEST_F(SdkLaunchTest, ExtraDataThatFailsAtOnceDoesNotCompleteTheStepEarly) {
  BeginOnAndroid();
  ScriptedPublisher::Send(700, "{}");
  // A notch reply has come already, and the request fails at once for want of an address. That
  // pair must not complete the step; the next notch reply does.
  sdk_infra::SendResult(103, "{}");
  ExpectError("获取额外参数失败:url is null");
  EXPECT_EQ(completions, 0);

  ScriptedPublisher::Send(700, "{}");
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(usedHotFix);
  EXPECT_EQ(SDKManager::extraData, "{}");
}

TEST_F(SdkLaunchTest, ANotchReplySetsTheAdapterAndTheHeightsOfTheNotchAndTheHomeIndicator) {
  server.Serve("/api/p100/channel_extra/*", R"({"status":1,"msg":"","data":{}})");
  BeginOnAndroid();
  ScriptedPublisher::Send(101, "");
  ASSERT_TRUE(StepUntil([&] { return SDKManager::extraData == "{}"; }));
  auto& checker = ui::UIScreenOrientationChecker::Instance();
  // Cleared first, so that the true below can only come from the reply.
  checker.UsedUIAdapter = false;
  ScriptedPublisher::Send(700, R"({"hasNotchScreen":"true","notchWight":"84"})");
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(checker.UsedUIAdapter);
  // Read before SetNotchHeight overwrites both heights.
  const Vector2 insets{checker.GetLeft(), checker.GetBottom()};
  // Heights of one pixel give the scale of the canvas.
  checker.SetNotchHeight(1, 1);
  EXPECT_FLOAT_EQ(insets.x, 84 * checker.GetLeft());
  // The reply gives no height for the bottom, yet 8 pixels are reserved there.
  EXPECT_FLOAT_EQ(insets.y, 8 * checker.GetBottom());
}

TEST_F(SdkLaunchTest, AGameWithItsOwnPatchAddressUsesHotUpdateEvenInTheEditor) {
  Application::SetPlatform(RuntimePlatform::Editor);
  JavaBridge::Install(New<ScriptedPublisher>(server.Url()));
  Begin(R"({"type": "GameConfigration", "name": "game", "hotfixMod": "Custom",
            "hotfixUrl": "http://patch"})");
  // No extra data is served in this test, yet the step must still complete.
  ScriptedPublisher::Send(101, "");
  ScriptedPublisher::Send(700, "{}");
  ASSERT_TRUE(StepUntil([&] { return completions == 1; }));
  EXPECT_TRUE(usedHotFix);
  EXPECT_THAT(ConsoleText(), testing::HasSubstr("[设置本地热更地址]:  http://patch"));
  TakeErrors();
}

}  // namespace
}  // namespace ostrel::app
