/*
 * Drives the UI controls with replayed mouse, touch and key input and checks what their Lua
 * handlers hear. Handlers append words to a shared list of notes, and each check replays some
 * input, steps a frame and takes the list, which empties it. A check therefore sees only what has
 * been noted since the last one. Most controls sit on the left half of a 200 by 100 canvas, so
 * points with x above 100 miss them.
 */
#include "engine/device/screen.h"
#include "engine/input/event_system.h"
#include "kit/canvas_test.h"
#include "ui/buttons/buttons.h"
#include "ui/screen/safe_area.h"

namespace ostrel::ui {
namespace {

class ControlsTest : public kit::CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    canvas->GetNode()->AddComponent<GraphicRaycaster>();
    RunLua(R"(
      local notes = {}
      function note(text) notes[#notes + 1] = text end
      function noting(text) return function() note(text) end end
      function taken() local all = table.concat(notes, " "); notes = {}; return all end
      function find(path, class)
        return Host.Stagehost.StageNode.Find("Canvas/" .. path):GetComponent(Host[class])
      end)");
  }

  /// The left half of the screen, where it takes the pointer.
  Weak<StageNode> AddLeft(std::string_view name, std::string_view components) {
    // The image gives the pointer something to hit. Nodes added this way share one rectangle, and
    // a later one lies on top of an earlier one.
    return Add(name, {0, 0, 100, 100}, fmt::format(R"({{"type": "Image"}}, {})", components));
  }

  /// What the script has noted by the end of this input.
  std::string Heard(std::string_view input) {
    // The extra step lets handlers that run a frame after the input leave their notes before the
    // list is read.
    Replay(input);
    Step();
    return EvalLua("taken()").As<std::string>();
  }
};

TEST_F(ControlsTest, AClickGoesAsFarAsTheButtonsStateAllows) {
  // The hook belongs to the class and not to this test, so it writes to a static string, which
  // needs no capture and outlives the test body.
  static std::string played;
  OstrelButton::playClickAudio = [](Component*, std::string path) { played += path; };
  AddLeft("Ok", R"({"type": "OstrelButton"})");
  // The global hook notes the path of the clicked node, "Canvas.Ok". The Lua callback gets the
  // sound's path and returns the one to play, here with "2" added.
  RunLua(R"(
    ok = find("Ok", "OstrelButton")
    ok.onClick:Add(noting("click"))
    ok.OnDisableClick:Add(noting("refused"))
    Host.OstrelButton.OnGlobalClick = note
    Host.OstrelButton.SetLuaCallback(function(path) return path .. "2" end))");
  EXPECT_EQ(Heard("click Ok right"), "");
  EXPECT_EQ(Heard("click Ok"), "Canvas.Ok click");
  EXPECT_EQ(std::exchange(played, ""), "Audio/Sound/SimpleButton2");
  // The click before has selected the button, so Return reaches it. The global hook is then heard
  // once, but onClick twice.
  EXPECT_EQ(Heard("key Return"), "Canvas.Ok click click");

  played.clear();
  // With false as the second argument a click is still answered, by OnDisableClick. With true,
  // neither it nor onClick is heard, and the direct call and the click by position together leave
  // a single note from the global hook.
  RunLua("ok:SetEnable(false, false)");
  EXPECT_EQ(Heard("click Ok"), "Canvas.Ok refused");
  RunLua("ok:SetEnable(false, true); ok:OnPointerClick(Host.Stagehost.PointerEventData())");
  EXPECT_EQ(Heard("click 50,50"), "Canvas.Ok");
  EXPECT_EQ(played, "");
}

TEST_F(ControlsTest, LooksFollowTheStateAndASelectedButtonLooksNormal) {
  Spawn(R"({"name": "Ok", "rect": {}, "components": [{"type": "Image"},
    {"type": "OstrelButton", "text": "Label", "textStateType": "Control", "IsTransitionObj": true,
     "transitionNormalObj": "Up", "transitionDisabledObj": "Off"}],
    "children": [{"name": "Up"}, {"name": "Off", "active": false},
      {"name": "Label", "rect": {}, "components": [{"type": "OstrelText", "fontSize": 14}]}]})",
        canvas->GetTransform());
  // A press selects it; a click would not reach it, since its label handles clicks itself.
  Replay("press Ok\nrelease\nmove 1,1");
  // The disabled style starts out with the label's own size of 14. Once changed to 9 and assigned,
  // it shows only while the button is disabled; enabling brings back 14, although the button is
  // still selected.
  RunLua(R"(
    local ok = find("Ok", "OstrelButton")
    local function shown(name) return ok.transform:Find(name).node.activeSelf end
    assert(shown("Up") and not shown("Off"))
    local style = ok.DisabledFontStyle
    assertEqual(style.fontSize, 14)
    style.fontSize = 9
    ok.DisabledFontStyle = style
    ok:SetEnable(false, false)
    assert(shown("Off") and not shown("Up"))
    assertEqual(ok.IText.OstrelFontSize, 9)
    ok:SetEnable(true, false)
    ok:SetText("Go")
    assertEqual(ok.Text.fontSize, 14)
    assertEqual(ok.Text.text, "Go"))");
}

TEST_F(ControlsTest, AHeldRepeatButtonRepeatsAndThenDoesNotClickOnRelease) {
  AddLeft("More", R"({"type": "OstrelRepeatButton", "LongPress": true})");
  RunLua(R"(
    local more = find("More", "OstrelRepeatButton")
    more.onClick:Add(noting("click"))
    more.OnLongClickUp:Add(noting("up")))");
  EXPECT_EQ(Heard("click More"), "click up");
  // Holding for 43 gives a second click, and the release adds no third. In the next check the
  // pointer moves to x = 150, past the button's edge at 100, so the repeating stops after one
  // click, yet "up" is still heard.
  EXPECT_EQ(Heard("press More\nwait 43\nrelease"), "click click up");
  EXPECT_EQ(Heard("press More\nmove 150,50\nwait 43\nrelease"), "click up");
}

TEST_F(ControlsTest, TheTouchEffectFollowsFingersAlsoWithoutALaunchedGame) {
  WriteResource("Effect/Ui/Comm/dj.blueprint", R"({"name": "dj", "rect": {}})");
  const auto touches = Add("Touches", {0, 0, 200, 100}, R"({"type": "ClickEffect"})");
  const auto holder = Spawn(R"({"name": "effectNodeParent", "rect": {}})", touches->GetTransform());
  // The holder has to be hidden first, or finding it active after the click would prove nothing.
  ASSERT_TRUE(StepUntil([&] { return !holder->GetActiveSelf(); }, 20));
  // The canvas is 200 by 100 with its middle at (100, 50), so this click places the holder at (100
  // + 30, 50 + 40).
  Replay("click 30,40");
  EXPECT_TRUE(holder->GetActiveSelf());
  // A point of the rectangle, from its corner, is placed from the holder's anchor in its middle.
  EXPECT_EQ(holder->GetTransform()->GetPosition().XY(), (Vector2{130, 90}));
}

TEST_F(ControlsTest, AGuideButtonPassesOneClickOnEvenInACircle) {
  AddLeft("Below", R"({"type": "GuideButton"})");
  AddLeft("Guide", R"({"type": "GuideButton"})");
  // Each button names the other as its target. The first click is noted by the guide, passed to
  // the one below and passed back, and ends there because the guide has already passed one on. The
  // second click stays with the guide, whose one pass is used up.
  RunLua(R"(
    local guide, below = find("Guide", "GuideButton"), find("Below", "GuideButton")
    guide.onClick:Add(noting("guide"))
    below.onClick:Add(noting("below"))
    guide.penetrateOnClick, below.penetrateOnClick = below.node, guide.node)");
  EXPECT_EQ(Heard("click Guide"), "guide below guide");
  EXPECT_EQ(Heard("click Guide"), "guide");
}

TEST_F(ControlsTest, TypedTextPassesTheScriptsChecks) {
  AddLeft("Name", R"({"type": "OstrelInputField"})");
  Add("Chat", {100, 0, 100, 100},
      R"({"type": "Image"}, {"type": "OstrelInputField"}, {"type": "InputChecker"})");
  // The validator works on character codes: "x" is 120 and becomes 0, which drops it, while "a"
  // goes from 97 to 65, so "axb" turns into "AB". The parentheses around gsub keep only its first
  // result; otherwise set would also be given the number of replacements.
  RunLua(R"(
    find("Name", "OstrelInputField"):SetValidateInputExtra(function(_, _, unit)
      return unit == 120 and 0 or unit - 32
    end)
    Host.InputChecker.funcDc = function(text, set) set((text:gsub("bad", "***"))) end)");
  // Besides the bad word, the chat text holds two emoji, a private-use character and an unassigned
  // one. All four must vanish, while the Chinese character stays.
  Replay("click Name\ntext axb\nclick Chat\ntext bad\u2705\U0001F600\uE000\u0378好\nkey Return");
  RunLua(R"(
    assertEqual(find("Name", "OstrelInputField").OstrelTextStr, "AB")
    assertEqual(find("Chat", "OstrelInputField").OstrelTextStr, "***好"))");
}

TEST_F(ControlsTest, ASecondFingerDoesNotClickWithTheSingleTouchModule) {
  Spawn(R"({"components": [{"type": "EventSystem"}, {"type": "SingleTouchInputModule"}]})");
  AddLeft("Ok", R"({"type": "OstrelButton"})");
  RunLua(R"(find("Ok", "OstrelButton").onClick:Add(noting("click")))");
  // The same tap is replayed twice: once while finger 1 rests on the empty right half, and once
  // alone. That it clicks the second time shows that the other touch blocks it and not the
  // finger's number.
  const std::string tap = "finger 2 down Ok\nfinger 2 up Ok\n";
  EXPECT_EQ(Heard("finger 1 down 150,50\n" + tap + "finger 1 up 150,50"), "");
  EXPECT_EQ(Heard(tap), "click");
}

TEST_F(ControlsTest, SwipesPinchesAndPressesAreReported) {
  AddLeft("Pad", R"({"type": "SwipeScreenListener"}, {"type": "UITouchPinch"})");
  AddLeft("Cover", R"({"type": "GlobalInputListener"}, {"type": "GlobalInputListener"})");
  RunLua(R"(find("Pad", "SwipeScreenListener"):SetSwipeHandle(noting("swipe")))");
  // A swipe needs 20 pixels: from 10 to 30 counts, from 10 to 29 does not. The third one is long
  // enough but begins at x = 150, outside the pad.
  EXPECT_EQ(Heard("press 10,10\nmove 30,10\nrelease"), "swipe");
  EXPECT_EQ(Heard("press 10,10\nmove 29,10\nrelease"), "");
  EXPECT_EQ(Heard("press 150,10\nmove 30,10\nrelease"), "");

  RunLua(R"(
    local pinch = find("Pad", "UITouchPinch")
    pinch.onScaleStart, pinch.onScaleEnd = noting("start"), noting("end")
    pinch.onScale = function(speed) note(("%.2f"):format(speed)) end
    find("Cover", "GlobalInputListener").downOnClick:Add(noting("down")))");
  // Both fingers land to the right of x = 100, so the pinch and the global listener work for
  // touches outside their own rectangles. "down" is noted once per finger, though the node holds
  // two listeners, since only one of them has the handler.
  EXPECT_EQ(Heard("finger 1 down 110,50\nfinger 2 down 120,50\nfinger 2 move 130,50"),
            "down down start 5.47");
  // The fingers are still down from the input before. With time stopped their distance still
  // grows, but the speed must come out as a plain 0.00, and lifting one finger must still end the
  // pinch.
  RunLua("Host.Stagehost.Time.timeScale = 0");
  EXPECT_EQ(Heard("finger 2 move 140,50\nfinger 2 up 140,50"), "0.00 end");
}

TEST_F(ControlsTest, TheAdapterFollowsTheNotchAroundTheScreen) {
  auto& checker = UIScreenOrientationChecker::Instance();
  canvas->SetScaleFactor(2);
  checker.Init(*canvas);
  checker.UsedUIAdapter = true;
  // Screen pixels are halved by the scale factor of 2, so the 20 and 8 become the 10 and 4 of the
  // cases below. The 4 stays at the bottom in each of them, while the 10 moves to the top, the
  // left, the right or both sides.
  checker.SetNotchHeight(20, 8);
  const auto safe = Spawn(R"({"components": [{"type": "NotchScreenAdapter"}],
    "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}})",
                          canvas->GetTransform())
                        ->GetRectTransform();
  const struct {
    ScreenOrientation orientation;
    bool bothSides;
    Vector2 min, max;
  } cases[] = {{ScreenOrientation::Portrait, false, {0, 4}, {0, -10}},
               {ScreenOrientation::LandscapeLeft, false, {10, 4}, {0, 0}},
               {ScreenOrientation::LandscapeRight, false, {0, 4}, {-10, 0}},
               {ScreenOrientation::LandscapeLeft, true, {10, 4}, {-10, 0}}};
  for (const auto& each : cases) {
    checker.IsHorizontalNotchOffset = each.bothSides;
    Screen::SetOrientation(each.orientation);
    // The adapter gets its update from here, without a frame step, so both settings must be made
    // before it.
    BaseEvent::UpdateAll();
    EXPECT_EQ(safe->GetOffsetMin(), each.min) << &each - cases;
    EXPECT_EQ(safe->GetOffsetMax(), each.max) << &each - cases;
  }
}

}  // namespace
}  // namespace ostrel::ui
