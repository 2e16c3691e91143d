/*
 * Launches the app inside the test process and checks the order of startup steps, Lua callbacks,
 * restarts and quitting. LaunchMain runs SteppedApp, whose steps a test puts into a static list
 * beforehand. LaunchGame runs GameApp, answers its SDK step through a scripted publisher and waits
 * until Lua is active. The Lua prelude appends the names of game functions to a stored preference;
 * TakeNotes reads and deletes it, so each check sees only what was noted since the one before.
 * BundledLaunchTest packs the game twice and swaps the packed versions.
 */
#include "app/game_app.h"
#include "app/game_step_controller.h"
#include "app/wx_init_load_processer.h"
#include "base/files.h"
#include "base/workers.h"
#include "engine/audio/audio_source.h"
#include "engine/canvas/graphic.h"
#include "engine/device/application.h"
#include "engine/device/preferences.h"
#include "engine/device/screen.h"
#include "engine/input/event_system.h"
#include "engine/input/input.h"
#include "engine/scene/game_time.h"
#include "host/pref_store.h"
#include "kit/http_test_server.h"
#include "kit/launcher_test.h"
#include "kit/scripted_publisher.h"
#include "kit/sound.h"
#include "net/tcp/tcp_connect.h"
#include "pack/bundle_build.h"
#include "packages/download/download_manager.h"
#include "packages/download/http_file_downloader.h"
#include "resources/bundles/ab_manager.h"
#include "resources/resource_manager.h"
#include "sdk/tools/analytics.h"
#include "sdk/tools/tool_sdk.h"

namespace ostrel::app {
namespace {

using host::AppStartupProcesserBrigge;
using host::Launcher;
using host::LuaManager;
using resources::ResourceManager;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr std::string_view kBaseRecords =
    R"({"type": "NetConfigration", "name": "net"}, {"type": "ResConfigration", "name": "res"})";

/// Each game function notes its name in a preference, which outlasts the interpreter.
constexpr std::string_view kPrelude = R"(
  local Prefs = Host.OstrelLua.PrefStore
  App = Host.OstrelLua.Launcher.Instance.App
  function note(text) Prefs.SetString("notes", Prefs.GetString("notes") .. text .. " ") end
  for _, name in ipairs{"Init", "Start", "Quit", "Pause", "Focus"} do
    _G["Game" .. name] = function() note(name) end
  end
  for _, name in ipairs{"Update", "FixedUpdate", "LateUpdate"} do
    _G["Game" .. name] = function() end
  end
)";

/// An app whose steps the test supplies.
class SteppedApp final : public AppBase {
  OSTREL_CLASS(SteppedApp, AppBase, "")

 public:
  // Must be filled before the launch. CreateStartupProcesser moves the list out, so one filling
  // serves one launch; a test that leaves it alone launches without steps.
  static inline StepList steps;

 protected:
  void CreateStartupProcesser(StepList& list) override { list = std::move(steps); }
};

void SteppedApp::Describe(TypeBuilder<SteppedApp>&) {}

class LaunchTest : public kit::LauncherTest {
 protected:
  // The launcher is given the app class by name, so the class is registered first. LaunchGame
  // later replaces the name with GameApp.
  LaunchTest() {
    Register<SteppedApp>();
    launcherFields.Set("appName", "SteppedApp");
  }

  // The prelude runs first, so the test's script can use App and note, and can replace any of the
  // Game functions.
  void WriteMain(std::string_view script = {}) {
    WriteResource("LuaScripts/Main.lua", std::string(kPrelude) + std::string(script));
  }

  void LaunchMain(std::string_view script = {}) {
    WriteMain(script);
    Launch(kBaseRecords);
  }

  /// Later records of a class do not count, so `records` can stand in for the usual ones.
  void LaunchGame(std::string_view script, std::string_view records = "null") {
    launcherFields.Set("appName", "GameApp");
    WriteMain(script);
    JavaBridge::Install(New<kit::ScriptedPublisher>(""));
    // The "null" that `records` defaults to keeps the list well formed when a test has nothing to
    // add. Records passed in come first and so win over the usual ones.
    Launch(fmt::format(R"({}, {}, {{"type": "GameConfigration"}}, {{"type": "SDKConfigration"}},
                          {{"type": "LocalizationConfigration", "name": "Localization"}})",
                       records, kBaseRecords));
    CompleteSdkStep();
    ASSERT_TRUE(StepUntil(&LuaManager::IsActive, 20));
  }

  /// Without a server, so that it takes no frames.
  void CompleteSdkStep() {
    // The answers are sent only once the callback node exists, as that is the sign that the SDK
    // step has begun.
    ASSERT_TRUE(StepUntil([] { return bool(StageNode::Find("(tovinsdk_callback)")); }, 20));
    kit::ScriptedPublisher::Send(103, R"({"res_cdn": "http://127.0.0.1:1", "res_version": "2.1"})");
    kit::ScriptedPublisher::Send(700, "{}");
    ExpectError("获取额外参数失败:url is null");
  }

  // Deleting the key makes each call start from nothing. The trim removes the space that note puts
  // after every entry.
  static std::string TakeNotes() {
    const std::string notes = Preferences::GetString("notes");
    Preferences::DeleteKey("notes");
    return std::string(Trim(notes));
  }
};

// The first step reports that it is done twice, and the second report must change nothing.
// Finishing runs the exit callback and starts the second step before the call returns, which is
// why "first-returns" comes last. Lua must wait for the second step, whose callback the test holds
// back.
TEST_F(LaunchTest, StepsRunInTurnAndLuaStartsAfterTheLast) {
  std::string order;
  Callback<void()> finishSecond;
  SteppedApp::steps = {New<AppStartupProcesserBrigge>(
                           [&](const Callback<void()>& done) {
                             done();
                             done();
                             order += "first-returns ";
                           },
                           [&] { order += "first-exits "; }),
                       New<AppStartupProcesserBrigge>([&](const Callback<void()>& done) {
                         order += "second ";
                         finishSecond = done;
                       })};
  LaunchMain();
  // Lua is not running yet, so this change of focus must leave no note.
  Application::SetFocused(false);
  Step(3);
  EXPECT_EQ(order, "first-exits second first-returns ");
  EXPECT_EQ(TakeNotes(), "");

  finishSecond();
  // Gaining focus and pausing are noted, while the loss of focus that follows is not. Quitting
  // twice gives a single Quit.
  Application::SetFocused(true);
  Application::SetPaused(true);
  Application::SetFocused(false);
  Launcher::Instance()->GetApp()->OnQuit();
  Launcher::Instance()->GetApp()->OnQuit();
  EXPECT_EQ(TakeNotes(), "Init Start Focus Pause Quit");
}

TEST_F(LaunchTest, TheFrameCallsCarryMillisecondsAndSurviveAnError) {
  LaunchMain(R"(
    for _, name in ipairs{"Update", "FixedUpdate", "LateUpdate"} do
      _G["Game" .. name] = function(self, time, unscale, scale)
        assert(self == _G)
        if fail == name then error("no luck") end
        note(("%s:%s:%s:%s"):format(name, time, unscale, scale))
      end
    end)");
  // With a fixed step of 1000 seconds, no FixedUpdate falls into the next few frames, and the
  // notes can be compared exactly.
  Time::SetFixedDeltaTime(1000);
  Time::SetTimeScale(0.5f);
  Step();
  TakeNotes();
  Step();
  // At half speed, 33 milliseconds of unscaled time count as 16 of scaled time, cut to a whole
  // number.
  EXPECT_EQ(TakeNotes(), "Update:16:33:0.5 LateUpdate:16:33:0.5");

  Lua()->Globals()->Set("fail", "Update");
  Time::SetTimeScale(0);
  Step(2);
  ExpectError("stack traceback");
  // GameUpdate fails in both frames, yet GameLateUpdate still runs in each. At a scale of 0 the
  // scaled time stands still at 16 while the unscaled time moves on, so only its digits are
  // matched.
  EXPECT_THAT(TakeNotes(), ::testing::MatchesRegex("(LateUpdate:16:[0-9]+:0.0 ?){2}"));

  Lua()->Globals()->Set("fail", Value());
  Time::SetTimeScale(1);
  Time::SetFixedDeltaTime(0.02f);
  StepSeconds(0.9);
  EXPECT_THAT(TakeNotes(), HasSubstr("FixedUpdate:"));
  // No collection has happened after 0.9 seconds. After 1.4 seconds the last one lies at about
  // second 1, give or take little more than a frame.
  EXPECT_EQ(LuaManager::GetLastGcTime(), 0);
  StepSeconds(0.5);
  EXPECT_NEAR(LuaManager::GetLastGcTime(), 1, 0.04);

  // Each call looks its function up afresh: one that a step puts in place is called that frame.
  TakeNotes();
  Lua()->Run(R"(function GameUpdate() function GameLateUpdate() note("replaced") end end)");
  Step();
  EXPECT_THAT(TakeNotes(), ::testing::MatchesRegex("(FixedUpdate:[^ ]+ )*replaced"));
}

// GameInit fails, so GameStart must not follow. The later loss of focus must not reach the
// half-started scripts either.
TEST_F(LaunchTest, AnErrorInTheEntryScriptStopsTheStart) {
  LaunchMain("function GameInit() error('no luck') end");
  ExpectError("no luck");
  Step(2);
  Application::SetFocused(false);
  EXPECT_FALSE(LuaManager::IsInitialized());
  EXPECT_EQ(TakeNotes(), "");
}

TEST_F(LaunchTest, AMissingRecordIsNamed) {
  // Only the network record is given, so the search for the resource record fails and the error
  // must carry its class name.
  Launch(R"({"type": "NetConfigration"})");
  ExpectError("configPackage has no ResConfigration");
  // The scripts never started, so there is no game to quit, and that is no error of its own.
  Launcher::Instance()->GetApp()->OnQuit();
  EXPECT_THAT(ConsoleText(), testing::HasSubstr("iLuaEnv == null"));
  EXPECT_THAT(TakeErrors(), testing::IsEmpty());
}

TEST_F(LaunchTest, TheGameStartFiresOnceAndTheLoadingScreenCloses) {
  WriteResource("Loading.blueprint", "{}");
  launcherFields.Set("LaunchLoadingBlueprint", "Loading");
  LaunchMain();
  // The handler adds a second handler and completes the loading again while the event is still
  // firing. Neither may start the game a second time, so the notes hold one "started" and no
  // "too-late". Completing the loading does not close the screen; CloseLaunchLoading does, and it
  // then runs the callback.
  RunLua(R"(
    local screen = App.LaunchLoadingUi
    assertEqual(screen.transform.parent.name, "Canvas")
    local starts = Host.OstrelLua.AppBase.GameStart
    starts:Add(function()
      note("started")
      starts:Add(function() note("too-late") end)
      App:LaunchLoadingCompleted(false)
    end)
    assert(App.IsLaunchLoading)
    App:LaunchLoadingCompleted(false)
    App:LaunchLoadingCompleted(false)
    assert(not App.IsLaunchLoading)

    App.CloseLaunchLoadingCallBack = function() note("closed") end
    App:CloseLaunchLoading()
    assertEqual(App.LaunchLoadingUi, nil))");
  // The script already sees no screen, but its node is looked for only after a frame, when the
  // destruction has taken effect.
  Step();
  EXPECT_FALSE(StageNode::Find("Loading"));
  EXPECT_EQ(TakeNotes(), "Init Start started closed");
}

TEST_F(LaunchTest, ALoadingScreenThatFailsIsSkipped) {
  // No such resource is written, so both attempts to load it fail.
  launcherFields.Set("LaunchLoadingBlueprint", "Missing");
  LaunchMain();
  // The second try is made from inside the answer to the first, and so is answered a frame later.
  EXPECT_EQ(TakeNotes(), "");
  Step();
  EXPECT_EQ(TakeNotes(), "Init Start");
  ExpectError("Can't find asset:Missing");
}

TEST_F(LaunchTest, ARestartHoldsLoadsAndOutlivesAFailingGameQuit) {
  for (const char* name : {"A", "B", "C"}) WriteResource(std::string(name) + ".txt", name);
  // This GameQuit replaces the one from the prelude, which is why its error is expected below and
  // no Quit is among the notes.
  LaunchMain("if App.IsLaunchLoading then function GameQuit() error('no luck') end end");
  std::string order;
  AppBase::GameStart.Add([&] { order += "game-start"; });
  ResourceManager::Instance().ReleaseImmediate = false;
  // Holding this reference does not keep the interpreter going: it tests false once the restart
  // has disposed of the interpreter, and the checks below use that to tell the frame.
  const Ref<lua::Interpreter> first = Lua();
  const auto load = [&](const char* name, bool sync) {
    ResourceManager::Instance().LoadObject(
        name, [&](const Ref<StageObject>& asset, const std::string&) { order += asset->GetName(); },
        sync);
  };

  // A load in progress makes the restart wait a frame more.
  load("C", false);
  // Two requests in a row must lead to one restart, as the notes show with just one more Init and
  // Start.
  Lua()->Run("App:LaunchLoadingCompleted(true) App:LaunchLoadingCompleted(true)");
  // Asked for synchronously, but the restart is already pending, so both are held. They finish
  // after it in the order of asking, which gives "CBA" rather than "CAB", and ahead of the game
  // start.
  for (const char* name : {"B", "A"}) load(name, true);
  Step();
  EXPECT_THAT(ConsoleText(), HasSubstr("ResourceManager is not Idle"));
  EXPECT_TRUE(first);
  Step();
  EXPECT_FALSE(first);
  ExpectError("no luck");
  Step();
  EXPECT_EQ(order, "C");
  Step();
  EXPECT_EQ(order, "CBAgame-start");
  EXPECT_EQ(TakeNotes(), "Init Start Init Start");
  // The restart must leave the setting as the test made it.
  EXPECT_FALSE(ResourceManager::Instance().ReleaseImmediate);
}

// Each start of the script leaves work under way: a timer, a queued event, a connection, an
// endless frame loop, callbacks and an unfinished load. GameQuit cleans up only the node and the
// connection, so the restart itself has to let go of the rest.
TEST_F(LaunchTest, AThousandRestartsLeaveNothingBehind) {
  WriteResource("Row.blueprint", R"({"components": [{"type": "LuaComponent"}]})");
  launcherFields.Set("logLevel", "Warning");
  const kit::HttpTestServer listener;
  // The script reads the port from the preferences, since each restart runs it anew in another
  // interpreter.
  Preferences::SetInt("port", listener.Port());
  LaunchMain(R"(
    local Timers, Events = Host.Ostrel.Timer.TimerManager, Host.Ostrel.Event.GlobalEvent
    local AppBase, Loader = Host.OstrelLua.AppBase, Host.OstrelLua.ResourceLoader
    local root = Host.Stagehost.StageNode("Root")
    local port = Host.OstrelLua.PrefStore.GetInt("port")
    local connection = Host.TcpConnectFactory.GetConnect("127.0.0.1", port)
    function NewLuaClass() return {OnDestroy = function() end} end
    function GameInit() end
    function GameStart()
      assert(Timers.AddTimer("tick", 0, false, function() Events.DispatchEventAsyn(7, {root}) end))
      Events.AddEvent(7, function() end)
      connection:AddEvent(1, function() end)
      connection:BeginConnect()
      AppBase.GameUpdate:Add(function() end)
      AppBase.StartFrameloop(function() while true do coroutine.yield() end end)
      Host.EscapeManager.instans:SetLuaCallback({}, function() end)
      Loader.onLuaLoadBlueprintCompleted = function() end
      Loader.LuaLoadBlueprint(1, root, "Row")
      Loader.LuaLoadBlueprintAsync(2, root, "Row")
    end
    function GameQuit()
      Host.Stagehost.StageObject.Destroy(root)
      Host.TcpConnectFactory.Close(connection)
    end)");

  const auto restart = [&](int times) {
    while (times-- > 0) {
      const Ref<lua::Interpreter> old = Lua();
      old->Run("App:LaunchLoadingCompleted(true)");
      // Waits for both halves of a restart: the old interpreter is gone and the new one is active.
      ASSERT_TRUE(StepUntil([&] { return !old && LuaManager::IsActive(); }));
    }
    // Unfinished work still holds objects, which would make the count depend on timing.
    Step(3);
    ASSERT_TRUE(StepUntil([] { return !PendingWork::Any(); }));
  };
  // The first ten restarts fill whatever is built once and kept. After that, an object lost at
  // each restart would raise the count by 1000, while the check allows no growth at all.
  restart(10);
  const size_t settled = Object::LiveCount();
  restart(1000);
  EXPECT_LE(Object::LiveCount(), settled);
}

/// The game is packed twice, with entry scripts that note "old" and "new".
class BundledLaunchTest : public LaunchTest {
 protected:
  // The entry script is written, packed into a folder named after the version, and then
  // overwritten by the next. The offset of 7 must equal the assetBundleOffset in the tests'
  // records. Deleting the loose resources at the end leaves the bundles as the only source of the
  // packed files.
  BundledLaunchTest() {
    for (const char* version : {"old", "new"}) {
      WriteMain(fmt::format("note('{}')", version));
      WriteResource("Screens/Loading.blueprint", "{}");
      pack::BuildBundles({.source = gameFolder.Path("Resources"),
                          .output = dataFolder.Path(version),
                          .offset = 7});
    }
    files::DeleteFolder(gameFolder.Path("Resources"));
  }

  // Moves the version into place instead of copying it, so each version can be installed once per
  // test.
  void Install(std::string_view version) {
    const std::string packed = gameFolder.Path("Packed/StreamingResources");
    files::DeleteFolder(packed);
    files::CreateFolderOf(packed);
    files::Move(dataFolder.Path(version), packed);
  }
};

TEST_F(BundledLaunchTest, ReadsItsManifestFirstAndAgainAtARestart) {
  Install("old");
  launcherFields.Set("LaunchLoadingBlueprint", "Screens/Loading");
  // LaunchGame writes this failing script into the loose folder, so the launch succeeds only if
  // Main comes from the bundle.
  LaunchGame("error('not from the folder')",
             R"({"type": "ResConfigration", "name": "bundles", "loadType": "AssetBundle",
                 "asyncInitResourceManager": true, "assetBundleOffset": 7})");
  const auto screenBundle = [] {
    return ResourceManager::Instance().getAbManager()->GetAbDict().At("screens.stagehost3d");
  };
  const auto kept = screenBundle();

  // Swapped while the game is running. The restart must read the manifest again to find the new
  // script.
  Install("new");
  const Ref<lua::Interpreter> first = Lua();
  first->Run("App:LaunchLoadingCompleted(true)");
  ASSERT_TRUE(StepUntil([&] { return !first && LuaManager::IsActive(); }, 20));
  // The version is noted while Main is being loaded, so it comes ahead of Init in both runs. Quit
  // belongs to the old interpreter.
  EXPECT_EQ(TakeNotes(), "old Init Start Quit new Init Start");
  // The loading screen's bundle survives the restart as the same object, while the one with the
  // scripts is unloaded and loaded again.
  EXPECT_EQ(screenBundle(), kept);
  // The bundle manager reports each bundle that it unloads as an error.
  ExpectError("卸载:luascripts.stagehost3d");
}

TEST_F(BundledLaunchTest, AButtonClickSoundsFromTheRuntimesOwnAssets) {
  // The bundles contain just the entry script and a loading screen, so the sound cannot come from
  // the game.
  Install("old");
  LaunchGame("", R"({"type": "ResConfigration", "name": "bundles", "loadType": "AssetBundle",
                     "assetBundleOffset": 7})");
  const Weak<StageNode> canvas = StageNode::Find("Launcher/Canvas");
  // Gives the canvas a raycaster, through which the replayed click finds the button.
  canvas->AddComponent<GraphicRaycaster>();
  Spawn(R"({"name": "Button", "rect": {"sizeDelta": [100, 100]},
            "components": [{"type": "Image"}, {"type": "OstrelButton"}]})",
        canvas->GetTransform());
  Replay("click Button");
  const auto isClickHeard = [] {
    return std::ranges::any_of(
        StageNode::FindAllAnywhere(TypeOf<AudioSource>()),
        [](Component* source) { return Cast<AudioSource>(source)->IsPlaying(); });
  };
  // The source may start playing some frames after the click, so the test waits up to 5 seconds
  // for it.
  EXPECT_TRUE(StepUntil(isClickHeard, 5));
  EXPECT_THAT(TakeErrors(), ::testing::IsEmpty());
  EXPECT_THAT(TakeConsole(Console::Level::Warning),
              ::testing::Not(::testing::Contains(HasSubstr("音频数据错误"))));
}

// The step finishes within the launch itself: Lua is active without a single extra frame, and a
// socket creator is in place by then.
TEST_F(LaunchTest, TheMiniGamesStepSwitchesToWebSockets) {
  SteppedApp::steps = {New<WXInitLoadProcesser>()};
  WriteMain();
  Launch(std::string(kBaseRecords) +
         R"(, {"type": "OstrelWeixinConfigration", "IsWebSocket": true})");
  EXPECT_TRUE(net::TcpConnect::SOCKET_CREATOR);
  EXPECT_TRUE(LuaManager::IsActive());
}

TEST_F(LaunchTest, TheGameFallsBackOnChinese) {
  // This record comes before the usual localization record and therefore counts. It asks for "xx",
  // which does not exist, so the game warns and reports zh-CN to Lua.
  LaunchGame("", R"({"type": "LocalizationConfigration", "name": "first", "usedLang": "xx"})");
  EXPECT_THAT(TakeConsole(Console::Level::Warning),
              ::testing::Contains("需要的语言包[xx]不存在，使用默认的中文语言包[zh-CN]"));
  RunLua("local t = {} App:InitLuaLaunchConfig(t) assertEqual(t.usedLang, 'zh-CN')");
}

TEST_F(LaunchTest, TheGameFillsTheLaunchTable) {
  // The remote record is enabled, yet at first the table has no useRemoteRes and a version of
  // 0.0.0, because the game does not run from bundles.
  LaunchGame("", R"({"type": "GameConfigration", "name": "game", "showGuide": true},
                    {"type": "RemotePackageConfigration", "name": "remote", "Enable": true,
                     "_RemoteUrl": "http://127.0.0.1:1", "_RemoteVersion": "2.1"})");
  RunLua(R"(
    config = {}
    App:InitLuaLaunchConfig(config)
    for key, value in pairs{
      IsLaunchLoading = true, useHotfix = true, logLevel = 15, isNormalTcp = false,
      isNormalHttp = true, showGuide = true, verifyBattleVersion = true, isGoogle = false,
      usedLang = "zh-CN", resVersion = "0.0.0", internetReachability = 2, isWechat = false,
    } do
      assertEqual(config[key], value)
    end
    assertEqual(config.uiCamera.name, "UiCamera")
    assertEqual(config.langs[1], "zh-CN")
    assert(config.useRemoteRes == nil and config.ShowDebug == nil))");

  // With bundles on, the same call now takes version 2.1 from the remote record, and the debug
  // flag makes ShowDebug appear.
  ResourceManager::IS_BUNDLE = true;
  GameApp::isDebug = true;
  RunLua(R"(
    App:InitLuaLaunchConfig(config)
    assert(config.useRemoteRes and config.ShowDebug and config.resVersion == "2.1"))");
}

TEST_F(LaunchTest, TheGamePassesTheBackKeyOnAndPreloadsForNinetyFiveFrames) {
  LaunchGame("");
  const auto pressBack = [&] {
    InputFeed::Key(KeyCode::Escape, true);
    InputFeed::Key(KeyCode::Escape, false);
    Step(3);
  };
  // No callback is set yet, so this press must leave no note. The second press hands the callback
  // the table it was registered with, whose first item is "back".
  pressBack();
  RunLua("Host.EscapeManager.instans:SetLuaCallback({'back'}, function(t) note(t[1]) end)");
  pressBack();
  EXPECT_EQ(TakeNotes(), "Init Start back");

  // Steps up to frame 94 however many frames the launch took, which must be fewer than that. The
  // preload may not report its end until the next frame, the 95th.
  Step(94 - Time::FrameCount());
  EXPECT_THAT(ConsoleText(), Not(HasSubstr("Lua wrapper preload")));
  Step();
  EXPECT_THAT(ConsoleText(), HasSubstr("Lua wrapper preload completed:95"));
}

TEST_F(LaunchTest, TheSdksExtraDataSetsTheDebugFlagAndTheRemotePair) {
  launcherFields.Set("appName", "TestApp");
  Launch(R"({"type": "RemotePackageConfigration"})");
  const auto record = Launcher::GetConfigration<host::RemotePackageConfigration>();
  // `pair` is the remote address followed by the version. "old1" means that both kept their
  // earlier values, an empty text that both were cleared, and "a3" that both were replaced.
  struct Case {
    const char* extraData;
    bool isDebug;
    const char* pair;
    const char* error = nullptr;
  };
  // The debug flag is accepted as true or as the text "TRUE", and a version given as the number 3
  // becomes text. An address without a version clears the pair, but the debug flag still counts.
  // Broken JSON, or an `other` that is an object instead of text, leaves the pair alone and
  // reports an error; an empty array leaves it alone silently.
  for (const Case& c : {
           Case{R"({"other": "{\"debug\": \"TRUE\"}", "res_cdn": "a", "res_version": 3})", true,
                "a3"},
           {R"({"other": "{\"debug\": true}", "res_cdn": "a"})", true, "", "SDK额外参数配置异常："},
           {R"({"other": {"debug": true}, "res_cdn": "a", "res_version": "3"})", false, "old1",
            "解析SDK额外参数错误"},
           {"", false, "", "SDK额外参数配置异常："},
           {"{", false, "old1", "解析SDK额外参数错误"},
           {"[]", false, "old1"},
       }) {
    SCOPED_TRACE(c.extraData);
    // Set anew for each case, as all of them share the static flag and the one record.
    GameApp::isDebug = false;
    record->SetRemoteUrl("old");
    record->SetRemoteVersion("1");
    GameApp::InitSDKExtraData(c.extraData);
    EXPECT_EQ(GameApp::isDebug, c.isDebug);
    EXPECT_EQ(record->GetRemoteUrl() + record->GetRemoteVersion(), c.pair);
    if (c.error) ExpectError(c.error);
    // The expected error has been taken by now, so anything left would be a second, unexpected
    // one.
    EXPECT_THAT(TakeErrors(), ::testing::IsEmpty());
  }
}

TEST_F(LaunchTest, TheGamePlaysMusicAndStartsItOverWhenItIsPaused) {
  // A wave of constant level makes the state audible as one number: about 0.5 while the music
  // plays, 0 when it has stopped.
  WriteResource("Theme.wav", kit::LevelWav(1, 0.5f));
  LaunchGame("");
  RunLua("Host.OstrelLua.LuaAudioUtils.PlayBgAudio('Theme', 0, false, true)");
  Step(5);
  EXPECT_NEAR(kit::MixedLevel(), 0.5f, 0.01f);
  RunLua("Host.OstrelLua.LuaAudioUtils.StopBgAudio()");
  Step(5);
  EXPECT_NEAR(kit::MixedLevel(), 0, 0.01f);
  // Pausing the app, not resuming it, is what brings the stopped music back.
  Application::SetPaused(true);
  Step(5);
  EXPECT_NEAR(kit::MixedLevel(), 0.5f, 0.01f);
}

TEST_F(LaunchTest, TheGameHasItsClickSoundTouchEffectAndScreenChecker) {
  LaunchGame("");
  const Weak<StageNode> touches = Spawn(R"({"name": "Touches", "rect": {},
    "components": [{"type": "ClickEffect"}, {"type": "OstrelButton"}],
    "children": [{"name": "effectNodeParent", "rect": {}}]})",
                                        Launcher::Instance()->uiRoot->GetTransform());
  const Weak<StageNode> holder = touches->GetTransform()->Find("effectNodeParent")->GetNode();
  // The effect hides its holder once it is ready; a click before that would come too early.
  ASSERT_TRUE(StepUntil([&] { return !holder->GetActiveSelf(); }, 20));
  // The second round shows that the effect can be used again after it has faded.
  for (int touch = 0; touch < 2; ++touch) {
    Replay("click 30,40");
    EXPECT_EQ(holder->GetTransform()->GetPosition().XY(), (Vector2{30, 40}));
    const Weak<Graphic> ripple = holder->GetComponentInChildren<Graphic>();
    // The ripple is visible right after the click and fully faded half a second later.
    EXPECT_GT(ripple->GetColor().a, 0.3f);
    StepSeconds(0.5);
    EXPECT_EQ(ripple->GetColor().a, 0);
  }
  // The idle time is about 0.5 because the loop ended by stepping half a second after its last
  // click.
  RunLua(R"(
    assert(Host.UIScreenOrientationChecker.Instance.IsHorizontal)
    assertNear(Host.InputGather.GetInstance().IdleTime, 0.5, 0.1)
    local button = Host.Stagehost.StageNode.Find("Launcher/Canvas/Touches")
    Host.OstrelKit.UiUtils.OnClick(button:GetComponent(Host.OstrelButton)))");
  EXPECT_TRUE(StepUntil([] { return kit::MixedLevel() != 0; }, 5));
}

TEST_F(LaunchTest, TheGameReportsItsLaunchStepAndTheDownloadsThatStopped) {
  LaunchGame("", R"({"type": "SDKConfigration", "name": "sdk", "channelId": "c9",
                     "tallyoId": "app", "tallyoDomain": "http://127.0.0.1:1"})");
  EXPECT_GT(GameStepController::toLoginPageStartTime, 0);
  EXPECT_EQ(Screen::GetSleepTimeout(), Screen::NeverSleep);
  kit::HttpTestServer server;
  server.Serve("/a.bin", "bytes");
  const auto download = New<packages::HttpFileDownloader>(server.Url("/a.bin"), nullptr);
  // Added before it has finished, so that the manager sees the download stop and has a result to
  // report.
  packages::DownloadManager::Add(download);
  // The flag is atomic because the download ends on another thread. The extra frame that follows
  // lets the main thread take note of the end.
  ASSERT_TRUE(StepUntil([&] { return download->IsDone.load(); }));
  Step();
  RunLua("Host.GameStepController.PushDownloadInfo()");

  // Events must be flushed before the file is read, or the latest ones could be missing from it.
  sdk::ToolSDK::GetInstance().TallyoDataFlush();
  std::vector<std::string> seen;
  for (const std::string& line : SplitLines(files::ReadText(sdk::AnalyticsRecorder::EventFile()))) {
    const Json event = Json::Parse(line);
    const Json& properties = event.At("properties");
    // The file has one JSON event on each line, and others that the launch recorded are passed
    // over. The final check fixes both the order and the count: one launch step, then one
    // download.
    if (event.At("event").Text() == "app_step" && properties.At("step").Text() == "-1995") {
      seen.push_back("step " + properties.At("channel_id").Text() + " " +
                     properties.At("os_type").Text());
    } else if (event.At("event").Text() == "resource_file_down") {
      seen.push_back("download " + properties.At("file_name").Text() + " " +
                     properties.At("down_result").Text());
    }
  }
  EXPECT_THAT(seen,
              ::testing::ElementsAre("step c9 Windows", "download " + server.Url("/a.bin") + " 1"));
}

TEST_F(LaunchTest, ADebugLaunchTakesItsScriptsFromTheCodeServerBeforeTheArchive) {
  kit::HttpTestServer code;
  // Serves nothing: it is there to show that no request reaches it although its use is switched
  // on.
  const kit::HttpTestServer archive;
  // The served text takes the place of the whole Main script, so it has to bring the prelude
  // along.
  code.Serve("/", std::string(kPrelude) + "note('from-server')");
  WriteResource("LuaScripts/Res_crc.txt", "1");
  // What the developer options stored last time.
  host::PrefStore::SetString("CodeServer", code.Url("/"));
  host::PrefStore::SetInt("CodeServerEnable", 1);
  host::PrefStore::SetString("CodeCDN", archive.Url());
  host::PrefStore::SetInt("CodeCDNEnable", 1);
  host::PrefStore::SetInt("LuaProfilerEnable", 1);
  launcherFields.Set("appName", "GameApp");
  // Would fail the launch if the folder's script were used after all.
  WriteMain("error('not from the folder')");
  JavaBridge::Install(New<kit::ScriptedPublisher>(""));
  Launch(fmt::format(R"({{"type": "GameConfigration", "name": "game", "isForceIsDebug": true}},
                        {{"type": "SDKConfigration"}},
                        {{"type": "LocalizationConfigration", "name": "Localization"}}, {})",
                     kBaseRecords));
  CompleteSdkStep();
  // In a debug launch the game waits for this button, so Lua becomes active only after the click.
  Replay("click EnterGame");
  ASSERT_TRUE(StepUntil(&LuaManager::IsActive, 20));
  EXPECT_EQ(TakeNotes(), "from-server Init Start");
  EXPECT_EQ(code.Requests().at(0).target, "/?fileName=Main");
  EXPECT_TRUE(archive.Requests().empty());
  // The debug flag comes from the forced setting in the game's record, and the profiler flag from
  // the stored preference.
  RunLua(R"(
    local config = {}
    App:InitLuaLaunchConfig(config)
    assert(config.ShowDebug and config.IsLuaProfiler))");
}

}  // namespace
}  // namespace ostrel::app
