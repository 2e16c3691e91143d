/*
 * Plays timelines on spawned nodes and checks where their tracks, managers, groups and wrappers
 * leave things. A test describes its nodes as Lua tables, which the prelude encodes as JSON and
 * hands to the fixture's spawn callback. Most nodes come from mover, whose x equals the time of
 * its own timeline, so reading a position tells which time a director has reached. Tests either
 * evaluate a director at a set time or play it and count frames, ten to the second. Finish actions
 * and Lua shutdown also need the game started through the fixture first.
 */
#include "kit/launcher_test.h"
#include "presentation/timeline/timeline_manager.h"
#include "presentation/timeline/waiting_director.h"

namespace ostrel::presentation {
namespace {

// Frames last a tenth of a second. The helpers write timelines and blueprints as Lua tables.
constexpr std::string_view kPrelude = R"(
  json = require "json"
  Manager = Host.TimelineEx.TimelineManager
  function clip(start, duration, template, more)
    local made = more or {}
    made.start, made.duration, made.asset = start, duration, {template = template}
    return made
  end
  function track(kind, ...)
    for _, each in ipairs {...} do each.asset.type = "Common" .. kind .. "Clip" end
    return {type = "Common" .. kind .. "Track", name = kind, clips = {...}}
  end
  function move(start, duration, from, to, more)
    return clip(start, duration, {StartPosition = {from, 0, 0}, EndPosition = {to, 0, 0}}, more)
  end
  function director(bindings, ...)
    return {type = "ClipletDirector", bindings = bindings, timeline = {tracks = {...}}}
  end
  -- A node whose x is the time of its own timeline.
  function mover(name, seconds, wrapper)
    local moving = director({MoveLine = "."}, track("MoveLine", move(0, seconds, 0, seconds)))
    return {name = name, components = {moving, wrapper}}
  end
  function spawn(blueprint) return spawnJson(json.encode(blueprint)) end
  function x(node, path) return node.transform:Find(path or "").localPosition.x end
  function near(actual, expected) assertNear(actual, expected, 1e-3) end
  function show(node, time)
    local director = node:GetComponent("ClipletDirector")
    director.time = time
    director:Evaluate()
  end
  function GameInit() end
  function GameStart() end
  function Update() end
  function FixedUpdate() end
  function LateUpdate() end
  function GameQuit() end
)";

// Supplies the Lua helpers and the C++ spawn function that the scripts below rely on. A Lua local
// lasts for one RunLua call, so tests that span several calls keep their values in globals.
class TimelineTest : public kit::LauncherTest {
 protected:
  TimelineTest() { settings.frameTime = 0.1; }

  // The base set-up runs first because the prelude needs a running Lua.
  void SetUp() override {
    LauncherTest::SetUp();
    RunLua(kPrelude);
    // The evaluated chunk is a setter that stores its argument in the global spawnJson. The
    // prelude's spawn looks that global up when it is called, so it may be filled after the
    // prelude has run. The callback captures the fixture and must not outlive it.
    EvalLua("function(f) spawnJson = f end")
        .As<Callback<void(Callback<Weak<StageNode>(const std::string&)>)>>()(
            [this](const std::string& json) { return Spawn(json); });
  }

  /// Finish actions run only while the game does.
  void StartGame() {
    // A preloaded empty module lets Lua resolve Main without a script file.
    RunLua("package.preload.Main = function() end");
    host::LuaManager::Initialize("Main");
    host::LuaManager::Start();
  }

  // The table argument is Lua source, not JSON. It is evaluated after the prelude, so it can call
  // helpers such as mover('Fly', 1).
  void WriteBlueprint(std::string_view path, std::string_view table) {
    WriteResource(path, EvalLua(fmt::format("json.encode({})", table)).ToText());
  }
};

// Evaluates one director at chosen times, without playing it, so that every expected value follows
// from the clip arithmetic alone.
TEST_F(TimelineTest, BlendingTracksMixAndHold) {
  // Before the first move x holds its start, 10, and in a gap it holds the last end, as at 3.5 and
  // 7.5. At 5.75 the clips at 100 and 200 overlap from 5 to 6, so weights 0.25 and 0.75 give 175.
  // The curve's 1.3 carries the move past its end, to 13 of 10, while the fade stops at its end
  // alpha. Rotation from 350 to 10 passes 180, going by plain numbers and not the short way. The
  // size stays 20 at time 5 because the jump from 2 skipped the rest of that clip. MovePath has no
  // binding.
  RunLua(R"(
    local overshoot = {{0, 0}, {0.5, 1.3}, {1, 1}}
    local node = spawn {rect = {pivot = {0, 0}}, components = {{type = "CanvasGroup"}, director(
      {MoveLine = "A", Scale = "A", Rotation = "A", CanvasFade = ".", RectTransform = "."},
      track("MoveLine", move(1, 2, 10, 20), move(4, 2, 100, 100), move(5, 2, 200, 200),
            clip(8, 1, {EndPosition = {10, 0, 0}, TweenType = "Custom", CustomCurve = overshoot}),
            clip(9, 1, {EndPosition = {1, 0, 0}, TweenType = "Deceleration"}), move(11, 0, 3, 4)),
      track("Scale", clip(0, 4, {EndScale = {3, 3, 3}}, {easeIn = 4})),
      track("Rotation", clip(0, 4, {StartEulerAngle = {0, 0, 350}, EndEulerAngle = {0, 0, 10}})),
      track("CanvasFade", clip(0, 4, {m_EndAlpha = 0.5, m_TweenType = "Custom",
                                      m_CustomCurve = overshoot})),
      track("RectTransform", clip(1, 2, {EndRectTransformData = {SizeDelta = {40, 0}}})),
      track("MovePath", clip(0, 1)))}, children = {{name = "A"}}}

    for _, case in ipairs {{0.5, 10}, {2, 15}, {3.5, 20}, {4, 100}, {5.75, 175}, {7.5, 200},
                           {8.5, 13}, {9.5, 0.69635}, {11, 4}} do
      show(node, case[1])
      near(x(node, "A"), case[2])
    end

    show(node, 2)
    local a = node.transform:Find("A")
    near(a.localScale.x, 1)  -- half of 2, at half weight
    assertNear(a.localEulerAngles.z, 180, 0.01)
    near(node:GetComponent("CanvasGroup").alpha, 0.5)
    near(node.transform.sizeDelta.x, 20)
    show(node, 5)
    near(node.transform.sizeDelta.x, 20)
  )");
  // A track refuses a clip of another kind while the node is being spawned, before anything plays.
  EXPECT_ANY_THROW(Spawn(R"({"components": [{"type": "ClipletDirector", "timeline": {"tracks": [
    {"type": "CommonScaleTrack", "clips": [{"asset": {"type": "CommonSliderClip"}}]}]}}]})"));
}

// Covers a negative initial time as a delay, and what each wrap mode does at the end of a
// one-second timeline.
TEST_F(TimelineTest, DirectorDelaysWrapsAndStops) {
  // Five frames less the delay of 0.2 give 0.3, and seven more after the pause reach 1. The
  // stopped handler calls Stop itself, and the count of 1 shows that this does not raise the event
  // again. In wrap mode 1 thirteen frames come to 1.3 and wrap to 0.3. Mode 0 holds at 1 and the
  // director still counts as playing, so no further stop is heard.
  RunLua(R"(
    local node = spawn(mover("A", 1))
    local director, stops = node:GetComponent("ClipletDirector"), 0
    director.stopped:Add(function() stops = stops + 1 director:Stop() end)
    director.initialTime = -0.2
    director:Play()
    wait(5) near(x(node), 0.3)
    director:Pause()
    wait(3) near(x(node), 0.3)
    director:Resume()
    wait(7) near(x(node), 1)
    assert(stops == 1 and not director.isPlaying)

    director.initialTime, director.wrapMode = 0, 1
    director:Play()
    wait(13) near(x(node), 0.3)
    director.wrapMode = 0
    wait(13) near(x(node), 1)
    assert(stops == 1 and director.isPlaying)
  )");
}

// Follows a path through loading, playing and removal, then does the same with a director that
// already exists.
TEST_F(TimelineTest, ManagerLoadsReportsAndCleansUp) {
  WriteBlueprint("Fly.blueprint", "mover('Fly', 1)");
  WriteResource("Bare.blueprint", "{}");
  // Until the load is done, a second Play of the path returns the same id and Stop returns false.
  // Resume is reported as OnPlayed, hence that name twice. The id is still valid inside OnStopped,
  // where the listener may stop it, and afterwards the instance is gone and Pause returns false.
  // Own gets a fresh id for a play that follows a stop. Clear reports nothing to the listener.
  RunLua(R"(
    local heard, listener = {}, {}
    for _, name in ipairs {"OnPlayed", "OnPaused", "OnStopped"} do
      listener[name] = function(self, id)
        heard[#heard + 1] = name .. id
        if name == "OnStopped" then assert(Manager.Stop(id)) end
      end
    end
    Manager.SetLuaTable(listener)
    assertEqual(Manager.Play(""), -1)
    assert(Manager.Play("Fly") == 10000 and Manager.Play("Fly") == 10000)
    assert(not Manager.Stop(10000))
    waitUntil(function() return #heard > 0 end)
    assert(Manager.Pause(10000) and Manager.Resume(10000))
    wait(12)
    assertEqual(table.concat(heard, " "), "OnPlayed10000 OnPaused10000 OnPlayed10000 OnStopped10000")
    assert(not Manager.Pause(10000) and Manager.RootCliplet.childCount == 0)

    local own = spawn(mover("Own", 1)):GetComponent("ClipletDirector")
    assert(not Manager.Stop(own) and Manager.Play(own) == 10001 and Manager.Stop(own))
    wait(1)
    assertEqual(Manager.Play(own), 10002)
    heard = {}
    Manager.Clear()
    wait(1)
    assert(#heard == 0 and Manager.Play(own) == 0 and Manager.Play(10002, own) == -1)
    Manager.Play("Bare")
    waitUntil(function() return Manager.RootCliplet.childCount == 1 end)
  )");
  // The blueprint without a director is still instantiated under the root, as the child count of 1
  // shows, and this error is logged.
  ExpectError("[TimelineManager]: ClipletDirector is not exist(Bare).");
}

// Counterpart to the shared id of a path that is still loading: once an instance exists, the same
// path gives the next id and a second child.
TEST_F(TimelineTest, APathThatHasLoadedPlaysASecondInstance) {
  WriteBlueprint("Fly.blueprint", "mover('Fly', 1)");
  // Waiting for the first child matters, since a second Play before it would return the first id
  // again. Stopping one instance leaves the other able to pause.
  RunLua(R"(
    local first = Manager.Play("Fly")
    waitUntil(function() return Manager.RootCliplet.childCount == 1 end)
    local second = Manager.Play("Fly")
    assertEqual(second, first + 1)
    waitUntil(function() return Manager.RootCliplet.childCount == 2 end)
    assert(Manager.Stop(first) and Manager.Pause(second))
  )");
}

// A listener table must have a function for each event that reaches it. The error comes out of the
// manager call itself, but it does not drop the director.
TEST_F(TimelineTest, AListenerWithoutAHandlerRaisesAndTheDirectorStaysRegistered) {
  // After Pause and Stop have both raised, Play(own) returns the same id, which proves that the
  // entry survived. With the listener set to nil, Stop succeeds and removes it, so the Pause that
  // follows returns false.
  RunLua(R"(
    local own = spawn(mover("Own", 1)):GetComponent("ClipletDirector")
    Manager.SetLuaTable({})
    assertError(function() Manager.Play(own) end, "no such function OnPlayed")
    Manager.SetLuaTable({OnPlayed = function() end})
    local id = Manager.Play(own)
    assertError(function() Manager.Pause(id) end, "no such function OnPaused")
    assertError(function() Manager.Stop(id) end, "no such function OnStopped")
    assertEqual(Manager.Play(own), id)
    Manager.SetLuaTable(nil)
    assert(Manager.Stop(id) and not Manager.Pause(id))
  )");
}

// This listener has no OnStopped, so a Stop that still reached it would raise as in the test
// above. Once Lua is closed, Stop must succeed instead.
TEST_F(TimelineTest, AListenerOfAClosedLuaHearsNothing) {
  StartGame();
  RunLua(R"(
    own = spawn(mover("Own", 1)):GetComponent("ClipletDirector")
    Manager.SetLuaTable({OnPlayed = function() end})
    id = Manager.Play(own)
  )");
  // Both values are read out before Destroy, because the Lua globals cannot be evaluated after it.
  const auto director = EvalLua("own").As<Weak<ClipletDirector>>();
  const int id = EvalLua("id").As<int>();
  host::LuaManager::Destroy();
  EXPECT_TRUE(TimelineManager::Stop(id));
  EXPECT_FALSE(TimelineManager::Pause(director));
}

// Nests one group in another and gives the members different lengths, 2, 5 and 3, so that a
// mixed-up member or duration shows.
TEST_F(TimelineTest, GroupsStartStaggerAndLoseMembers) {
  // The group's time and duration are those of its longest member, 5. Stopping one by one at 1
  // with a step of 0.5 gives 1, 0.5 and 0. PlayOneByOne(0.5, 2) starts members two at a time:
  // after 0.7 seconds A and B are at 0.7, and C, half a second later, is at 0.2. Disabling B
  // freezes it at 0.7 and takes it out of the group while the others go on. The inner group may
  // not take in the group that holds it.
  RunLua(R"(
    local member = {type = "XClipletDirector", PlayOnAwake = true}
    local node = spawn {components = {{type = "XClipletDirectorGroup", PlayOnAwake = true}},
      children = {mover("A", 2, member), mover("B", 5, member),
                  {name = "In", components = {{type = "XClipletDirectorGroup"}},
                   children = {mover("C", 3, member)}}}}
    local group = node:GetComponent("XClipletDirectorGroup")
    local function expect(a, b, c) near(x(node, "A"), a) near(x(node, "B"), b) near(x(node, "In/C"), c) end
    wait(2) expect(0.2, 0.2, 0.2)
    group:StopToEnd() expect(2, 5, 3)
    assert(group.Time == 5 and group.Duration == 5)
    group:StopToTimeOneByOne(1, 0.5, 0) expect(1, 0.5, 0)
    group:PlayOneByOne(0.5, 2)
    wait(7) expect(0.7, 0.7, 0.2)

    local b = node.transform:Find("B")
    b:GetComponent("XClipletDirector").enabled = false
    wait(1) expect(0.8, 0.7, 0.3)
    assertEqual(#group.SubDirector, 2)
    local inner = node.transform:Find("In"):GetComponent("XClipletDirectorGroup")
    assertError(function() inner:AddClipletDirector(group) end, "cannot contain itself")
  )");
}

// A finish action belongs to the play it was given to and may itself stop, restart or destroy what
// it finishes.
TEST_F(TimelineTest, SpeedPlayAndFinishActions) {
  RunLua(R"(
    node = spawn(mover("A", 1, {type = "XClipletDirector"}))
    wrapper, finished = node:GetComponent("XClipletDirector"), 0
    wrapper:PlayWithFinishCb(function() finished = finished + 1 wrapper:StopToEnd() end)
    wrapper:Stop()
    assertEqual(finished, 0)
  )");
  // The same Stop that left the count at 0 above runs the action from here on.
  StartGame();
  // Each of the two stops runs the action, and the StopToEnd inside it does not run it again. At
  // speed 2, two frames reach 0.4 and five reach the end, where action a restarts at 0.5 with
  // speed 1; two frames later x is 0.7, and after three more b runs. The new play replaces the old
  // action without calling it, so finished stays 2. A plain Play keeps the action set before it,
  // which here destroys the node.
  RunLua(R"(
    assert(not wrapper.IsRealPlaying)
    wrapper:Stop()
    wrapper:Stop()
    assertEqual(finished, 2) near(x(node), 1)

    local order = ""
    wrapper:PlayWithSpeed(2, function()
      order = order .. "a"
      wrapper:PlayWithSpeedByStartTime(1, function() order = order .. "b" end, 0.5)
    end)
    wait(2) near(x(node), 0.4)
    assert(finished == 2 and order == "")
    wait(5) near(x(node), 0.7)
    wait(3)
    assertEqual(order, "ab")
    assertEqual(node:GetComponent("ClipletDirector").updateMode, 0)

    wrapper:PlayWithFinishCb(function() Host.Stagehost.StageObject.DestroyImmediate(node) end)
    wrapper:Play()
    wait(12)
    assert(Host.Stagehost.StageObject.IsDestroyed(node))
  )");
}

// Runs one parent timeline against a sub-timeline, a number text and a group, once for each play
// mode of the group clip.
TEST_F(TimelineTest, ControlTracksDriveOtherObjects) {
  // The clip at 0.25 puts Sub at 0.25 after half a second, and when it is over Sub jumps to its
  // own end, 3. At 1.1 seconds NotStop has let A run on to about 0.85, while the other modes stop
  // it about 0.5 in; members advance by whole frames, hence the tolerance of 0.11. The unbound
  // MovePath clip keeps the parent running up to 2. The last node names itself as its sub-timeline
  // and must get through two frames without endless recursion.
  RunLua(R"(
    for mode, after in pairs {Normal = 0.5, NotStop = 0.8, WithTime = 0.5} do
      local node = spawn {components = {director(
        {SubTimeline = "Sub", DirectorGroup = "Group", TextNumber = "Number"},
        track("SubTimeline", clip(0.25, 0.5)), track("MovePath", clip(0, 2)),
        track("TextNumber", clip(0.51, 0.02)),
        track("DirectorGroup", clip(0.25, 0.5, {PlayMode = mode})))},
        children = {mover("Sub", 3),
          {name = "Number", components = {{type = "OstrelText"},
                                          {type = "OstrelTextNumber", Text = ".", EndValue = 70}}},
          {name = "Group", components = {{type = "XClipletDirectorGroup"}},
           children = {mover("A", 9, {type = "XClipletDirector"})}}}}
      node:GetComponent("ClipletDirector"):Play()
      wait(5) near(x(node, "Sub"), 0.25)
      wait(6) near(x(node, "Sub"), 3)
      assertNear(x(node, "Group/A"), after, 0.11)
      -- No frame falls inside this clip.
      assertEqual(node.transform:Find("Number"):GetComponent("OstrelText").text, "70")
    end

    local selfish = spawn {components = {director({SubTimeline = "."},
                                                  track("SubTimeline", clip(0, 1)))}}
    selfish:GetComponent("ClipletDirector"):Play()
    wait(2)
  )");
}

// Without a target the clip leaves the value at 0. With a target of 0.8, the middle of the clip
// gives 0.4.
TEST_F(TimelineTest, ASliderClipMovesASliderThatHasATarget) {
  RunLua(R"(
    local node = spawn {components = {{type = "OstrelSlider"},
                                      director({Slider = "."}, track("Slider", clip(0, 1)))}}
    local slider = node:GetComponent("OstrelSlider")
    show(node, 0.5) near(slider.value, 0)
    slider:SetAnimTargetValue(0.8, false)
    show(node, 0.5) near(slider.value, 0.4)
  )");
}

// The clip runs from 0.25 to 0.75 inside a timeline of 2 seconds, so the removal seen here comes
// from the end of the clip and not of the director.
TEST_F(TimelineTest, ShownBlueprintsLastAsLongAsTheirClip) {
  WriteResource("Spark.blueprint", "{}");
  // At 0.2 a preloaded child already exists but is inactive, and without preloading there is none.
  // At 0.4 the child is active and stays so through a pause. Jumping to 1 skips the clip's end,
  // yet the child must go. In the last case the director stops after an asynchronous load was
  // requested, and ten frames later no child may have turned up.
  RunLua(R"(
    local function stage(load)
      load.Path = "Spark"
      local node = spawn {components = {director({ShowBlueprint = "."},
        track("ShowBlueprint", clip(0.25, 0.5, {LoadData = load})), track("MovePath", clip(0, 2)))}}
      return node.transform, node:GetComponent("ClipletDirector")
    end
    for _, preload in ipairs {false, true} do
      local place, director = stage {SyncLoad = true, PreLoad = preload}
      director:Play()
      wait(2)
      assertEqual(place.childCount, preload and 1 or 0)
      assert(not preload or not place:GetChild(0).node.activeSelf)
      wait(2)
      director:Pause()
      wait(2)
      assert(place.childCount == 1 and place:GetChild(0).node.activeSelf)
      director.time = 1
      director:Resume()
      wait(2)
      assertEqual(place.childCount, 0)
    end

    local place, director = stage {SyncLoad = false}
    show(place, 0.5)
    director:Stop()
    wait(10)
    assertEqual(place.childCount, 0)
  )");
}

// Covers the start delays a group gives its members, then the waiting of a single wrapper on
// several objects.
TEST_F(TimelineTest, OlderWrappersStaggerAndWait) {
  // With an interval of 1 and a count of 2, true makes the delays repeat as 0 1 0, and false
  // divides the interval by the count, giving 0 0.5 1. A count of 0 uses the whole interval, 0 1
  // 2. The absolute value also keeps a negative zero from printing as -0. Playback resumes when
  // the last waiter calls WaitResume, but WaitRemove merely ends the waiting and leaves the
  // director still.
  RunLua(R"(
    local member = {type = "ClipletDirectorEx"}
    local node = spawn {components = {{type = "ClipletDirectorGroup"}},
      children = {mover("A", 1, member), mover("B", 1, member), mover("C", 1, member)}}
    local group = node:GetComponent("ClipletDirectorGroup")
    for _, case in ipairs {{2, true, "0 1 0"}, {2, false, "0 0.5 1"}, {0, false, "0 1 2"}} do
      group:Play(1, case[1], case[2])
      local delays = {}
      for i, each in ipairs(group.SubDirectorExList) do
        delays[i] = ("%g"):format(math.abs(each.InitialTime))
      end
      assertEqual(table.concat(delays, " "), case[3])
    end
    group:StopToEnd() near(x(node, "C"), 1)
    assertError(function() group:AddSub(group.SubDirectorExList[1], 4) end, "AddSub")

    local a, Waiter = group.SubDirectorExList[1], Host.TimelineEx.BaseClipletBehaviour
    local first, second = Waiter(), Waiter()
    a:Play()
    a:WaitPlay(first) a:WaitPlay(second) a:WaitResume(first)
    assert(a.IsWaiting and not a.Director.isPlaying)
    a:WaitResume(second)
    assert(a.Director.isPlaying)
    a:WaitPlay(first) a:WaitRemove(first)
    assert(not a.IsWaiting and not a.Director.isPlaying)
  )");
}

// Here removing the last waited object does start the pending play, unlike WaitRemove in the test
// above.
TEST_F(TimelineTest, APlayThatWaitedStartsWhenTheLastObjectIsReady) {
  // Records nothing but whether OnPlay was reached, which tells a play that was put off from one
  // that started.
  struct Playback final : BaseClipletDirector {
    bool IsPlayingReal() const override { return isRunning; }
    void OnPlay() override { isRunning = true; }
    void OnPause() override {}
    void OnResume() override {}
    void OnStop() override {}
    bool isRunning = false;
  };
  const auto playback = New<Playback>();
  const auto object = New<ValueMap>();
  EXPECT_FALSE(playback->AddWait(object));
  // The list is optional, and until it exists AddWait refuses every object, as the line before
  // shows.
  playback->WaitList.emplace();
  EXPECT_TRUE(playback->AddWait(object));
  // An object already waited for is refused, so a single RemoveWait is enough to empty the list.
  EXPECT_FALSE(playback->AddWait(object));
  playback->Play();
  EXPECT_FALSE(playback->isRunning);
  EXPECT_TRUE(playback->RemoveWait(object));
  EXPECT_TRUE(playback->isRunning);
}

}  // namespace
}  // namespace ostrel::presentation
