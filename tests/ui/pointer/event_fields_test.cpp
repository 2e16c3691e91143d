/*
 * Checks for a table of widgets that a script can assign a function or nil to an event field, as
 * well as call Add on it. Each entry holds a blueprint, the field names and the input that raises
 * those fields. The test spawns the widget, changes its fields through ForEachField, and compares
 * the names that Heard returns with the ones it expects. The handlers only mark names in a Lua
 * table, so how often an event is raised does not matter.
 */
#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/input/event_system.h"
#include "kit/canvas_test.h"

namespace ostrel::ui {
namespace {

/// Widgets whose events scripts may set outright, each with what raises all of its fields. The
/// widget lies on a node "Target" that covers the screen.
struct EventFields {
  // Serves both as the name looked up in Lua's Host table and as the label in failure messages.
  std::string_view type;
  /// The node's "components" and "children", and anything else it needs.
  std::string_view node;
  // Exactly the events that one run of `raise` must raise: one missing or one too many makes the
  // comparison fail.
  std::vector<std::string_view> fields;
  /// Replayed input; Lua, with the widget as `widget`, when it starts with "lua:".
  std::string_view raise;
};

// The raising steps run three times for each widget, so they must work again on a widget that has
// already been used. For LoopListView the count goes 20, 21, 20 and the item 5, 0, 5, so both
// events have something new to report every time. OstrelEventHandler has 131071, which is 2 to the
// 17th minus 1, as its mask: bits 0 to 16, one for each of the 17 fields listed. The input fields
// are not interactable because OnDisableClick is raised by a click on a disabled field.
const std::vector<EventFields> kEventFields = {
    {"LoopScrollerView",
     R"("components": [{"type": "Image"}, {"type": "LoopScrollerView", "content": "Content",
         "templateSource": {"template": "Content/Cell"}}],
       "children": [{"name": "Content", "rect": {"sizeDelta": [200, 100]},
         "children": [{"name": "Cell", "active": false, "rect": {"sizeDelta": [50, 20]}}]}])",
     {"onDragBegin", "onDrag", "onDragEnd"},
     "drag 100,50 0,40"},
    {"CenterOnChild",
     R"("components": [{"type": "Image"}, {"type": "ScrollRect", "content": "Content",
         "vertical": false}, {"type": "CenterOnChild"}],
       "children": [{"name": "Content", "rect": {"sizeDelta": [400, 100]}, "children": [
         {"name": "A", "rect": {"sizeDelta": [200, 100]}},
         {"name": "B", "rect": {"sizeDelta": [200, 100]}}]}])",
     {"onCenterOn"},
     "drag 100,50 -30,0"},
    {"ColorSlider",
     R"("components": [{"type": "RawImage"}, {"type": "ColorSlider", "selector": ".",
         "handleRect": "Area/Handle"}],
       "children": [{"name": "Area", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1]},
         "children": [{"name": "Handle", "rect": {"sizeDelta": [8, 100]}}]}])",
     {"onPointerDown", "onPointerUp"},
     "click 100,50"},
    {"LoopListView",
     R"("components": [{"type": "Image"}, {"type": "ScrollRect", "content": "Content"},
         {"type": "LoopListView", "mArrangeType": "TopToBottom", "mItemSnapEnable": true,
          "mItemBlueprintDataList": [{"itemBlueprint": "Item"}]}],
       "children": [{"name": "Content", "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1]}},
         {"name": "Item", "rect": {"sizeDelta": [200, 30]}, "components": [{"type": "Image"}]}])",
     {"onSnapNearestChanged", "onCountChanged"},
     // Each time another count, and another item nearest to the middle.
     "lua:widget.Count = widget.Count == 20 and 21 or 20\n"
     "widget:MovePanelToItemIndex(widget.Count == 20 and 5 or 0, 0)"},
    {"OstrelEventHandler",
     R"("components": [{"type": "Image"}, {"type": "OstrelEventHandler", "handlerState": 131071}])",
     {"PointerEnter", "PointerExit", "PointerDown", "PointerUp", "PointerClick",
      "InitializePotentialDrag", "BeginDrag", "Drag", "EndDrag", "Drop", "Scroll", "UpdateSelected",
      "Select", "Deselect", "Move", "Submit", "Cancel"},
     R"(lua:local S = Host.Stagehost
        for _, kind in ipairs{"PointerEnter", "PointerExit", "PointerDown", "PointerUp",
                              "PointerClick", "InitializePotentialDrag", "BeginDrag", "Drag",
                              "EndDrag", "Drop", "Scroll"} do
          widget["On" .. kind](widget, S.PointerEventData())
        end
        for _, kind in ipairs{"UpdateSelected", "Select", "Deselect", "Submit", "Cancel"} do
          widget["On" .. kind](widget, S.BaseEventData())
        end
        widget:OnMove(S.AxisEventData()))"},
    {"OstrelInputField",
     R"("components": [{"type": "Image"}, {"type": "OstrelInputField", "interactable": false}])",
     {"OnDisableClick"},
     "click 100,50"},
    {"XGTXInputField",
     R"("components": [{"type": "OstrelGlyphText"}, {"type": "XGTXInputField",
         "textComponent": ".", "interactable": false}])",
     {"OnDisableClick"},
     "click 100,50"},
};

class EventFieldsTest : public kit::CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    canvas->GetNode()->AddComponent<GraphicRaycaster>();
    // The handlers and taken() share the variable `heard`, not one particular table, so handlers
    // added earlier go on marking names in the new table after a reset. The names are sorted
    // because pairs() visits keys in no fixed order.
    RunLua(R"(
      local heard = {}
      function hearing(name) return function() heard[name] = true end end
      -- The names heard since the last asking, in order.
      function taken()
        local names = {}
        for name in pairs(heard) do names[#names + 1] = name end
        table.sort(names)
        heard = {}
        return table.concat(names, " ")
      end)");
  }

  /// The sorted names that were heard when the widget's events were raised.
  std::string Heard(const EventFields& widget) {
    if (widget.raise.starts_with("lua:")) {
      // Drops the four characters of "lua:"; the rest runs as a script.
      RunLua(widget.raise.substr(4));
    } else {
      Replay(widget.raise);
    }
    Step(3);
    return EvalLua("taken()").As<std::string>();
  }

  /// What each of the fields does when `code` has been run on it, `{}` standing for the field.
  void ForEachField(const EventFields& widget, std::string_view code) {
    for (const std::string_view field : widget.fields) {
      // {0} becomes the field as an expression, such as widget.onDrag, and {1} its bare name. The
      // pattern is a parameter and not a constant, so fmt needs runtime() to accept it; a literal
      // brace in `code` would have to be doubled.
      RunLua(fmt::format(fmt::runtime(code), fmt::format("widget.{}", field), field));
    }
  }
};

TEST_F(EventFieldsTest, AssigningAFunctionOrNilToAnEventReplacesItsHandlers) {
  for (const EventFields& widget : kEventFields) {
    SCOPED_TRACE(widget.type);
    // Doubled braces come out as single ones. The braces inside widget.node are left alone, since
    // it is an argument and not part of the pattern.
    const Weak<StageNode> node = Spawn(
        fmt::format(R"({{"name": "Target", "rect": {{"anchorMin": [0, 0], "anchorMax": [1, 1]}},
                       {}}})",
                    widget.node),
        canvas->GetTransform());
    Step(5);
    RunLua(fmt::format(
        R"(widget = Host.Stagehost.StageNode.Find("Canvas/Target"):GetComponent(Host.{}))",
        widget.type));
    std::vector<std::string> names(widget.fields.begin(), widget.fields.end());
    std::ranges::sort(names);
    const std::string all = fmt::format("{}", fmt::join(names, " "));
    std::vector<std::string> added;
    // Adding the suffix after sorting keeps the order that Lua's sort gives: "+" comes before the
    // letters, so "onDrag+" still precedes "onDragBegin+".
    for (const std::string& name : names) added.push_back(name + "+");
    const std::string allAdded = fmt::format("{}", fmt::join(added, " "));

    // A handler added before is dropped by the assignment.
    ForEachField(widget, R"({0}:Add(hearing("{1}-")) {0} = hearing("{1}"))");
    // Had the first handler survived the assignment, names ending in "-" would turn up here.
    EXPECT_EQ(Heard(widget), all);
    ForEachField(widget, "{0} = nil assertEqual(#{0}, 0)");
    EXPECT_EQ(Heard(widget), "");
    // After nil the event is empty but still usable, so Add must work on it again.
    ForEachField(widget, R"({0}:Add(hearing("{1}+")))");
    EXPECT_EQ(Heard(widget), allAdded);

    // Every widget is spawned as "Target", so the old node has to be gone before the next round
    // looks that name up; the step lets the destruction happen.
    StageObject::Destroy(node);
    Step();
  }
}

}  // namespace
}  // namespace ostrel::ui
