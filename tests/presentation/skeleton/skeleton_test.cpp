/*
 * Poses a tiny two-bone skeleton and checks it through pixels, bone positions and the animation
 * names that its wrappers report. The fixture writes the picture and the skeleton data, and
 * SpawnWrapper builds a graphic with a wrapper and one bone follower, then publishes it to Lua
 * under its name. Later tests hang wrappers, bare graphics and plain nodes on the "hand" position,
 * which the follower provides, and check who hears about a new animation and what happens to those
 * let go.
 */
#include "kit/canvas_test.h"

namespace ostrel::presentation {
namespace {

using kit::IsColor;

/// "Arm" is a hand of 10 by 10 pixels, 30 from its root. "lift" turns it upwards in half a second.
class SkeletonTest : public kit::CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    const auto picture = New<Texture2D>(10, 10);
    for (int i = 0; i < 100; ++i) picture->SetPixel(i % 10, i / 10, {1, 0, 0});
    WriteResource("Hand.png", picture->EncodeToPNG());
    // With 10 pixels to a unit the hand is 3 units from the root in a scene. The curve of "hide"
    // sets picture -1, which shows nothing in the slot.
    WriteResource("Arm.asset", R"({"type": "SkeletonData", "pixelsPerUnit": 10,
      "bones": [{"name": "root"}, {"name": "hand", "parent": "root", "x": 30}],
      "slots": [{"name": "glove", "bone": "hand", "pictures": ["Hand.png"]}],
      "animations": [
        {"name": "lift", "curves": [["root", "rotation", [[0, 0], [0.5, 90]]]]},
        {"name": "hide", "curves": [["glove", "picture", [[0, -1]]]]}]})");
  }

  // The name becomes a global variable in Lua and the key for Find, so it must be a valid Lua
  // identifier and differ from the names of other nodes.
  void SpawnWrapper(std::string_view name) {
    Spawn(R"({"components": [{"type": "SkeletonGraphic", "skeletonData": "Arm.asset"},
        {"$type": "BonelaceSkeleton", "SkeletonGraphic": ".", "graphicFollowers": ["Grip"]}],
      "children": [{"name": "Grip", "components": [
        {"type": "BoneFollowerGraphic", "skeleton": "..", "boneName": "hand"}]}]})",
          canvas->GetTransform())
        ->SetName(name);
    RunLua(fmt::format(
        "{0} = Host.Stagehost.StageNode.Find('{0}'):GetComponent('BonelaceSkeleton')", name));
  }
};

TEST_F(SkeletonTest, PosesAndDrawsOnACanvas) {
  SpawnWrapper("Hero");
  // The root is drawn at (100, 50), so the hand is 30 to the right of it.
  EXPECT_THAT(Draw().At(130, 50), IsColor("#FF0000"));
  RunLua("Hero:PlayAnimation('hide', false)");
  EXPECT_EQ(Draw().Count(IsColor("#FF0000")), 0);
  // After the lift the hand would be at (0, 30); the scale of -1 mirrors it to -30. The 40 frames
  // outlast the half second of the clip, and without a loop it holds its last pose. An unknown
  // animation raises an error in the script.
  RunLua(R"(
    Hero:PlayAnimation("lift", false)
    Hero:SetScale(1, -1)
    wait(40)
    assertNear(Hero:GetBonePosTransform("hand").localPosition.y, -30, 0.01)
    assertError(function() Hero:PlayAnimation("fly", true) end, "no animation")
  )");
  // 30 below the root, as the mirrored pose demands: 50 - 30 = 20.
  EXPECT_THAT(Draw().At(100, 20), IsColor("#FF0000"));
}

TEST_F(SkeletonTest, DrawsInAScene) {
  // Size 5 shows 10 units over the 100 pixels of height, so a pixel of the skeleton stays a pixel
  // on the screen.
  Spawn(R"({"transform": {"localPosition": [0, 0, -10]},
    "components": [{"type": "Camera", "orthographic": true, "orthographicSize": 5}]})");
  Spawn(R"({"components": [
    {"type": "SkeletonAnimation", "skeletonData": "Arm.asset", "startingAnimation": "lift",
     "startingLoop": false}]})");
  Step(40);
  // The lifted hand is 3 units above the centre, and 50 + 30 = 80.
  EXPECT_THAT(Draw().At(100, 80), IsColor("#FF0000"));
}

TEST_F(SkeletonTest, ChildrenHangOnBonesAndFollowTheAnimation) {
  for (const char* name : {"Hero", "Sword", "Shield"}) SpawnWrapper(name);
  // An unknown bone gives false, while adding the same child again succeeds. Hero may not hang on
  // Sword, because Sword already hangs on Hero and the two would hold each other. A wrapper takes
  // the parent's animation when it is added and follows later changes; a bare graphic has "lift"
  // and keeps it when Hero goes on to "hide". Removing with false switches a child off, and
  // removing it again finds nothing. The final true destroys the rest, which shows only after a
  // wait.
  RunLua(R"(
    local plain, graphic = Host.Stagehost.StageNode("Gem"), Shield.SkeletonGraphic
    Hero:PlayAnimation("lift", true)
    assert(not Hero:AddChild("foot", Sword))
    assert(Hero:AddChild("hand", Sword) and Hero:AddChild("hand", Sword))
    assert(Hero:AddChild("hand", graphic) and Hero:AddChild("hand", plain))
    assertError(function() Sword:AddChild("hand", Hero) end, "itself")
    assertEqual(Sword.animName, "lift")

    Hero:PlayAnimation("hide", false)
    assertEqual(Sword.SkeletonState.animationName, "hide")
    assertEqual(graphic.AnimationState.animationName, "lift")

    assert(Hero:RemoveChild("hand", plain, false) and not Hero:RemoveChild("hand", plain, false))
    assert(not plain.activeSelf)
    assert(Hero:RemoveChild("hand", true))
    wait(2)
    assertEqual(Hero:GetBonePosTransform("hand").childCount, 0)
  )");
}

TEST_F(SkeletonTest, AWrapperWithoutASkeletonStillTellsItsChildren) {
  SpawnWrapper("Sword");
  // The graphic has no skeletonData, so it cannot play anything itself. The follower still names
  // "hand", which is what lets AddChild find a position.
  Spawn(R"({"name": "Bare", "components": [{"type": "SkeletonGraphic"},
      {"$type": "BonelaceSkeleton", "SkeletonGraphic": ".", "graphicFollowers": ["Grip"]}],
    "children": [{"name": "Grip", "components": [
      {"type": "BoneFollowerGraphic", "skeleton": "..", "boneName": "hand"}]}]})",
        canvas->GetTransform());
  Spawn(R"({"name": "Empty", "components": [{"type": "SkeletonGraphic"}]})",
        canvas->GetTransform());
  // The wrapper logs an error for its own missing data but still stores the name and passes it on,
  // so Sword plays "lift". The empty graphic is tried both as a direct argument and as a hanging
  // child, and in neither case may it gain an animation state.
  RunLua(R"(
    local bare = Host.Stagehost.StageNode.Find("Bare"):GetComponent("BonelaceSkeleton")
    local empty = Host.Stagehost.StageNode.Find("Empty"):GetComponent("SkeletonGraphic")
    assert(bare:AddChild("hand", Sword))
    bare:PlayAnimation("lift", true)
    assertEqual(bare.animName, "lift")
    assertEqual(Sword.SkeletonState.animationName, "lift")
    -- A skeleton without its data plays nothing, wherever it hangs.
    Sword:PlayAnimation(empty, "lift", true)
    assert(Sword:AddChild("hand", empty))
    Sword:PlayAnimation("hide", false)
    assertEqual(empty.AnimationState, nil)
  )");
  ExpectError("未设定bonelace骨骼动画器但是在设定骨骼动画lift");
}

TEST_F(SkeletonTest, TheFirstFollowerOfABoneMakesItsPosition) {
  // Both followers name the same bone, and the wrapper can keep one position for it.
  Spawn(
      R"({"name": "Twice", "components": [{"type": "SkeletonGraphic", "skeletonData": "Arm.asset"},
      {"$type": "BonelaceSkeleton", "SkeletonGraphic": ".", "graphicFollowers": ["A", "B"]}],
    "children": [
      {"name": "A", "components": [{"type": "BoneFollowerGraphic", "skeleton": "..", "boneName": "hand"}]},
      {"name": "B", "components": [{"type": "BoneFollowerGraphic", "skeleton": "..", "boneName": "hand"}]}]})",
      canvas->GetTransform());
  RunLua(R"(
    local twice = Host.Stagehost.StageNode.Find("Twice"):GetComponent("BonelaceSkeleton")
    assertEqual(twice.ValidCount, 1)
    assertEqual(twice:GetBonePosTransform("hand").node.name, "A")
  )");
  // Elements count from 0, so Element 1 is B, the one turned away.
  ExpectError("重复设定骨骼的跟随对象 [Element 1] -> hand");
}

TEST_F(SkeletonTest, AllChildrenOfAPositionCanBeLetGoWithoutDestroyingThem) {
  for (const char* name : {"Hero", "Sword"}) SpawnWrapper(name);
  // Without a child as argument, RemoveChild empties the whole position, and false keeps the nodes
  // alive but inactive and without a parent. The wrapper must also forget them: a later removal of
  // either one returns false.
  RunLua(R"(
    local plain = Host.Stagehost.StageNode("Gem")
    assert(Hero:AddChild("hand", Sword) and Hero:AddChild("hand", plain))
    assert(Hero:RemoveChild("hand", false))
    wait(1)
    assert(not plain.activeSelf and not Sword.node.activeSelf)
    assertEqual(plain.transform.parent, nil)
    assertEqual(Hero:GetBonePosTransform("hand").childCount, 0)
    -- Let go, so they are no longer there to remove.
    assert(not Hero:RemoveChild("hand", plain, false))
    assert(not Hero:RemoveChild("hand", Sword, false))
  )");
}

}  // namespace
}  // namespace ostrel::presentation
