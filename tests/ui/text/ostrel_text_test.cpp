/*
 * Tests a text label with links, strikes, spacing, gradient, outline and translated texts. Most
 * tests change the label and then draw it, read its mesh or send it clicks. The expected numbers
 * rest on a regular test font: at size 20 a Latin letter advances 10 and a Chinese one 20. The
 * last two tests cover the language hook, which widgets consult when they wake and again when a
 * script sets it.
 */
#include "ui/text/ostrel_text.h"

#include "engine/device/screen.h"
#include "engine/render/material.h"
#include "kit/canvas_test.h"

namespace ostrel::ui {
namespace {

using kit::IsColor;
using testing::ElementsAre;

/// A label of size 20 whose first line lies between y = 60 and 80, from x = 20 to 120.
class RichText : public kit::CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    text = Add("Label", {20, 20, 100, 60}, R"({"type": "OstrelText", "fontSize": 20})")
               ->GetComponent<OstrelText>();
  }

  std::vector<float> GlyphLefts() {
    text->UpdateGeometry();
    std::vector<float> lefts;
    const auto vertices = text->GetMesh().Vertices();
    for (size_t i = 0; i < vertices.size(); i += 4) {
      // Glyphs such as spaces keep a quad with no extent, which is skipped so that only visible
      // glyphs are listed.
      if (vertices[i].position != vertices[i + 1].position) lefts.push_back(vertices[i].position.x);
    }
    return lefts;
  }

  void Click(Vector2 point) {
    const auto event = New<PointerEventData>();
    event->position = point;
    // The handler is called directly, without a raycast, so a point beside the text still reaches
    // the label.
    Events::Execute<IPointerClickHandler>(text->GetNode(), *event);
  }

  Weak<OstrelText> text;
};

TEST_F(RichText, MarkupIsTakenOutOrLeftAsTyped) {
  // Tags do not nest: inside a link a strike stays as typed. A tag without its own closing tag is
  // left alone too, while an empty strike or link vanishes and a stray bracket stays.
  const std::pair<const char*, const char*> cases[] = {
      {"Go to [u=shop:12]the shop[/u] now", "Go to the shop now"},
      {"[s]old[/s] new", "old new"},
      {"[u=a][s]b[/s][/u]", "[s]b[/s]"},
      {"[u=x]never closed", "[u=x]never closed"},
      {"[s]open a[/u]b[u", "[s]open a[/u]b[u"},
      {"[u=[/u]", "[u=[/u]"},
      {"[[s][/s][u=][/u]", "["},
  };
  for (const auto& [written, shown] : cases) {
    text->SetText(written);
    EXPECT_EQ(ToUtf8(text->GetOutputText()), shown);
  }

  text->SetText("去 [u=item:7 c=#FF00FF00]剑[/u][u=b c=FF0000]b[/u][u=c c=oops]c[/u]");
  // Five characters remain: 20 + 10 + 20 + 10 + 10 = 70.
  EXPECT_EQ(text->GetPreferredWidth(), 70);
  const auto& links = text->GetHyperlinks();
  ASSERT_EQ(links.size(), 3u);
  EXPECT_EQ(links[0].data, "item:7");
  // The indices count vertices of the shown text. The sword is the third character, so its quad
  // runs from 2 * 4 = 8 up to, but not including, 12.
  EXPECT_EQ(std::pair(links[0].startIndex, links[0].endIndex), std::pair(8, 12));
  // Alpha comes first in the eight digits and the # is optional. Six digits give an alpha of 0,
  // and a colour that cannot be read becomes white.
  EXPECT_EQ(links[0].color, (Color{0, 1, 0, 1}));
  EXPECT_EQ(links[1].color, (Color{1, 0, 0, 0}));
  EXPECT_EQ(links[2].color, Color::White());

  // The size follows the switch before the next mesh is built.
  text->SetText("[s]ab[/s]");
  const float marked = text->GetPreferredWidth();
  // No frame runs between the switch and the measurement, so the nine typed characters must count
  // at once in place of two.
  text->SetSupportRichText(false);
  EXPECT_GT(text->GetPreferredWidth(), marked);
}

TEST_F(RichText, AWrappedLinkIsUnderlinedAndClickedOnBothLines) {
  RunLua(R"(
    clicks = {}
    label = Host.Stagehost.StageNode.Find("Label"):GetComponent(Host.OstrelText)
    label.text = "ab [u=shop c=FF00FF00]cdef ghij[/u] [s]kl[/s][u=blank] [/u]"
    Host.OstrelText.HyperLinkCallback = function(data) clicks[#clicks + 1] = "any " .. data end
    label:SetNotHyperlinksClick(function() clicks[#clicks + 1] = "beside" end)
  )");
  const kit::Picture picture = Draw();
  // The line breaks after "cdef", so one link gets two bars: under x = 50 to 90 on the first line
  // and 20 to 60 on the second. The strike crosses "kl" halfway up the second line.
  EXPECT_EQ(picture.Count(IsColor("#00FF00"), {51, 62, 39, 2}), 39 * 2);
  EXPECT_EQ(picture.Count(IsColor("#00FF00"), {21, 42, 38, 2}), 38 * 2);
  EXPECT_EQ(picture.Count(IsColor("#808080"), {71, 50, 18, 2}), 18 * 2);
  // A link that holds only a space has nothing to underline or click.
  EXPECT_TRUE(text->GetHyperlinks()[1].boxes.empty());

  // The first click hits the link and goes to the shared callback; the second hits "a", outside
  // it. Once the label has its own handler, that one is called instead of the shared one.
  Click({60, 70});
  Click({25, 70});
  RunLua(R"(label:SetHyperlinksClick(function(data) clicks[#clicks + 1] = "own " .. data end))");
  Click({25, 50});
  text->SetSupportRichText(false);
  // The step rebuilds the text without markup, which drops the links, so the same point now counts
  // as beside.
  Step();
  EXPECT_TRUE(text->GetHyperlinks().empty());
  Click({25, 50});
  RunLua(R"(assertEqual(table.concat(clicks, ","), "any shop,beside,own shop,beside"))");
}

TEST_F(RichText, SpacingFollowsTheAlignmentOnEveryLine) {
  text->SetText("a bc\n\nde");
  text->SetTextSpacing(10);
  // Letters stand 10 + 10 = 20 apart. Across the space it is 30, as the space adds its width but
  // no spacing of its own.
  EXPECT_THAT(GlyphLefts(), ElementsAre(1, 31, 51, 1, 21));
  text->SetAlignment(TextAnchor::UpperCenter);
  // Spacing after the last letter is not counted. The lines are 60 and 30 wide in 100, so they
  // shift by 20 and 35 here, and by 40 and 70 when aligned right.
  EXPECT_THAT(GlyphLefts(), ElementsAre(21, 51, 71, 36, 56));
  text->SetAlignment(TextAnchor::UpperRight);
  EXPECT_THAT(GlyphLefts(), ElementsAre(41, 71, 91, 71, 91));
}

TEST_F(RichText, TheGradientSparesColouredGlyphs) {
  text->SetText("a<color=#00FF00>b</color>");
  text->SetBGradient(true);
  text->SetOstrelTopColor({1, 0, 0, 1});
  text->SetBottomColor({0, 0, 255, 255});
  const kit::Picture picture = Draw();
  EXPECT_THAT(picture.At(25, 77), IsColor("#FF0000", 12));
  EXPECT_THAT(picture.At(25, 64), IsColor("#0000FF", 12));
  // A glyph's ink is 8 x 14, so the whole "b" must keep its exact green.
  EXPECT_EQ(picture.Count(IsColor("#00FF00")), 8 * 14);
}

TEST_F(RichText, TheOutlineSurroundsTheGlyphAndNotItsBar) {
  text->SetText("[u=a c=FF0000FF]a[/u]");
  OstrelTextExtends::SetGlow(*text, 255, 128, 0, 3);
  const kit::Picture picture = Draw();
  EXPECT_THAT(picture.At(25, 70), IsColor("#FFFFFF"));
  // The ink starts at x = 21, so an outline of 3 reaches 18 but not 16. The link's bar keeps its
  // own blue.
  for (auto [x, y] : {std::pair{18, 70}, {31, 70}, {25, 80}}) {
    EXPECT_THAT(picture.At(x, y), IsColor("#FF8000", 8));
  }
  EXPECT_THAT(picture.At(16, 70), IsColor("#000000"));
  EXPECT_THAT(picture.At(25, 63), IsColor("#0000FF", 8));
  // The outline sends extra data with its vertices, and the canvas has to pass these channels on
  // to the shader.
  EXPECT_EQ(canvas->additionalShaderChannels, Canvas::kTexCoord1 | Canvas::kTangent);

  Screen::SetResolution(2560, 100);
  // The width follows the screen: the 3 set above becomes 6 at 2560 across.
  EXPECT_EQ(text->GetLineWidthAndHeight(), 6);
  // A width of 0 switches the outline off and leaves the earlier colour, so 1, 2, 3 is not stored.
  OstrelTextExtends::SetGlow(*text, 1, 2, 3, 0);
  EXPECT_FALSE(text->GetBOutLine());
  EXPECT_THAT(text->GetGlowColor(), IsColor("#FF8000", 0));
}

TEST_F(RichText, TheClipShaderFadesAtTheMask) {
  text->GetTransform()->SetParent(
      Add("Mask", {20, 0, 99, 99}, R"({"type": "RectMask"})")->GetTransform());
  // This glyph is 20 wide and covers both samples; a Latin letter would end before x = 35.
  text->SetText("一");
  const auto material = New<Material>(Shader::Find("UI/Ostrel/OutLineTextClip"));
  // The fade is 11 wide from the mask's left edge at 20. Pixel 25 has its centre 5.5 inside, which
  // gives half brightness, and 35 is past the fade.
  material->SetVector("_SoftClip", {11, 1, 0, 0});
  text->SetMaterial(material);
  EXPECT_THAT(Draw().At(25, 70), IsColor("#808080"));
  EXPECT_THAT(Draw().At(35, 70), IsColor("#FFFFFF"));
}

TEST_F(RichText, ScriptsSetLanguageAndColour) {
  EXPECT_EQ(text->GetText(), " ");
  // `suffix` is a global that is still nil here, so the first lookup gives "title?";
  // UpdateLanguage asks the same hook again once it is set.
  RunLua(R"(Host.LanguageTextUtils.ON_AWAKE = function(id) return id .. (suffix or "?") end)");
  Add("Title", {}, R"({"type": "OstrelText", "LanguageId": "title", "text": "authored"})");
  // Two colours are set but one revert brings back the original white, whose blue is 1; after that
  // nothing is left to revert.
  RunLua(R"(
    local label = Host.Stagehost.StageNode.Find("Title"):GetComponent(Host.OstrelText)
    assertEqual(label.OstrelTextStr, "title?")
    suffix = "!"
    label:UpdateLanguage()
    assertEqual(label.text, "title!")
    assertEqual(Host.LanguageTextUtils.GetLanguageText(nil), "")

    assertEqual(label:RevertColor(), false)
    label:SetColor(255, 0, 0, 255)
    label:SetColor(Host.Stagehost.Vector4(0, 0.5, 0, 1))
    assertEqual(label.OstrelColor.g, 0.5)
    assertEqual(label:RevertColor(), true)
    assertEqual(label.color.b, 1)
    assertEqual(label:RevertColor(), false)
    label:SetGlow(1, 2, 3)
    assertEqual(label.GlowColor.b, 3)
    label.text = nil
    assertEqual(label.text, "")
  )");
}

TEST_F(RichText, AHookSetAfterTheTextsWokeReachesThemAndSetAgainBringsTheNewTexts) {
  // As in a launch scene: the widgets wake before any script has set the hook.
  Add("Early", {}, R"({"type": "OstrelText", "LanguageId": "early", "text": "authored"})");
  Add("Plain", {}, R"({"type": "OstrelText", "text": "plain"})");
  Add("Glyph", {}, R"({"type": "OstrelGlyphText", "LanguageId": "glyph", "text": "authored"})");
  const Weak<StageNode> hidden =
      Add("Hidden", {}, R"({"type": "OstrelText", "LanguageId": "hidden"})");
  // The label has already woken when it is hidden, so the hook must reach it while inactive. The
  // destroyed one must not be reached at all.
  hidden->SetActive(false);
  StageObject::DestroyImmediate(Add("Gone", {}, R"({"type": "OstrelText", "LanguageId": "gone"})"));
  // Assigning the hook to itself is enough to refresh the texts. The closure reads `words` when
  // called, so it sees the new table.
  RunLua(R"(
    local Find = Host.Stagehost.StageNode.Find
    local function shown(name, type) return Find(name):GetComponent(type).text end
    local words = {early = "Hello", glyph = "Glyph", hidden = "Hidden"}
    Host.LanguageTextUtils.ON_AWAKE = function(id) return words[id] end
    assertEqual(shown("Early", Host.OstrelText), "Hello")
    assertEqual(shown("Plain", Host.OstrelText), "plain")
    assertEqual(shown("Glyph", Host.OstrelGlyphText), "Glyph")
    -- Set again, as after a switch of the language; a text that the lookup lacks keeps its own.
    words = {early = "你好"}
    Host.LanguageTextUtils.ON_AWAKE = Host.LanguageTextUtils.ON_AWAKE
    assertEqual(shown("Early", Host.OstrelText), "你好")
    assertEqual(shown("Glyph", Host.OstrelGlyphText), "Glyph")
  )");
  EXPECT_EQ(hidden->GetComponent<OstrelText>()->GetText(), "Hidden");
}

}  // namespace
}  // namespace ostrel::ui
