/*
 * Runs the designer-made tweens and tween timelines on canvas nodes and plain transforms, and
 * checks the values they reach at known times. Nodes come from JSON, then a Lua script finds the
 * component, sets its callbacks, plays it and waits a number of frames. When a callback is set
 * matters: timeline entries and UiTween take theirs over when they are built or first played,
 * whereas OstrelTween also calls one set later. Many checks therefore depend on the order of
 * assigning, playing and waiting.
 */
#include "kit/canvas_test.h"

namespace ostrel::presentation {
namespace {

using kit::IsColor;

/// Frames last a tenth of a second.
class DesignerTweenTest : public kit::CanvasTest {
 protected:
  DesignerTweenTest() { settings.frameTime = 0.1; }

  // The Lua helpers are globals so that the scripts of later RunLua calls can use them. The
  // function x reads the anchored position, so it suits nodes with a rect.
  void SetUp() override {
    CanvasTest::SetUp();
    RunLua(R"(
      function find(path) return Host.Stagehost.StageNode.Find(path) end
      function x(path) return find(path).transform.anchoredPosition.x end
    )");
  }
};

// Entries (start, duration, loops): A (0, 1, 1), B (0.5, 1, 1), C (1, 0.5, 2), D (2, 1, 1). A, C
// and D share a sequence; B has one of its own, padded to the length of the timeline.
constexpr std::string_view kTimeline = R"({"name": "Panel", "components": [{"type": "UiAnimation",
  "tweens": [
    {"mId": "D", "mRect": "D", "startTime": 2, "mDuration": 1, "mNumLoops": 1, "mEndVector3": [10, 0, 0]},
    {"mId": "C", "mRect": "C", "startTime": 1, "mDuration": 0.5, "mNumLoops": 2, "mEndVector3": [10, 0, 0],
     "mLoopType": "Yoyo"},
    {"mId": "A", "mRect": "A", "startTime": 0, "mDuration": 1, "mNumLoops": 0, "mEndVector3": [10, 0, 0]},
    {"mId": "B", "mRect": "B", "startTime": 0.5, "mDuration": 1, "mNumLoops": 1, "mEndVector3": [10, 0, 0]}]}],
  "children": [{"name": "A", "rect": {}}, {"name": "B", "rect": {}}, {"name": "C", "rect": {}},
               {"name": "D", "rect": {}}]})";

// Entries are listed as D, C, A, B to show that building sorts them by start time. B starts at
// 0.5, while A still runs, and so needs a second sequence; C starts at 1, exactly when A ends, and
// fits into the first.
TEST_F(DesignerTweenTest, ATimelinePacksItsEntriesIntoSequences) {
  Spawn(kTimeline, canvas->GetTransform());
  // The first sequence ends at 3, when D does, and the loop count of 0 on A becomes 1. At 0.75 A
  // is at 7.5 and B, a quarter through, at 2.5. C passes 5 at 1.25 going out and at 1.75 coming
  // back. Time scale 2 makes each update 0.2. OnFinish was set after the build, so no entry
  // reports, but OnAllFinish does. After PlayAgain eleven frames finish A and not the whole
  // timeline, so the total stays 1.
  RunLua(R"(
    local timeline = find("Panel"):GetComponent("OstrelKit.UiAnimation")
    assertEqual(timeline.maxTime, 3)
    local sequences = timeline.mSequences
    assertEqual(#sequences, 2)
    assertEqual(sequences[1].endTime, 3)
    assertEqual(sequences[2].endTime, 1.5)
    assertEqual(timeline.tweens[1].mId, "A")
    assertEqual(timeline.tweens[1].mNumLoops, 1)

    -- Built sequences wait, paused.
    wait(3)
    assertEqual(x("Panel/A"), 0)

    timeline:Goto(0.75, false)
    near = function(a, b) assertNear(a, b, 1e-3) end
    near(x("Panel/A"), 7.5)
    near(x("Panel/B"), 2.5)
    near(x("Panel/C"), 0)
    timeline:Goto(1.25, false)
    near(x("Panel/C"), 5)
    timeline:Goto(1.75, false)
    near(x("Panel/C"), 5)
    timeline:Goto(2.5, false)
    near(x("Panel/D"), 5)

    -- Entry callbacks are fixed when the timeline is built, the whole-timeline ones are not.
    local ended, all = {}, 0
    timeline.OnFinish = function(id) ended[#ended + 1] = id end
    timeline.OnAllFinish = function() all = all + 1 end
    local updates = 0
    timeline.OnUpDate = function(dt) updates = updates + 1; near(dt, 0.2) end
    timeline:SetTimeScale(2)
    timeline:Goto(0, false)
    timeline:Play()
    waitUntil(function() return all == 1 end)
    assertEqual(#ended, 0)
    assert(updates > 0)
    near(x("Panel/D"), 10)

    -- Playing again puts every entry back first.
    timeline.OnUpDate = nil
    timeline:SetTimeScale(1)
    timeline:PlayAgain()
    near(x("Panel/D"), 0)
    near(x("Panel/A"), 0)
    wait(11)
    near(x("Panel/A"), 10)
    assertEqual(all, 1)
  )");
}

// The timeline's own loop count of 0 means endless, so its entries keep reporting and the whole
// never does.
TEST_F(DesignerTweenTest,
       EntriesReportWithTheCallbacksSetBeforeTheBuildAndEndlessTimelinesNeverEnd) {
  const Weak<StageNode> holder = Add("Holder", {0, 0, 100, 100}, "");
  // The holder is inactive while the timeline is spawned under it, which puts off the build until
  // SetActive(true). That leaves the script time to set OnFinish before the entries take it over.
  holder->SetActive(false);
  Spawn(R"({"name": "Jumper", "components": [{"type": "UiAnimation", "mNumLoops": 0, "tweens": [
    {"mId": "jump", "mUiTweenType": "DoJumpAnchorPos", "mRect": ".", "mDuration": 0.5, "mNumLoops": 1,
     "mJumpPower": 5, "mNumJumps": 1, "mEndVector3": [10, 0, 0]},
    {"mId": "move", "mUiTweenType": "DoAnchorPos", "mRect": "Child", "startTime": 0.2, "mDuration": 0.3,
     "mNumLoops": 1, "mEndVector3": [0, 30, 0]}]}],
    "rect": {}, "children": [{"name": "Child", "rect": {}}]})",
        holder->GetTransform());
  // Both entries end at 0.5: the jump lasts that long, and the move starts at 0.2 and takes 0.3.
  // Three frames in, the jump is in mid-air. After twelve, 1.2 seconds, two turns have reported
  // and the third is 0.2 in, just where the move starts, so the child is back at 0. An endless
  // timeline has to be ended with Kill.
  RunLua(R"(
    local holder = find("Canvas").transform:Find("Holder").node
    local timeline = holder.transform:Find("Jumper").node:GetComponent("OstrelKit.UiAnimation")
    local ended, all = {}, 0
    timeline.OnFinish = function(id) ended[#ended + 1] = id end
    timeline.OnAllFinish = function() all = all + 1 end
    holder:SetActive(true)
    assert(timeline.mBInit)
    local jumper = find("Canvas/Holder/Jumper").transform
    jumper.localPosition = Host.Stagehost.Vector3(0, 0, 0)
    timeline:Play()
    wait(3)
    assert(jumper.localPosition.y > 0.5, "in the air")
    -- Two turns of half a second, and a part of the third.
    wait(9)
    assertEqual(table.concat(ended, " "), "jump move jump move")
    -- Each turn starts over: the move has just begun again.
    assertNear(find("Canvas/Holder/Jumper/Child").transform.anchoredPosition.y, 0, 1e-3)
    assertEqual(all, 0)
    timeline:Kill()
  )");
}

// Sets OnFinish before the first play and OnRewind after it; PlayAgain rewinds the tween, yet the
// later callback stays silent.
TEST_F(DesignerTweenTest, UiTweensHookOnlyTheCallbacksSetAtTheirFirstPlay) {
  Add("Fader", {0, 0, 20, 20}, R"({"type": "Image", "color": "white"},
    {"type": "UiTween", "mUiTweenType": "DoFadeGraphic", "mGraphic": ".", "mEndAlpha": 0,
     "mDuration": 1, "mDelayPlay": 0.5})");
  // The delay of 0.5 comes before the fade of one second, so after ten frames alpha is about 0.5,
  // and after sixteen it is 0 and the tween has finished. PlayAgain restores alpha at once and
  // waits out the delay anew: three frames later it is still 1, and twelve more complete the
  // second run.
  RunLua(R"(
    local node = find("Fader")
    local tween, image = node:GetComponent("UiTween"), node:GetComponent("Image")
    local finished, rewound = 0, 0
    tween.OnFinish = function() finished = finished + 1 end
    tween:Pause()
    tween:Play()
    wait(10)
    assertNear(image.color.a, 0.5, 0.051)
    tween.OnRewind = function() rewound = rewound + 1 end
    wait(6)
    assertEqual(image.color.a, 0)
    assertEqual(finished, 1)
    -- Back to the start, with the delay ahead again.
    tween:PlayAgain()
    assertEqual(image.color.a, 1)
    wait(3)
    assertEqual(image.color.a, 1)
    wait(12)
    assertEqual(finished, 2)
    assertEqual(rewound, 0)
  )");
}

// Puts five tweens on one node, each driving a different property, and checks them both by value
// and in the drawn picture.
TEST_F(DesignerTweenTest, UiTweensOfEachKind) {
  // An all-white sprite leaves the image colour unchanged when the two are multiplied, so the
  // drawn pixels show the tween's colour exactly.
  const auto white = New<Texture2D>(4, 4);
  for (int i = 0; i < 16; ++i) white->SetPixel(i % 4, i / 4, {1, 1, 1});
  WriteResource("White.png", white->EncodeToPNG());
  Add("Box", {0, 0, 20, 20}, R"({"$type": "OstrelImage", "color": "white", "sprite": "White.png",
    "type": "Filled", "fillMethod": "Horizontal",
    "fillAmount": 1}, {"type": "CanvasGroup"},
    {"type": "UiTween", "mUiTweenType": "DoFillAmount", "mImage": ".", "mEndFillAmount": 0.5, "mDuration": 1},
    {"type": "UiTween", "mUiTweenType": "DoColor", "mGraphic": ".", "mEndColor": "red", "mDuration": 1},
    {"type": "UiTween", "mUiTweenType": "DoRotate", "mRect": ".", "mEndVector3": [0, 0, 350], "mDuration": 1},
    {"type": "UiTween", "mUiTweenType": "DoFadeCanvasGroup", "mCanvasGroup": ".", "mEndAlpha": 0.5, "mDuration": 1},
    {"type": "UiTween", "mUiTweenType": "DoScale", "mRect": ".", "mEndVector3": [2, 2, 2], "mDuration": 1,
     "mNumLoops": 2, "mLoopType": "Yoyo", "mAutoOnPlay": true})");
  // Before any tween runs the fill is complete, so the right half is white. The same pixel turns
  // black at the end.
  EXPECT_THAT(Draw().At(15, 5), IsColor("#FFFFFF"));
  // After 1.1 seconds the one-second tweens are done, while the scale, on its way back, is near
  // 1.9, which the tolerance of 0.21 allows. Ten more frames bring it to 1, so the box is drawn at
  // its own size below.
  RunLua(R"(
    local node = find("Box")
    for _, tween in ipairs(node:GetComponents("UiTween")) do tween:Play() end
    wait(11)
    local image = node:GetComponent("OstrelImage")
    assertNear(image.fillAmount, 0.5, 1e-4)
    assertEqual(image.color.g, 0)
    assertNear(node:GetComponent("CanvasGroup").alpha, 0.5, 1e-4)
    -- The short way round to 350 degrees is backwards.
    assertNear(node.transform.localEulerAngles.z, 350, 0.01)
    assertNear(node.transform.localScale.x, 2, 0.21)
    wait(10)
    assertNear(node.transform.localScale.x, 1, 1e-4)
  )");
  // Half filled, red at half the alpha, and turned back by ten degrees about its corner.
  const kit::Picture picture = Draw();
  // Full red at alpha 0.5 over black gives 0x80 in the red channel.
  EXPECT_THAT(picture.At(5, 5), IsColor("#800000"));
  // The fill covers the left 10 of the 20 units, so x = 15 shows the background.
  EXPECT_THAT(picture.At(15, 5), IsColor("#000000"));
}

// Changing the end value of a running tween replaces it, and the replaced one does not report a
// finish.
TEST_F(DesignerTweenTest, TransformTweensRebuildOnNewEndValues) {
  Spawn(R"({"name": "Mover", "components": [{"type": "OstrelTween", "mTf": ".", "mDuration": 1,
    "mEndVector3": [10, 0, 0]}]})");
  Spawn(R"({"name": "Plain", "components": [{"type": "OstrelTween", "mTf": ".",
    "mUiTweenType": "DoAnchorPos", "mEndVector3": [10, 0, 0]}]})");
  // At five frames x is about 5. The new end value (0, 20, 0) applies to all three axes, so x
  // returns to 0 while y goes to 20. Eleven frames cover a full second counted from the change,
  // and OnFinish has been called once. For the node without a rect, Play builds no tween and
  // leaves mTween nil.
  RunLua(R"(
    local mover = find("Mover"):GetComponent("OstrelTween")
    local finished = 0
    mover:Play()
    -- Set after the tween is built, and still called.
    mover.OnFinish = function() finished = finished + 1 end
    wait(5)
    local halfway = find("Mover").transform.localPosition.x
    assertNear(halfway, 5, 0.51)
    mover:SetEndValue(0, 20, 0)
    wait(11)
    assertEqual(finished, 1)
    assertNear(find("Mover").transform.localPosition.y, 20, 1e-4)
    assertNear(find("Mover").transform.localPosition.x, 0, 1e-4)
    mover.Duration = 4
    assertEqual(mover.Duration, 4)

    -- A plain transform has no anchored position to tween.
    local plain = find("Plain"):GetComponent("OstrelTween")
    plain:Play()
    assert(plain.mTween == nil)
  )");
}

// Drives one table of cases through freshly added components, so each kind starts from the same
// position and rotation.
TEST_F(DesignerTweenTest, TransformTweensOfEachKind) {
  // The parent stands at x = 100 so that local and world targets differ: a world x of 5 is a local
  // x of -95.
  Spawn(R"({"name": "Parent", "transform": {"localPosition": [100, 0, 0]},
    "children": [{"name": "Thing"}]})");
  // The anchored case needs a node with a rect, which Thing does not have.
  Add("Card", {0, 0, 10, 10}, "");
  // A rotation to 450 reads back as 90. The look-at target has the same x as Thing in the world,
  // 100, so forward points straight along z. The jump ends where it began, so the end value alone
  // would prove nothing; the check two frames in, halfway through 0.4 seconds, shows that it rose.
  // Each tween is destroyed before the next case so that no two of them drive the same node.
  RunLua(R"(
    local S = Host.Stagehost
    local thing, card = find("Parent/Thing"), find("Card")
    local kinds = Host.OstrelKit.TweenType
    -- kind, node, end value, what to read, the value it ends on.
    for _, case in ipairs {
      {"DoPos", thing, {5, 0, 0}, function(t) return t.localPosition.x end, 5},
      {"DoWorldPos", thing, {5, 0, 0}, function(t) return t.localPosition.x end, -95},
      {"DoAnchorPos", card, {7, 0, 0}, function(t) return t.anchoredPosition.x end, 7},
      {"DoScale", thing, {3, 3, 3}, function(t) return t.localScale.y end, 3},
      {"DoRotate", thing, {0, 0, 450}, function(t) return t.localEulerAngles.z end, 90},
      {"DoLookAt", thing, {100, 0, 10}, function(t) return t.forward.z end, 1},
      {"DoJumpPos", thing, {0, 0, 0}, function(t) return t.localPosition.y end, 0},
    } do
      local kind, node, to, read, ends = table.unpack(case)
      node.transform.localPosition = S.Vector3(0, 0, 0)
      node.transform.localRotation = S.Quaternion.identity
      local tween = node:AddComponent("OstrelTween")
      tween.mUiTweenType, tween.mTf, tween.mDuration = kinds[kind], node.transform, 0.4
      tween.mJumpPower, tween.mNumJumps = 4, 1
      tween.mEndVector3 = S.Vector3(to[1], to[2], to[3])
      local done = false
      tween.OnFinish = function() done = true end
      tween:Play()
      if kind == "DoJumpPos" then
        wait(2)
        assert(node.transform.localPosition.y > 1, "a jump goes up")
      end
      waitUntil(function() return done end)
      assertNear(read(node.transform), ends, 1e-3)
      S.StageObject.DestroyImmediate(tween)
    end
  )");
}

}  // namespace
}  // namespace ostrel::presentation
