/*
 * Tests the launcher, its loading screen and the per-frame callbacks inside the test process,
 * stepping frames by hand instead of starting a player. Launcher tests start one, with launch
 * records as JSON where they need them, and look at it from C++ and from Lua. Only one launcher
 * may live at a time, so a test that starts another first destroys the node of the one before. The
 * remaining tests drive the loading screen and the callback lists directly.
 */
#include "kit/launcher_test.h"

#include "engine/canvas/text.h"
#include "engine/canvas/widgets/slider.h"
#include "host/global_behaviour.h"
#include "host/loading_ui.h"

namespace ostrel::host {
namespace {

using kit::LauncherTest;

TEST_F(LauncherTest, FindsRecordsByKeyAndByExactClass) {
  EXPECT_FALSE(Launcher::GetConfigration<NetConfigration>());
  // The list starts with a null and gives the key first to two records of different classes; the
  // launch has to survive both.
  Launch(R"(null, {"type": "NetConfigration", "name": "first", "showPbMsg": true},
            {"type": "NetConfigration", "name": "second"},
            {"type": "GameConfigration", "name": "first"})");

  EXPECT_EQ(Launcher::GetConfigration<NetConfigration>()->GetKey(), "first");
  ExpectError("two launch records have the key first");
  EXPECT_TRUE(Launcher::GetConfigration<NetConfigration>("second"));
  // The record with the repeated key is still found by its class. By key it is not, because first
  // leads to the NetConfigration.
  EXPECT_TRUE(Launcher::GetConfigration<GameConfigration>());
  EXPECT_FALSE(Launcher::GetConfigration<GameConfigration>("first"));
  // No record was listed with this very type, so the lookup by class finds nothing.
  EXPECT_FALSE(Launcher::GetConfigration<LaunchConfigrationObject>());
  RunLua(R"(
    local launcher = Host.OstrelLua.Launcher.Instance
    assert(launcher:GetConfigration("first").showPbMsg)
    assertEqual(launcher:GetConfigration("second").Key, "second")
    assertEqual(launcher:GetConfigration("third"), nil)
    assert(launcher:ContainsConfigration("second") and not launcher:ContainsConfigration("third"))
    assertEqual(launcher.orientationType, Host.OstrelLua.Launcher.GameOrientationEnum.Horizontal)
    assert(launcher.App.UseHotFix))");
}

TEST_F(LauncherTest, RunsWithoutAnAppThatItCannotCreate) {
  launcherFields.Set("logLevel", "Error");
  EXPECT_EQ(Launcher::LaunchFailure(), "");
  for (const auto& [appName, message] :
       {std::pair{"Nothing", "can not find any class AppBase named Nothing"},
        {"NetConfigration", "can not create App instance of NetConfigration"},
        {"PrefStore", "can not create App instance of PrefStore"}}) {
    // The name has to be set before Launch, which creates the app from it.
    launcherFields.Set("appName", appName);
    const Weak<Launcher> launcher = Launch();
    EXPECT_FALSE(launcher->GetApp());
    ExpectError(message);
    Step(2);
    // Without this the next round's launcher would be refused, as this one would still be alive.
    StageObject::DestroyImmediate(launcher->GetNode());
  }
  // The log level from the launcher's fields holds even though no app was created.
  EXPECT_FALSE(Log::IsWarning());
  // The first is what the run is failed for.
  EXPECT_EQ(Launcher::LaunchFailure(), "can not find any class AppBase named Nothing (appName)");
}

// A second launcher would make a second app, whose interpreter disposes the running one.
TEST_F(LauncherTest, RefusesASecondLauncherWhileTheFirstLives) {
  const Weak<Launcher> first = Launch(R"({"type": "NetConfigration", "name": "first"})");
  const Ref<IApp> app = first->GetApp();
  // The timer is started before the attempts and awaited after them, so an interpreter or a timer
  // list lost to a second launcher would fail the script.
  RunLua(R"(
    local Launcher = Host.OstrelLua.Launcher
    local first = Launcher.Instance
    local fired = false
    Host.Ostrel.Timer.TimerManager.DelayTimer("later", 0.05, function() fired = true end, false)
    local added = Host.Stagehost.StageNode("Added")
    added:AddComponent(Launcher)
    assertEqual(added:GetComponent(Launcher), nil)
    local other = Host.Stagehost.StageNode("Other")
    Launcher.InitSingleton(other)
    Launcher.InitSingleton(true)
    assertEqual(other:GetComponent(Launcher), nil)
    -- Beside the running one on its node, and on a copy of that node.
    first.node:AddComponent(Launcher)
    Launcher.InitSingleton(first.node)
    local copy = Host.Stagehost.StageObject.Instantiate(first.node)
    assertEqual(copy:GetComponent(Launcher), nil)
    assert(Launcher.Instance == first and first:ContainsConfigration("first"))
    waitUntil(function() return fired end))");
  EXPECT_EQ(Launcher::Instance(), first);
  EXPECT_EQ(first->GetApp(), app);
  const std::vector<std::string> warnings = TakeConsole(Console::Level::Warning);
  // The script makes six attempts, and exactly four warnings with this text are expected from
  // them.
  EXPECT_EQ(std::ranges::count_if(warnings,
                                  [](const std::string& line) {
                                    return line.find("a Launcher runs already on Launcher") !=
                                           std::string::npos;
                                  }),
            4)
      << testing::PrintToString(warnings);

  // Once the first has gone, another may start.
  StageObject::DestroyImmediate(first->GetNode());
  EXPECT_TRUE(Launch()->GetApp());
}

class LoadingUiTest : public kit::EngineTest {
 protected:
  Weak<SimpleWebGLLaunchLoadingUi> ui;

  void SetUp() override {
    EngineTest::SetUp();
    // All the text fields share one label, so a test reads whatever was written to it last. The
    // slider runs to 100, which makes its value a percentage, and the dialog starts hidden.
    ui = Spawn(R"({"components": [{"type": "SimpleWebGLLaunchLoadingUi", "uiStageNode": ".",
        "slider": "Bar", "progressTip": "Label", "progressValueText": "Label", "windowObj": "Dialog",
        "windowTitle": "Label", "windowContent": "Label", "btn1": "Dialog/A", "btn2": "Dialog/B",
        "button1Label": "Label", "button2Label": "Label"}],
      "children": [
        {"name": "Bar", "components": [{"type": "Slider", "maxValue": 100}]},
        {"name": "Label", "components": [{"type": "Text"}]},
        {"name": "Dialog", "active": false, "children": [
          {"name": "A", "components": [{"type": "Button"}]},
          {"name": "B", "components": [{"type": "Button"}]}]}]})")
             ->GetComponent<SimpleWebGLLaunchLoadingUi>();
  }
};

TEST_F(LoadingUiTest, TheBarCreepsToItsTargetAndNeverBack) {
  ui->SetDownloadSpeed(1536);
  ui->SetProgress(0.5f);
  Step(3);
  // Three steps bring the bar to 6, not to its target of 50. At that pace of 2 a step the target
  // takes 25 steps, so the 40 that follow are ample. The speed is 1536 / 1024 = 1.50K.
  EXPECT_EQ(ui->progressValueText->GetText(), "6% 1.50K/s");
  Step(40);
  ui->SetProgress(0.1f);
  Step();
  // The lower target of 10 leaves the bar where it was.
  EXPECT_EQ(ui->slider->GetValue(), 50);

  // The sizes lie at the unit borders: 1023 is still bytes and 1024 is the first K. G is the
  // largest unit, so 2^41 bytes give 2^41 / 2^30 = 2048 of it. That shift needs the 64-bit
  // operand, as it would overflow an int.
  for (const auto& [size, text] : {std::pair<int64_t, const char*>{1023, "1023.00Byte/s"},
                                   {1024, "1.00K/s"},
                                   {1 << 20, "1.00M/s"},
                                   {int64_t{1} << 41, "2048.00G/s"}}) {
    EXPECT_EQ(SimpleWebGLLaunchLoadingUi::CountSize(size), text);
  }
}

TEST_F(LoadingUiTest, AClickClosesTheDialogAndRunsTheActionsOfEveryShowing) {
  std::string ran;
  const auto note = [&](const char* name) {
    // An action that runs while the dialog is still open notes open instead of its name, which
    // proves that closing comes first. The name is captured by value because the parameter is gone
    // when the click comes.
    return [&, name] { ran += ui->windowObj->GetActiveSelf() ? "open" : name; };
  };
  ui->ShowDialog("title", "text", "OK", note("1"), "", note("x"));
  EXPECT_TRUE(ui->btn2->GetNode()->GetActiveInHierarchy());
  ui->ShowDialog("title", "text", "OK", note("2"), "No action", nullptr);
  // A null action hides the second button, whatever its label says.
  EXPECT_FALSE(ui->btn2->GetNode()->GetActiveSelf());

  // The first click runs the first button's actions of both showings, in order, giving 12. The
  // second click adds nothing, as those actions are spent, and the second button no longer runs x
  // from the first showing.
  ui->btn1->onClick();
  ui->btn1->onClick();
  ui->btn2->onClick();
  EXPECT_EQ(ran, "12");
}

using GlobalBehaviourTest = kit::EngineTest;

TEST_F(GlobalBehaviourTest, RunsEachCallbackOnceUntilItsNodeGoes) {
  std::string ran;
  // Both callbacks are kept in variables, so that the one added can be named again to remove it.
  const Callback<void()> update = [&] { ran += "u"; }, late = [&] { ran += "l"; };
  // Added before the update on purpose of order: the late callback still has to run after it
  // within a frame.
  GlobalBehaviour::Instance()->AddLateUpdate(late);
  GlobalBehaviour::Instance()->AddUpdate(update);
  GlobalBehaviour::Instance()->AddUpdate(update);
  Step();
  // One removal is enough although the update was added twice, since the second adding had no
  // effect.
  GlobalBehaviour::Instance()->RemoveUpdate(update);
  Step();
  // The callbacks go with the node, and the next Instance call makes a new, empty one. The three
  // steps therefore add ul, l and nothing.
  StageObject::DestroyImmediate(StageNode::Find("GlobalBehaviour"));
  EXPECT_TRUE(GlobalBehaviour::Instance());
  Step();
  EXPECT_EQ(ran, "ull");
}

}  // namespace
}  // namespace ostrel::host
