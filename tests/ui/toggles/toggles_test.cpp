/*
 * Tests toggles alone, in cloned groups and in listed groups, and the duplicator that makes the
 * clones. Nodes are spawned from JSON, and Lua callbacks append short notes to one shared list.
 * Heard replays input, advances a frame and returns the notes in order, so a single string checks
 * both which callbacks ran and in what sequence. Because reading the notes empties the list, each
 * check covers what happened since the previous one.
 */
#include "engine/input/event_system.h"
#include "kit/canvas_test.h"

namespace ostrel::ui {
namespace {

using kit::IsColor;

/// A tab is a grey square of 40 with a red check mark of 20 in its middle and a label.
constexpr std::string_view kTab =
    R"({"name": "Tab", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0],
  "pivot": [0, 0], "sizeDelta": [40, 40]}, "components": [{"type": "Image", "color": "#404040"},
    {"type": "OstrelToggle", "graphic": "Mark", "text": "Label"}],
  "children": [{"name": "Mark", "rect": {"sizeDelta": [20, 20]}, "components": [{"type": "Image", "color": "red", "raycastTarget": false}]},
    {"name": "Label", "rect": {}, "components": [{"type": "OstrelText", "fontSize": 8, "raycastTarget": false}]}]})";

class TogglesTest : public kit::CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    // Replayed clicks reach the tabs by way of the canvas, which needs a raycaster to find what
    // lies under the pointer. The canvas exists only after the base SetUp.
    canvas->GetNode()->AddComponent<GraphicRaycaster>();
    // These functions and Tabs are globals so that later RunLua calls can use them, while the list
    // stays local to this chunk. taken swaps in a new list, so a note is returned just once.
    RunLua(R"(
      local notes = {}
      function note(text) notes[#notes + 1] = text end
      function taken() local all = table.concat(notes, " "); notes = {}; return all end
      function find(path) return Host.Stagehost.StageNode.Find("Canvas/" .. path) end
      function toggle(path) return find(path):GetComponent("OstrelToggle") end
      -- Lays each new tab out in a row.
      Tabs = {
        OnAddItem = function(self, index, node, kind)
          node.transform.anchoredPosition = Host.Stagehost.Vector2(index * 50, 0)
          note("add" .. index .. ":" .. kind)
        end,
        OnRemoveItem = function(self, index) note("remove" .. index) end,
        OnUpdateItem = function(self, index, node) note("update" .. index) end,
        OnValueChanged = function(self, index) note("selected" .. index) end,
        OnCleanItem = function(self) note("clean") end,
      })");
  }

  // Notes made before the input and not yet taken are returned too, ahead of those that the input
  // causes.
  std::string Heard(std::string_view input) {
    Replay(input);
    Step();
    return EvalLua("taken()").As<std::string>();
  }

  // Doubled braces are format escapes for single ones; the two plain pairs take the count and the
  // template tab. The template is a child of the container that its clones go into.
  void AddTabs(int count) {
    Spawn(
        fmt::format(
            R"({{"name": "Tabs", "rect": {{"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
      "components": [{{"$type": "LuaportToggleGroup", "type": "Clone", "duplicator": {{
        "template": "Tab", "container": ".", "templateName": "Tab", "m_Count": {}}}}}],
      "children": [{}]}})",
            count, kTab),
        canvas->GetTransform());
  }
};

TEST_F(TogglesTest, AGroupOfClonesKeepsOneSelectedAndTellsLua) {
  AddTabs(3);
  // The first three clones exist before the table is bound, so OnAddItem never places them and the
  // loop does it by hand. Binding and growing from 3 to 5 then report an update for each old tab
  // and an add for tabs 3 and 4.
  RunLua(R"(
    group = find("Tabs"):GetComponent("LuaportToggleGroup")
    assert(not group.duplicator.template.activeSelf)
    assertEqual(group.Count, 3)
    for i = 0, 2 do find("Tabs/Tab_" .. i).transform.anchoredPosition = Host.Stagehost.Vector2(i * 50, 0) end
    assert(toggle("Tabs/Tab_0").IsOn and not toggle("Tabs/Tab_1").IsOn)
    group:BindLuaTable(Tabs)
    group.onValueChanged:Add(function(index) note("event" .. index) end)
    group.Count = 5
    assertEqual(taken(), "update0 update1 update2 add3:0 add4:0")
    toggle("Tabs/Tab_3").mOnToggleClick:Add(function() note("clicked") end)
    group:SetLabelList({"a", "b"})
  )");
  // Listeners of the group's event hear a change first, then the bound table, then the toggle's
  // own click listeners. Clicking the selected tab again changes nothing, so only the click is
  // told.
  EXPECT_EQ(Heard("click Tab_3"), "event3 selected3 clicked");
  EXPECT_EQ(Heard("click Tab_3"), "clicked");
  RunLua(R"(
    assertEqual(group.CurSelectedIndex, 3)
    for i = 0, 4 do assertEqual(toggle("Tabs/Tab_" .. i).IsOn, i == 3) end
    wait(20)
  )");
  // Only the selected tab shows its mark, and shows it pressed.
  const kit::Picture picture = kit::Picture::OfScreen();
  // Tabs are 40 wide and start every 50, so the middle of tab i is at 50 * i + 20: 170 for tab 3,
  // 20 for tab 0 and 120 for tab 2.
  EXPECT_THAT(picture.At(170, 20), IsColor("#FF0000"));
  EXPECT_THAT(picture.At(20, 20), ::testing::Not(IsColor("#FF0000")));
  EXPECT_THAT(picture.At(120, 20), ::testing::Not(IsColor("#FF0000")));

  // Shrinking to 3 takes away the selected tab 3, so the selection moves to 0 before the updates
  // and removals are told. Setting the same count again is silent. An index beyond the tabs is
  // kept and announced, and leaves every toggle off. Destroying the group removes its clones one
  // by one and then cleans up.
  RunLua(R"(
    group.Count = 3
    assertEqual(taken(), "event0 selected0 update0 update1 update2 update3 update4 remove3 remove4")
    group.Count = 3
    assertEqual(taken(), "")
    assert(toggle("Tabs/Tab_0").IsOn)
    -- A toggle of a group never flips itself.
    assert(not toggle("Tabs/Tab_0").ClickChange)
    group.CurSelectedIndex = 9
    for i = 0, 2 do assert(not toggle("Tabs/Tab_" .. i).IsOn) end
    assertEqual(taken(), "event9 selected9")
    Host.Stagehost.StageObject.Destroy(group.node)
    wait(1)
    assertEqual(taken(), "remove0 remove1 remove2 clean")
  )");
}

TEST_F(TogglesTest, AToggleOnItsOwnFlipsOnClicks) {
  Spawn(kTab, canvas->GetTransform());
  // The false passed to SetIsOn suppresses the event, so only the later assignment leaves a note.
  // That is why the first Heard returns "false" from here before "true" from the click.
  RunLua(R"(
    local tab = toggle("Tab")
    tab.onValueChanged:Add(function(on) note(tostring(on)) end)
    tab:SetIsOn(true, false)
    assert(tab.IsOn)
    tab.IsOn = false
  )");
  EXPECT_EQ(Heard("click Tab"), "false true");
  EXPECT_EQ(Heard("click Tab"), "false");
}

TEST_F(TogglesTest, ListGroupsSkipItemsWithoutAToggle) {
  Spawn(fmt::format(R"({{"name": "List", "rect": {{}}, "components": [{{"type": "OstrelToggleGroup",
      "toggleList": ["Tab", "Plain"]}}], "children": [{}, {{"name": "Plain", "rect": {{}}}}]}})",
                    kTab),
        canvas->GetTransform());
  // Plain is listed but has no toggle, which is reported as an error with this text. The group
  // carries on: the first item still gets its label, and Plain stays in the count.
  ExpectError("未找到组件:OstrelToggle");
  // The list fixes the count, so assigning 7 leaves it at 2.
  RunLua(R"(
    local group = find("List"):GetComponent("OstrelToggleGroup")
    group:SetLabelList({"first", "second"})
    assertEqual(find("List/Tab/Label"):GetComponent("OstrelText").text, "first")
    group.Count = 7
    assertEqual(group.Count, 2)
    -- Its duplicator has no container: clearing it only tells.
    local cleared = false
    group.duplicator.onDuplicatorClearItem = function() cleared = true end
    group.duplicator:Destroy()
    assert(cleared)
    assert(find("List/Plain"))
  )");
}

TEST_F(TogglesTest, DuplicatorElementsNameTheirClonesAndClampTheirCount) {
  // Other is a plain child that the duplicator did not make; it is there to show which operations
  // leave such children alone and which do not.
  Spawn(R"({"name": "Row", "rect": {}, "components": [{"type": "OstrelDuplicatorElement",
    "m_AutoClone": true, "m_Duplicator": {"template": "Item", "container": ".", "m_Count": 2}}],
    "children": [{"name": "Item"}, {"name": "Other"}]})",
        canvas->GetTransform());
  // Clone names and callback indices start at 0 while the Lua list starts at 1, so ItemList[2] is
  // Element_1. A count of -2 acts as 0. Destroyed nodes leave their parent only later, hence the
  // wait before childCount, which then finds the template and Other. In the last case the limit
  // must hold again while cloning, since the callback raises the count after the assignment of 2
  // was accepted.
  RunLua(R"(
    local row = find("Row"):GetComponent("OstrelDuplicatorElement")
    assertEqual(#row.ItemList, 2)
    assertEqual(row.ItemList[2].name, "Element_1")
    assert(row.ItemList[1].activeSelf and not row.Template.activeSelf)
    local removed = {}
    row.Duplicator.onDuplicatorRemoveItem = function(index, node) removed[#removed + 1] = index .. node.name end
    row.Count = -2
    assertEqual(row.Count, 0)
    assertEqual(table.concat(removed, " "), "0Element_0 1Element_1")
    assertEqual(#row.ItemList, 0)
    wait(1)
    assertEqual(find("Row").transform.childCount, 2)
    row.Count = 1
    removed = {}
    -- Clearing takes every child but the template, also those that it did not make.
    row.Duplicator:Clear(true)
    assertEqual(table.concat(removed, " "), "0Other 1Element_0")
    wait(1)
    assertEqual(find("Row").transform.childCount, 1)

    -- A count past any screen is refused before a clone is made, also when a callback raises it.
    assertError(function() row.Count = 0x7FFFFFFF end, "more than the 65536 clones")
    assertEqual(row.Count, 1)
    row.Duplicator.onDuplicatorCloneItem = function() row.Duplicator.m_Count = 0x7FFFFFFF end
    assertError(function() row.Count = 2 end, "more than the 65536 clones")
    assertEqual(#row.ItemList, 1)
  )");
}

}  // namespace
}  // namespace ostrel::ui
