#include "ui/drag/drag_and_drop.h"

#include <cmath>

#include "engine/input/event_system.h"
#include "engine/input/input.h"
#include "kit/canvas_test.h"

namespace ostrel::ui {
namespace {

using ::testing::HasSubstr;

/// A blue box of 40 by 40 to drag on the left; on the right a green drop target with a yellow
/// one on it.
class DragAndDropTest : public kit::CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    canvas->GetNode()->AddComponent<GraphicRaycaster>();
    RunLua(R"(
      local notes = {}
      function note(...) notes[#notes + 1] = table.concat({...}, ":") end
      function noting(text)
        return function(...)
          local parts = {text}
          for _, value in ipairs{...} do
            parts[#parts + 1] = type(value) == "number" and math.floor(value) or value.name
          end
          note(table.unpack(parts))
        end
      end
      function taken() local all = table.concat(notes, " "); notes = {}; return all end
      function find(path, class)
        return Host.Stagehost.StageNode.Find("Canvas/" .. path):GetComponent(Host[class])
      end)");
  }

  void AddTargets() {
    Add("Lower", {120, 10, 70, 80},
        R"({"type": "Image", "color": "green"}, {"type": "OstrelDrop"})");
    Add("Upper", {130, 50, 30, 30},
        R"({"type": "Image", "color": "yellow"}, {"type": "OstrelDrop"})");
    RunLua(R"(
      for _, name in ipairs{"Lower", "Upper"} do
        local target = find(name, "OstrelDrop")
        target.PointerEnter:Add(noting(name .. ":enter"))
        target.PointerExit:Add(noting(name .. ":exit"))
        target.Drop:Add(noting(name .. ":drop"))
      end)");
  }

  /// The box is added last, so that it lies on top of what it is dragged over.
  void AddBox(std::string_view fields = "") {
    Add("Box", {10, 10, 40, 40},
        fmt::format(R"({{"type": "Image", "color": "blue"}}, {{"type": "OstrelDrag"{}}})", fields));
    RunLua(R"(
      box = find("Box", "OstrelDrag")
      assert(box:AutoAddCanvas())
      box.BeginDrag:Add(noting("begin"))
      box.EndDrag:Add(noting("end")))");
  }

  std::string Heard(std::string_view input) {
    Replay(input);
    Step();
    return EvalLua("taken()").As<std::string>();
  }

  Vector2 BoxAt() const {
    return StageNode::Find("Box")->GetRectTransform()->GetAnchoredPosition();
  }

  /// Moves of 4 pixels at most, so that the pointer stays on the box, which follows it a frame
  /// late: otherwise the engine's own hover would reach the targets.
  static std::string Walk(Vector2 from, Vector2 to) {
    std::string moves;
    const int steps = static_cast<int>(std::ceil(Vector2::Distance(from, to) / 4));
    for (int step = 1; step <= steps; ++step) {
      const Vector2 at =
          Vector2::Lerp(from, to, static_cast<float>(step) / static_cast<float>(steps));
      moves += fmt::format("move {},{}\n", std::round(at.x), std::round(at.y));
    }
    return moves;
  }
};

// Canvas points count from the canvas's centre, at (100, 50) on the screen.
TEST_F(DragAndDropTest, TheBoxFollowsThePointerOverTheTargetsAndIsDroppedOnTheUpper) {
  AddTargets();
  AddBox();
  // The drag begins past the engine's threshold of 10 pixels, with the pointer in the box's middle.
  EXPECT_EQ(Heard("press 18,30\nmove 30,30\n" + Walk({30, 30}, {145, 65}) + "release"),
            "begin:-70:-20:0:0 Lower:enter:Box Lower:exit:Box Upper:enter:Box end:45:15:0:0 "
            "Upper:drop:Box");
  EXPECT_EQ(BoxAt(), Vector2(10 + 145 - 30, 10 + 65 - 30));

  const kit::Picture picture = Draw();
  picture.Save(fmt::format("{}/drop.png", ::testing::TempDir()));
  EXPECT_THAT(picture.At(145, 65), kit::IsColor("blue"));
  EXPECT_THAT(picture.At(180, 20), kit::IsColor("green"));
  EXPECT_THAT(picture.At(20, 20), kit::IsColor("black"));

  // Off the upper onto the lower only, then off both, where only the box is under the pointer.
  EXPECT_EQ(Heard("press 145,65\nmove 133,65\n" + Walk({133, 65}, {175, 30}) +
                  Walk({175, 30}, {60, 60}) + "release"),
            "begin:33:15:0:0 Upper:enter:Box Upper:exit:Box Lower:enter:Box Lower:exit:Box "
            "end:-40:10:0:0");
}

TEST_F(DragAndDropTest, ADragAlongOneAxisStillReportsBothAndMayMoveAnotherNode) {
  AddBox(R"(, "isMoveX": false)");
  RunLua("box.Drag:Add(noting('drag'))");
  // The drag begins at (8, 8), past the threshold.
  EXPECT_THAT(Heard("drag Box 40,40"), HasSubstr("drag:-30:20:4:4 end:-30:20:0:0"));
  EXPECT_EQ(BoxAt().x, 10);
  EXPECT_EQ(BoxAt().y, 10 + 40 - 8);

  const Vector2 before = BoxAt();
  RunLua("box.IsMoveSelf = false");
  EXPECT_THAT(Heard("drag Box 0,-40"), HasSubstr("drag:-70:-28:0:-4 end:-70:-28:0:0"));
  EXPECT_EQ(BoxAt(), before);

  Add("Other", {150, 10, 20, 20}, R"({"type": "Image", "color": "red"})");
  RunLua("box.IsMoveSelf = true box.MoveTransform = Host.Stagehost.StageNode.Find('Canvas/Other')");
  Replay("drag Box 0,40");
  EXPECT_EQ(BoxAt(), before);
  EXPECT_EQ(StageNode::Find("Other")->GetRectTransform()->GetAnchoredPosition(),
            Vector2(150, 10 + 40 - 12));
}

TEST_F(DragAndDropTest, ADragWithoutAFingerEndsInTheNextFrameAndOnlyOnce) {
  AddBox();
  RunLua(R"(
    data = Host.Stagehost.PointerEventData()
    data.position = Host.Stagehost.Vector2(20, 20)
    box:OnBeginDrag(data))");
  EXPECT_EQ(EvalLua("taken()").As<std::string>(), "begin:-80:-30:0:0");
  Step();
  EXPECT_EQ(EvalLua("taken()").As<std::string>(), "end:-80:-30:0:0");
  // An end that comes after the forced one is dropped.
  RunLua("box:OnEndDrag(data)");
  EXPECT_EQ(EvalLua("taken()").As<std::string>(), "");
  // A held left button is a touch, so it does not cut a mouse drag short.
  EXPECT_THAT(Heard("drag Box 40,0"), ::testing::MatchesRegex("begin:[-0-9:]+ end:[-0-9:]+"));
  EXPECT_EQ(BoxAt().x, 10 + 40 - 12);
}

TEST_F(DragAndDropTest, NoDragStartsWithoutACanvasRectangleAndANewParentIsMeasuredAgain) {
  Add("Box", {10, 10, 20, 20}, R"({"type": "Image", "color": "blue"}, {"type": "OstrelDrag"})");
  Add("Holder", {100, 0, 100, 100}, "");
  RunLua(R"(
    box = find('Box', 'OstrelDrag')
    box.BeginDrag:Add(noting('begin'))
    local fresh = Host.Stagehost.StageNode("Fresh"):AddComponent(Host.OstrelDrag)
    fresh.transform:SetParent(box.transform, false))");
  EXPECT_EQ(Heard("drag Box 40,0"), "");
  ExpectError("必须在canvasRectangle上挂载Canvas");
  RunLua("box.transform:SetParent(Host.Stagehost.StageNode.Find('Canvas/Holder').transform, true)");

  RunLua("box:AutoAddCanvas()");
  const auto boxWorldX = [] { return StageNode::Find("Box")->GetTransform()->GetPosition().x; };
  const float start = boxWorldX();
  Replay("press 12,20\nmove 24,20\nmove 26,20");
  RunLua("box.transform:SetParent(Host.Stagehost.StageNode.Find('Canvas').transform, true)");
  Replay("move 28,20\nrelease");
  EXPECT_EQ(EvalLua("taken()").As<std::string>(), "begin:-76:-30:0:0");
  EXPECT_FLOAT_EQ(boxWorldX(), start + 28 - 24);
}

TEST_F(DragAndDropTest, TheRotationTurnsItsNodeByTheDrag) {
  Add("Wheel", {10, 10, 60, 60},
      R"({"type": "Image", "color": "blue"}, {"type": "OstrelDragRotation", "mDelta": 0.5})");
  RunLua(R"(
    local wheel = find("Wheel", "OstrelDragRotation")
    assert(wheel:AutoAddCanvas())
    wheel.BeginDrag:Add(noting("begin"))
    wheel.Drag:Add(noting("drag"))
    wheel.EndDrag:Add(noting("end")))");
  EXPECT_THAT(Heard("drag Wheel 40,0"), ::testing::StartsWith("begin:0:0:0:0 drag:0:0:4:0"));
  EXPECT_EQ(StageNode::Find("Wheel")->GetTransform()->GetEulerAngles(), Vector3(0, 0, 0));

  RunLua("local wheel = find('Wheel', 'OstrelDragRotation') wheel.MoveRectangle = wheel.node");
  EXPECT_THAT(Heard("drag Wheel 40,0"), ::testing::EndsWith("drag:0:0:4:0 end:0:0:0:0"));
  // 40 pixels less the engine's threshold, half a degree each, about the down vector.
  const Vector3 angles = StageNode::Find("Wheel")->GetTransform()->GetEulerAngles();
  EXPECT_NEAR(angles.y, 360 - 0.5f * (40 - 12 + 4), 0.01) << angles.x << " " << angles.z;
}

TEST_F(DragAndDropTest, TheSenderForwardsOnlyDragsThatBeginOnItsDragRectangle) {
  AddTargets();
  AddBox();
  Add("Area", {0, 0, 200, 100},
      R"({"type": "Image", "color": "#00000000"}, {"type": "UIDragEventSender"})");
  RunLua(R"(
    local sender = find("Area", "UIDragEventSender")
    sender.drag, sender.drop = box, find("Upper", "OstrelDrop"))");
  EXPECT_EQ(Heard("drag 100,50 30,0"), "");
  // The engine drags the area, so that is the dragged node that the targets hear of. The sender
  // drops on its target, and then the box passes the drop on to what lies below itself.
  EXPECT_EQ(Heard("press 18,30\nmove 30,30\n" + Walk({30, 30}, {145, 65}) + "release"),
            "begin:-70:-20:0:0 Upper:drop:Area end:45:15:0:0 Upper:drop:Area");
}

TEST_F(DragAndDropTest, AnImageLiftsOutOfTheListOnlyOnAVerticalDrag) {
  Add("Panel", {100, 0, 100, 100}, "");
  Spawn(R"({"name": "List", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
            "sizeDelta": [100, 100]},
    "components": [{"type": "Image", "color": "#202020"},
                   {"type": "ScrollRect", "content": "Content", "vertical": false,
                    "inertia": false}],
    "children": [{"name": "Content", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0],
                   "pivot": [0, 0], "sizeDelta": [300, 100]},
      "children": [{"name": "Item", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0],
                     "pivot": [0, 0], "anchoredPosition": [10, 10], "sizeDelta": [30, 30]},
                    "components": [{"type": "Image", "color": "red"},
                                   {"type": "ImageDrag"}]}]}]})",
        canvas->GetTransform());
  RunLua(R"(
    local item = find("List/Content/Item", "ImageDrag")
    item._panel = Host.Stagehost.StageNode.Find("Canvas/Panel")
    item._scrollRect = find("List", "Stagehost.ScrollRect"))");
  EXPECT_FALSE(Input::multiTouchEnabled);
  const auto content = StageNode::Find("Content")->GetRectTransform();
  const auto parentOfItem = [] {
    return StageNode::Find("Item")->GetTransform()->GetParent()->GetNode()->GetName();
  };

  Replay("drag Item 40,0");
  EXPECT_EQ(parentOfItem(), "Content");
  EXPECT_GT(content->GetAnchoredPosition().x, 10);

  content->SetAnchoredPosition({0, 0});
  Replay("drag Item 40,40");
  EXPECT_EQ(parentOfItem(), "Content");

  content->SetAnchoredPosition({0, 0});
  Step();
  Replay("press 25,25\nmove 25,40\nmove 25,60\nmove 70,60\nrelease");
  EXPECT_EQ(parentOfItem(), "Panel");
  EXPECT_EQ(StageNode::Find("Item")->GetTransform()->GetPosition(), Vector3(10 + 45, 10 + 20, 0));
  EXPECT_THAT(ConsoleText(), HasSubstr("--------拖拽子物体结束-----------"));

  // Called without any touch, it takes the event's own delta.
  Step();
  ASSERT_EQ(Input::GetTouchCount(), 0);
  const auto item = StageNode::Find("Item")->GetComponent<ImageDrag>();
  const auto data = New<PointerEventData>();
  data->delta = {0, 5};
  item->OnBeginDrag(*data);
  EXPECT_TRUE(EvalLua("find('Panel/Item', 'ImageDrag')._isDragItem").As<bool>());
}

}  // namespace
}  // namespace ostrel::ui
