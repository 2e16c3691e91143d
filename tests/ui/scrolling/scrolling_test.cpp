/*
 * Drives scrolling widgets through frames, direct calls and replayed drags, then checks positions,
 * reported events and pixels. The fixture fixes the screen size and makes the canvas that the
 * tests pass to Spawn as parent. Views are written as JSON blueprints, and Pages builds the paged
 * one that three tests share. Scripts reach the same components through RunLua and leave what they
 * heard in Lua globals, which EvalLua reads back. Gliding needs frames to pass, so its results are
 * checked after a Step, a Replay or a script's wait.
 */
#include "kit/engine_test.h"
#include "kit/pixels.h"
#include "ui/scrolling/scroll_helpers.h"

namespace ostrel::ui {
namespace {

/// A 1280 x 720 screen with an overlay canvas that takes the pointer.
class ScrollingTest : public kit::EngineTest {
 protected:
  // The screen centre becomes (640, 360); the drag and pixel coordinates in the tests are worked
  // out from it.
  ScrollingTest() {
    settings.game.windowWidth = 1280;
    settings.game.windowHeight = 720;
  }

  void SetUp() override {
    EngineTest::SetUp();
    canvas = Spawn(R"({"name": "Canvas", "components": [{"type": "Canvas"},
                      {"type": "GraphicRaycaster"}]})")
                 ->GetTransform();
  }

  /// A horizontal view 1000 wide over `pages` pages of its width, the first in view.
  Weak<CenterOnChild> Pages(int pages) {
    std::string children;
    for (int i = 0; i < pages; ++i) {
      // Pages are anchored to the content's left edge, so page i has its centre at 500 + 1000 * i:
      // page 3 sits at 3500 and covers 3000 to 4000. Odd pages are blue and even ones orange,
      // which lets a pixel tell neighbours apart. The comma goes before each page but the first,
      // to keep the JSON array valid.
      children += fmt::format(R"({}{{"name": "Page{}", "rect": {{"anchorMin": [0, 0.5],
        "anchorMax": [0, 0.5], "anchoredPosition": [{}, 0], "sizeDelta": [1000, 400]}},
        "components": [{{"type": "Image", "color": "{}"}}]}})",
                              i == 0 ? "" : ",", i, 500 + 1000 * i, i % 2 ? "#3366CC" : "#CC6633");
    }
    // Unrestricted movement keeps the ScrollRect from pulling the content back at its ends, so
    // CenterOnChild alone decides where it settles. With no pages the content is 0 wide and its
    // child array is empty.
    return Spawn(fmt::format(R"({{"name": "View", "rect": {{"sizeDelta": [1000, 400]}},
      "components": [{{"type": "Image"}}, {{"type": "ScrollRect", "content": "Content",
        "vertical": false, "movementType": "Unrestricted"}}, {{"type": "CenterOnChild"}}],
      "children": [{{"name": "Content", "rect": {{"anchorMin": [0, 0.5], "anchorMax": [0, 0.5],
        "pivot": [0, 0.5], "anchoredPosition": [-500, 0], "sizeDelta": [{}, 400]}},
        "children": [{}]}}]}})",
                             1000 * pages, children),
                 canvas)
        ->GetComponent<CenterOnChild>();
  }

  Weak<Transform> canvas;
};

TEST_F(ScrollingTest, ADragLongerThanItsShareTurnsThePage) {
  const auto center = Pages(5);
  // The first centring comes 0.05 s after the start.
  Step(5);
  EXPECT_EQ(center->itemIndex, 0);
  // `center` and `heard` are globals on purpose: later chunks and EvalLua read them, and a local
  // would end with this chunk.
  RunLua(R"(
    center = Host.Stagehost.StageNode.Find("View"):GetComponent(Host.CenterOnChild)
    heard = {}
    center.onCenterOn:Add(function(index) heard[#heard + 1] = index end)
    center:CenterIndex(0, false))");
  // The cases build on one another, starting from page 0. A drag of -61 turns to page 1, -59 is
  // too short and stays there, 61 goes back to 0, and two more of -61 reach 2. A negative drag
  // moves the content left, towards higher pages.
  for (const auto& [drag, page] :
       std::vector<std::pair<float, int>>{{-61, 1}, {-59, 1}, {61, 0}, {-61, 1}, {-61, 2}}) {
    center->reCenter(drag, 0);
    EXPECT_EQ(center->itemIndex, page) << drag;
  }
  // Index 7 is past the last of five pages and is clamped to 4, counted from zero in scripts too.
  // A further drag forward then has no page to turn to.
  RunLua("center:CenterIndex(7, false); assertEqual(heard[#heard], 4)");
  center->reCenter(-100, 0);
  EXPECT_EQ(center->itemIndex, 4);

  // It glides a sixth of the way in a frame of 1/60 s at a speed of 10.
  const float start = center->content->GetLocalPosition().x;
  // The start has to be read before this frame and the target after the call that chose page 4; 10
  // * 1/60 gives the sixth.
  Step();
  const float target = center->targetPos.x;
  EXPECT_NEAR(center->content->GetLocalPosition().x, start + (target - start) / 6, 0.01);
  // After 120 frames, 2 s, the position must equal the target exactly and not just come near it.
  Step(120);
  EXPECT_FALSE(center->centering);
  EXPECT_EQ(center->content->GetLocalPosition().x, target);
  EXPECT_NEAR(StageNode::Find("View/Content/Page4")->GetTransform()->GetPosition().x,
              center->CalPickingPoint().x, 0.01);

  // A drag of 200 to the right is long enough to go back one page, from 4 to 3. The view spans x =
  // 140 to 1140, so the samples lie 2 pixels to either side of its edges, and neighbours show
  // because nothing masks them.
  Replay("drag 640,360 200,0\nwait 60");
  // Page 3 fills the view, between the edges of pages 2 and 4.
  const kit::Picture picture = kit::Picture::OfScreen();
  EXPECT_THAT(picture.At(138, 360), kit::IsColor("#CC6633"));
  EXPECT_THAT(picture.At(142, 360), kit::IsColor("#3366CC"));
  EXPECT_THAT(picture.At(1138, 360), kit::IsColor("#3366CC"));
  EXPECT_THAT(picture.At(1142, 360), kit::IsColor("#CC6633"));
  EXPECT_EQ(center->itemIndex, 3);
  EXPECT_EQ(EvalLua("heard[#heard]").As<int>(), 3);
}

TEST_F(ScrollingTest, AStartIndexJumpsInTheFirstFrame) {
  const auto center = Pages(4);
  // Called before any frame has run. The true flag asks for a jump, so a single Step must finish
  // the move that would otherwise glide.
  center->CenterIndex(2, true);
  Step();
  EXPECT_FALSE(center->centering);
  EXPECT_EQ(center->itemIndex, 2);
  EXPECT_NEAR(StageNode::Find("View/Content/Page2")->GetTransform()->GetPosition().x,
              center->CalPickingPoint().x, 0.01);
}

TEST_F(ScrollingTest, AnEmptyContentCentresNothing) {
  const auto center = Pages(0);
  Step(10);
  // With no child to pick, an index, a turn either way and a real drag must all leave
  // centeredObject null.
  center->SetCenterIndex(3);
  center->reCenter(-100, 0);
  center->reCenter(100, 0);
  Replay("drag 640,360 -200,0\nwait 5");
  EXPECT_FALSE(center->centering);
  EXPECT_FALSE(center->centeredObject);
}

TEST_F(ScrollingTest, EachEdgeIsToldOnceUntilItIsReset) {
  // The content is 900 high in a view of 300, which leaves 600 to scroll. Its anchors stretch it
  // to the view's width, so it has no room sideways.
  Spawn(R"({"name": "View", "rect": {"sizeDelta": [400, 300]},
    "components": [{"type": "Image"}, {"type": "ScrollRect", "content": "Content", "horizontal": false},
                   {"type": "ScrollRectEdge", "ScrollRect": "."}],
    "children": [{"name": "Content", "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1],
                  "pivot": [0.5, 1], "sizeDelta": [0, 900]}}]})",
        canvas);
  RunLua(R"(
    edge = Host.Stagehost.StageNode.Find("View"):GetComponent(Host.ScrollRectEdge)
    told = ""
    edge.OnEdge:Add(function(which) told = told .. which end))");
  const auto content = StageNode::Find("View/Content")->GetRectTransform();
  // As wide as its view, it is at the right and the left edge too.
  Step();
  EXPECT_EQ(EvalLua("told").As<std::string>(), "023");
  // 597 is 3 short of the full 600 and still counts as the bottom, which is told as 1.
  content->SetAnchoredPosition({0, 597});
  Step();
  EXPECT_EQ(EvalLua("told").As<std::string>(), "0231");
  // Back near the top nothing is added, because the edges told before have not been reset.
  content->SetAnchoredPosition({0, 3});
  Step();
  EXPECT_EQ(EvalLua("told").As<std::string>(), "0231");
  // After the reset the edges it touches are told again; 1 is missing because the content is no
  // longer at the bottom.
  RunLua("edge:ResetState()");
  content->SetAnchoredPosition({0, 0});
  Step();
  EXPECT_EQ(EvalLua("told").As<std::string>(), "0231023");
}

TEST_F(ScrollingTest, ADragGoesToTheViewOfItsFirstMove) {
  const auto broadcast = Spawn(R"({"name": "Both", "rect": {"sizeDelta": [400, 300]},
    "components": [{"type": "Image"}, {"type": "ScrollViewEventBroadcast"}],
    "children": [{"name": "Across", "components": [{"type": "ScrollRect"}]},
                 {"name": "Down", "components": [{"type": "ScrollRect"}]}]})",
                               canvas)
                             ->GetComponent<ScrollViewEventBroadcast>();
  broadcast->scrollViewHorizontal = StageNode::Find("Both/Across");
  broadcast->scrollVertical = StageNode::Find("Both/Down");
  // The longer axis of the move wins, and a tie such as (5, 5) goes to the vertical view. The
  // position must change between the two calls, since the direction is the difference: (3, -8)
  // ends at (103, 92), where the raw coordinates would point across.
  for (const auto& [move, down] :
       std::vector<std::pair<Vector2, bool>>{{{3, -8}, true}, {{8, 3}, false}, {{5, 5}, true}}) {
    const auto event = New<PointerEventData>();
    event->position = {100, 100};
    broadcast->OnInitializePotentialDrag(*event);
    event->position += move;
    broadcast->OnBeginDrag(*event);
    EXPECT_EQ(broadcast->scrollObj,
              down ? broadcast->scrollVertical : broadcast->scrollViewHorizontal);
  }
}

TEST_F(ScrollingTest, ANodeThatSwallowsDragsKeepsTheViewAboveStill) {
  Spawn(R"({"name": "View", "rect": {"sizeDelta": [400, 300]},
    "components": [{"type": "Image"}, {"type": "ScrollRect", "content": "Content",
                    "movementType": "Unrestricted", "inertia": false}],
    "children": [{"name": "Content", "rect": {"sizeDelta": [400, 300]}, "children": [
      {"name": "Still", "rect": {"anchoredPosition": [-100, 0], "sizeDelta": [100, 100]},
       "components": [{"type": "Image"}, {"type": "NotScrollView"}]}]}]})",
        canvas);
  const auto content = StageNode::Find("View/Content")->GetRectTransform();
  // The small node covers x = 490 to 590, so this drag starts on it, while the one from x = 740
  // starts on the view itself. Without inertia the content cannot drift between the two.
  Replay("drag 540,360 0,100\nwait 2");
  EXPECT_EQ(content->GetAnchoredPosition(), (Vector2{0, 0}));
  Replay("drag 740,360 0,100\nwait 2");
  EXPECT_GT(content->GetAnchoredPosition().y, 50);
}

TEST_F(ScrollingTest, ALayoutGroupIsFilledWithWhatFits) {
  // The padding leaves 1000 - 20 - 20 = 960. Eight rows need 8 * 100 + 7 * 10 = 870 and nine need
  // 980, so eight fit; without the padding taken off, nine would.
  Spawn(R"({"name": "Holder", "rect": {},
    "components": [{"type": "SuperListLayoutGroup", "Template": "Row", "Content": "List"}],
    "children": [
      {"name": "Row", "active": false, "rect": {"sizeDelta": [300, 100]}},
      {"name": "List", "rect": {"sizeDelta": [300, 1000]},
       "components": [{"type": "VerticalLayoutGroup", "padding": [0, 0, 20, 20], "spacing": 10}]}]})",
        canvas);
  RunLua(R"(
    local list = Host.Stagehost.StageNode.Find("Holder"):GetComponent(Host.SuperListLayoutGroup)
    assertEqual(list.Count, 8)
    assertEqual(#list.ItemList, 8)
    assertEqual(list.ItemList[8].transform.parent.name, "List"))");
}

TEST_F(ScrollingTest, APageGlidesToItsPlaceAndReportsItsDrag) {
  Spawn(R"({"name": "Pages", "rect": {"sizeDelta": [800, 400]}, "children": [
    {"name": "A", "rect": {"sizeDelta": [200, 200]}},
    {"name": "B", "rect": {"sizeDelta": [200, 200]},
     "components": [{"type": "Image"}, {"type": "PageItem"}]}]})",
        canvas);
  // The y argument counts downwards, so 50 ends at -50. The sibling index changes at once, before
  // any frame, while place and scale arrive during the wait.
  RunLua(R"(
    local page = Host.Stagehost.StageNode.Find("Pages/B"):GetComponent(Host.PageItem)
    moved = nil
    page:AddEventlistenr(function(x) moved = x end)
    page:SetPositon(100, 50, 0.5, 0)
    assertEqual(page.transform:GetSiblingIndex(), 0)
    wait(70)
    assertNear(page.MyRect.anchoredPosition.x, 100, 0.01)
    assertNear(page.MyRect.anchoredPosition.y, -50, 0.01)
    assertNear(page.transform.localScale.x, 0.5, 0.001))");
  // The press lands on the page's new centre, (640 + 100, 360 - 50), so it depends on the glide
  // above having finished.
  Replay("drag 740,310 -120,0\nwait 1");
  EXPECT_NEAR(EvalLua("moved").As<float>(), -120, 0.01);
}

}  // namespace
}  // namespace ostrel::ui
