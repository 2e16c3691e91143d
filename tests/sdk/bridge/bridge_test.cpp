/*
 * Checks the script bridge in both directions: calls go through CallSdkInterface to a scripted
 * Java publisher that records them, and numbered results come back to the callback that a script
 * has registered. Registering itself produces a result, so the expected lists hold more entries
 * than the tests send.
 */
#include "kit/engine_test.h"
#include "kit/scripted_publisher.h"
#include "sdk/bridge/sdk_interface_callback.h"
#include "sdk_infra/results/listener_handler.h"

namespace ostrel::sdk {
namespace {

using kit::ScriptedPublisher;
using testing::HasSubstr;
using testing::Not;

class BridgeTest : public kit::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    JavaBridge::Install(java);
    SdkInterfaceCallBack::InitSingleton(true);
    sdk_infra::TovinListenerHandler::Instance().SetListener(New<NivGameSDKListner>());
  }

  void Register() {
    bridge.SetLuaCallBack({}, [this](const Ref<LuaTable>&, int code, const std::string& data) {
      heard.push_back(fmt::format("{} {}", code, data));
    });
  }

  const Ref<ScriptedPublisher> java = New<ScriptedPublisher>("");
  SdkInterface& bridge = SdkInterface::Instance();
  std::vector<std::string> heard;
};

TEST_F(BridgeTest, AnAdvertIsShownOnlyWhenLoadedAndPreloadedUnlessItIsLoading) {
  // Three statuses lead to two calls, since an advert that is still loading is left alone. The
  // calls are compared in loop order: the loaded one is shown first, then the expired one is
  // preloaded.
  for (const char* status : {"1", "3", "4"}) {
    java->Returns("callPluginFuncWithReturn", status);
    bridge.CallSdkInterface("ShowRewardedAD", {"ad1"});
  }
  std::vector<std::string> calls;
  for (const auto& call : java->Calls("callPluginFunc")) calls.push_back(Value(call).ToText());
  EXPECT_EQ(calls,
            (std::vector<std::string>{"com.tovin.weftsdk.plugin.TovinAD,showRewardedAD,ad1",
                                      "com.tovin.weftsdk.plugin.TovinAD,preloadRewardedAD,ad1"}));
  EXPECT_THAT(ConsoleText(), HasSubstr("AD status:LOADED, ShowRewardedAD, adId:ad1"));
  EXPECT_THAT(ConsoleText(), HasSubstr("AD status:EXPIRED, PreloadRewardedAD, adId:ad1"));
  EXPECT_THAT(ConsoleText(), Not(HasSubstr("AD status:LOADING")));
}

TEST_F(BridgeTest, ResultsReachTheScriptOnlyWhileItIsRegisteredAndEachRegistrationSays50) {
  // Sent before any registration, so the script misses it, though the console still logs it. After
  // Clear, 102 is missed in the same way.
  sdk_infra::SendResult(505, "lost");
  Register();
  sdk_infra::SendResult(1701, "a");
  Register();
  bridge.Clear();
  sdk_infra::SendResult(102, "lost");
  // No test code sends this 50; SetLuaCallBack does, once per registration, hence its two places
  // in the list.
  const std::string head = R"(50 {"head":50,"body":"1"})";
  EXPECT_EQ(heard, (std::vector<std::string>{head, "1701 a", head}));
  EXPECT_THAT(ConsoleText(), HasSubstr("sdk发送消息：505"));
  EXPECT_THAT(ConsoleText(), HasSubstr("sdk发送消息：Get_App_Info_Suc"));

  StageNode::SendMessageTo("AndroidSDKManager", "OnGetMessage", "{}");
  ExpectError("走錯路了:{}");
  EXPECT_EQ(bridge.ToString("Pay", {"a", 2}), "methondName=Pay, paramList size=2, a, 2");
}

// Scripts reach the bridge by the field too, which is empty until the property has made it.
using BridgeFieldTest = kit::EngineTest;

// BridgeTest would not do here: its `bridge` member calls Instance(), which fills the field before
// the script can see it empty.
TEST_F(BridgeFieldTest, InstanceIsTheFieldThatThePropertyFills) {
  RunLua(R"(
    local S = Host.SdkInterface
    assert(S.INSTANCE == nil, "made before its first use")
    local bridge = S.Instance
    assert(rawequal(S.INSTANCE, bridge), "another object")
    assert(not pcall(function() S.INSTANCE = bridge end), "a script replaced the bridge")
  )");
}

}  // namespace
}  // namespace ostrel::sdk
