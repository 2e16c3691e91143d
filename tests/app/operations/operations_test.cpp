#include "engine/input/input.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "kit/launcher_test.h"

namespace ostrel::app {
namespace {

class OperationsTest : public kit::LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    Launch();
    Step();
    RunLua(R"(
      S, UiUtils = Host.Stagehost, Host.OstrelKit.UiUtils
      canvas = S.StageNode.Find("Canvas")
      function rect(parent, width, height)
        local node = S.StageNode("Rect", parent.transform)
        node:AddComponent(S.RectTransform):SetSizeDelta(width or 100, height or 100)
        return node
      end
      function expect(values, ...)
        for i, value in ipairs(values) do assertNear(select(i, ...), value, 1e-2) end
      end
    )");
  }
};

TEST_F(OperationsTest, NodesComponentsAndTransformsShareOneFamily) {
  RunLua(R"(
    local node = rect(canvas)
    for _, it in ipairs{node, node.transform, node:AddComponent(S.Image)} do
      it:SetLocalPosition(2, 4, 6)
      it:SetLocalPositionTo(0, 0, 0, 0.5)
      it:RectTransformlocalPositionAdd(3, 4)
      expect({4, 6, 3}, it:GetLocalPosition())
      expect({644, 366}, it:GetPosition())
      assert(it:RectangleContainsScreenPoint(690, 366))
      assert(not it:RectangleContainsScreenPoint(S.Vector2(700, 366)))
      expect({6, -6}, select(2, it:ScreenPointToLocalPointInRectangle(650, 360)))
    end

    local done
    node:DoAnchorMoveX(104, 1, function() done = true end)
    wait(30)
    expect({54, 6}, node:GetAnchoredPosition())
    node.transform:DoScale(S.Vector3.zero, 1):Kill(true)
    waitUntil(function() return done end)

    local plain = S.StageNode()
    assertError(function() plain:SetAnchoredPosition(1, 1) end, "RectTransform")
    assertError(function() plain:SetLayer("Nope") end, "can not set layer Nope -1 out of range [0-31]")
    assertError(function() plain:SetRenderingLayerIndex(0) end, "index can not less than 0")
    assertEqual(plain.DoRotate, nil)
    node:GetComponent(S.Image):DestroyThis(0)
    wait()
    assert(UiUtils.IsDestroy(node) and UiUtils.IsDestroy(nil))
    node:SetDepth(1)
  )");
}

TEST_F(OperationsTest, ADepthIsSetAndUndone) {
  RunLua(R"(
    local outer = rect(canvas)
    local panel = rect(outer)
    local inner = rect(panel)
    outer:AddComponent(Host.UiDepth).LocalDepth = 100
    local order, depth = inner:AddComponent(S.Canvas), inner:AddComponent(Host.UiDepth)
    depth.ControllMode = Host.UiDepth.Mode.Canvas
    depth.LocalDepth = 3
    assertEqual(order.sortingOrder, 103)
    assertError(function() outer:GetComponent(Host.UiDepth).Parent = depth end)

    panel:SetDepth(5)
    assertEqual(order.sortingOrder, 8)
    assertEqual(panel:GetComponent(S.Canvas).additionalShaderChannels, 17)
    panel:ResetDepth(); panel:ResetDepth()
    assert(not panel:GetComponent(S.Canvas) and not panel:GetComponent(Host.UiDepth))
    assertEqual(order.sortingOrder, 103)

    inner:SetDepth(7)
    assertEqual(order.sortingOrder, 7)
    inner:ResetDepth()
    assertEqual(order.sortingOrder, 103)
  )");
}

TEST_F(OperationsTest, ACanvasGetsItsSortingBackAndAGreyingIsAddedOnce) {
  RunLua(R"(
    local node = rect(canvas)
    local own = node:AddComponent(S.Canvas)
    own.additionalShaderChannels = 2
    node:SetDepth(5)
    assert(own.overrideSorting and own.additionalShaderChannels == 17)
    node:ResetDepth()
    assertEqual(own.overrideSorting, false)
    assertEqual(own.additionalShaderChannels, 2)

    node:UIEnable(true)
    node.transform:UIEnable(true)
    assertEqual(#node:GetComponents(Host.Gray), 1)
    node:UIEnable(false)
    wait()
    assertEqual(node:GetComponent(Host.Gray), nil)
    node:UIEnable(false)

    local moved, parent = rect(node), rect(canvas)
    moved.transform:SetAnchoredPosition(7, 8)
    moved.transform:SetParentAndScaleHide(parent.transform)
    expect({0, 0, 0}, moved:GetLocalScale())
    moved.transform:ScaleShow()
    assertEqual(moved.transform.parent, parent.transform)
    expect({1, 1, 1}, moved:GetLocalScale())
    expect({7, 8}, moved:GetAnchoredPosition())
    Host.OstrelKit.ComponentWrapExpend.SetSizeAndCenter(nil, 1, 2, 3, 4, 5, 6)
  )");
}

TEST_F(OperationsTest, ATipGoesBesideItsAnchorOrElseToTheOtherSide) {
  RunLua(R"(
    local anchor, tip = rect(canvas, 40, 20).transform, rect(canvas, 200, 100).transform
    -- The sum is made for a UI root that lies at the origin of its parent.
    local root = rect(canvas, 1280, 720)
    Host.OstrelLua.Launcher.Instance.uiRoot = root
    expect({0, 70}, UiUtils.GetTipsPoint(anchor, tip, 0, 1, 10))
    expect({130, 40}, UiUtils.GetTipsPoint(anchor, tip, 1, 1, 10))
    anchor:SetAnchoredPosition(600, 300)
    expect({530, 230}, UiUtils.GetTipsPoint(anchor, tip, 0, 1, 10))

    expect({-40, 0}, UiUtils.GetScreenToUIPoint(tip, 600, 360))
    tip:SetLocalScale(2, 2, 2)
    assert(anchor:LocalPointInOtherRectangle(tip, S.Vector3(4, 0, 0)) == S.Vector3(2, 0, 0))
    assertEqual(UiUtils.CreateImage(nil, nil).name, "OstrelImage")
  )");
}

TEST_F(OperationsTest, ThePointerPicksAColliderByItsTagOrItsName) {
  RunLua(R"(
    local box = S.StageNode("Box")
    box:AddComponent(S.BoxCollider).size = S.Vector3(10, 10, 1)
    box.tag = "Hero"
    box:SetPosition(0, 0, 10.5)
  )");
  InputFeed::MoveMouse({740, 460});
  Step();
  RunLua(R"(
    -- The box's near face lies at z = 10.
    local camera = S.StageNode.Find("SceneCamera"):GetComponent(S.Camera)
    local ray = camera:ScreenPointToRay(S.Vector2(740, 460))
    local at = ray.origin + ray.direction * ((10 - ray.origin.z) / ray.direction.z)
    assert(at.x > 0 and at.y > 0)
    for _, name in ipairs{"Hero", "Box"} do
      local hit, x, y = UiUtils.GetMouseToScenePoint(name)
      assert(hit, name)
      expect({at.x, at.y}, x, y)
    end
    local hit, x, y = UiUtils.GetMouseToScenePoint("Other")
    assertEqual(hit, false)
    expect({0, 0}, x, y)
  )");
}

TEST_F(OperationsTest, MaterialsAreFadedAndRemovedByName) {
  const auto renderer = StageNode::Create("Model")->AddComponent<MeshRenderer>();
  std::vector<Ref<Material>> materials;
  for (const char* name : {"Glow", "Glowing"}) {
    materials.push_back(New<Material>());
    materials.back()->SetName(name);
    materials.back()->SetColor("_Color", Color::White());
  }
  renderer->SetSharedMaterials(materials);
  RunLua(R"(
    local model = S.StageNode.Find("Model")
    model:TrytoRemoveMaterialByName("Glow")
    model:SetMaterialAlpha(0.5)
    model:SetRenderingLayerIndex(32)
  )");
  ASSERT_EQ(renderer->GetSharedMaterials().size(), 1u);
  EXPECT_EQ(renderer->GetMaterial()->GetColor("_Color").a, 0.5f);
  EXPECT_EQ(renderer->GetMaterial()->GetRenderQueue(), 3000);
  EXPECT_EQ(materials[1]->GetColor("_Color").a, 1);
  EXPECT_EQ(renderer->renderingLayerMask, 0x80000000u);
}

}  // namespace
}  // namespace ostrel::app
