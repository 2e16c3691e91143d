/*
 * Checks that depths add up along a tree of nodes and end up as the sorting orders of its canvas
 * and sprites. Every test spawns the same three-level tree anew, with Lua globals for its depth
 * nodes, then changes a depth, a root flag or a parent and reads the orders back. The last test
 * sets depths from C++ instead, on a canvas with a depth node and on one without.
 */
#include "ui/depth/ui_depth.h"

#include "engine/canvas/canvas.h"
#include "engine/render/renderer.h"
#include "kit/engine_test.h"

namespace ostrel::ui {
namespace {

/// A root of 100 with a canvas, a node of 10 under it, and one of 3 under that; each of the two
/// lower ones drives the sprite below it.
constexpr std::string_view kTree = R"({"name": "Root", "components": [{"type": "Canvas"},
    {"type": "UiDepth", "isRoot": true, "localDepth": 100, "ControllMode": "Canvas"}],
  "children": [{"name": "Mid", "components": [{"type": "UiDepth", "localDepth": 10, "ControllMode": "Renderer"}],
    "children": [{"name": "Sprite", "components": [{"type": "SpriteRenderer"}]},
      {"name": "Leaf", "components": [{"type": "UiDepth", "localDepth": 3, "ControllMode": "Renderer"}],
       "children": [{"name": "Sprite", "components": [{"type": "SpriteRenderer"}]}]}]}]})";

class UiDepthTest : public kit::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Spawn(kTree);
    RunLua(R"(
      function depth(path) return Host.Stagehost.StageNode.Find(path):GetComponent("UiDepth") end
      function order(path)
        return Host.Stagehost.StageNode.Find(path .. "/Sprite"):GetComponent("SpriteRenderer").sortingOrder
      end
      root, mid, leaf = depth("Root"), depth("Root/Mid"), depth("Root/Mid/Leaf")
    )");
  }
};

TEST_F(UiDepthTest, DepthsAddUpTheTreeAndReachItsCanvasAndRenderers) {
  // A node's depth is its own plus those above it, up to the nearest root: 100 + 10 + 3 = 113 for
  // the leaf. Once the middle node is a root too, the sum starts there, so the leaf's sprite gets
  // 10 + 3 = 13 whatever the upper root holds.
  RunLua(R"(
    assertEqual(leaf.Depth, 113)
    assertEqual(order("Root/Mid") .. " " .. order("Root/Mid/Leaf"), "110 113")
    root.LocalDepth = 200
    assertEqual(order("Root/Mid") .. " " .. order("Root/Mid/Leaf"), "210 213")
    mid.IsRoot = true
    assertEqual(mid.Depth .. " " .. order("Root/Mid/Leaf"), "10 13")
    -- Still registered with the root, it hears of its changes, which leave it as it is.
    root.LocalDepth = 300
    assertEqual(order("Root/Mid/Leaf"), 13)
  )");
}

TEST_F(UiDepthTest, AParentThatLeadsBackIsRefused) {
  // The leaf still has 113 after the three errors, so a refused parent leaves the tree as it was.
  // Hanging the leaf directly under the root skips the middle node's 10 and gives 100 + 3 = 103.
  RunLua(R"(
    assertError(function() mid.Parent = mid end, "itself")
    assertError(function() mid.Parent = leaf end, "below")
    -- A loop that runs through another node is refused too.
    assertError(function() root.Parent = leaf end, "")
    assertEqual(leaf.Depth, 113)
    leaf.Parent = root
    assertEqual(leaf.Depth, 103)
  )");
}

TEST_F(UiDepthTest, CanvasUtilsGoesThroughTheDepthNode) {
  const auto root = StageNode::Find("Root");
  // The canvas has a depth node, so the 7 has to arrive in that node's local depth as well as in
  // the sorting order. Written to the canvas alone, it would disagree with the node.
  CanvasUtils::SetDepth(*root->GetComponent<Canvas>(), 7);
  EXPECT_EQ(root->GetComponent<UiDepth>()->GetLocalDepth(), 7);
  EXPECT_EQ(root->GetComponent<Canvas>()->GetSortingOrder(), 7);

  const auto bare = Spawn(R"({"components": [{"type": "Canvas"}]})")->GetComponent<Canvas>();
  // Without a depth node the canvas is set directly, and its sorting override has to be turned on
  // along with the order.
  CanvasUtils::SetDepth(*bare, 5);
  EXPECT_TRUE(bare->GetOverrideSorting());
  EXPECT_EQ(bare->GetSortingOrder(), 5);
}

}  // namespace
}  // namespace ostrel::ui
