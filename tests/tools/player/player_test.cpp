/*
 * Runs ostrel-player headless as a child process and judges it by exit status, output streams and
 * saved pictures. Each test has two temporary folders, one for the game and one for data. Command
 * joins them with the options that most runs share, ReplayOverBlue gives a run's last frame, and
 * UseScript swaps in a game that runs scripts. Cases within a test reuse these folders, so the
 * order of writes and runs matters. The status tells the ends apart: 0 for a good run, 1 for a
 * failed one, 2 for bad usage or a bad game, and 128 plus the signal for a replay that a signal
 * cut short.
 */
#include <algorithm>
#include <csignal>
#include <filesystem>

#include "base/files.h"
#include "base/text.h"
#include "kit/child_process.h"
#include "kit/engine_test.h"
#include "kit/http_test_server.h"
#include "kit/pixels.h"

namespace ostrel {
namespace {

using ::testing::HasSubstr;
using Words = std::vector<std::string>;

/// A game of one toggle that fills the window, and has no launcher.
class PlayerTest : public ::testing::Test {
 protected:
  PlayerTest() {
    game.Write("game.json", R"({"window": {"width": 64, "height": 48}})");
    // In a window of 64 by 48 the lamp, 20 by 20 in the middle, spans 22 to 42 across and 14 to 34
    // up, so 32,24 is on it and 2,2 shows the toggle's own image.
    game.Write("Launch.scene", R"({"nodes": [{
      "name": "Switch",
      "components": [{"type": "Canvas"}, {"type": "GraphicRaycaster"}, {"type": "Image"},
                     {"type": "Toggle", "transition": "None", "graphic": "Lamp"}],
      "children": [{"name": "Lamp", "rect": {"sizeDelta": [20, 20]},
                    "components": [{"type": "RawImage", "color": "red"}]}]}]})");
  }

  // An empty `folder` means the fixture's own game. The fixed frame time lets tests count game
  // time in frames: at 0.02 a frame, --frames 30 covers 0.6 seconds. Runs that need another --data
  // or --frame-time, or none, spell out their words instead of using this.
  Words Command(const Words& more, const std::string& folder = {}) const {
    Words words{"ostrel-player", folder.empty() ? game.Path() : folder,
                "--headless",    "--data",
                data.Path(),     "--frame-time",
                "0.02"};
    words.insert(words.end(), more.begin(), more.end());
    return words;
  }

  /// Replays `input` with the toggle's lamp blue, and gives the last frame as drawn; `errors` gets
  /// what the player wrote to its standard error.
  kit::Picture ReplayOverBlue(const std::string& input, std::string& errors) const {
    kit::ChildProcess player(Command({"--set", "RawImage.color=#0000FF", "--input",
                                      data.Write("input", input), "--screenshot", "last.png"}));
    EXPECT_EQ(player.Wait(), 0) << player.Errors();
    errors = player.Errors();
    return kit::Picture(Texture2D::Decode(files::ReadBytes(data.Path("last.png"))));
  }

  /// Replaces the game by the smallest one with a launcher, and adds to its entry script.
  void UseScript(const std::string& script) const {
    using std::filesystem::copy_options;
    // The constructor has already written game.json and Launch.scene, and a loop may come here
    // again, so the copy must replace what is there. It also puts back a Launch.scene that a
    // former case overwrote, and a plain Main.lua, so that the append below does not pile one
    // case's script on another's.
    std::filesystem::copy(kit::SourcePath("examples/hello"), game.Path(),
                          copy_options::recursive | copy_options::overwrite_existing);
    // Added at the end, the script runs after the example's own definitions: it can replace
    // GameUpdate, clear GameLateUpdate, or keep the old GameStart in a local and wrap it.
    files::Append(game.Path("Resources/LuaScripts/Main.lua"), script);
  }

  kit::TempFolder game;
  kit::TempFolder data;
};

TEST_F(PlayerTest, AppliesOverridesReplaysInputAndWritesTheLastFrame) {
  // A relative --screenshot lies in the data folder, as a replay's pictures do.
  std::string errors;
  const kit::Picture picture = ReplayOverBlue("click Switch\nwait 20\nquit\n", errors);
  EXPECT_THAT(picture.At(32, 24), kit::IsColor("#0000FF"));
  EXPECT_THAT(picture.At(2, 2), kit::IsColor("white"));
  EXPECT_THAT(errors, HasSubstr("Launch.scene has no Launcher, so no game starts\n"));
}

TEST_F(PlayerTest, AClickPassesThroughRelaysOverACanvasOfTwoRaycasters) {
  // Relays in a stack, one inside another's node, over the toggle, all seen twice.
  game.Write("Launch.scene", R"({"nodes": [{
    "name": "Switch",
    "components": [{"type": "Canvas"}, {"type": "GraphicRaycaster"}, {"type": "GraphicRaycaster"},
                   {"type": "Image"}, {"type": "Toggle", "transition": "None", "graphic": "Lamp"}],
    "children": [
      {"name": "Lamp", "rect": {"sizeDelta": [20, 20]},
       "components": [{"type": "RawImage", "color": "red", "raycastTarget": false}]},
      {"name": "Over", "rect": {"sizeDelta": [40, 40]},
       "components": [{"type": "Image", "color": "#FFFFFF00"},
                      {"type": "OstrelEventBroadcast", "handlerState": 16}],
       "children": [{"name": "Inner", "rect": {"sizeDelta": [30, 30]},
                     "components": [{"type": "Image", "color": "#FFFFFF00"},
                                    {"type": "OstrelEventBroadcast", "handlerState": -1}]}]}]}]})");
  std::string errors;
  // The point 32,24 lies on Inner (30 by 30), Over (40 by 40) and the toggle, so the click has to
  // get through both relays. It must also count once: a click that arrived twice would switch the
  // toggle on and off again, and the lamp would not be blue.
  EXPECT_THAT(ReplayOverBlue("click 32,24\nwait 20\nquit\n", errors).At(32, 24),
              kit::IsColor("#0000FF"));
}

TEST_F(PlayerTest, AReplayedPictureIsTheFrameAsShownOverlayIncluded) {
  game.Write("game.json", R"({"window": {"width": 320, "height": 480}})");
  game.Write("Launch.scene", R"({"nodes": [{"components": [{"type": "PerformDebugTool"}]}]})");
  kit::ChildProcess player(
      Command({"--input", data.Write("input", "wait 2\nscreenshot shot.png\nquit"), "--screenshot",
               data.Path("last.png")}));
  ASSERT_EQ(player.Wait(), 0) << player.Errors();
  // Pixel rows count from the bottom, while the button is placed from the top: in 480 rows its top
  // edge, 40 down, is at 440 and its bottom edge at 380. The point 105,435 is thus 5 inside the
  // left edge at 100 and 5 below the top edge.
  const kit::Picture replayed(Texture2D::Decode(files::ReadBytes(data.Path("shot.png"))));
  // The first of the quality buttons, 150 by 60 from 100,40 down from the top.
  EXPECT_THAT(replayed.At(105, 435), testing::Not(kit::IsColor("black")));
  // Compared inside EXPECT_TRUE, so that a difference prints the message and not the bytes of two
  // pictures.
  EXPECT_TRUE(files::ReadBytes(data.Path("shot.png")) == files::ReadBytes(data.Path("last.png")))
      << "the replayed picture is not the last frame's";

  // A picture that cannot be written ends the run as a failure, and names its line, also when it
  // was to show the last frame.
  data.Write("taken", "");
  // `taken` is a file, so no picture can be written below it.
  for (const Words& more : {Words{}, Words{"--frames", "1"}}) {
    Words words =
        Command({"--input", data.Write("input", "screenshot taken/shot.png\nwait 5\nquit")});
    words.insert(words.end(), more.begin(), more.end());
    kit::ChildProcess failing(words);
    EXPECT_EQ(failing.Wait(), 1);
    EXPECT_THAT(failing.Errors(),
                HasSubstr("ostrel-player: the input replay failed: " + data.Path("input") +
                          ":1: screenshot taken/shot.png: "));
  }
}

TEST_F(PlayerTest, BadUsageAndBadGamesEndWithOneLineThatNamesTheFault) {
  // The faulty games have a folder each, while the top folder has no game.json at all and serves
  // as a case itself. The games in width, array and platform have no scene, so their game.json has
  // to be refused before a scene is looked for.
  const kit::TempFolder broken;
  broken.Write("width/game.json", R"({"window": {"width": "wide", "height": 1}})");
  broken.Write("scene/game.json", "{}");
  broken.Write("scene/Launch.scene", R"({"nodes": [{"components": [{"type": "Nothing"}]}]})");
  broken.Write("id/game.json", R"({"packageId": "../up"})");
  broken.Write("id/Launch.scene", "{}");
  broken.Write("lunch/game.json", R"({"launchScene": "Lunch.scene"})");
  broken.Write("lunch/Launch.scene", "{}");
  broken.Write("array/game.json", R"({"window": [720, 1280]})");
  broken.Write("platform/game.json", R"({"platform": "iOS"})");
  broken.Write("sdk/game.json", "{}");
  broken.Write("sdk/Launch.scene", R"({"nodes": [{"components": [{"type": "Launcher"}]}]})");
  const std::string file = data.Write("file", "");
  // The whole table is built before the first run, and with it the files that data.Write makes.
  // The two replays therefore need different names, input and choice: under one name the later
  // text would be there for both cases. The counts sit just past the edges: -1 below 0, and
  // 100000001 one above the greatest.
  const std::pair<Words, std::string> cases[] = {
      {Command({"--frames", "-1"}), "--frames: -1 is not a count of frames"},
      {Command({"--frames", "abc"}), "--frames: abc is not a count of frames from 0 to "},
      {Command({"--frames", "100000001"}),
       "--frames: 100000001 is not a count of frames from 0 "
       "to 100000000, such as 60 ("},
      {{"ostrel-player", game.Path(), "--headless", "--frame-time", "nan"}, "--frame-time: nan"},
      {Command({"--set", "Image.nothing=1"}), "--set Image.nothing=1"},
      {Command({"--input", data.Write("input", "\njump")}), "input:2"},
      {Command({}, broken.Path()), "game.json"},
      {Command({}, broken.Path("width")), "game.json: window.width: the JSON value is a text"},
      {Command({}, broken.Path("array")), "game.json: window: it takes an object such as {"},
      {Command({}, broken.Path("platform")),
       "game.json: platform: there is no platform iOS; the platforms are Desktop, "},
      {Command({"--input", data.Write("choice", "focus sideways")}),
       "choice:1: sideways is not one of the choices: off, on\n"},
      {Command({}, broken.Path("scene")), "nodes[0].components[0]"},
      {Command({}, broken.Path("lunch")),
       "lunch/game.json: launchScene: there is no Lunch.scene in the game folder, whose scenes "
       "are Launch.scene\n"},
      {Command({"--set", "Toggle.transition=Fade"}),
       "transition: Transition has no \"Fade\"; its values are None, ColorTint, SpriteSwap, "
       "Animation\n"},
      {{"ostrel-player", broken.Path("id"), "--headless"}, "id/game.json: packageId: "},
      {Command({"--screenshot", data.Path("no/last.png")}), "/no/last.png: there is no folder"},
      // A data folder that saves would be lost in, and one that is a file.
      {{"ostrel-player", game.Path(), "--headless", "--data", "/proc/self"},
       "--data /proc/self: it cannot be written"},
      {{"ostrel-player", game.Path(), "--headless", "--data", file}, "--data " + file + ": "},
      {Command({"--stand-in"}), "--stand-in: " + game.Path("Launch.scene") + " has no Launcher"},
      {Command({"--stand-in"}, broken.Path("sdk")), "Launch.scene has no SDKConfigration to"},
  };
  for (const auto& [command, fault] : cases) {
    kit::ChildProcess player(command);
    EXPECT_EQ(player.Wait(), 2) << fault;
    EXPECT_THAT(player.Errors(), HasSubstr(fault));
    // One line break means one line of message: a second fault, a log line or a trace would raise
    // the count.
    EXPECT_EQ(std::ranges::count(player.Errors(), '\n'), 1) << player.Errors();
  }
}

TEST_F(PlayerTest, AScriptErrorThatReachesTheHostOrAFailedLaunchFailsTheRun) {
  const std::string everyFrame = "function _G:GameUpdate() local x = nil; x.y = 1 end";
  // The wrapper still calls the example's GameStart, so the game starts as usual. At 0.02 a frame
  // the delay of 0.1 is over after about 5 of the run's 30 frames.
  const std::string timer = R"(
    local start = _G.GameStart
    function _G:GameStart()
      Host.Ostrel.Timer.TimerManager.DelayTimer(0.1, function() error("late") end, false)
      start(self)
    end)";
  // The dispatch, called from the script, keeps the handler's error.
  const std::string handler = R"(
    local Events = Host.Ostrel.Event.GlobalEvent
    local id = Events.NewEventId
    Events.AddEvent(id, function() error("unheard") end)
    Events.DispatchEvent(id, {}))";
  const std::string bare = R"({"nodes": [{"components": [
      {"type": "Launcher", "appName": "AppBase",
       "configPackage": {"configrations": [{"type": "ResConfigration"}]}}]}]})";
  const std::string asleep =
      R"({"nodes": [{"active": false, "components": [{"type": "Launcher"}]}]})";
  struct Case {
    std::string script;
    Words more;
    std::string said;
  };
  const Case cases[] = {
      {everyFrame, {}, "LuaError: Main:"},
      {"GameLateUpdate = nil",
       {},
       "reached the host; the first:\nLuaError: no such function GameLateUpdate: the entry script "
       "LuaScripts/Main.lua defines no global GameLateUpdate; define it, empty if need be: "
       "function GameLateUpdate() end\n"},
      {timer, {}, ": late\n"},
      {handler, {}, "1 script error reached the host; the first:\nLuaError: Main:"},
      {"require 'Nowhere'", {}, "module 'Nowhere' not found"},
      {"end", {}, "1 script error reached the host; the first:\nLuaError: Main:"},
      {"",
       {"--set", "Launcher.appName=Nobody"},
       "the launch failed: can not find any class AppBase named Nobody"},
      {bare,
       {},
       "the launch failed: the app's Init failed: KeyNotFoundError: the launcher's "
       "configPackage has no NetConfigration"},
      {asleep,
       {},
       "the launch failed: the Launcher of " + game.Path("Launch.scene") +
           " did not wake, since its node is inactive"},
  };
  for (const auto& [script, more, said] : cases) {
    const bool isScene = script == bare || script == asleep;
    UseScript(isScene ? "" : script);
    if (isScene) game.Write("Launch.scene", script);
    Words words = Command({"--frames", "30"});
    if (!isScene) words.emplace_back("--stand-in");
    words.insert(words.end(), more.begin(), more.end());
    kit::ChildProcess player(words);
    EXPECT_EQ(player.Wait(), 1) << said << "\n" << player.Errors();
    EXPECT_THAT(player.Errors(), HasSubstr("ostrel-player: ")) << said;
    EXPECT_THAT(player.Errors(), HasSubstr(said));
  }

  // Without the stand-in servers the publisher SDK does not start, and the launch stops there.
  UseScript("");
  // The call above puts back the example's scene, which the last case, `asleep`, replaced;
  // otherwise this launch would fail for that reason instead.
  kit::ChildProcess unserved(Command({"--frames", "30"}));
  EXPECT_EQ(unserved.Wait(), 1) << unserved.Errors();
  EXPECT_THAT(unserved.Errors(),
              HasSubstr("\nostrel-player: the launch failed: the publisher SDK did not start: "));

  // An error of every frame is written out once, and then counted.
  UseScript(everyFrame);
  kit::ChildProcess player(Command({"--stand-in", "--frames", "60"}));
  EXPECT_EQ(player.Wait(), 1);
  const std::string errors = player.Errors();
  // A full report of the error has a trace with one such line. Two are expected: the first report,
  // and the closing message, which quotes the first error. With an error in every frame, writing
  // out each of them would give dozens.
  EXPECT_EQ(std::ranges::count_if(Split(errors, "\n"),
                                  [](const std::string& line) {
                                    return line.ends_with(": in function 'GameUpdate'");
                                  }),
            2)
      << errors;
  EXPECT_THAT(errors, HasSubstr("has come 10 times;"));
  EXPECT_THAT(errors, HasSubstr(" times in all; it is written out above)\nostrel-player: "));

  // An error that the script catches is no failure.
  UseScript("GameUpdate = function() pcall(error, 'caught') end");
  kit::ChildProcess clean(Command({"--stand-in", "--frames", "30"}));
  EXPECT_EQ(clean.Wait(), 0) << clean.Errors();
}

TEST_F(PlayerTest, MessagesNameWhatWasLookedForAndNoErrorWhereNothingFailed) {
  UseScript(R"(
    local start = _G.GameStart
    function _G:GameStart()
      start(self)
      Host.OstrelLua.ResourceLoader.LuaLoadBlueprintAsync(1, Host.Stagehost.StageNode.Find("Canvas"),
                                                          "UI/Panel")
      pcall(require, "Nowhere")
      print(select(2, pcall(require, "Nowhere")))
    end)");
  game.Write("Resources/UI/Panel.blueprint",
             R"({"rect": {}, "components": [{"type": "Image", "nothing": 1}]})");
  kit::ChildProcess player(Command({"--stand-in", "--frames", "30"}));
  // Neither the refused blueprint nor the failed require fails the run: the first is only logged,
  // and pcall keeps the second from the host. The script prints the result of a second require, so
  // the message must name the searched file on a repeated try too.
  EXPECT_EQ(player.Wait(), 0) << player.Errors();
  EXPECT_THAT(player.Output(),
              HasSubstr("\n\tno file '" + game.Path("Resources/LuaScripts/Nowhere.lua") + "'"));
  EXPECT_THAT(player.Errors(), HasSubstr("Can't load asset:UI/Panel (LuaLoadBlueprintAsync): it "
                                         "is there, but it was refused"));
  EXPECT_THAT(player.Errors(), testing::Not(HasSubstr("Can't find asset")));

  // Runs that end before the scripts start have no game to quit, which is no error.
  for (const Words& more : {Words{"--stand-in", "--frames", "0"}, Words{"--frames", "30"}}) {
    kit::ChildProcess early(Command(more));
    early.Wait();
    EXPECT_THAT(early.Errors(), HasSubstr("iLuaEnv == null"));
    for (const std::string& line : Split(early.Errors(), "\n")) {
      EXPECT_FALSE(line.starts_with("[error]") && Contains(line, "iLuaEnv")) << line;
    }
  }
}

TEST_F(PlayerTest, AFixedFrameTimeHoldsOnEveryClockHoweverLongItIs) {
  UseScript(R"(
    function GameQuit()
      local Time = Host.Stagehost.Time
      print(Time.time, Time.deltaTime, Time.unscaledTime, Time.realtimeSinceStartup)
    end)");
  // Spelled out, since Command would set 0.02. 40 frames of 0.5 make 20.0, and halves add up
  // without rounding, so the text can be compared exactly. realtimeSinceStartup must show 20.0
  // too, so it has to follow the frames and not the wall clock.
  kit::ChildProcess player({"ostrel-player", game.Path(), "--headless", "--data", data.Path(),
                            "--stand-in", "--frame-time", "0.5", "--frames", "40"});
  ASSERT_EQ(player.Wait(), 0) << player.Errors();
  EXPECT_THAT(player.Output(), HasSubstr("20.0\t0.5\t20.0\t20.0\n"));
}

TEST_F(PlayerTest, ScriptsChainTimersEventsDownloadsAndDigests) {
  kit::HttpTestServer server;
  server.Serve("/deep/a.txt", "abc");
  // The server's address is known only at run time, so it is put before the raw text as a local.
  // From there one step leads to the next: GameStart adds the handler and sets the timer, the
  // timer dispatches the event 1.5 seconds later, the handler starts the download, and `report`
  // hashes the file, logs and quits.
  UseScript("local root = '" + server.Url("/") + "'" + R"(
    local Utils, Events = Host.Ostrel.Utils, Host.Ostrel.Event.GlobalEvent
    local App = Host.Stagehost.Application
    local folder = App.persistentDataPath .. "/"
    local function report(name, failed, downloaded, total)
      local digest = Utils.Md5Utils.GetMd5(Utils.FileEntry(folder .. "deep/a.txt"))
      Host.Ostrel.Log.Log.Warning(name, failed[1], downloaded, total, digest)
      App.Quit()
    end
    function GameUpdate() end
    function GameStart()
      local id = Events.NewEventId
      Events.AddEvent(id, function(args)
        Utils.Downloader.Start(args[1], root, {"deep/a.txt", "missing"}, folder, nil, report)
      end)
      Host.Ostrel.Timer.TimerManager.DelayTimer(1.5, function()
        Events.DispatchEventAsyn(id, {"icons"})
      end, true)
    end)");
  kit::ChildProcess player(Command({"--stand-in", "--frames", "5000"}));
  ASSERT_EQ(player.Wait(), 0) << player.Errors();
  // In order: the name icons as passed on by the event, failed[1], 1 file downloaded of 2, since
  // the server was given nothing for `missing`, and the MD5 digest of `abc`, which shows that the
  // file was complete when the callback ran.
  EXPECT_THAT(player.Errors(), HasSubstr("Waining:icons,1,1,2,900150983cd24fb0d6963f7d28e17f72"));
}

TEST_F(PlayerTest, AGameWithoutPackageIdSaysOnceThatItSharesTheDataFolder) {
  const kit::TempFolder shared;
  // Without --data the player picks its own folder, so XDG_DATA_HOME points it to a temporary one
  // and the user's data stays untouched.
  kit::ChildProcess player({"ostrel-player", game.Path(), "--headless", "--frames", "3"},
                           {"XDG_DATA_HOME=" + shared.Path()});
  ASSERT_EQ(player.Wait(), 0) << player.Errors();
  // Splitting at a text gives one piece more than it occurs, so 2 pieces mean that the notice came
  // once.
  EXPECT_EQ(Split(player.Errors(), "has no packageId").size(), 2u) << player.Errors();
  EXPECT_THAT(player.Errors(), HasSubstr("game.json has no packageId, so the game shares the data "
                                         "folder " +
                                         shared.Path("org.example.game") + " with"));

  game.Write("game.json", R"({"packageId": "org.ostrel.own"})");
  kit::ChildProcess own({"ostrel-player", game.Path(), "--headless", "--frames", "3"},
                        {"XDG_DATA_HOME=" + shared.Path()});
  ASSERT_EQ(own.Wait(), 0) << own.Errors();
  EXPECT_THAT(own.Errors(), testing::Not(HasSubstr("packageId")));
}

TEST_F(PlayerTest, AHeadlessReplayEndsTheRunAndOneThatWasCutShortFailsIt) {
  struct Case {
    std::string replay;
    Words more;
    int status;
    std::string said;
  };
  const std::string input = data.Path("input");
  const Case cases[] = {
      // Nothing else would end it.
      {"wait 5\n",
       {},
       0,
       input + ": the replay has played its last line; the run ends when the "
               "game quits, or 600 frames on\n"},
      {"# a comment only\n", {}, 0, "the replay has played its last line"},
      {"wait 1000\nclick Switch\nscreenshot late.png\nquit\n",
       {"--frames", "50"},
       1,
       "ostrel-player: the input replay did not reach its end: --frames 50 ended the run at " +
           input + ":1: wait 1000\n"},
      {"wait 2\nuntil Nowhere\n",
       {"--frames", "30"},
       1,
       input + ":2: until Nowhere, which waits since there is no such node\n"},
      // What follows its own quit is not wanted.
      {"wait 2\nquit\nwait 1000\n", {"--frames", "50"}, 0, ""},
  };
  for (const auto& [replay, more, status, said] : cases) {
    Words words = Command({"--input", data.Write("input", replay)});
    words.insert(words.end(), more.begin(), more.end());
    kit::ChildProcess player(words);
    EXPECT_EQ(player.Wait(), status) << replay << player.Errors();
    EXPECT_THAT(player.Errors(), HasSubstr(said)) << replay;
    if (status == 0) {
      EXPECT_THAT(player.Errors(), testing::Not(HasSubstr("did not reach its end"))) << replay;
    }
  }

  // A game that quits by itself before the replay's end fails the run too, naming what was left,
  // with no reason that the line before, which waited for its node, gave.
  UseScript(R"(
    local Timers = Host.Ostrel.Timer.TimerManager
    Timers.DelayTimer(0.2, function() Host.Stagehost.StageNode("Late") end, false)
    Timers.DelayTimer(1, function() Host.Stagehost.Application.Quit() end, false))");
  kit::ChildProcess quitting(
      Command({"--stand-in", "--input",
               data.Write("input", "until Late\nwait 1000\nscreenshot late.png\n")}));
  EXPECT_EQ(quitting.Wait(), 1) << quitting.Errors();
  EXPECT_THAT(quitting.Errors(), HasSubstr("ostrel-player: the input replay did not reach its end: "
                                           "the game quit by itself at " +
                                           input + ":2: wait 1000\n"));
}

TEST_F(PlayerTest, AClickThatANodeInsideWouldKeepFromItsNodeWaitsAndNamesThatNode) {
  // A text that is a raycast target takes the clicks on its links, and so every click on it.
  const auto scene = [](bool isTarget) {
    // fmt reads {{ and }} as plain braces, so {} near the end is the one place filled in, and a
    // bool is written as true or false, which is valid JSON.
    return fmt::format(R"({{"nodes": [{{
      "name": "Canvas", "components": [{{"type": "Canvas"}}, {{"type": "GraphicRaycaster"}}],
      "children": [{{"name": "Ok", "rect": {{"sizeDelta": [40, 20]}},
                     "components": [{{"type": "Image"}}, {{"type": "Button"}}],
                     "children": [{{"name": "Label", "rect": {{"sizeDelta": [40, 20]}},
                                   "components": [{{"type": "OstrelText", "text": "Ok",
                                                    "raycastTarget": {}}}]}}]}}]}}]}})",
                       isTarget);
  };
  const std::string input = data.Write("input", "wait 2\nclick Ok\nquit\n");
  game.Write("Launch.scene", scene(true));
  kit::ChildProcess taken(Command({"--input", input}));
  EXPECT_EQ(taken.Wait(), 1);
  EXPECT_THAT(taken.Errors(),
              HasSubstr("ostrel-player: the input replay failed: " + input +
                        ":2: waited in vain for this node: Canvas/Ok/Label, below it, handles "
                        "clicks itself, so this one would not reach it; turn off its "
                        "raycastTarget, or click that path if it is meant\n"));

  game.Write("Launch.scene", scene(false));
  kit::ChildProcess passed(Command({"--input", input}));
  EXPECT_EQ(passed.Wait(), 0) << passed.Errors();
}

TEST_F(PlayerTest, ASignalBeforeTheReplaysEndFailsTheRunAndAnyOtherIsAnOrderlyQuit) {
  const std::string input = data.Path("input");
  struct Case {
    int signal;
    std::string replay;
    /// Whether frames keep to real time, so that the run goes on after a short replay.
    bool isRealTime;
    /// What the player says before the signal comes, when its handler is in place.
    std::string ready;
    int status;
    std::string said;
  };
  // 128 plus the signal is the shell's convention: 143 for SIGTERM, 15, and 130 for SIGINT, 2. It
  // is due only when a replay is cut short: with no replay, or with one played out, the signal is
  // an ordinary quit and gives 0.
  const Case cases[] = {
      {SIGTERM, "wait 100000000\n", false, "no game starts", 128 + SIGTERM,
       "ostrel-player: the input replay did not reach its end: SIGTERM ended the run at " + input +
           ":1: wait 100000000\n"},
      {SIGINT, "wait 100000000\n", false, "no game starts", 128 + SIGINT,
       "the input replay did not reach its end: SIGINT ended the run at "},
      {SIGTERM, "", false, "no game starts", 0, ""},
      {SIGINT, "wait 1\n", true, "the replay has played its last line", 0, ""},
  };
  for (const Case& c : cases) {
    // With a fixed frame time the frames do not keep to real time, and the 600 that follow a
    // played-out replay could be over before the signal comes. Leaving out --frame-time makes them
    // last.
    Words words = c.isRealTime
                      ? Words{"ostrel-player", game.Path(), "--headless", "--data", data.Path()}
                      : Command({});
    if (!c.replay.empty()) words.insert(words.end(), {"--input", data.Write("input", c.replay)});
    kit::ChildProcess player(words);
    ASSERT_TRUE(player.WaitForText(c.ready)) << player.Errors();
    player.Signal(c.signal);
    EXPECT_EQ(player.Wait(), c.status) << c.replay << player.Errors();
    EXPECT_THAT(player.Errors(), HasSubstr(c.said));
    if (c.status == 0) EXPECT_THAT(player.Errors(), testing::Not(HasSubstr("did not reach")));
  }

  // A cancelled run quits as the game's own quit does: the quit list runs, and the game's
  // GameQuit says goodbye.
  UseScript("");
  kit::ChildProcess cancelled(
      Command({"--stand-in", "--input", data.Write("input", "wait 100000000\n")}));
  // The greeting shows that the game has started; a signal before that could find no GameQuit to
  // call.
  ASSERT_TRUE(cancelled.WaitForText("Hello from Hello")) << cancelled.Errors();
  cancelled.Signal(SIGINT);
  EXPECT_EQ(cancelled.Wait(), 128 + SIGINT) << cancelled.Errors();
  EXPECT_THAT(cancelled.Output(), HasSubstr("Goodbye after "));
}

}  // namespace
}  // namespace ostrel
