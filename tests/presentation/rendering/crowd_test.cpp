/*
 * Draws crowds of one small square, set up by Lua or by an authored component, and counts white
 * pixels to learn where each instance landed and how large it is. The scripts only set a crowd up;
 * a Step draws it, so draw calls and pictures are read after one. The last test swaps in a bone
 * texture built here, whose two frames make the square 8 or 12 pixels high, and reads the
 * animation from that height.
 */
#include "engine/render/graphics.h"
#include "presentation/crowd/gpu_skinning.h"
#include "presentation/rendering/stage_fixture.h"

namespace ostrel::presentation {
namespace {

using CrowdTest = StageTest;

/// Two frames of two bones: in the second, bone 1 is 4 units higher.
Ref<Texture2D> BakedStretch() {
  constexpr float kRange = 8;
  auto texture = New<Texture2D>(12, 2);
  for (int i = 0; i < 12; ++i) {
    // Each of the 12 steps is one matrix row: i = 10 is frame 1, bone 1, row 1, whose last column
    // holds the 4 units of lift.
    const int frame = i / 6, bone = i / 3 % 2, row = i % 3;
    const Matrix4x4 pose = Matrix4x4::TRS({0, 4.0f * frame * bone, 0}, {}, Vector3::One());
    const auto bytes = [&](int shift) {
      const auto of = [&](int column) {
        // Maps -8..8 onto 0..65535 and keeps one byte of it: 4 becomes 0.75 * 65535, rounded to
        // 49151 or 0xBFFF, so 0xBF for shift 8 and 0xFF for shift 0. An entry outside the range
        // would not fit the 16 bits.
        return static_cast<uint8_t>(std::lround((pose(row, column) / kRange + 1) / 2 * 65535) >>
                                    shift);
      };
      return Color32{of(0), of(1), of(2), of(3)};
    };
    // High and low bytes sit in neighbouring texels, so the six matrix rows of a frame fill
    // exactly one texture row of 12.
    texture->EditPixels()[i * 2] = bytes(8);
    texture->EditPixels()[i * 2 + 1] = bytes(0);
  }
  texture->Apply();
  return texture;
}

TEST_F(CrowdTest, AScriptedCrowdIsOneDrawAndLooksTheSameWithoutInstancing) {
  // Converting twice must count once: x 10 becomes 0 under the node at 10, and 20 when the node
  // moves to 20. The rejected calls that follow must leave the three instances as they were, since
  // the pictures are taken after them.
  RunLua(R"(
    local S = Host.Stagehost
    local node = S.StageNode("Crowd")
    node.transform.position = S.Vector3(10, 0, 0)
    local mesh, material = S.Resources.Load("Square"), S.Material(S.Shader.Find("Skinning/Instanced"))
    material.enableInstancing = true
    local crowd = node:AddComponent(Host.GPUSkinAndInstancing)
    crowd:Init(4, mesh, material, S.StageNode("Ground").transform)
    crowd:SetShadow(mesh, material)
    crowd:Set(0, 10, 8, 0, 0, 0, 0, 0, 2, false)
    crowd:Set(1, S.Vector3(40, 8, 0), S.Vector3(0, 0, 0), 0, 0, false)
    crowd:Set(2, 100, 8, 0, 0, 0, 90, 0, 1, false)
    crowd:SetCount(3)
    crowd:ConvertPosWorldToLocal()
    crowd:ConvertPosWorldToLocal()
    node.transform.position = S.Vector3(20, 0, 0)
    assert(not pcall(crowd.SetCount, crowd, 5))
    assert(not pcall(crowd.Set, crowd, 4, 0, 0, 0, 0, 0, 0, 0, 0, true))
    assert(not pcall(crowd.Init, crowd, -1, mesh, material, node))
    assertError(function() crowd:SetCount(5) end, "a count of 5 is more than the 4 instances that Init made")
    assertError(function() crowd:SetCount(-1) end, "a count of -1 is negative")
    assertError(function() crowd:Init(2000000, mesh, material, node.transform) end,
                "a count of 2000000 is more than the 1000000 of the largest crowd")
  )");
  for (const bool instancing : {true, false}) {
    Graphics::SetSupportsInstancing(instancing);
    Step();
    const Picture picture = Picture::OfScreen();
    // One draw for the crowd and one for its shadow, or three instances times two without
    // instancing.
    EXPECT_EQ(Graphics::GetDrawCalls(), instancing ? 2 : 6);
    EXPECT_EQ(picture.Count(IsColor("#FFFFFF"), {20, 8, 16, 16}), 256);
    EXPECT_EQ(picture.Count(IsColor("#FFFFFF"), {50, 8, 16, 16}), 256) << "the scale carries over";
    // A quarter turn about z swings the square to the left of its origin at 110, so it covers x
    // 102 to 110.
    EXPECT_EQ(picture.Count(IsColor("#FFFFFF"), {102, 8, 8, 8}), 64);
    EXPECT_EQ(picture.Count(IsColor("#FFFFFF")), 256 + 256 + 64) << "shadows are seen edge-on";
  }
}

TEST_F(CrowdTest, TheFirstInstanceStartsFromTheNodesScaleInEveryFrame) {
  RunLua(R"(
    local S = Host.Stagehost
    local mesh, material = S.Resources.Load("Square"), S.Material(S.Shader.Find("Skinning/Instanced"))
    local crowd = S.StageNode("Crowd"):AddComponent(Host.GPUSkinAndInstancing)
    crowd:Init(2, mesh, material, S.StageNode("Ground").transform)
    crowd:Set(0, 0, 8, 0, 0, 0, 0, 0, 0, false)
    crowd:Set(1, 40, 8, 0, 0, 0, 0, 0, 2, false)
  )");
  for (int frame = 0; frame < 2; ++frame) {
    Step();
    // Scale 0 takes over the scale before it, and for the first instance that is the node's 1. If
    // the 2 of the last instance leaked into the next frame, frame 1 would count 256 + 256.
    EXPECT_EQ(Picture::OfScreen().Count(IsColor("#FFFFFF")), 64 + 256) << "frame " << frame;
  }
}

TEST_F(CrowdTest, AnAuthoredCrowdStepsItsFramesAndTheShaderPosesThem) {
  const auto crowd = Spawn(R"({"children": [
      {"name": "A"}, {"name": "B", "transform": {"localPosition": [20, 0, 0]}}],
    "components": [{"type": "GPUSkinInstanceRenderer", "m_Mesh": "Square.mesh", "FPS": 24,
      "m_Material": {"shader": "Shader/Skinning/Instanced.shader"}, "m_FrameRangeMax": 1,
      "m_List": [{"Trans": "A"}, {"Trans": "B", "speed": 0, "frameOffset": 1}]}]})")
                         ->GetComponent<GPUSkinInstanceRenderer>();
  crowd->m_Material->SetTexture("_BoneTex", BakedStretch());
  std::vector<int> heights;
  for (int frame = 0; frame < 6; ++frame) {
    Step();
    heights.push_back(Picture::OfScreen().Count(IsColor("#FFFFFF"), {4, 0, 1, 64}));
  }
  // Steps of a sixtieth of a second advance 0.4 of a frame each at 24 FPS: 0.4, 0.8, 1.2, 1.6,
  // 2.0, 2.4. The fifth lies on the edge between two frames, where rounding decides, so any height
  // passes.
  EXPECT_THAT(heights, testing::ElementsAre(8, 8, 12, 12, testing::_, 8));
  // Speed 0 holds B on its offset, frame 1, where the raised top edge makes it 12 high.
  EXPECT_EQ(Picture::OfScreen().Count(IsColor("#FFFFFF"), {24, 0, 1, 64}), 12);

  // An endless rate and a list entry whose node is gone must both survive the next Step.
  crowd->FPS = INFINITY;
  StageObject::DestroyImmediate(StageNode::Find("B"));
  Step();
  EXPECT_EQ(Picture::OfScreen().Count(IsColor("#FFFFFF"), {24, 0, 1, 64}), 0);
}

}  // namespace
}  // namespace ostrel::presentation
