/*
 * Plays picture and texture clips on image targets and compares the frames written with the ones
 * expected. AddHero builds an animation with all the clips and records each frame index that
 * OnFrameSync reports; take() returns that record and clears it. Play writes the first frame at
 * once and each later frame of the engine may write the next, so a test that waits n frames
 * expects up to n + 1 entries. The AnimationManager spawned by the fixture must exist for that
 * stepping.
 */
#include "kit/canvas_test.h"
#include "presentation/sprite/animation_2d.h"

namespace ostrel::presentation {
namespace {

using kit::IsColor;
using sprite::Animation2D;

/// Frames last a tenth of a second, and clips run at 10 frames a second, so each frame shows the
/// next picture. "Strip.png" holds four pictures of 10 by 10: red, green, blue and white.
class SpriteTest : public kit::CanvasTest {
 protected:
  // A tenth of a second matches the 10 FPS of the clips, so at speed 1 one wait is one picture.
  SpriteTest() { settings.frameTime = 0.1; }

  void SetUp() override {
    CanvasTest::SetUp();
    const auto strip = New<Texture2D>(40, 10);
    const Color colors[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    for (int x = 0; x < 40; ++x) {
      for (int y = 0; y < 10; ++y) strip->SetPixel(x, y, colors[x / 10]);
    }
    WriteResource("Strip.png", strip->EncodeToPNG());
    // Point filtering keeps neighbouring pictures from blending at their borders, as the tests
    // compare exact colours.
    WriteResource("Strip.png.import", R"({"filterMode": "Point", "sprites": [
      {"name": "f0", "rect": [0, 0, 10, 10]}, {"name": "f1", "rect": [10, 0, 10, 10]},
      {"name": "f2", "rect": [20, 0, 10, 10]}, {"name": "f3", "rect": [30, 0, 10, 10]}]})");
    // The three clips differ only in their wrap mode. Their events are listed out of index order,
    // and two share index 2, so the tests also show that both are fired in the order of the list.
    for (const char* mode : {"Clamp", "Reverse", "PingPong"}) {
      WriteResource(fmt::format("{}.asset", mode),
                    fmt::format(R"({{"type": "SpriteClipData", "FPS": 10, "WrapMode": "{}",
        "Frames": ["Strip.png#f0", "Strip.png#f1", "Strip.png#f2", "Strip.png#f3"],
        "Events": [{{"Index": 2, "Name": "two"}}, {{"Index": 1, "Name": "one"}},
                   {{"Index": 2, "Name": "two again", "ParamString": "x"}}]}})",
                                mode));
    }
    // In these frames Tiling gives the corner of the part shown and Offset its size: x 0.5 with
    // width 0.25 is the blue picture, and 0.75 the white one.
    WriteResource("Tiles.asset", R"({"type": "UVClipData", "FPS": 10, "Texture": "Strip.png",
      "Frames": [{"Tiling": [0.5, 0], "Offset": [0.25, 1]}, {"Tiling": [0.75, 0], "Offset": [0.25, 1]}]})");
    WriteResource("Both.asset",
                  R"({"type": "ClipPackage", "clips": ["Clamp.asset", "Tiles.asset"]})");
    Spawn(R"({"name": "Animations", "components": [{"type": "AnimationManager"}]})");
  }

  /// "Hero" has an image at (20, 20) and an animation of it with every clip.
  void AddHero(std::string_view image = "Image") {
    // The target ".#Image" names a component on the same node. The clips of the list come before
    // those of the package, so index 0 is Reverse.
    Add("Hero", {20, 20, 10, 10},
        fmt::format(R"({{"$type": "{}"}}, {{"type": "Animation2D", "target": ".#{}",
          "animations": ["Reverse.asset", "PingPong.asset"], "packages": ["Both.asset"]}})",
                    image, image));
    RunLua(R"(
      hero = Host.Stagehost.StageNode.Find("Hero"):GetComponent("Animation2D")
      shown = {}
      hero.OnFrameSync:Add(function(clip, frame) shown[#shown + 1] = frame end)
      function take() local list = table.concat(shown, " "); shown = {}; return list end
    )");
  }
};

TEST_F(SpriteTest, WrapModesShowTheirFramesAndEnd) {
  AddHero();
  // Clamp writes frame 0 in Play and 1, 2, 3 in the next three waits; one more step ends it.
  // PingPong does not repeat its turning frames, so four pictures make seven writes. LoopMode
  // belongs to the clip and outlives a Play, which is why it is set back each time. At speed 0.5
  // four waits count as 0.2 seconds, or two more frames.
  RunLua(R"(
    assertEqual(hero.Count, 4)
    for _, case in ipairs {{"Clamp", 5, "0 1 2 3"}, {"Reverse", 5, "3 2 1 0"},
                           {"PingPong", 8, "0 1 2 3 2 1 0"}} do
      hero:Play(case[1])
      wait(case[2])
      assertEqual(take(), case[3])
      assert(not hero.IsPlaying, case[1])
    end
    -- A clip ends with its last frame still on the target.
    assertEqual(hero.lastSetFrameIndex, -1)

    hero:Get("Clamp").LoopMode = true
    hero:Play("Clamp")
    wait(6)
    assertEqual(take(), "0 1 2 3 0 1 2")
    hero:Get("Clamp").LoopMode = false

    hero:Play("PingPong")
    hero:Get("PingPong").LoopMode = true
    wait(8)
    assertEqual(take(), "0 1 2 3 2 1 0 1 2")
    hero:Stop()
    hero:Get("PingPong").LoopMode = false

    -- Speed scales the time that a frame takes; at 0 nothing moves.
    hero.Speed = 0.5
    hero:Play("Clamp")
    wait(4)
    assertEqual(take(), "0 1 2")
    hero.Speed = 0
    wait(3)
    assertEqual(take(), "")
    hero.Speed = 1
  )");
}

TEST_F(SpriteTest, ThePictureFollowsTheFrames) {
  AddHero();
  EXPECT_EQ(Draw().Count(IsColor("#FF0000")), 0);
  RunLua("hero:Play('Clamp')");
  // Play has already written red, and Draw runs a frame of its own before the picture is taken, so
  // green is seen first and blue by the next Draw.
  EXPECT_THAT(Draw().At(20, 20), IsColor("#00FF00"));
  EXPECT_THAT(Draw().At(20, 20), IsColor("#0000FF"));
  RunLua("wait(5)");
  // The clip has ended by now, and its last picture stays on the image.
  EXPECT_THAT(Draw().At(20, 20), IsColor("#FFFFFF"));

  // A paused clip keeps its frame; a new flip writes it again at once, mirrored.
  RunLua(R"(
    take()
    hero:Play("Reverse")
    hero:Pause()
    assert(hero.IsPaused)
    wait(3)
    assertEqual(take(), "3")
    hero.Flip = Host.SuperAnimation2D.FilpDirection.Horizontal
    assertEqual(take(), "")
    assertNear(hero.transform.localEulerAngles.y, 180, 0.01)
    hero.IsPaused = false
    wait(1)
    assertEqual(take(), "2")
  )");
}

TEST_F(SpriteTest, TextureClipsMoveTheRawImage) {
  AddHero("RawImage");
  RunLua(R"(
    hero:Play("Tiles")
    local raw = hero.target
    assertNear(raw.uvRect.x, 0.5, 1e-6)
    assertNear(raw.uvRect.width, 0.25, 1e-6)
    wait(1)
    assertNear(raw.uvRect.x, 0.75, 1e-6)
    -- The raw image is as large as the frame, whatever AdjustBorder says.
    assertNear(hero.transform.sizeDelta.x, math.abs(0.25 - 0.75) * 40, 1e-4)
  )");
  // The second frame starts at 0.75 of the strip, where the white picture begins.
  EXPECT_THAT(Draw().At(20, 20), IsColor("#FFFFFF"));
}

TEST_F(SpriteTest, TextureClipsMoveTheImagesOwnMaterial) {
  AddHero();
  // The two frames begin at 0.25 and 0.5 of the strip, which are green and blue.
  WriteResource("Greens.asset", R"({"type": "UVClipData", "FPS": 10, "Texture": "Strip.png",
    "Frames": [{"Tiling": [0.25, 0], "Offset": [0.25, 1]}, {"Tiling": [0.5, 0], "Offset": [0.25, 1]}]})");
  // An image has no uvRect to move, so the clip has to change its material. If the shared one were
  // changed, each image using it would shift as well.
  RunLua(R"(
    hero:AddClip(Host.Stagehost.Resources.Load("Greens.asset"))
    hero:Play("Greens")
    -- The image has a copy of the material, so that the others stay as they are.
    assert(hero.target.material ~= Host.Stagehost.StageNode("Other"):AddComponent("Image").material)
  )");
  const kit::Picture picture = Draw();
  // Play wrote the green frame, and the frame run by Draw moved on to the blue one.
  EXPECT_THAT(picture.At(20, 20), IsColor("#0000FF"));
}

TEST_F(SpriteTest, EventsFireOncePerWriteEvenWhenHandlersWriteFrames) {
  AddHero();
  // Frame 1 fires "one". Frame 2 fires "two", whose handler writes frame 1 and so fires "one"
  // again before the outer write goes on to "two again" with its parameter "x". The second handler
  // fails on each write, and its error is logged without holding up the events.
  RunLua(R"(
    local fired = {}
    hero.OnEvent:Add(function(event)
      fired[#fired + 1] = event.Name .. event.ParamString
      -- A nested write fires its own events, and the outer one goes on with the rest of its own.
      if event.Name == "two" then hero.CurrentFrameIndex = 1 end
    end)
    hero.OnFrameSync:Add(function() error("a broken handler") end)
    hero:Play("Clamp")
    wait(2)
    assertEqual(table.concat(fired, ","), "one,two,one,two againx")
  )");
  ExpectError("a broken handler");
}

TEST_F(SpriteTest, PingPongTurnsFromItsLastFrame) {
  AddHero();
  WriteResource("One.asset", R"({"type": "SpriteClipData", "FPS": 10, "WrapMode": "PingPong",
    "LoopMode": true, "Frames": ["Strip.png#f1"]})");
  // Setting frame 3 by hand puts the clip on its turning point, so it must go on with 2 and not
  // step past the end. A clip of a single frame has nowhere to turn: looping, it writes frame 0 in
  // each step and goes on playing.
  RunLua(R"(
    hero:Play("PingPong")
    hero.CurrentFrameIndex = 3
    wait(5)
    assertEqual(take(), "0 3 2 1 0")
    assert(not hero.IsPlaying)

    hero:AddClip(Host.Stagehost.Resources.Load("One.asset"))
    hero:Play("One")
    wait(4)
    assertEqual(take(), "0 0 0 0 0")
    assert(hero.IsPlaying)
  )");
}

TEST_F(SpriteTest, AFrameIndexAtTheEndsOfAnIntEndsTheClipOrTurnsIt) {
  AddHero();
  // Adding one to the largest int, or taking one from the smallest, would overflow, so the bounds
  // have to be checked before the step. Clamp is past its end and stops. PingPong on its way up
  // turns and goes on with 2, the frame before the last; on its way down it is past its beginning
  // and stops.
  RunLua(R"(
    hero:Play("Clamp")
    hero.CurrentFrameIndex = 0x7FFFFFFF
    wait(2)
    assertEqual(take(), "0 2147483647")
    assert(not hero.IsPlaying)

    hero:Play("PingPong")
    hero.CurrentFrameIndex = 0x7FFFFFFF
    wait(5)
    assertEqual(take(), "0 2147483647 2 1 0")

    hero:Play("PingPong")
    hero.CurrentFrameIndex = 3
    wait(1)
    hero.CurrentFrameIndex = -0x80000000
    wait(2)
    assertEqual(take(), "0 3 2 -2147483648")
    assert(not hero.IsPlaying)
  )");
}

TEST_F(SpriteTest, AHandlerMayDestroyItsOwnAnimationInAStep) {
  AddHero();
  // A second animation that is already playing gives the manager another entry, which disappears
  // during the same step.
  Add("Other", {60, 20, 10, 10}, R"({"type": "Image"}, {"type": "Animation2D", "target": ".#Image",
    "animation": "Clamp.asset", "autoPlay": true})");
  // The first event comes with frame 1, while the manager is in the middle of its step. Both nodes
  // go at once, so its list shrinks as it is being walked, and it must not touch either animation
  // afterwards.
  RunLua(R"(
    hero.OnEvent:Add(function(event)
      Host.Stagehost.StageObject.DestroyImmediate(hero.node)
      Host.Stagehost.StageObject.DestroyImmediate(Host.Stagehost.StageNode.Find("Other"))
    end)
    hero:Play("Clamp")
    wait(3)
    assertEqual(Host.Stagehost.StageNode.Find("Canvas/Hero"), nil)
    assertEqual(Host.SuperAnimation2D.AnimationManager.Instance.AnimationCount, 0)
  )");
}

// A target may be the animation itself or one that targets it back; neither keeps them alive.
TEST_F(SpriteTest, AnimationsThatTargetThemselvesOrEachOtherAreFreed) {
  // Weak references only, since strong ones held here would keep the animations alive and spoil
  // the check.
  std::vector<Weak<Animation2D>> watched;
  std::vector<Weak<StageNode>> nodes;
  for (const char* name : {"A", "B", "Self"}) {
    nodes.push_back(
        Spawn(fmt::format(R"({{"name": "{}", "components": [{{"type": "Animation2D"}}]}})", name)));
    watched.push_back(nodes.back()->GetComponent<Animation2D>());
  }
  // A and B form a ring and the third points at itself. If a target were held strongly, none of
  // the three could be freed.
  watched[0]->target = watched[1].Lock();
  watched[1]->target = watched[0].Lock();
  watched[2]->target = watched[2].Lock();
  for (const Weak<StageNode>& node : nodes) StageObject::Destroy(node);
  // Destroy takes effect later than the call, so frames have to pass before the references are
  // checked.
  Step(2);
  for (const Weak<Animation2D>& animation : watched) EXPECT_TRUE(animation.Lock().IsEmpty());
}

TEST_F(SpriteTest, ClipListsAndPackages) {
  AddHero();
  // An unknown name is only logged, but a nil clip raises an error. Removing the clip that is
  // playing stops it, as does ClearAll. The package takes Clamp and Tiles with it, which leaves 3
  // - 2 = 1 clip. The packages list counts from 1 as in Lua, while Get counts from 0.
  RunLua(R"(
    hero:Play("Missing")
    hero:Play("PingPong")
    hero:RemoveClip("PingPong")
    assert(not hero.IsPlaying)
    assertEqual(hero.Count, 3)
    hero:RemovePackage(hero.packages[1])
    assertEqual(hero.Count, 1)
    assertEqual(hero:Get(0).name, "Reverse")
    hero:Play("Reverse")
    hero:ClearAll()
    assert(not hero.IsPlaying)
    assertEqual(hero.Count, 0)
    assertEqual(#hero.packages, 0)
    assertError(function() hero:Play(nil) end, "clipData")
  )");
  ExpectError("未找到动画:Missing");
}

TEST_F(SpriteTest, ASubclassOfTheImageHasNoSyncerButStillSteps) {
  AddHero("OstrelImage");
  // The syncer is looked up by the exact type, so a subclass finds none and the picture is not
  // written. The frames still advance and are still reported.
  RunLua(R"(
    hero:Play("Clamp")
    wait(2)
    assertEqual(take(), "0 1 2")
  )");
  ExpectError("未找到属性同步器，类型为:OstrelImage");
}

TEST_F(SpriteTest, RandomFirstFramesAndSpriteRenderers) {
  // The sliced draw mode gives the renderer a size of its own, which AdjustBorder then sets from
  // the picture: 10 pixels make 0.1 units.
  Spawn(R"({"name": "Walker", "components": [{"type": "SpriteRenderer", "drawMode": "Sliced"},
    {"type": "Animation2D", "target": ".#SpriteRenderer", "AdjustBorder": true, "autoPlay": true,
     "flip": "Both", "animation": "Clamp.asset"},
    {"type": "RandomPlayFirstFrameAnim2D", "animation2D": "."}]})");
  // Play picks its start at once, so the index can be read without a wait. Both ends, 0 and 3,
  // must turn up and 4 must not. If the four frames are equally likely, 40 plays miss a given one
  // with a chance of 0.75 to the power of 40, about 1 in 100000.
  RunLua(R"(
    local node = Host.Stagehost.StageNode.Find("Walker")
    local walker = node:GetComponent("Animation2D")
    local renderer = node:GetComponent("SpriteRenderer")
    wait(1)
    -- It started by itself; a random start on the last frame may have ended it since.
    assert(renderer.sprite)
    assert(renderer.flipX and renderer.flipY)
    assertNear(renderer.size.x, 0.1, 1e-6)
    local starts = {}
    for i = 1, 40 do
      walker:Play("Clamp")
      starts[walker.CurrentFrameIndex] = true
    end
    assert(starts[0] and starts[3] and not starts[4], "random starts")
  )");
}

}  // namespace
}  // namespace ostrel::presentation
