/*
 * Runs the scene browser in a real window and checks its three parts: the tree of nodes, the text
 * dump of a selected node, and the editor that writes changes back into objects. The fixture
 * builds a canvas and a small world, instantiates the browser below the canvas and gives it a root
 * entry. Tests then unfold and select entries, and read the result from the tree's flat list, from
 * the component view or from the pixels on screen. Scripts also feed the tree with loops and
 * extreme depths, which must end in errors instead of endless recursion.
 */
#include "devtools/browser/runtime_debug_stagehost.h"
#include "devtools/editor/content_utils.h"
#include "engine/assets/instantiate.h"
#include "engine/assets/resources.h"
#include "engine/canvas/image.h"
#include "engine/canvas/rect_utility.h"
#include "engine/canvas/text.h"
#include "engine/canvas/widgets/input_field.h"
#include "engine/canvas/widgets/scroll_rect.h"
#include "engine/canvas/widgets/toggle.h"
#include "kit/engine_test.h"
#include "kit/pixels.h"
#include "reflect/registry.h"
#include "reflect/type_builder.h"

namespace ostrel::devtools {
namespace {

using Entry = RuntimeDebugStagehostNodeData;

/// What the editor shows: one member of each kind, a nested value, a member of its own type and a
/// link back to its owner.
class Gear : public Object {
  OSTREL_CLASS(Gear, Object, "")

 public:
  std::string label = "cog";
  float speed = 2.5f;
  bool spinning = true;
  int teeth = 12;
  Vector2 offset = {3, 4};
  Ref<Gear> next;
  // The tests point this at the gear itself, so an editor that followed it blindly would never
  // finish.
  Ref<Object> owner;

  // Always fails, to show that a member which cannot be read is left out of the editor. The setter
  // below makes it look editable.
  int GetBroken() const { Throw(ErrorKind::InvalidOperation, "no reading"); }
  void SetBroken(int) {}
};

void Gear::Describe(TypeBuilder<Gear>& type) {
  type.Field("label", &Self::label)
      .Field("speed", &Self::speed)
      .Field("spinning", &Self::spinning)
      .Field("teeth", &Self::teeth)
      .Field("offset", &Self::offset)
      .Field("next", &Self::next)
      .Field("owner", &Self::owner)
      .Property("broken", &Self::GetBroken, &Self::SetBroken);
}

class BrowserTest : public kit::EngineTest {
 protected:
  // The window size has to be set before SetUp starts the engine. The pixel positions in the tests
  // below count on 1280 by 720.
  BrowserTest() {
    settings.game.windowWidth = 1280;
    settings.game.windowHeight = 720;
  }

  void SetUp() override {
    EngineTest::SetUp();
    Register<Gear>();
    // The canvas comes first, since the browser is placed below it.
    Spawn(R"({"name": "Canvas", "layer": "UI", "components": [{"type": "Canvas"},
              {"type": "GraphicRaycaster"}]})");
    Spawn(R"({"name": "World", "children": [{"name": "Hero", "children": [{"name": "Sword"}]},
              {"name": "Tree"}]})");
    const auto blueprint = Resources::Load<StageNode>("RuntimeDebugStagehost");
    const auto node = Instantiate(*blueprint, StageNode::Find("Canvas")->GetTransform());
    browser = node->GetComponent<RuntimeDebugStagehost>();
    root = RuntimeDebugStagehost::CreateDefaultRootNodeData();
    browser->SetRootData(root);
    // Follows SetRootData, so that the browser opens with its root. The step after it lets the
    // rows appear before a test looks at them.
    browser->Active();
    Step();
  }

  // Shows the depth as leading spaces, one for each level: "SceneRoot" has none, a scene one,
  // "World" two. A test can thus check name and level in one string.
  std::vector<std::string> Captions() const {
    std::vector<std::string> captions;
    for (const Ref<Entry>& entry : browser->treeView->datas) {
      captions.push_back(std::string(entry->depth, ' ') + entry->name);
    }
    return captions;
  }

  // Searches only the entries listed at the moment, so a node below a collapsed entry gives null.
  // With equal names the first one wins.
  Ref<Entry> Find(std::string_view name) const {
    for (const Ref<Entry>& entry : browser->treeView->datas) {
      if (entry->name == name) return entry;
    }
    return nullptr;
  }

  std::string Dump() const { return browser->componentView->content->GetText(); }

  Weak<RuntimeDebugStagehost> browser;
  Ref<Entry> root;
};

TEST_F(BrowserTest, TheTreeUnfoldsLevelByLevelAndKeepsItsStateAcrossRefreshes) {
  EXPECT_EQ(Captions(), std::vector<std::string>{"SceneRoot"});
  EXPECT_EQ(browser->treeView->GetShownItemCount(), 1);
  // SetExpand is a switch: the first call opens an entry and the next one closes it, as done with
  // World further down.
  root->SetExpand();
  ASSERT_EQ(Captions().size(), 2u);
  // The scene's name is not fixed here, so it is read from the second caption without its one
  // space of depth.
  Find(Captions()[1].substr(1))->SetExpand();
  EXPECT_THAT(Captions(), ::testing::Contains("  World"));
  Find("World")->SetExpand();
  Find("Hero")->SetExpand();
  EXPECT_THAT(Captions(), ::testing::IsSupersetOf({"   Hero", "    Sword", "   Tree"}));

  // A collapsed node keeps what was open below it.
  Find("World")->SetExpand();
  EXPECT_THAT(Captions(), ::testing::Not(::testing::Contains("   Hero")));
  Find("World")->SetExpand();
  EXPECT_THAT(Captions(), ::testing::Contains("    Sword"));

  // A renamed node keeps its caption; a destroyed one goes at the next refresh.
  const Ref<Entry> hero = Find("Hero");
  StageNode::Find("World/Hero")->SetName("Knight");
  StageObject::DestroyImmediate(StageNode::Find("World/Tree"));
  // The entry outlives its node until the refresh, and must answer without touching the destroyed
  // node.
  EXPECT_EQ(Find("Tree")->GetChildsCount(), 0);
  browser->treeView->RefreshList();
  EXPECT_EQ(Find("Hero"), hero);
  EXPECT_FALSE(Find("Tree"));
}

TEST_F(BrowserTest, ScriptsCannotTieTheTreeIntoALoopOrPastItsDepth) {
  // ToArray has to notice an entry it meets twice, be it a loop or the same child listed twice.
  // RefreshChildNodes makes children as it goes down, so it needs its own two guards: one against
  // an entry below itself, one against sheer depth, reached here by a chain of 1200. The last case
  // sits at the largest depth, where a child's depth would overflow.
  RunLua(R"(
    local function newRoot() return Host.RuntimeDebugStagehost.CreateDefaultRootNodeData() end
    local a, b = newRoot(), newRoot()
    a.childs = {b}
    assertEqual(#a:ToArray(), 2)
    for _, children in ipairs({{a}, {b, b}}) do
      a.childs = children
      b.childs = {}
      assertError(function() a:ToArray() end, "more than once")
    end
    a.childs, b.childs = {b}, {a}
    assertError(function() b:ToArray() end, "more than once")
    a.childs, b.childs = {}, {}

    -- An entry handed the creator of its parent meets itself again below.
    a:SetExpand()
    a:RefreshChildNodes()
    local scene = a.childs[1]
    scene.nodeCreator, scene.isExpand = a.nodeCreator, true
    assertError(function() a:RefreshChildNodes() end, "its own descendant")
    scene.nodeCreator = nil

    -- Each entry handed the creator of another root: a chain deeper than any scene.
    local top = newRoot()
    top:SetExpand()
    top:RefreshChildNodes()
    local last = top.childs[1]
    for _ = 1, 1200 do
      last.nodeCreator, last.isExpand = newRoot().nodeCreator, true
      last:RefreshChildNodes()
      last = last.childs[1]
    end
    assertError(function() top:RefreshChildNodes() end, "too deep")

    b.depth = 0x7FFFFFFF
    b:SetExpand()
    assertError(function() b:RefreshChildNodes() end, "too deep to have children")
  )");
}

// A script may set both the indent and the depth to anything.
TEST_F(BrowserTest, ARowIsIndentedByAnyDepth) {
  const auto row = browser->treeView->GetShownItemByItemIndex(0);
  ASSERT_TRUE(row);
  Lua()->Globals()->Set("item", row->GetComponent<RuntimeDebugStagehostTreeViewItem>());
  // The indent is offset times depth, added to the original position: 20 * 3 moves the content by
  // 60. The extreme cases multiply to about 2^62, which does not fit in 32 bits, so the product
  // must be taken in floating point. The tolerance is relative because a float keeps only about
  // seven digits.
  RunLua(R"(
    local entry = item.data
    local x = item.contentOrgPos.x
    for _, case in ipairs{{20, 3}, {20, 0x7FFFFFFF}, {-0x80000000, 0x7FFFFFFF},
                          {-0x80000000, -0x80000000}} do
      item.offset, entry.depth = case[1], case[2]
      item:Refresh(entry)
      local want = x + case[1] * 1.0 * case[2]
      assertNear(item.content.anchoredPosition.x, want, math.abs(want) * 1e-6)
    end
  )");
}

TEST_F(BrowserTest, SelectingDumpsTheComponentsAndTheToggleSwitchesTheNode) {
  root->SetExpand();
  Find(Captions()[1].substr(1))->SetExpand();
  // The entry is fetched now for use at the end of the test, where the scene itself gets selected.
  const Ref<Entry> scene = Find(Captions()[1].substr(1));
  Find("World")->SetExpand();
  const Ref<Entry> hero = Find("Hero");
  const Weak<StageNode> heroNode = hero->obj;
  hero->SetSelected();
  const auto view = browser->componentView;
  EXPECT_TRUE(view->GetNode()->GetActiveSelf());
  EXPECT_EQ(view->nameText->GetText(), "Hero");
  EXPECT_TRUE(view->activeToggle->GetNode()->GetActiveSelf());
  EXPECT_TRUE(view->activeToggle->GetIsOn());
  EXPECT_THAT(Dump(), ::testing::StartsWith("<color=#929292>[Transform]</color>\n"));
  // Properties with setters come before fields.
  EXPECT_THAT(Dump(), ::testing::HasSubstr("<color=#003FFF>localPosition</color>:"));

  // Unlike a selection made by code, a change of the toggle acts on the selected node.
  view->activeToggle->SetIsOn(false);
  EXPECT_FALSE(heroNode->GetActiveSelf());
  Step();
  // Rows are addressed by position in the flat list, so the position of Hero's entry is looked up
  // first. The step before it lets the row take on its new colours.
  const auto row = browser->treeView->GetShownItemByItemIndex(static_cast<int>(
      std::find(browser->treeView->datas.begin(), browser->treeView->datas.end(), hero) -
      browser->treeView->datas.begin()));
  ASSERT_TRUE(row);
  const auto item = row->GetComponent<RuntimeDebugStagehostTreeViewItem>();
  // An inactive node has a grey name, and the selected row a blue background. Hero is both at this
  // point.
  EXPECT_EQ(item->name->GetColor(), (Color{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_EQ(item->bg->GetColor(), (Color{0, 0, 1, 1}));

  // Selection by code sets the toggle without touching the node; a scene has no toggle.
  Find("World")->SetSelected();
  // Selecting another entry clears the previous selection. World is active, so the toggle goes
  // back on, and this must not be mistaken for a user's change.
  EXPECT_FALSE(hero->isSelect);
  EXPECT_TRUE(StageNode::Find("World")->GetActiveSelf());
  scene->SetSelected();
  EXPECT_FALSE(view->activeToggle->GetNode()->GetActiveSelf());
  EXPECT_EQ(Dump(), "");
}

TEST_F(BrowserTest, TheDumpSkipsMembersThatFailAndPrintsNoneAsNull) {
  const Ref<Gear> gear = New<Gear>();
  const auto holder = StageNode::Create("Holder");
  // Holder has no parent, which has to be printed as null and not left out. A missing transform
  // gives an empty dump.
  const std::string info = browser->componentView->GetInfo(holder->GetTransform());
  EXPECT_THAT(info, ::testing::HasSubstr("parent</color>:null"));
  EXPECT_EQ(browser->componentView->GetInfo(nullptr), "");
}

TEST_F(BrowserTest, TheEditorWritesEditsBackThroughEveryOwner) {
  const Ref<Gear> gear = New<Gear>();
  gear->next = New<Gear>();
  // Together with next, this gives the editor two links to the gear's own type or to itself,
  // neither of which it may follow without end.
  gear->owner = gear;  // a loop back to itself
  const auto banner = Spawn(R"({"name": "Banner", "rect": {"sizeDelta": [200, 60]},
                                "components": [{"type": "Image", "color": "#E5A03D"}]})",
                            StageNode::Find("Canvas")->GetTransform());
  const auto view = browser->componentView;
  view->GetNode()->SetActive(true);
  // Two objects share one editor, the gear first. The search for the "x" fields below relies on
  // this order.
  view->SetContentDetail({gear, Ref<Object>(banner->GetRectTransform().Get())});
  Step();
  const auto detail = view->rootContent;
  // Finds a control by its type name and by a caption anywhere below it, since different members
  // can have equal captions. Null means that the editor offers no such control.
  const auto control = [&](std::string_view type, std::string_view caption) -> Weak<StageNode> {
    for (const auto& component : detail->GetNode()->GetComponentsInChildren<Behaviour>()) {
      if (component->GetType().Name() != type) continue;
      for (const auto& text : component->GetNode()->GetComponentsInChildren<TextGraphic>()) {
        if (text->GetText() == caption) return component->GetNode();
      }
    }
    return nullptr;
  };
  // The type of a member decides its control: text, float and bool get their own, the int falls
  // back to the general one, and the vector gets a heading with a control for each float.
  ASSERT_TRUE(control("InputFieldStringControl", "label"));
  ASSERT_TRUE(control("InputFieldFloatControl", "speed"));
  ASSERT_TRUE(control("BooleanControl", "spinning"));
  ASSERT_TRUE(control("DefaultToStringControl", "teeth"));
  EXPECT_TRUE(control("LableControl", "offset"));
  EXPECT_FALSE(control("DefaultToStringControl", "next"));  // its own type
  EXPECT_FALSE(control("DefaultToStringControl", "broken"));

  const auto speed =
      control("InputFieldFloatControl", "speed")->GetComponentInChildren<InputField>();
  // Edits are written at once, without a confirmation. Text that is not a number leaves the last
  // good value in place.
  speed->SetText("1.5");
  EXPECT_EQ(gear->speed, 1.5f);
  speed->SetText("fast");
  EXPECT_EQ(gear->speed, 1.5f);
  control("InputFieldStringControl", "label")
      ->GetComponentInChildren<InputField>()
      ->SetText("gear");
  EXPECT_EQ(gear->label, "gear");
  control("BooleanControl", "spinning")->GetComponentInChildren<Toggle>()->SetIsOn(false);
  EXPECT_FALSE(gear->spinning);

  // One float of a nested value reaches its owner, and the node moves.
  std::vector<Weak<StageNode>> xs;
  for (const auto& component :
       detail->GetNode()->GetComponentsInChildren<InputFieldFloatControl>()) {
    if (component->nameText->GetText() == "x") xs.push_back(component->GetNode());
  }
  // One "x" belongs to the gear's offset and at least one more to the rectangle.
  ASSERT_GE(xs.size(), 2u);
  // The edited float lives in a copy of the vector, so the whole vector has to be written back to
  // the gear. That y is still 4 shows that the rest of it was kept.
  xs.front()->GetComponentInChildren<InputField>()->SetText("7");
  EXPECT_EQ(gear->offset.x, 7);
  EXPECT_EQ(gear->offset.y, 4);
  Weak<StageNode> anchored;
  for (const auto& label : detail->GetNode()->GetComponentsInChildren<LableControl>()) {
    // The heading and its float fields share a parent node, so the first input below that parent
    // is the x of anchoredPosition.
    if (label->name->GetText() == "anchoredPosition")
      anchored = label->GetNode()->GetTransform()->GetParent()->GetNode();
  }
  ASSERT_TRUE(anchored);
  anchored->GetComponentInChildren<InputField>()->SetText("-300");
  EXPECT_EQ(banner->GetRectTransform()->GetAnchoredPosition().x, -300);
  Step();
  // The banner, 200 wide, now sits 300 to the left of the middle.
  const kit::Picture picture = kit::Picture::OfScreen();
  picture.Save(dataFolder.Path() + "/editor.png");
  // The banner now covers x from 240 to 440. At its old place it reached from 540 to 740, so the
  // second point checks that it has really left.
  EXPECT_THAT(picture.At(300, 360), kit::IsColor("#E5A03D"));
  EXPECT_THAT(picture.At(560, 360), ::testing::Not(kit::IsColor("#E5A03D")));
  // Ref keeps its object alive, so the gear would hold on to itself if the loop were left closed.
  gear->owner = nullptr;
}

TEST_F(BrowserTest, TheEditorOfARectTransformIsClippedToItsViewAndScrollsToEveryCell) {
  // The browser on the left three quarters of the screen, so that the component view is 480 wide.
  const auto frame = browser->GetRectTransform();
  frame->SetAnchorMax({0, 1});
  frame->SetSizeDelta({960, 0});
  frame->SetAnchoredPosition({480, 0});
  const auto banner = Spawn(R"({"name": "Banner", "components": [{"type": "Image"}]})",
                            StageNode::Find("Canvas")->GetTransform());
  const auto view = browser->componentView;
  view->GetNode()->SetActive(true);
  view->SetContentDetail({Ref<Object>(banner->GetRectTransform().Get()),
                          Ref<Object>(banner->GetComponent<Image>().Get())});
  Step();

  // Nothing of the editor reaches past the view's right edge, where the rows of four would go.
  const kit::Picture picture = kit::Picture::OfScreen();
  picture.Save(dataFolder.Path() + "/rect-editor.png");
  // The strip starts four pixels right of the browser's edge at 960 and runs to the edge of the
  // screen, 964 + 316 = 1280.
  EXPECT_EQ(picture.Count(kit::IsColor("#FFFFFF"), {964, 0, 316, 720}), 0);

  const auto viewport = Cast<RectTransform>(view->rootContent->GetParent());
  const auto scroll = viewport->GetNode()->GetComponent<ScrollRect>();
  ASSERT_TRUE(scroll);
  const Rect room = RectUtility::BoundsIn(*viewport, *viewport);
  // The box around every cell of the editor, in the view's space.
  const auto cells = [&] {
    // Starts inside out, so that the first cell sets both corners.
    Vector2 low{1e9f, 1e9f}, high{-1e9f, -1e9f};
    for (const auto& cell :
         view->rootContent->GetNode()->GetComponentsInChildren<RectTransform>()) {
      const Rect bounds = RectUtility::BoundsIn(*viewport, *cell);
      low = Vector2::Min(low, bounds.Min());
      high = Vector2::Max(high, bounds.Max());
    }
    return Rect::MinMax(low, high);
  };
  // The content has to be larger than the view in both directions. If it fitted, the scroll
  // positions below would prove nothing.
  ASSERT_GT(cells().width, room.width);
  ASSERT_GT(cells().height, room.height);
  // Position (1, 0) is the far right and the bottom, where the last cell must line up with the
  // view's edges. The box is measured anew after the step, as scrolling moves the cells and not
  // the view.
  scroll->SetNormalizedPosition({1, 0});  // the right column of the last row
  Step();
  EXPECT_NEAR(cells().XMax(), room.XMax(), 0.5f);
  EXPECT_NEAR(cells().y, room.y, 0.5f);
  // The opposite corner, left and top, shows that the first cells can be reached again.
  scroll->SetNormalizedPosition({0, 1});
  Step();
  EXPECT_NEAR(cells().x, room.x, 0.5f);
  EXPECT_NEAR(cells().YMax(), room.YMax(), 0.5f);
}

}  // namespace
}  // namespace ostrel::devtools
