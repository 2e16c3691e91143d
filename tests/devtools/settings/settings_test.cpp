/*
 * Runs the launch step that shows the debug options and checks what reaches the settings, the
 * preference store and the running game. Begin launches with fixed records and enters the step;
 * outside a debug launch it completes at once, otherwise a screen of option rows waits for the
 * enter button. Row edits go into the settings objects right away, but applying and storing happen
 * on the press, so tests put stored values in place before Begin and check results after
 * EnterGame.
 */
#include "devtools/settings/launch_debug_widget.h"
#include "devtools/settings/runtime_debug_processer.h"
#include "devtools/settings/runtime_debug_settings.h"
#include "engine/canvas/widgets/dropdown.h"
#include "engine/canvas/widgets/input_field.h"
#include "engine/canvas/widgets/selectable.h"
#include "engine/canvas/widgets/toggle.h"
#include "host/pref_store.h"
#include "kit/launcher_test.h"
#include "net/mini_game/mini_client.h"

namespace ostrel::devtools {
namespace {

using host::GameConfigration;
using host::Launcher;
using host::PrefStore;

// Two flags start as true, so that a test can tell when the options have overwritten them with
// false.
constexpr std::string_view kRecords =
    R"({"type": "GameConfigration", "name": "game", "isTestFight": true, "showGuide": true},
       {"type": "RemotePackageConfigration", "name": "remote"})";

class SettingsTest : public kit::LauncherTest {
 protected:
  void TearDown() override {
    // The hook is static and a test's lambda may capture locals by reference, so it must not
    // outlive the test.
    host::IApp::SetFramImpl() = nullptr;
    LauncherTest::TearDown();
  }

  /// Enters the step as the app would, and runs it to the options screen.
  void Begin(bool isDebug) {
    Launch(kRecords);
    step = New<RuntimeDebugProcesser>(Callback<bool()>([isDebug] { return isDebug; }));
    step->launcher = Launcher::Instance();
    // Set before Enter, because a launch without debugging completes inside that call.
    step->completed = [this] { ++completions; };
    step->Enter();
    Step(3);
  }

  void EnterGame() {
    step->launchDebugWidget->enterGameButton->onClick();
    Step(3);
  }

  // Rows are found by their label as node name. The result is null when there is no such row or it
  // lacks the requested component.
  template <class Item>
  Weak<Item> Row(std::string_view label) {
    const auto row = step->launchDebugWidget->content->Find(label);
    return row ? row->GetNode()->GetComponent<Item>() : nullptr;
  }

  Ref<RuntimeDebugProcesser> step;
  int completions = 0;
};

TEST_F(SettingsTest, OutsideADebugLaunchTheStepEndsInsideEnterAndRegistersNothing) {
  Begin(false);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(RuntimeDebugSettings::GetSetting<GameRuntimeDebugSettings>());
  EXPECT_FALSE(LuaRuntimeDebugSetting::GetRemoteRuntimeSetting());
  EXPECT_FALSE(StageNode::Find("DebugUi"));
  EXPECT_FALSE(PrefStore::HasKey("LogLevel"));
}

TEST_F(SettingsTest, AFirstDebugLaunchShowsTheDefaultsAndStoresThemOnEntering) {
  Begin(true);
  EXPECT_EQ(completions, 0);
  const auto level = Row<LaunchDebugDropDownItem>("LogLevel");
  ASSERT_TRUE(level);
  EXPECT_FALSE(level->toggle->GetIsOn());
  // This is the position in the list, not the level's own value: the same choice is stored as "8"
  // below.
  EXPECT_EQ(level->dropdown->GetValue(), 4);  // Error
  EXPECT_TRUE(Row<LaunchDebugStringItem>("CodeCDN")->toggle->GetIsOn());
  EXPECT_EQ(Row<LaunchDebugStringItem>("LuaProfPort")->input->GetText(), "9999");
  EXPECT_FALSE(Row<LaunchDebugStringItem>("LuaProfPort")->toggle->GetNode()->GetActiveSelf());
  EXPECT_EQ(Row<LaunchDebugStringItem>("FPSLimit")->input->GetText(), "30");
  const auto content = step->launchDebugWidget->content;
  std::vector<std::string> labels;
  for (int i = 0; i < content->GetChildCount(); ++i)
    labels.push_back(content->GetChild(i)->GetNode()->GetName());
  EXPECT_EQ(labels, (std::vector<std::string>{"LogLevel", "CodeCDN", "CodeServer", "IsTestFight",
                                              "ShowAllServer", "IsShowFightLog", "LuaProfIP",
                                              "LuaProfPort", "FPSLimit", "GuideEnable",
                                              "MemoryProfile", "ResCDN", "ResVersion"}));
  // Nothing is stored or applied before the press.
  Step(10);
  EXPECT_FALSE(PrefStore::HasKey("LogLevel"));

  EnterGame();
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(PrefStore::GetString("LogLevel"), "8");
  EXPECT_EQ(PrefStore::GetInt("CodeCDNEnable"), 1);
  const auto game = Launcher::GetConfigration<GameConfigration>();
  // The records switched on isTestFight and showGuide; the options' defaults are off and win on
  // entering.
  EXPECT_FALSE(game->isTestFight || game->showGuide || game->showFightLog || game->showAllServer);
  EXPECT_EQ(Launcher::Instance()->GetApp()->GetLaunchLoadingUi(),
            step->launchDebugWidget->GetNode());
  EXPECT_TRUE(step->launchDebugWidget->GetNode()->GetActiveInHierarchy());
}

TEST_F(SettingsTest, RowChangesReachTheFieldsAndAreAppliedAndStoredAsTyped) {
  int frameRate = 0;
  // Stays 0 unless the frame rate is really applied, which makes a skipped call visible.
  host::IApp::SetFramImpl() = [&](int rate) { frameRate = rate; };
  const int portBefore = net::MiniClient::serverPort;
  Begin(true);
  const auto level = Row<LaunchDebugDropDownItem>("LogLevel");
  level->toggle->SetIsOn(true);
  level->dropdown->SetValue(0);  // All
  const auto ip = Row<LaunchDebugStringItem>("LuaProfIP");
  ip->input->SetText("10.0.0.9");  // with the toggle still off
  const auto settings = LuaRuntimeDebugSetting::GetGameSetting();
  EXPECT_EQ(settings->LuaProfilerIP, "10.0.0.9");
  EXPECT_FALSE(settings->LuaProfilerEnable);
  ip->toggle->SetIsOn(true);
  // Not a number, so the port in use stays as it was, yet the text is stored exactly as typed.
  Row<LaunchDebugStringItem>("LuaProfPort")->input->SetText("99x");
  Row<LaunchDebugStringItem>("FPSLimit")->input->SetText("45");  // its toggle stays off
  Row<LaunchDebugBoolItem>("GuideEnable")->toggle->SetIsOn(true);
  // Starts from another level, so that the change to All on entering can be seen.
  Log::LEVEL = Log::LogLevel::Error;

  EnterGame();
  ExpectError("端口输入格式错误");
  EXPECT_EQ(Log::LEVEL, Log::LogLevel::All);
  EXPECT_EQ(Launcher::Instance()->logLevel, Log::LogLevel::All);
  // The level is stored as an unsigned decimal, and All has all 32 bits set.
  EXPECT_EQ(PrefStore::GetString("LogLevel"), "4294967295");
  EXPECT_EQ(net::MiniClient::serverHost, "10.0.0.9");
  EXPECT_EQ(net::MiniClient::serverPort, portBefore);
  EXPECT_EQ(PrefStore::GetString("LuaProfilerPort"), "99x");
  EXPECT_EQ(PrefStore::GetString("FPSLimit"), "45");
  // With its toggle off, the limit of 45 is stored but not applied.
  EXPECT_EQ(frameRate, 0);
  EXPECT_TRUE(Launcher::GetConfigration<GameConfigration>()->showGuide);
}

TEST_F(SettingsTest, StoredTextsOutsideTheListsAreKeptOrFallBack) {
  // A mask of 8, 4 and 1 that matches no entry of the list, so the dropdown shows -1 and the mask
  // itself must survive.
  PrefStore::SetString("LogLevel", "13");
  PrefStore::SetInt("FPSLimitEnable", 3);  // above 0 is true
  PrefStore::SetString("FPSLimit", "fast");
  Begin(true);
  const auto level = Row<LaunchDebugDropDownItem>("LogLevel");
  EXPECT_EQ(level->dropdown->GetValue(), -1);
  // A toggle change passes the stored mask on.
  level->toggle->SetIsOn(true);
  EnterGame();
  ExpectError("帧率限制输入格式错误:");
  EXPECT_EQ(static_cast<uint32_t>(Log::LEVEL.load()), 13u);
  EXPECT_EQ(PrefStore::GetString("LogLevel"), "13");
  // The stored 3 was read as true and is written back as plain 1.
  EXPECT_EQ(PrefStore::GetInt("FPSLimitEnable"), 1);
}

TEST_F(SettingsTest, AnUnparsableStoredLevelCountsAsError) {
  PrefStore::SetString("LogLevel", "lots");
  Begin(true);
  EXPECT_EQ(LuaRuntimeDebugSetting::GetGameSetting()->LogLevel, Log::LogLevel::Error);
  // The low 32 bits of a 64-bit number.
  PrefStore::SetString("LogLevel", "4294967311");
  const auto again = New<GameRuntimeDebugSettings>();
  [[maybe_unused]] const Frameloop load = again->Init();
  // Checked without a Step in between, so the stored level must already be read during the Init
  // call.
  EXPECT_EQ(static_cast<uint32_t>(again->LogLevel), 15u);
}

TEST_F(SettingsTest, TheRemoteOverridesWarnOfAnotherVersionAndApplyAnyway) {
  PrefStore::SetString("ResVersion", "2.0.0");
  PrefStore::SetInt("ResVersionEnable", 1);
  // Has a text but no enabled flag, unlike the version above, so only the version may reach the
  // remote record.
  PrefStore::SetString("ResCDN", "http://127.0.0.1:1/cdn/");
  Begin(true);
  int called = 0;
  // Has to be set between Begin, which registers the remote settings, and the press that applies
  // them.
  LuaRuntimeDebugSetting::GetRemoteRuntimeSetting()->applyCallBack = [&] { ++called; };
  EnterGame();
  ExpectError("Hook center version: different with current set version: 2.0.0");
  const auto remote = Launcher::GetConfigration<host::RemotePackageConfigration>();
  EXPECT_EQ(remote->_SDKRemoteVersion, "2.0.0");
  EXPECT_EQ(remote->_SDKRemoteUrl, "");  // its toggle is off
  EXPECT_EQ(called, 1);
}

TEST_F(SettingsTest, ASecondRegistrationIsAnErrorAndTheFirstStays) {
  Launch(kRecords);
  const auto first = New<GameRuntimeDebugSettings>();
  RuntimeDebugSettings::AddSetting(first);
  // A different object of the same class: registration goes by class, so it is refused and the
  // lookup still gives the first.
  RuntimeDebugSettings::AddSetting(New<GameRuntimeDebugSettings>());
  ExpectError("GameRuntimeDebugSettings，debug设置已经添加过了");
  EXPECT_EQ(LuaRuntimeDebugSetting::GetGameSetting(), first);
  // Scripts see the same first object. Init never ran on it, so the flag has its plain initial
  // value and not the default shown on the options screen.
  EXPECT_EQ(EvalLua("Host.LuaRuntimeDebugSetting.GetGameSetting().CodeCDNEnable"), Value(false));
}

}  // namespace
}  // namespace ostrel::devtools
