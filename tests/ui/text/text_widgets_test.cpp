/*
 * Puts text components on a test canvas and checks what they show after property changes, waiting
 * and input. Each test spawns a node through Add with component JSON, then acts on it from C++,
 * from a Lua script or from both, and compares text, pixels or script state. Frames advance
 * through Step or the script's wait, so the tween, typing and input tests depend on how many
 * frames pass before each check.
 */
#include "engine/input/event_system.h"
#include "engine/input/input.h"
#include "engine/render/material.h"
#include "kit/canvas_test.h"
#include "ui/text/ostrel_glyph_text.h"
#include "ui/text/ostrel_text.h"
#include "ui/text/text_number.h"

namespace ostrel::ui {
namespace {

using TextWidgets = kit::CanvasTest;

TEST_F(TextWidgets, NumbersRoundHalvesToEven) {
  const auto number = Add("Number", {}, R"({"type": "OstrelText"},
      {"type": "OstrelTextNumber", "Text": ".", "StartValue": 10.5, "EndValue": 20})")
                          ->GetComponent<OstrelTextNumber>();
  number->SetProgress(0.5f);
  EXPECT_EQ(number->Text->GetText(), "5");

  // Each case is a value, the decimals to keep and the text expected. Ties go to the even
  // neighbour: 2.5 shows 2, 3.5 shows 4, and 1.25 to one decimal shows 1.2. A negative value that
  // rounds to zero loses its sign, and 0.5 to two decimals gets no trailing zero. The last two
  // cases show a float widened to double and cut at 15 significant digits.
  const std::tuple<float, int, const char*> cases[] = {
      {2.5f, 0, "2"},
      {3.5f, 0, "4"},
      {-2.5f, 0, "-2"},
      {-0.2f, 0, "0"},
      {1.25f, 1, "1.2"},
      {0.5f, 2, "0.5"},
      {0.1f, 99, "0.100000001490116"},
      {1e20f, 0, "1.00000002004088E+20"},
  };
  for (const auto& [value, decimals, shown] : cases) {
    // Both settings are in place before SetCurValue, so the text read below was made under this
    // case's rules.
    number->WholeNumbers = decimals == 0;
    number->DecimalPlaces = decimals;
    number->SetCurValue(value);
    EXPECT_EQ(number->Text->GetText(), shown);
  }
}

TEST_F(TextWidgets, ATextTweenTypesEvenlyAndCompletesOnAKill) {
  Add("Label", {}, R"({"type": "Text"}, {"type": "TextTween", "text": "."})");
  RunLua(R"(
    local tween = Host.Stagehost.StageNode.Find("Label"):GetComponent(Host.TextTween)
    local completions = 0
    tween:Do("abcd", 1, function() completions = completions + 1 end)
    wait(33)
    assertEqual(tween.text.text, "ab")
    tween:Kill(true)
    assertEqual(tween.text.text, "abcd")
    assertEqual(completions, 1)
  )");
}

TEST_F(TextWidgets, GlyphTextGlowsWithAMaterialThatGoesWithIt) {
  const auto text = Add("Label", {20, 20, 100, 40},
                        R"({"type": "OstrelGlyphText", "text": "a", "fontSize": 40.4})")
                        ->GetComponent<OstrelGlyphText>();
  // An alpha of 0 creates no glow material; the next call, without alpha, creates the only one.
  // Clearing the font material then makes the label report that created material. Typing "ab" at 9
  // per character leaves just "a" for the checks below.
  RunLua(R"(
    local Color = Host.Stagehost.Color
    local label = Host.Stagehost.StageNode.Find("Label"):GetComponent(Host.OstrelGlyphText)
    assertEqual(label.OstrelFontSize, 40)
    label.OstrelBottomColor = Color(0, 0, 1, 1)
    label.OstrelTopColor = Color(1, 0, 0, 1)
    assertEqual(label.colorGradient.topRight, Color(1, 0, 0, 1))
    assertEqual(label.colorGradient.bottomRight, Color(0, 0, 1, 1))

    label:SetGlow(0, 255, 0, 0)
    assertEqual(label.CreateMaterial, nil)
    label:SetGlow(255, 0, 0)
    label.OstrelFontMaterial = nil
    assertEqual(label.OstrelFontMaterial, label.CreateMaterial)
    assertEqual(Host.OstrelGlyphTextExtends.Test_CreateCount, 1)
    assertEqual(Host.OstrelGlyphTextExtends.GenerateMaterialKey("s", 1, 2, 3, 4), "s_1_2_3_4")
    label:TypeText("ab", 9)
  )");
  EXPECT_EQ(text->GetText(), "a");
  // The label's rectangle starts at x 20, so a red pixel at 19 comes from the glow around the
  // letter.
  EXPECT_THAT(Draw().At(19, 40), kit::IsColor("#FF0000"));

  // This Ref is still held when the node is destroyed, yet it must test false afterwards: the
  // material is destroyed along with its text, not merely released.
  const Ref<Material> glow = text->GetCreateMaterial();
  EXPECT_FLOAT_EQ(glow->GetFloat("_UnderlayDilate"), 0.35f);
  StageObject::Destroy(text->GetNode());
  Step(2);
  EXPECT_FALSE(glow);
}

TEST_F(TextWidgets, TheGlyphFieldAsksScriptsAboutEachCharacter) {
  // The awake hook has to be set before the field is spawned, because it is what hands the field
  // to the script. The validator returns 0 to drop a character, or the character itself to keep
  // it.
  RunLua(R"(
    refusals = 0
    Host.XGTXInputField.OnAwakeAction = function(made)
      field = made
      field:SetValidateInputExtra(function(_, _, c) return c == string.byte("7") and 0 or c end)
      field.OnDisableClick:Add(function() refusals = refusals + 1 end)
    end
  )");
  StageNode::Create("Events")->AddComponent<EventSystem>();
  const auto node = Add("Field", {0, 0, 100, 40}, R"({"type": "OstrelGlyphText"},
      {"type": "XGTXInputField", "textComponent": ".", "contentType": "IntegerNumber"})");
  const auto click = [&](PointerEventData::InputButton button) {
    // The event goes straight to the node without a raycast, so only the field's own click
    // handling is tested.
    const auto event = New<PointerEventData>();
    event->button = button;
    Events::Execute<IPointerClickHandler>(node, *event);
    Step();
  };
  click(PointerEventData::InputButton::Right);
  RunLua("assertEqual(field.OstrelIsFocused, false)");
  click(PointerEventData::InputButton::Left);
  // The content type drops "a" and the script's validator drops "7", so "1a72" leaves "12".
  InputFeed::Text("1a72");
  Step();
  RunLua(R"(assertEqual(field.OstrelTextStr, "12") field.interactable = false)");
  click(PointerEventData::InputButton::Left);
  RunLua("assertEqual(refusals, 1)");
}

}  // namespace
}  // namespace ostrel::ui
