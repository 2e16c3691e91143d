/*
 * Plays written pointer and keyboard input against a form of widgets and checks the values, events
 * and pixels that come of it. WidgetsTest loads the form before each test; Replay then runs lines
 * such as "click Ok", and the test reads the widgets through The. Where a test needs input that
 * must arrive within one frame, or text still being composed, it feeds InputFeed directly and
 * steps the engine itself. The last tests turn to the replay: what it reports for a line it cannot
 * read or a node it cannot reach.
 */
#include "base/files.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/image.h"
#include "engine/canvas/rect_utility.h"
#include "engine/canvas/text.h"
#include "engine/canvas/widgets/dropdown.h"
#include "engine/canvas/widgets/input_field.h"
#include "engine/canvas/widgets/scroll_rect.h"
#include "engine/canvas/widgets/slider.h"
#include "engine/canvas/widgets/toggle.h"
#include "engine/input/collider.h"
#include "engine/input/event_system.h"
#include "engine/input/event_trigger.h"
#include "engine/input/gestures.h"
#include "engine/input/input.h"
#include "engine/input/replay.h"
#include "kit/engine_test.h"
#include "kit/pixels.h"

namespace ostrel::engine {
namespace {

using ::testing::ElementsAre;

class WidgetsTest : public kit::EngineTest {
 protected:
  /// Shows a form with one of each widget.
  void SetUp() override {
    // The engine must run before the form is spawned, and the step after it gives the form a frame
    // before any input.
    EngineTest::SetUp();
    Spawn(files::ReadText(kit::SourcePath("tests/engine/input/form.blueprint")));
    Step();
  }

  // Finds a component by its node's path. The node must exist, as the result of Find is used
  // unchecked.
  template <class T>
  static Weak<T> The(std::string_view path) {
    return StageNode::Find(path)->GetComponent<T>();
  }
};

TEST_F(WidgetsTest, AScriptsFormIsClickedTypedIntoAndDragged) {
  RunLua(R"(
    local S = Host.Stagehost
    local function the(path, kind) return S.StageNode.Find(path):GetComponent(kind) end
    the("Ok", S.Button).onClick:Add(function()
      the("Title", S.Text).text = "你好, " .. the("Name", S.InputField).text
      the("Ok", S.Image).color = S.Color(0, 1, 0)
    end)
  )");
  // The handler that the script added reads the field when Ok is clicked, so the name has to be
  // typed first.
  Replay("click Name\ntext Ada 爱\nclick Ok\ndrag List 0,100\nwait 200");

  EXPECT_EQ(The<Text>("Title")->GetText(), "你好, Ada 爱");
  const kit::Picture picture = kit::Picture::OfScreen();
  EXPECT_THAT(picture.At(230, 160), kit::IsColor("#00FF00", 12));
  // The column has coasted to its end, and is clipped above its view.
  EXPECT_NEAR(The<ScrollRect>("List")->GetVerticalNormalizedPosition(), 0, 1e-3);
  EXPECT_THAT(picture.At(940, 230), kit::IsColor("#FF0000"));
  EXPECT_THAT(picture.At(940, 530), kit::IsColor("#203040"));
}

TEST_F(WidgetsTest, PointerEventsComeInTheirOrder) {
  std::vector<std::string> events;
  StageNode::Find("Title")->AddComponent<EventTrigger>()->onEvent.Add(
      [&](EventTriggerType kind, BaseEventData&) { events.push_back(EnumName(kind)); });

  // The move by about a pixel raises no event: the drag begins with the long move. That one also
  // leaves the title, so the release brings no click.
  Replay("press Title\nmove 641,661\nmove 640,100\nrelease");
  EXPECT_THAT(events, ElementsAre("PointerEnter", "PointerDown", "InitializePotentialDrag",
                                  "PointerExit", "BeginDrag", "Drag", "PointerUp", "EndDrag"));
  events.clear();
  // A lifted finger points at nothing any more, so PointerExit follows the click, whereas the
  // mouse stays where it is.
  Replay("finger 5 down Title\nfinger 5 up Title");
  EXPECT_THAT(events, ElementsAre("PointerEnter", "PointerDown", "InitializePotentialDrag",
                                  "PointerUp", "PointerClick", "PointerExit"));
}

TEST_F(WidgetsTest, AButtonIsNotClickedByADragAnotherButtonOrWhileDisabled) {
  int clicks = 0;
  const Weak<Button> row = The<Button>("Row");
  row->onClick.Add([&] { ++clicks; });
  // A right click does not count, and neither does a press that turns into a drag before its
  // release.
  Replay("click Row right\npress Row\nmove 960,470\nrelease");
  row->SetInteractable(false);
  Replay("click Row");
  EXPECT_EQ(clicks, 0);

  row->SetInteractable(true);
  // The click also selects the button, so Return presses it a second time.
  Replay("click Row\nkey Return");
  EXPECT_EQ(clicks, 2);

  // A press and its release that arrive within one frame are both seen.
  InputFeed::MouseButton(0, true);
  InputFeed::MouseButton(0, false);
  // The pointer still rests on Row from the click above, so the press and release need no move.
  Step(2);
  EXPECT_EQ(clicks, 3);
}

TEST_F(WidgetsTest, AClickOutlivesTheIconThatWasPressedButNeedsAnEnabledEventSystem) {
  int clicks = 0;
  The<Button>("Ok")->onClick.Add([&] { ++clicks; });
  // The icon is a child of the button and has no click handler, so a press on it is passed up to
  // the button.
  const Weak<StageNode> icon = StageNode::Create("Icon", *The<Button>("Ok")->GetTransform());
  icon->AddComponent<Image>();
  Replay("press Icon");
  // With the icon gone the release hits the button itself. The click still counts, since the press
  // and the release lead to the same handler.
  StageObject::DestroyImmediate(icon);
  Replay("release");
  EXPECT_EQ(clicks, 1);

  // While this newer, disabled system exists no click is delivered, not even by the form's own;
  // destroying it lets clicks through again.
  const Weak<EventSystem> system = StageNode::Create()->AddComponent<EventSystem>();
  system->SetEnabled(false);
  Replay("click Ok");
  EXPECT_EQ(clicks, 1);
  StageObject::DestroyImmediate(system);
  Replay("click Ok");
  EXPECT_EQ(clicks, 2);
}

TEST_F(WidgetsTest, AnInputFieldEditsByWholeCharactersWithinItsRules) {
  const Weak<InputField> field = The<InputField>("Name");
  std::vector<std::string> ended;
  field->onEndEdit.Add([&](const std::string& text) { ended.push_back(text); });
  // The limit counts UTF-16 units and an emoji takes two: "a😀b" fills it and the second emoji is
  // refused. LeftArrow and Backspace then remove the whole first emoji, and "xy" goes between "a"
  // and "b".
  field->SetCharacterLimit(4);
  Replay(R"(click Name
            text a😀b😀
            key LeftArrow
            key Backspace
            text xy
            key Return)");
  // Selecting all and typing replaces the text, but Escape brings back what stood there when the
  // edit began, and ends the edit with that.
  Replay(R"(click Name
            keydown LeftControl
            key A
            keyup LeftControl
            text gone
            key Escape)");
  EXPECT_THAT(ended, ElementsAre("axyb", "axyb"));

  // The type must be set before the text, which is filtered by it: the letter is dropped, and each
  // digit is shown as a star.
  field->contentType = InputField::ContentType::Pin;
  field->SetText("1a2");
  EXPECT_EQ(field->GetText(), "12");
  EXPECT_EQ(field->textComponent->GetText(), "**");
}

TEST_F(WidgetsTest, AnInputFieldShowsWhatTheInputMethodHoldsAtItsCaret) {
  const Weak<InputField> field = The<InputField>("Name");
  Replay("click Name\ntext ab\nkey LeftArrow");
  // Composed text shows at the caret between "a" and "b" but is not yet part of the value.
  InputFeed::Composition("ni");
  Step();
  EXPECT_EQ(field->textComponent->GetText(), "anib");
  EXPECT_EQ(field->GetText(), "ab");

  // Committed text takes the place of the composition, so "ni" is gone without being cleared.
  InputFeed::Text("你");
  Step();
  EXPECT_EQ(field->textComponent->GetText(), "a你b");
  // An ended edit shows only the text.
  InputFeed::Composition("hao");
  Replay("key Return");
  EXPECT_EQ(field->textComponent->GetText(), "a你b");

  field->contentType = InputField::ContentType::Password;
  Replay("click Name");
  InputFeed::Composition("pw");
  Step();
  // Three characters of text and two being composed are all hidden, which makes five stars.
  EXPECT_EQ(field->textComponent->GetText(), "*****");
}

TEST_F(WidgetsTest, ALongLineScrollsToItsCaret) {
  Replay("click Name\ntext " + std::string(200, 'm') + "end");
  const std::string shown = The<InputField>("Name")->textComponent->GetText();
  EXPECT_THAT(shown, ::testing::EndsWith("mend"));
  // The text component is given just the part of the line that fits, not all 203 characters.
  EXPECT_LT(shown.size(), 40u);

  // A caret that moves within the view leaves the text where it is.
  Replay("key LeftArrow\nkey LeftArrow\nclick Name");
  EXPECT_EQ(The<InputField>("Name")->textComponent->GetText(), shown);

  Input::SetClipboard(std::string(1'000'000, 'i'));
  Replay("keydown LeftControl\nkey V\nkeyup LeftControl");
  // Each "i" is one byte and one unit, so the size in bytes can be compared with the bound in
  // units. The paste is cut so that the whole text, old and new, fills it exactly.
  EXPECT_EQ(The<InputField>("Name")->GetText().size(), TextGenerator::kMaxUnits);
}

TEST_F(WidgetsTest, TogglesSlidersAndDropdownsTakeTheirValuesFromThePointer) {
  // The second click does not switch Right off again, and turning it on has switched Left off.
  Replay("click Right\nclick Right");
  EXPECT_FALSE(The<Toggle>("Left")->GetIsOn());
  EXPECT_TRUE(The<Toggle>("Right")->GetIsOn());

  Replay("click 290,340");
  EXPECT_FLOAT_EQ(The<Slider>("Volume")->GetValue(), 25);
  // The arrow key acts on the slider without another click, as the drag has selected it.
  Replay("drag Volume/Handle 900,0\nkey LeftArrow");
  EXPECT_FLOAT_EQ(The<Slider>("Volume")->GetValue(), 90);

  // Waiting until the list is gone keeps the next click from landing on one that is still closing.
  Replay("click Level\nclick \"Item 2\"\ngone \"Dropdown List\"");
  EXPECT_EQ(The<Dropdown>("Level")->captionText->GetText(), "Hard");
  // A click outside the list closes it and leaves the choice at 2. With a single option 2 is out
  // of range, so the value falls to 0.
  Replay("click Level\nclick 20,20\ngone \"Dropdown List\"");
  EXPECT_EQ(The<Dropdown>("Level")->GetValue(), 2);
  The<Dropdown>("Level")->SetOptions({"Only"});
  EXPECT_EQ(The<Dropdown>("Level")->GetValue(), 0);
}

TEST_F(WidgetsTest, ADropdownListThatTheScreenCannotHoldScrolls) {
  std::vector<std::string> options;
  for (int i = 0; i < 40; ++i) options.push_back("Level " + std::to_string(i));
  The<Dropdown>("Level")->SetOptions(options);

  // What shows of the list is on the screen, and its first row can be chosen.
  Replay("click Level\nuntil Viewport");
  const RectTransform& root =
      *The<Dropdown>("Level")->GetComponentInParent<Canvas>()->GetRootCanvas()->GetRectTransform();
  // Both rectangles must be in the same space to be compared, so the view is measured in that of
  // the root canvas. The half unit allows for rounding.
  const Rect shown = RectUtility::BoundsIn(root, *The<RectTransform>("Viewport"));
  EXPECT_GE(shown.y, root.GetRect().y - 0.5f);
  EXPECT_LE(shown.YMax(), root.GetRect().YMax() + 0.5f);
  Replay("click \"Item 0\"\ngone Viewport");
  EXPECT_EQ(The<Dropdown>("Level")->GetValue(), 0);

  Replay("click Level\nwheel Viewport -60\nwait 2\nclick \"Item 39\"\ngone Viewport");
  EXPECT_EQ(The<Dropdown>("Level")->GetValue(), 39);
  // It opens again with the chosen row in view.
  Replay("click Level\nuntil Viewport\nclick \"Item 39\"\ngone Viewport");
  EXPECT_EQ(The<Dropdown>("Level")->GetValue(), 39);
}

TEST_F(WidgetsTest, AScrollRectStretchesAtItsEdgeAndFollowsTheWheelAndItsBar) {
  const Weak<ScrollRect> list = The<ScrollRect>("List");
  // Reads the position anew at each call, as the content moves between the checks.
  const auto offset = [&] { return list->content->GetAnchoredPosition().y; };
  Replay("press List\nmove 940,340\nmove 940,140");
  // The pointer goes down by 200 at the top edge, and the content follows by less than 150: past
  // its edge it resists. After the release it springs back to 0.
  EXPECT_LT(offset(), -20);
  EXPECT_GT(offset(), -150);
  Replay("release\nwait 120");
  EXPECT_NEAR(offset(), 0, 0.01);

  Replay("wheel List -2");
  // Two notches of the wheel move the content by 80, so 40 each. The whole way is 200, which puts
  // the bar at 1 - 80 / 200 = 0.6.
  EXPECT_NEAR(offset(), 80, 0.01);
  EXPECT_NEAR(The<Scrollbar>("Bar")->GetValue(), 0.6, 1e-4);
  Replay("drag Bar/Handle 0,-300");
  EXPECT_NEAR(offset(), 200, 0.01);
  Replay("press List\nwheel List 1\nrelease");
  // The wheel works during a press too, taking one notch back from the end: 200 - 40 = 160.
  EXPECT_NEAR(offset(), 160, 0.01);
}

TEST_F(WidgetsTest, TwoFingersPinch) {
  std::vector<float> pinches;
  Gestures::OnPinch().Add([&](Gesture gesture) { pinches.push_back(gesture.deltaPinch); });
  Gestures::OnPinchEnd().Add([&](Gesture) { pinches.push_back(0); });
  Replay(R"(finger 1 down 10,10
            finger 2 down 50,10
            finger 2 move 80,10
            finger 1 move 20,10
            finger 1 up 20,10)");
  // The fingers start 40 apart, then are 70 and 60 apart, so the changes are 30 and -10. The 0 is
  // pushed by the end of the pinch.
  EXPECT_THAT(pinches, ElementsAre(30, -10, 0));
}

TEST_F(WidgetsTest, CollidersAreTestedInTheSpaceOfTheirNodes) {
  const Weak<StageNode> node = StageNode::Create();
  node->GetTransform()->SetLocalPosition({10, 0, 5});
  node->GetTransform()->SetLocalScale({4, 4, 4});
  const auto triangle = node->AddComponent<PolygonCollider2D>();
  triangle->points = {{0, 0}, {1, 0}, {0, 1}};
  // In the node's space this point is (0.25, 0.25), inside the slanted side. The next is (0.75,
  // 0.75), within the triangle's bounds but beyond that side.
  EXPECT_TRUE(triangle->OverlapPoint({11, 1}));
  EXPECT_FALSE(triangle->OverlapPoint({13, 3}));
  // The point becomes (0.225, 0.475), about 0.53 from the centre: inside a square of side 1 but
  // outside the circle of radius 0.5 within it.
  EXPECT_FALSE(node->AddComponent<CapsuleCollider2D>()->OverlapPoint({10.9f, 1.9f}));

  node->AddComponent<BoxCollider>();
  // The box reaches 0.5 * 4 = 2 from its centre at z 5, so the ray enters it at 3. At x 13 the ray
  // is 3 from the centre and passes by.
  EXPECT_EQ(Physics::Raycast({{11, 0, 0}, Vector3::Forward()})->point, (Vector3{11, 0, 3}));
  EXPECT_FALSE(Physics::Raycast({{13, 0, 0}, Vector3::Forward()}));
}

TEST_F(WidgetsTest, AReplayNamesTheLineThatItCannotReadOrPlay) {
  // A bad line is reported when the replay is read, before anything is played; a node that does
  // not turn up is reported while playing.
  EXPECT_THAT([] { InputReplay("wait 1\nkey Nope", "in.txt"); },
              ::testing::ThrowsMessage<Error>(::testing::StartsWith("in.txt:2: ")));
  EXPECT_THROW(Replay("until Nowhere"), Error);
}

using ReplayTest = kit::EngineTest;

TEST_F(ReplayTest, AWaitInVainSaysWhatKeepsTheNodeOutOfReach) {
  Spawn(R"({"name": "Bare", "components": [{"type": "Canvas"}],
    "children": [{"name": "Label", "components": [{"type": "Image"}]},
                 {"name": "Shut", "active": false, "children": [{"name": "Inside"}]}]})");
  // Under and Cover share one place, and the later sibling lies on top. Ghost is not a raycast
  // target and has nothing behind it; its centre is 300 right of the screen's middle at 640,360.
  Spawn(R"({"name": "Lid", "components": [{"type": "Canvas"}, {"type": "GraphicRaycaster"}],
    "children": [
      {"name": "Under", "rect": {"anchoredPosition": [-300, 0]}, "components": [{"type": "Image"}]},
      {"name": "Cover", "rect": {"anchoredPosition": [-300, 0]}, "components": [{"type": "Image"}]},
      {"name": "Ghost", "rect": {"anchoredPosition": [300, 0]},
       "components": [{"type": "Image", "raycastTarget": false}]}]})");
  const std::pair<const char*, const char*> cases[] = {
      {"click Nowhere", "there is no such node"},
      {"until Shut/Inside", "it, or a node above it, is inactive"},
      {"click Bare/Label",
       "no raycaster hits it, since its canvas Bare has no enabled "
       "GraphicRaycaster"},
      {"press Under", "it is covered by Lid/Cover"},
      {"move Ghost", "nothing at its centre 940,360 is a raycast target"},
      {"gone Cover", "it is still there"},
  };
  for (const auto& [line, why] : cases) {
    InputReplay replay(line, "in.txt");
    std::string error;
    try {
      // The loop has no condition: the error thrown when the replay gives up waiting ends it. Each
      // turn plays a step of the replay and then runs a frame.
      for (;;) replay.Step(), Step();
    } catch (const Error& failure) {
      error = failure.what();
    }
    EXPECT_EQ(error, fmt::format("in.txt:1: waited in vain for this node: {}", why));
  }
}

}  // namespace
}  // namespace ostrel::engine
