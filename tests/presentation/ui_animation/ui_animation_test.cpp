/*
 * Plays the UI animation controllers inside a launched application and checks what their nodes
 * show, and when. A test spawns a panel from JSON under Launcher/Canvas, then a Lua script finds
 * its controller, plays it and waits frame by frame while it reads positions, scales and alphas
 * back. SetUp runs a first script with the helpers that the later ones call. The frame time is
 * fixed, so the intervals and durations in the JSON can be counted in frames. Faults in the
 * configuration are read from the logged errors, after the script or right after the spawn.
 */
#include <fmt/format.h>

#include "engine/canvas/image.h"
#include "kit/launcher_test.h"
#include "kit/pixels.h"

namespace ostrel::presentation {
namespace {

using kit::IsColor;

// The three functions are Lua globals, so they outlive this chunk and the scripts of the tests can
// call them. `staged` asks for the base type and so finds a tween controller as well as a clip
// controller.
constexpr std::string_view kPrelude = R"(
  function find(path) return Host.Stagehost.StageNode.Find(path) end
  function staged(path) return find(path):GetComponent("UiAnimation.UiAnimationBase") end
  -- How many of the panel's children are active.
  function shown(path)
    local count, panel = 0, find(path).transform
    for i = 0, panel.childCount - 1 do
      if panel:GetChild(i).node.activeSelf then count = count + 1 end
    end
    return count
  end
)";

/// Frames and timers step by a tenth of a second.
class UiAnimationTest : public kit::LauncherTest {
 protected:
  // At 0.1 s a frame, `wait(1)` takes a tween of 0.2 s halfway, and an interval of 0.1 s lets one
  // batch go each frame. Another value would break the counts and the halfway positions that the
  // tests expect.
  UiAnimationTest() { settings.frameTime = 0.1; }

  // The prelude runs last, once the application is launched, so that a test body finds the helpers
  // defined when its own script starts.
  void SetUp() override {
    LauncherTest::SetUp();
    Launch();
    RunLua(kPrelude);
  }

  /// A panel on the canvas with that many children of 10 by 10, side by side, and the
  /// components, which are JSON without the brackets of the list.
  void AddPanel(std::string_view name, int children, std::string_view components) {
    // Item i stands at x = 12 * i, which leaves a gap of 2 between neighbours and puts Item2 at
    // 24, a place one test reads back. The comma goes before every item but the first. With 0
    // children the list stays empty and the JSON stays valid.
    std::string list;
    for (int i = 0; i < children; ++i) {
      list += fmt::format(R"({}{{"name": "Item{}", "rect": {{"anchoredPosition": [{}, 0],
        "sizeDelta": [10, 10]}}, "components": [{{"type": "Image"}}]}})",
                          i ? "," : "", i, i * 12);
    }
    // The components go in as an argument, so format does not look at their braces and a caller
    // writes them single. Only a text that is itself a format string, such as kRise, has to double
    // them.
    Spawn(fmt::format(R"({{"name": "{}", "rect": {{"sizeDelta": [200, 100]}}, "components": [{}],
      "children": [{}]}})",
                      name, components, list),
          StageNode::Find("Launcher/Canvas")->GetTransform());
  }
};

/// A tween controller that moves each node up by 10 in 0.2 s.
constexpr std::string_view kRise = R"({{"type": "UiTweenkitController", "_isTargetPlay": false,
  "_isChildPlay": true, "_isPlayOnStart": false, "_interval": {}, "_range": {},
  "_intervalHideType": "{}", "_animations": [{{"type": "UiTweenkit", "mData":
    {{"_uiTweenType": "LocalMoveBy", "_endVector3": [0, 10, 0], "_duration": 0.2}}}}]}})";

// The end callback gets the instance id of the controller, and not before the last node is done. A
// second Play during the run neither restarts it nor ends it, and PlayOnce after a finished run
// starts nothing.
TEST_F(UiAnimationTest, BatchesRevealAndPlayTheirNodesInTurn) {
  // Interval 0.1, range 3. Three of the ten items show within the call to Play, each of the next
  // two frames adds three, and the last batch holds the one left over: 3, 6, 9, 10.
  AddPanel("Panel", 10, fmt::format(kRise, 0.1, 3, "Active"));
  RunLua(R"(
    local panel = staged("Panel")
    local ended = nil
    panel:SetPlayEndFunc(function(id) ended = id end)
    panel:Play()
    assert(panel.IsPlaying)
    local counts = {shown("Panel")}
    for i = 1, 3 do wait(1); counts[#counts + 1] = shown("Panel") end
    assertEqual(table.concat(counts, " "), "3 6 9 10")
    panel:Play()
    assertEqual(ended, nil)
    -- The last node started a frame ago.
    wait(1)
    assertEqual(ended, panel:GetInstanceID())
    assert(not panel.IsPlaying)
    assertNear(find("Panel/Item9").transform.localPosition.y, 10, 1e-4)
    -- Played once already.
    panel:PlayOnce()
    assert(not panel.IsPlaying)
  )");
}

TEST_F(UiAnimationTest, ARangeBelowOneIsOneAndTheDescentStopsAtALeaf) {
  // With a range of 0 the three items still come one a frame, as 1, 2, 3. Taken literally, a batch
  // of nothing would never get to the last item and the wait for the end would not finish.
  AddPanel("Panel", 3, fmt::format(kRise, 0.1, 0, "Active"));
  RunLua(R"(
    local panel = staged("Panel")
    panel:Play()
    local counts = {shown("Panel")}
    for i = 1, 2 do wait(1); counts[#counts + 1] = shown("Panel") end
    assertEqual(table.concat(counts, " "), "1 2 3")
    waitUntil(function() return not panel.IsPlaying end)
    panel:ClearAllNode()
    -- From the panel down through first children: Item0 has none, so it is the one.
    panel:AddNode(find("Panel").transform, 3)
    assertEqual(#panel.mNodes, 1)
    assertEqual(panel.mNodes[1].node.name, "Item0")
  )");
}

TEST_F(UiAnimationTest, WithoutAnIntervalEveryNodePlaysAtOnce) {
  // The range of 1 has no effect once the interval is 0: all four items show at once. One frame of
  // 0.1 s into a rise of 10 over 0.2 s each stands at y = 5, so the tween runs evenly unless told
  // otherwise.
  AddPanel("Panel", 4, fmt::format(kRise, 0, 1, "Active"));
  RunLua(R"(
    staged("Panel"):Play()
    assertEqual(shown("Panel"), 4)
    wait(1)
    for i = 0, 3 do assertNear(find("Panel/Item" .. i).transform.localPosition.y, 5, 1e-4) end
  )");
}

TEST_F(UiAnimationTest, OutScreenParksWaitingNodesAndStopPutsEverythingBack) {
  // The script switches Item1 off before Play, so it is passed over: Item0 starts at once and
  // Item2 is the second batch, due 0.5 s later. Until then Item2 is held at OUT_POS instead of its
  // own x of 24.
  AddPanel("Panel", 3, fmt::format(kRise, 0.5, 1, "OutScreen"));
  // Stop comes after one frame, with the rise of Item0 half done, yet y must then read 10 and not
  // 5. The 5 frames that follow go past the 0.5 s at which Item2 was due, so whatever was left
  // running would have had time to act.
  RunLua(R"(
    local panel = staged("Panel")
    find("Panel/Item1"):SetActive(false)
    panel:Play()
    local out = Host.UiAnimation.UiAnimationBase.OUT_POS
    assertEqual(find("Panel/Item2").transform.localPosition.x, out.x)
    wait(1)
    -- Stopping puts the tweens at their ends and the nodes at their places, without the end call.
    local called = false
    panel:SetPlayEndFunc(function() called = true end)
    panel:Stop()
    assert(not panel.IsPlaying)
    assertNear(find("Panel/Item0").transform.localPosition.y, 10, 1e-4)
    assertEqual(find("Panel/Item2").transform.localPosition.x, 24)
    wait(5)
    assert(not called)
    assertNear(find("Panel/Item0").transform.localPosition.y, 10, 1e-4)
  )");
  // The batch timer had gone already; the hidden child was never gathered.
  EXPECT_THAT(TakeConsole(Console::Level::Warning),
              ::testing::ElementsAre(::testing::HasSubstr("找不到timerName:")));
}

// The layout components would put the children back in their places, so they are off while the
// play runs and on again after it. The last check of both would fail if a second Play took the
// switched-off state for the one to restore.
TEST_F(UiAnimationTest, TheLayoutIsOffDuringAPlayEvenWhenPlayIsAskedForTwiceInTheDelay) {
  // The delay of 0.3 s is three frames, so the Play that the script calls after one frame falls
  // inside it. `_isPlayOnStart` is left out, and the panel starts by itself.
  AddPanel("Panel", 2, R"({"type": "HorizontalLayoutGroup"}, {"type": "ContentSizeFitter"},
    {"type": "UiTweenkitController", "_isTargetPlay": false, "_isChildPlay": true, "_delay": 0.3,
     "_interval": 0, "_animations": [{"type": "UiTweenkit", "mData": {"_uiTweenType": "FadeTo",
       "_endAlpha": 0.5, "_duration": 0.2}}]})");
  // AddPanel gives the items an Image and nothing more. The CanvasGroup whose alpha is read at the
  // end is one that the fade has added.
  RunLua(R"(
    local panel, node = staged("Panel"), find("Panel")
    local layout = node:GetComponent("HorizontalLayoutGroup")
    local fitter = node:GetComponent("ContentSizeFitter")
    -- It plays on start, after its delay; a second play meanwhile changes nothing.
    wait(1)
    panel:Play()
    waitUntil(function() return panel.IsPlaying end)
    assert(not layout.enabled and not fitter.enabled)
    waitUntil(function() return not panel.IsPlaying end)
    assert(layout.enabled and fitter.enabled)
    assertNear(find("Panel/Item1"):GetComponent("CanvasGroup").alpha, 0.5, 1e-4)
  )");
}

TEST_F(UiAnimationTest, ConfigurationFaultsAreLoggedAndLeaveItIdle) {
  // Both controllers sit on one node and match the base type, so the script tells them apart by
  // their order here: index 1 has neither itself nor children to play, index 2 has no clip.
  AddPanel("Nothing", 0, R"({"type": "UiTweenkitController", "_isTargetPlay": false,
    "_isPlayOnStart": false}, {"type": "UiTimeLineController", "_isPlayOnStart": false})");
  // Here there is a node to play, the panel itself, but no tween to play on it. Such a run does
  // not end by itself: after 30 frames, 3 s, it is still playing, and it takes a Stop.
  AddPanel("Empty", 1, R"({"type": "UiTweenkitController", "_isPlayOnStart": false,
    "_interval": 0})");
  RunLua(R"(
    local node = find("Nothing")
    node:GetComponents("UiAnimation.UiAnimationBase")[1]:Play()
    node:GetComponents("UiAnimation.UiAnimationBase")[2]:Play()
    local empty = staged("Empty")
    empty:Play()
    wait(30)
    -- A node that never ends leaves the play running.
    assert(empty.IsPlaying)
    empty:Stop()
  )");
  // The messages name the node and say in turn that no object to play is set, that no clip is set
  // and that no tween is set.
  ExpectError("UI动画控制器：Nothing, 未设置播放物体");
  ExpectError("UI TimeLine控制器：Nothing, 未设置动画片断");
  ExpectError("UI Tweenkit控制器：Empty, 未设置播放动画");
}

TEST_F(UiAnimationTest, ClipsPlayOnEachNodeAndAStopShowsTheirLastPose) {
  // The clip lasts 0.5 s, five frames, and ends at y = 20. It is written before the panel that
  // names it is spawned, so that the name can be resolved.
  WriteResource("Rise.asset", R"({"type": "AnimationClip", "curves": [
    {"component": "RectTransform", "property": "anchoredPosition.y", "curve": [[0, 0], [0.5, 20]]}]})");
  AddPanel("Panel", 2, R"({"type": "UiTimeLineController", "_isTargetPlay": false,
    "_isChildPlay": true, "_interval": 0, "_isPlayOnStart": false, "_animationClip": "Rise.asset"})");
  // The Animation component is on an item only while its clip runs: it is there after three of the
  // five frames, and gone after the end as well as after a Stop. Each later round first sets y
  // back to 0, since the round before left it at 20 and the check would pass without any play.
  RunLua(R"(
    local panel, ended = staged("Panel"), 0
    panel:SetPlayEndFunc(function() ended = ended + 1 end)
    panel:Play()
    wait(3)
    local item = find("Panel/Item1")
    assert(item:GetComponent("Animation"))
    assert(item.transform.anchoredPosition.y > 0)
    waitUntil(function() return ended == 1 end)
    assertEqual(item:GetComponent("Animation"), nil)
    assertNear(item.transform.anchoredPosition.y, 20, 1e-4)

    item.transform.anchoredPosition = Host.Stagehost.Vector2(12, 0)
    panel:Play()
    wait(2)
    panel:Stop()
    assertNear(item.transform.anchoredPosition.y, 20, 1e-4)
    assertEqual(item:GetComponent("Animation"), nil)

    -- Nodes without a renderer to be seen do not move unless it says so; they end all the same.
    item.transform.anchoredPosition = Host.Stagehost.Vector2(12, 0)
    panel._isRendererInvisibleObjPlay = false
    panel:Play()
    wait(3)
    assertEqual(item.transform.anchoredPosition.y, 0)
    waitUntil(function() return ended == 2 end)
  )");
  // At one pixel for a unit, the two white items of 10 by 10 cover 200 pixels. More than 150
  // cannot come from one item alone, and the margin leaves room for blurred edges.
  const kit::Picture picture = kit::Picture::OfScreen();
  EXPECT_GT(picture.Count(IsColor("#FFFFFF")), 150);
}

TEST_F(UiAnimationTest, TheDirectorPlaysByName) {
  // The "." of the clip stands for the node that carries the director, so "grow" plays the tween
  // controller beside it.
  AddPanel("Panel", 2, R"({"type": "UiTweenkitController", "_isTargetPlay": false,
    "_isChildPlay": true, "_interval": 0, "_isPlayOnStart": false, "_animations": [
      {"type": "UiTweenkit", "mData": {"_uiTweenType": "LocalScaleTo", "_endVector3": [2, 2, 2],
       "_duration": 0.2, "_isRevert": true}}]},
    {"type": "UiAnimationDirector", "_clips": [{"name": "grow", "_animation": "."}]})");
  // The scale starts at 1 and the end value is 2. Reverted, the item jumps to 2 within the call to
  // Play and is back at 1 after 0.2 s. The callback may be nil, for an unknown name as well as for
  // a known one.
  RunLua(R"(
    local director = find("Panel"):GetComponent("UiAnimationDirector")
    local ended = false
    director:Play("absent", nil)
    director:Play("grow", function() ended = true end)
    -- Reverted: it shows the end value first and goes back.
    assertNear(find("Panel/Item0").transform.localScale.x, 2, 1e-4)
    waitUntil(function() return ended end)
    assertNear(find("Panel/Item0").transform.localScale.x, 1, 1e-4)
    director:Play("grow", nil)
    director:StopAll()
    assert(not staged("Panel").IsPlaying)
  )");
}

// The helper takes over the controller of the list: it turns off playing the target, the children
// and on start, and gives the controller the shown rows as its nodes. A refill is a pair of calls,
// OnLoopListInitBefore, which empties the nodes, and OnLoopListInit, which gathers the rows and
// may play.
TEST_F(UiAnimationTest, ListRefillsReplayTheAnimationOnTheShownRows) {
  // A list of 100 by 100 with rows of 80 by 20 and gaps of 10: it shows a few of them.
  Spawn(R"({"name": "List", "rect": {"sizeDelta": [100, 100]},
    "components": [{"type": "Image"}, {"type": "RectMask"},
      {"type": "ScrollRect", "content": "Content", "movementType": "Clamped"},
      {"type": "LuaportLoopListView", "mItemBlueprintDataList": [{"itemBlueprint": "Row", "padding": 10}]},
      {"type": "UiTweenkitController", "_interval": 0, "_animations": [{"type": "UiTweenkit",
        "mData": {"_uiTweenType": "FadeTo", "_endAlpha": 0.5, "_duration": 0.2}}]},
      {"type": "UiAnimationHelperForLoopList", "_animation": ".", "_listView": ".",
       "_isPlayOnLoopListRefresh": false}],
    "children": [{"name": "Content", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 0], "sizeDelta": [0, 0]}},
      {"name": "Row", "rect": {"sizeDelta": [80, 20]}, "components": [{"type": "Image"}]}]})",
        StageNode::Find("Launcher/Canvas")->GetTransform());
  // This helper names neither an animation nor a list. The error is there after the spawn alone,
  // before any script runs.
  AddPanel("Broken", 0, R"({"type": "UiAnimationHelperForLoopList"})");
  ExpectError("LoopList支持管理器，配置错误 Broken");
  // A row and its gap take 30 of the 100 units, so about four of the 20 rows fit; the script only
  // asks for more than none and fewer than all. The first OnLoopListInit finds no rows and must
  // leave `mIsPlayed` false, or the first real fill would not play. A call to `helper:Play()`
  // works at any later time, whatever the flag says.
  RunLua(R"(
    local node = find("Launcher/Canvas/List")
    local helper = node:GetComponent("UiAnimationHelperForLoopList")
    local list = node:GetComponent("LuaportLoopListView")
    local animation = staged("Launcher/Canvas/List")
    assert(not animation._isTargetPlay and not animation._isChildPlay and not animation._isPlayOnStart)
    list:Bind({AddItem = function() end, RemoveItem = function() end})
    helper:OnLoopListInit({})
    assert(not helper.mIsPlayed)

    helper:OnLoopListInitBefore({})
    list:InitListView(20, false, nil, nil)
    helper:OnLoopListInit({})
    assert(helper.mIsPlayed and animation.IsPlaying)
    local shown = list.ShownItemCount
    assert(shown > 0 and shown < 20, "some rows are shown: " .. shown)
    assertEqual(#animation.mNodes, shown)
    waitUntil(function() return not animation.IsPlaying end)
    local row = list:GetShownItemByIndex(0).node
    assertNear(row:GetComponent("CanvasGroup").alpha, 0.5, 1e-4)

    -- Only the first refill that shows rows plays.
    helper:OnLoopListInitBefore({})
    assertEqual(#animation.mNodes, 0)
    helper:OnLoopListInit({})
    assert(not animation.IsPlaying)
    helper:Play()
    assert(animation.IsPlaying)
  )");
}

// Runs each of the 14 kinds forward and reverted, 28 plays in all, and compares one number for
// each play.
TEST_F(UiAnimationTest, EachTweenKindReachesItsValueAndRevertsComeBack) {
  // The panel has no children, so the tweens act on Box itself, which therefore carries the Image
  // and the CanvasGroup that they change. The list of tweens is left out, because the script sets
  // a new one before each play.
  AddPanel("Box", 0, R"({"type": "Image", "color": "#808080", "fillAmount": 0.5},
    {"type": "CanvasGroup", "alpha": 0.5},
    {"type": "UiTweenkitController", "_isPlayOnStart": false, "_interval": 0})");
  // A row such as {"LocalMoveBy", "move", 5, 10, 15, 15} starts at x = 5 and ends on 15; reverted,
  // it shows 15 at once and ends on 5 again. All six properties are reset before each play, so no
  // kind sees what the one before it left. For rotations x and y of the end vector are 0, since a
  // turn about several axes would make the z angle hard to compare.
  RunLua(R"(
    local S = Host.Stagehost
    local box = find("Box")
    local controller, rect = staged("Box"), box.transform
    local image, group = box:GetComponent("Image"), box:GetComponent("CanvasGroup")
    local reads = {
      move = function() return rect.localPosition.x end,
      scale = function() return rect.localScale.x end,
      rotate = function() return rect.localEulerAngles.z end,
      tint = function() return image.color.r end,
      fade = function() return group.alpha end,
      fill = function() return image.fillAmount end,
    }
    -- kind, what it reads, start, end value, the value it ends on, and the value a revert shows first.
    for _, case in ipairs {
      {"LocalMoveTo", "move", 0, 10, 10, 10}, {"LocalMoveBy", "move", 5, 10, 15, 15},
      {"LocalScaleTo", "scale", 1, 2, 2, 2}, {"LocalScaleBy", "scale", 1, 2, 3, 3},
      {"LocalRotateTo", "rotate", 0, 90, 90, 90}, {"LocalRotateBy", "rotate", 10, 30, 40, 40},
      {"TintTo", "tint", 0.5, 0, 0, 0}, {"TintBy", "tint", 0.5, 0.25, 0.75, 0.75},
      {"FadeTo", "fade", 0.5, 1, 1, 1}, {"FadeBy", "fade", 0.5, -0.25, 0.25, 0.25},
      {"JumpTo", "move", 0, 10, 10, 10}, {"JumpBy", "move", 5, 5, 10, 10},
      {"FillAmountTo", "fill", 0.5, 1, 1, 1}, {"FillAmountBy", "fill", 0.5, 0.25, 0.75, 0.75},
    } do
      for _, revert in ipairs {false, true} do
        local kind, read, from, to, ends, first = table.unpack(case)
        rect.localPosition = S.Vector3(read == "move" and from or 0, 0, 0)
        rect.localScale = S.Vector3(read == "scale" and from or 1, 1, 1)
        rect.localEulerAngles = S.Vector3(0, 0, read == "rotate" and from or 0)
        image.color = S.Color(read == "tint" and from or 0.5, 0.5, 0.5, 1)
        group.alpha = read == "fade" and from or 0.5
        image.fillAmount = read == "fill" and from or 0.5
        local data = Host.UiAnimation.UiTweenkitData()
        data._uiTweenType = Host.UiAnimation.UiTweenkitType[kind]
        data._duration, data._isRevert, data._jumpPower, data._numJumps = 0.2, revert, 3, 1
        local flat = read == "rotate" and 0 or to
        data._endVector3 = S.Vector3(flat, flat, to)
        data._endColor = S.Color(to, to, to, 0)
        data._endAlpha, data._endFillAmount = to, to
        local kit = Host.UiAnimation.UiTweenkit()
        kit.mData = data
        controller._animations = {kit}
        controller:Play()
        if revert then assertNear(reads[read](), first, 1e-3) end
        waitUntil(function() return not controller.IsPlaying end)
        local shown = reads[read]()
        assert(math.abs(shown - (revert and from or ends)) < 1e-3,
               kind .. (revert and " reverted" or "") .. " ends on " .. shown)
      end
    end
  )");
}

TEST_F(UiAnimationTest, NodesOffTheScreenCanBeLeftOut) {
  // Item1 is moved far to the left before Play, because the nodes are picked within that call.
  // Only Item0 is then in the list, read before any frame has passed.
  AddPanel("Panel", 2, R"({"type": "UiTweenkitController", "_isTargetPlay": false,
    "_isChildPlay": true, "_interval": 0, "_isPlayOnStart": false, "_ignoreScreenOut": true,
    "_animations": [{"type": "UiTweenkit", "mData": {"_uiTweenType": "FadeTo", "_duration": 0.1}}]})");
  RunLua(R"(
    find("Panel/Item1").transform.position = Host.Stagehost.Vector3(-5000, 0, 0)
    local panel = staged("Panel")
    panel:Play()
    assertEqual(#panel.mNodes, 1)
    assertEqual(panel.mNodes[1].node.name, "Item0")
  )");
}

TEST_F(UiAnimationTest, TwoClipsOfOneNameAreAnError) {
  // Neither clip names an animation, so the repeated name is the only thing tested here, and the
  // error comes from the spawn without a Play.
  AddPanel("Panel", 0,
           R"({"type": "UiAnimationDirector", "_clips": [{"name": "a"}, {"name": "a"}]})");
  ExpectError("same key");
}

}  // namespace
}  // namespace ostrel::presentation
