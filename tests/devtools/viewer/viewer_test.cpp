/*
 * Drives the node viewer through its own buttons and toggles, on a small scene that SetUp spawns.
 * A Step after opening or folding builds the rows, and Rows and Row then read them from the
 * viewer's map, so a test that skips the Step would see the previous state. The viewer itself
 * hangs below the canvas that it lists.
 */
#include "devtools/viewer/node_debuger.h"
#include "engine/assets/instantiate.h"
#include "engine/assets/resources.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/text.h"
#include "engine/canvas/widgets/selectable.h"
#include "engine/canvas/widgets/toggle.h"
#include "kit/engine_test.h"

namespace ostrel::devtools {
namespace {

class ViewerTest : public kit::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Spawn(R"({"name": "Canvas", "layer": "UI", "components": [{"type": "Canvas"}],
              "children": [{"name": "MainCanvas", "children": [{"name": "Panel"}]}]})");
    Spawn(R"({"name": "World", "children": [{"name": "Hero"}]})");
    const auto blueprint = Resources::Load<StageNode>("Launcher/DebugUi/NodeDebuger");
    viewer = Instantiate(*blueprint, StageNode::Find("Canvas")->GetTransform())
                 ->GetComponent<NodeDebuger>();
  }

  /// The rows of the last pass, by name.
  std::vector<std::string> Rows() const {
    // The map's order is not the order on screen, so the rows are sorted by place. y falls from
    // the top row down, hence the changed sign: places 0, -30 and -60 would sort as 0, 30 and 60.
    std::vector<std::pair<float, std::string>> placed;
    for (const auto& [id, row] : viewer->lastNodeDebugItemMap) {
      placed.emplace_back(-row->GetNode()->GetRectTransform()->GetAnchoredPosition().y,
                          row->GetNode()->GetName());
    }
    std::sort(placed.begin(), placed.end());
    std::vector<std::string> names;
    for (const auto& [y, name] : placed) names.push_back(name);
    return names;
  }

  // Gives null when no row has the name, which the tests use to show that a node is not listed.
  Weak<NodeDebugItem> Row(std::string_view name) const {
    for (const auto& [id, row] : viewer->lastNodeDebugItemMap) {
      if (row->GetNode()->GetName() == name) return row;
    }
    return nullptr;
  }

  Weak<NodeDebuger> viewer;
};

TEST_F(ViewerTest, OneSceneHidesTheTabsAndEachNodeGetsOneRow) {
  viewer->Open();
  Step();
  EXPECT_FALSE(viewer->tabItemTemplate->GetTransform()->GetParent()->GetNode()->GetActiveSelf());
  EXPECT_EQ(viewer->currentScene, Scene::GetActive());
  // The canvas below a root comes after the roots, once, even when its parent is unfolded.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Canvas", "World", "MainCanvas"}));
  // Unfolding Canvas also brings up the row of the viewer, which is its child; the click on that
  // row further down needs it.
  Row("Canvas")->foldButton->onClick();
  Step();
  const auto rows = Rows();
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "MainCanvas"), 1);
  // The viewer's own rows are not listed below its window.
  Row("NodeDebuger")->foldButton->onClick();
  Step();
  EXPECT_FALSE(Row("Row"));
  EXPECT_FALSE(Row("Content"));
}

TEST_F(ViewerTest, FoldingPlacesRowsAgainAndTogglesSwitchNodes) {
  viewer->Open();
  Step();
  Row("World")->foldButton->onClick();
  Step();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Canvas", "World", "Hero", "MainCanvas"}));
  // The bar marks an unfolded node, and a node without children has no mark.
  EXPECT_EQ(Row("World")->foldText->GetText(), "|");
  EXPECT_EQ(Row("Hero")->foldText->GetText(), "");
  // Rows take their node's name, so the node is reached through the row.
  const Weak<StageNode> hero = Row("Hero")->target->GetNode();
  EXPECT_TRUE(Row("Hero")->enableToggle->GetIsOn());
  Row("Hero")->enableToggle->SetIsOn(false);
  EXPECT_FALSE(hero->GetActiveSelf());
  Row("World")->foldButton->onClick();
  Step();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Canvas", "World", "MainCanvas"}));

  const Weak<Transform> canvas = Row("Canvas")->target;
  viewer->SelectNode(canvas);
  ASSERT_EQ(viewer->coponentList.size(), 2u);  // the transform and the canvas
  // A transform cannot be switched off, so its toggle takes no input.
  EXPECT_FALSE(viewer->coponentList[0]->GetComponentInChildren<Toggle>()->GetInteractable());
  const auto canvasToggle = viewer->coponentList[1]->GetComponentInChildren<Toggle>();
  canvasToggle->SetIsOn(false);
  EXPECT_FALSE(canvas->GetNode()->GetComponent<Canvas>()->GetEnabled());
  canvasToggle->SetIsOn(true);
}

TEST_F(ViewerTest, TwoScenesGiveTwoTabsAtEachOpeningAndClosingStopsTheWork) {
  Scene::Create("Second");
  viewer->Open();
  EXPECT_EQ(viewer->sceneTabs.size(), 2u);
  EXPECT_EQ(viewer->currentScene, Scene::Loaded().front());
  viewer->sceneTabs[1]->GetComponent<Toggle>()->SetIsOn(true);
  EXPECT_EQ(viewer->currentScene->GetName(), "Second");
  viewer->Close();
  EXPECT_FALSE(viewer->isShowing);
  Step();
  // The rows are gone after the next Step, while isShowing has already changed within Close.
  EXPECT_TRUE(viewer->lastNodeDebugItemMap.empty());
  viewer->Open();
  // Opening again must replace the tabs: if the old ones stayed, there would be 4.
  EXPECT_EQ(viewer->sceneTabs.size(), 2u);
}

}  // namespace
}  // namespace ostrel::devtools
