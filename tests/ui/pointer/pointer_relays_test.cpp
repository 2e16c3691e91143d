/*
 * Replays clicks and drags on a canvas and checks which relays raise, pass on or keep back the
 * events. Lua handlers append to a list of notes, and Heard replays input, steps a frame and
 * returns the notes in order, emptying the list. OstrelEventHandler raises the kinds whose bits
 * are on in its handlerState, and OstrelEventBroadcast uses the same kind of mask to hand events
 * to the node below. The last test covers the listeners, which call plain callbacks with their
 * node.
 */
#include "ui/pointer/pointer_relays.h"

#include "engine/input/event_system.h"
#include "kit/canvas_test.h"
#include "ui/buttons/buttons.h"
#include "ui/pointer/listeners.h"
#include "ui/relays/click_event_listener.h"

namespace ostrel::ui {
namespace {

class PointerRelaysTest : public kit::CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    canvas->GetNode()->AddComponent<GraphicRaycaster>();
    // taken() empties the list as it reads, so each check sees only what happened since the one
    // before.
    RunLua(R"(
      local notes = {}
      function note(text) notes[#notes + 1] = text end
      function noting(text) return function() note(text) end end
      function taken() local all = table.concat(notes, " "); notes = {}; return all end
      function find(path, class)
        return Host.Stagehost.StageNode.Find("Canvas/" .. path):GetComponent(Host[class])
      end)");
  }

  Weak<StageNode> AddLeft(std::string_view name, std::string_view components) {
    // Covers (0, 0) to (100, 100). The image makes the node a target for raycasts, and
    // `components` continues the JSON list behind it.
    return Add(name, {0, 0, 100, 100}, fmt::format(R"({{"type": "Image"}}, {})", components));
  }

  std::string Heard(std::string_view input) {
    Replay(input);
    Step();
    return EvalLua("taken()").As<std::string>();
  }
};

// A kind is the number of its bit: PointerEnter is bit 0 and Drag bit 7, so the two give 1 + 128 =
// 129. Switching off a kind that is already off must leave the mask alone. Kind 32 + 9 lands on
// bit 9, worth 512, and bit 31 counts as -2147483648 because the mask is a signed int.
TEST_F(PointerRelaysTest, TheMaskSwitchesKindsByTheirBits) {
  AddLeft("Relay", R"({"type": "OstrelEventHandler"}, {"type": "OstrelEventBroadcast"})");
  RunLua(R"(
    local Kind = Host.OstrelEventHandler.EventHandlerType
    for _, class in ipairs{"OstrelEventHandler", "OstrelEventBroadcast"} do
      local relay = find("Relay", class)
      relay:SetHandlerState(Kind.ScrollHandler, false)
      assertEqual(relay.handlerState, 0)
      relay:SetHandlerState(Kind.DragHandler, true)
      relay:SetHandlerState(Kind.PointerEnterHandler, true)
      relay:SetHandlerState(Kind.PointerExitHandler, false)
      assertEqual(relay.handlerState, 129)
      relay:SetHandlerState(Kind.PointerEnterHandler, false)
      assertEqual(relay.handlerState, 128)
      assert(relay:IsState(Kind.DragHandler) and not relay:IsState(Kind.DropHandler))
      -- Kinds wrap at 32, and bit 31 stays a plain bit.
      relay:SetHandlerState(32 + Kind.DropHandler, true)
      relay:SetHandlerState(31, true)
      assert(relay:IsState(Kind.DropHandler))
      assertEqual(relay.handlerState, 128 + 512 - 2147483648)
    end)");
}

// Every listed event has a handler, but only click, drag and submit are switched on, so the others
// stay silent. Submit comes without pointer data, and its note is the bare name.
TEST_F(PointerRelaysTest, TheHandlerRaisesSwitchedOnKindsAndRemembersEveryPointer) {
  AddLeft("Relay", R"({"type": "OstrelEventHandler"})");
  RunLua(R"(
    local Kind = Host.OstrelEventHandler.EventHandlerType
    relay = find("Relay", "OstrelEventHandler")
    assert(not relay:IsRayResult())
    for _, name in ipairs{"PointerDown", "PointerUp", "PointerClick", "BeginDrag", "Drag",
                          "EndDrag", "Submit"} do
      relay[name]:Add(function(data)
        note(data and (name .. ":" .. math.floor(data.position.x)) or name)
      end)
    end
    relay.pointerUp:Add(noting("up-again"))
    relay:SetHandlerState(Kind.PointerClickHandler, true)
    relay:SetHandlerState(Kind.DragHandler, true)
    relay:SetHandlerState(Kind.SubmitHandler, true))");
  EXPECT_EQ(Heard("click 30,40"), "PointerClick:30");
  // The drag starts past the engine's threshold, and the release on the node is still a click.
  EXPECT_EQ(Heard("drag 20,50 40,0"),
            "Drag:32 Drag:36 Drag:40 Drag:44 Drag:48 Drag:52 Drag:56 Drag:60 PointerClick:60");
  RunLua("relay:OnSubmit(Host.Stagehost.BaseEventData())");
  EXPECT_EQ(EvalLua("taken()").As<std::string>(), "Submit");

  // The click kind off: nothing is raised, yet the click's position is kept.
  RunLua(
      "relay:SetHandlerState(Host.OstrelEventHandler.EventHandlerType.PointerClickHandler, false)");
  // (90, 90) is remembered here and used by the three IsRayResult checks that follow.
  EXPECT_EQ(Heard("click 90,90"), "");
  EXPECT_TRUE(EvalLua("relay:IsRayResult()").As<bool>());
  // The cover lies over the remembered point. The relay still counts, because it need not be the
  // topmost hit.
  Add("Cover", {80, 80, 20, 20}, R"({"type": "Image"})");
  Step();
  EXPECT_TRUE(EvalLua("relay:IsRayResult()").As<bool>());
  // The relay now begins at x 100, so the remembered point at x 90 no longer falls on it.
  RunLua("relay.transform.anchoredPosition = Host.Stagehost.Vector2(100, 0)");
  Step();
  EXPECT_FALSE(EvalLua("relay:IsRayResult()").As<bool>());
}

// OstrelButton::NormalClick is false while the passed click is being handled and true again after
// the step that follows, so a button can tell a passed click from a direct one.
TEST_F(PointerRelaysTest, TheBroadcasterPassesClicksOnToTheNodeBelowAsNotNormal) {
  Add("Below", {0, 0, 100, 100},
      R"({"type": "Image", "color": "white"}, {"type": "OstrelButton", "transition": "None"})");
  Add("Overlay", {0, 0, 200, 100},
      R"({"type": "Image", "color": "#0000FF80"}, {"type": "OstrelEventBroadcast"})");
  RunLua(R"(
    local Kind = Host.OstrelEventBroadcast.BroadcastHandlerType
    overlay = find("Overlay", "OstrelEventBroadcast")
    local below = find("Below", "OstrelButton")
    below.onClick:Add(function()
      note("below:" .. tostring(Host.OstrelButton.NormalClick))
      below.node:GetComponent(Host.Stagehost.Image).color = Host.Stagehost.Color(1, 0, 0, 1)
    end)
    overlay:SetHandlerState(Kind.PointerClickHandler, true))");
  EXPECT_EQ(Heard("click 50,50"), "below:false");
  EXPECT_TRUE(OstrelButton::NormalClick);
  // The button below turned red under the half-transparent blue overlay.
  const kit::Picture picture = Draw();
  picture.Save(fmt::format("{}/passed_click.png", ::testing::TempDir()));
  // Half of the red below and half of the blue above give #800080. At x 150 there is only the
  // overlay over black, hence #000080.
  EXPECT_THAT(picture.At(50, 50), kit::IsColor("#800080", 2));
  EXPECT_THAT(picture.At(150, 50), kit::IsColor("#000080", 2));
  // The node that resets the flag is hidden and stays behind after the click. The count at the end
  // of the test shows that there is still just one.
  const Weak<StageNode> reset = StageNode::Find("DelayResetClickState");
  ASSERT_TRUE(reset);
  EXPECT_TRUE(reset->GetHidden());

  // The overlay as the lowest target passes nothing on.
  RunLua(
      "find('Below', 'OstrelButton').node:GetComponent(Host.Stagehost.Image).raycastTarget = "
      "false");
  EXPECT_EQ(Heard("click 50,50"), "");
  EXPECT_EQ(StageNode::FindAllAnywhere(TypeOf<OstrelEventBroadcast::DelayResetClickState>()).size(),
            1u);
}

// Nodes can turn up twice in the hits, or change their order while a click is on its way. In
// either case a node must get the click once and the passing must come to an end.
TEST_F(PointerRelaysTest, ASecondRaycasterOrAMovedCanvasNeverSendsAnEventRound) {
  // A second raycaster on the canvas sees every graphic twice.
  canvas->GetNode()->AddComponent<GraphicRaycaster>();
  Add("Below", {0, 0, 100, 100}, R"({"type": "Image"}, {"type": "OstrelButton"})");
  // A handlerState of 16 is bit 4, the click kind.
  Add("Overlay", {0, 0, 200, 100},
      R"({"type": "Image", "color": "#00000000"},
         {"type": "OstrelEventBroadcast", "handlerState": 16})");
  RunLua("find('Below', 'OstrelButton').onClick:Add(noting('below'))");
  EXPECT_EQ(Heard("click 50,50"), "below");

  // Two relays on canvases of their own, each of which lifts its canvas over the other's when a
  // click reaches it: the second finds the first below it, which has passed the click on already.
  for (const auto& [name, order] : {std::pair("A", 2), std::pair("B", 1)}) {
    Add(name, {0, 0, 100, 100},
        fmt::format(R"({{"type": "Canvas", "overrideSorting": true, "sortingOrder": {}}},
                       {{"type": "GraphicRaycaster"}}, {{"type": "Image"}},
                       {{"type": "OstrelEventHandler", "handlerState": 16}},
                       {{"type": "OstrelEventBroadcast", "handlerState": 16}})",
                    order));
  }
  RunLua(R"(
    local function canvasOf(name)
      return Host.Stagehost.StageNode.Find("Canvas/" .. name):GetComponent(Host.Stagehost.Canvas)
    end
    for _, pair in ipairs{{"A", "B"}, {"B", "A"}} do
      local own, other = canvasOf(pair[1]), canvasOf(pair[2])
      find(pair[1], "OstrelEventHandler").pointerClick:Add(function()
        note(pair[1])
        own.sortingOrder = other.sortingOrder + 1
      end)
    end)");
  EXPECT_EQ(Heard("click 50,50"), "A B below");
  // A click sent round in circles could also show itself as a logged error, so none may be left.
  EXPECT_THAT(TakeErrors(), ::testing::IsEmpty());
}

// The target is chosen when the drag begins and kept until it ends. The pointer goes from x 50
// over Left to x 150 over Right, yet Left alone hears the begin, the drags and the end.
TEST_F(PointerRelaysTest, ADragGoesOnToWhatLayBelowWhereItBegan) {
  for (const char* name : {"Left", "Right"}) {
    // Comparing with a std::string compares the characters, where two plain literals would compare
    // addresses. The mask 448 is 64 + 128 + 256, the kinds for beginning, moving and ending a
    // drag.
    Add(name, {name == std::string("Left") ? 0.0f : 100.0f, 0, 100, 100},
        R"({"type": "Image"}, {"type": "OstrelEventHandler", "handlerState": 448})");
  }
  Add("Overlay", {0, 0, 200, 100},
      R"({"type": "Image", "color": "#00000000"}, {"type": "OstrelEventBroadcast"})");
  RunLua(R"(
    for _, name in ipairs{"Left", "Right"} do
      local relay = find(name, "OstrelEventHandler")
      relay.BeginDrag:Add(noting(name .. ":begin"))
      relay.Drag:Add(noting(name .. ":drag"))
      relay.EndDrag:Add(noting(name .. ":end"))
    end
    overlay = find("Overlay", "OstrelEventBroadcast")
    overlay.handlerState = 128 + 256)");
  // Without the begin-drag kind there is no drag raycast to pass the rest over.
  EXPECT_EQ(Heard("drag 50,50 100,0"), "");
  RunLua("overlay.handlerState = 64 + 128 + 256");
  const std::string heard = Heard("drag 50,50 100,0");
  // 21 characters are "Left:begin " with 11 and "Left:drag " with 10. The number of drag events in
  // between is left open.
  EXPECT_EQ(heard.substr(0, 21), "Left:begin Left:drag ");
  EXPECT_TRUE(heard.ends_with("Left:drag Left:end")) << heard;
  EXPECT_EQ(heard.find("Right"), std::string::npos) << heard;
}

// Get returns the listener a node already has instead of adding another. IsPressed is already true
// inside the down callback and already false inside the up callback. The second of two quick
// clicks calls the double-click handler in place of the click handler.
TEST_F(PointerRelaysTest, TheListenersCallTheirCallbacksWithTheirNode) {
  Add("Clicks", {0, 0, 100, 100}, R"({"type": "Image"})");
  Add("Trigger", {100, 0, 100, 100}, R"({"type": "Image"})");
  RunLua(R"(
    local clicks = Host.ClickEventListener.Get(Host.Stagehost.StageNode.Find("Canvas/Clicks"))
    assertEqual(Host.ClickEventListener.Get(clicks.node), clicks)
    clicks.clickedHandler = function(node) note("click:" .. node.name) end
    clicks.doubleClickedHandler = function(node) note("double:" .. node.name) end
    clicks:SetPointerDownHandler(function() note("down:" .. tostring(clicks.IsPressed)) end)
    clicks:SetPointerUpHandler(function() note("up:" .. tostring(clicks.IsPressed)) end)

    local trigger = Host.EventTriggerListener.Get(Host.Stagehost.StageNode.Find("Canvas/Trigger"))
    trigger.onEvent:Add(function(kind) note("event:" .. kind) end)
    trigger.onClick = function(node, data) note("trigger:" .. node.name .. ":" .. data.clickCount) end
    trigger.onBegainDrag = noting("trigger:begin"))");
  EXPECT_EQ(Heard("click Clicks\nclick Clicks"),
            "down:true up:false click:Clicks down:true up:false double:Clicks");
  // The nine kinds of its own replace the trigger's event; the others, such as the potential drag
  // (5) and the drag (7), still raise it.
  const std::string heard = Heard("click Trigger\ndrag Trigger 30,0");
  EXPECT_THAT(heard,
              ::testing::StartsWith("event:5 trigger:Trigger:1 event:5 trigger:begin event:7"));
  // The end of the drag leaves no note between the two: its kind no longer raises the event, and
  // no callback was set for it.
  EXPECT_THAT(heard, ::testing::EndsWith("event:7 trigger:Trigger:2"));
}

}  // namespace
}  // namespace ostrel::ui
