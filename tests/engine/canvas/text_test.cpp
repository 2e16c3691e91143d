/*
 * Lays out, measures and draws text and compares the outcome with worked numbers. The layout tests
 * fill one TextGenerator and read back its vertices, lines and caret places, while the drawing
 * tests add nodes to a canvas and count pixels. The exact numbers rest on a font of regular
 * glyphs: at size 20 a Latin character advances 10, a Chinese one 20, and a line is 20 high. Tests
 * that call Font::SetDefault(nullptr) give that font up for the machine's own, so they compare
 * amounts of ink instead.
 */
#include "base/text.h"

#include "engine/assets/resources.h"
#include "engine/canvas/glyph_text.h"
#include "engine/render/material.h"
#include "kit/canvas_test.h"

namespace ostrel {
namespace {

using kit::IsColor;
using testing::ElementsAre;

class Texts : public kit::CanvasTest {
 protected:
  static TextSettings Box(Vector2 extents) {
    return {.font = Font::Default(), .fontSize = 20, .extents = extents, .pivot = {0, 1}};
  }

  /// The lines, joined by "|".
  std::string Broken(std::string_view text, const TextSettings& box) {
    // Line starts and quads count UTF-16 units, so the text is cut and marked in that form. Each
    // unit that Populate keeps has four vertices, hence a quarter of their number is where the
    // text was cut off.
    std::u16string units = ToUtf16(text);
    generator.Populate(units, box);
    units.resize(generator.Vertices().size() / 4);
    for (size_t i = generator.Lines().size() - 1; i > 0; --i) {
      units.insert(generator.Lines()[i].startCharIdx, u"|");
    }
    return ToUtf8(units);
  }

  TextGenerator generator;
};

TEST_F(Texts, BreakWhereAReaderExpects) {
  // A width of 60 holds six Latin or three Chinese characters. Spaces may hang past the edge, tags
  // take no width, and a word too long for a line is split. "一二三" would fit, but "。" may not start
  // a line, so "三" moves down with it; likewise "（" may not end one.
  const std::pair<const char*, const char*> cases[] = {
      {"one two three", "one |two |three"},
      {"abcdef    gh", "abcdef    |gh"},
      {"abcdefghijklm", "abcdef|ghijkl|m"},
      {"well-known", "well-|known"},
      {"a\n\nb\n", "a\n|\n|b\n|"},
      {"一二三四五", "一二三|四五"},
      {"一二三。四", "一二|三。四"},
      {"一二（三）", "一二|（三）"},
      {"一二word", "一二|word"},
      {"<b>abc</b>def", "<b>abc</b>def"},
      {"😀😀😀😀", "😀😀😀|😀"},
  };
  for (const auto& [text, broken] : cases) EXPECT_EQ(Broken(text, Box({60, 500})), broken);
  // A height of 45 holds two lines of 20, so the third is dropped. Even an empty box keeps one
  // character.
  EXPECT_EQ(Broken("one two three", Box({60, 45})), "one |two ");
  EXPECT_EQ(Broken("abc", Box({0, 0})), "a");
}

TEST_F(Texts, EveryUnitHasAQuadAndACaretPlace) {
  TextSettings box = Box({100, 60});
  box.alignment = TextAnchor::LowerRight;
  generator.Populate(u"a <i>b\nc", box);
  const auto vertices = generator.Vertices();
  // The eight units include the three of the tag and the line break. The first line is 30 wide and
  // ends at 100, so "a" starts at 70 and its ink at 71. Units without ink, such as the space, have
  // quads of no width.
  ASSERT_EQ(vertices.size(), 4 * 8u);
  EXPECT_EQ(vertices[0].position, (Vector3{71, -22, 0}));
  EXPECT_EQ(vertices[2].position, (Vector3{79, -36, 0}));
  for (int unit : {1, 2, 6})
    EXPECT_EQ(vertices[4 * unit].position, vertices[4 * unit + 1].position);
  EXPECT_EQ(vertices[4 * 6].position, (Vector3{100, -36, 0}));

  EXPECT_EQ(generator.Characters().back().cursorPos, (Vector2{100, -40}));
  // The "a" spans 70 to 80, so 76 is past its middle and gives the place after it. Points beyond
  // the text are taken to the nearest line: the first line ends at 6, before its break, and the
  // last at 8.
  EXPECT_EQ(generator.CaretIndexAt({76, 0}), 1);
  EXPECT_EQ(generator.CaretIndexAt({500, -30}), 6);
  EXPECT_EQ(generator.CaretIndexAt({500, -500}), 8);
  EXPECT_EQ(generator.LineOf(7), 1);
}

TEST_F(Texts, TagsNestAndSurviveImbalance) {
  const auto width = [&](std::u16string_view text) {
    return generator.GetPreferredWidth(text, Box({}));
  };
  // Closing a size returns to the one around it: 20 + 5 + 20 + 10 = 55. Closing tags that match
  // nothing vanish, while unknown or unfinished tags are shown as their 15 characters, 150 wide.
  EXPECT_EQ(width(u"<size=40>a<size=10>b</size>c</size>d"), 55);
  EXPECT_EQ(width(u"</size></color></b>a<size=40>b"), 30);
  EXPECT_EQ(width(u"<x><size=big><b"), 150);
  EXPECT_EQ(generator.GetPreferredHeight(u"a<size=40>b</size>\nc", Box({100, 0})), 60);

  TextSettings box = Box({100, 20});
  box.color = {0, 0, 1, 0.5f};
  generator.Populate(u"<color=red>a</color>b", box);
  // The opening tag has 11 characters, so quad 11 is the "a". A tag replaces the colour but keeps
  // the alpha of the settings.
  EXPECT_THAT(generator.Vertices()[4 * 11].color, IsColor("#FF000080"));
  EXPECT_THAT(generator.Vertices().back().color, IsColor("#0000FF80"));
}

TEST_F(Texts, BestFitTakesTheLargestSizeThatFits) {
  TextSettings box = Box({60, 30});
  box.bestFit = true;
  std::vector<int> sizes;
  for (const char16_t* text : {u"a", u"一二三四五六七八", u"a\nb\nc\nd"}) {
    generator.Populate(text, box);
    sizes.push_back(generator.FontSizeUsed());
  }
  // The search goes above fontSize: one "a" may be 30 high. Eight Chinese characters make two rows
  // of four at 15, but three rows at 16. Four lines would need 7.5, yet the size stops at 10.
  EXPECT_THAT(sizes, ElementsAre(30, 15, 10));
}

TEST_F(Texts, StaySharpBetweenPixelsAndWhenScaled) {
  canvas->SetScaleFactor(1.5f);
  Add("Text", {10.3f, 10.4f, 61, 33},
      R"({"type": "Text", "text": "ab", "fontSize": 20, "alignment": "MiddleCenter"})");
  const kit::Picture picture = Draw();
  // Scaled to size 30, a glyph is 21 high and its sides fall on half pixels, 1.5 and 13.5, which
  // touch 13 columns. Equal counts of white and of non-black pixels mean that no edge is blurred.
  EXPECT_EQ(picture.Count(IsColor("#FFFFFF")), 2 * 13 * 21);
  EXPECT_EQ(picture.Count(testing::Not(IsColor("#000000"))), 2 * 13 * 21);
}

TEST_F(Texts, AFullTextureRebuildsTheOtherTexts) {
  Add("Small", {0, 0, 50, 20}, R"({"type": "Text", "text": "a_", "fontSize": 20})");
  EXPECT_EQ(Draw().Count(IsColor("#FFFFFF")), 8 * 14 + 8 * 2);
  Add("Large", {500, 0, 5000, 500}, R"({"type": "Text", "text": "一二三四五六", "fontSize": 400})");
  EXPECT_EQ(Draw().Count(IsColor("#FFFFFF")), 8 * 14 + 8 * 2);
  // Without a new revision the equal counts would prove nothing, since the small text would still
  // be using its first texture.
  EXPECT_GT(Font::Default()->AtlasRevision(), 0u);
}

/// Pixels whose channels differ by more than `tolerance`, within the area.
int Differences(const kit::Picture& one, const kit::Picture& other, Rect area, int tolerance) {
  int count = 0;
  for (int y = static_cast<int>(area.y); y < static_cast<int>(area.YMax()); ++y) {
    for (int x = static_cast<int>(area.x); x < static_cast<int>(area.XMax()); ++x) {
      const Color32 a = one.At(x, y);
      const Color32 b = other.At(x, y);
      // The bytes are promoted to int before the subtraction, so a negative difference does not
      // wrap.
      const auto far = [&](uint8_t c, uint8_t d) { return std::abs(c - d) > tolerance; };
      count += far(a.r, b.r) || far(a.g, b.g) || far(a.b, b.b);
    }
  }
  return count;
}

class CrowdedTexts : public kit::CanvasTest {
 protected:
  CrowdedTexts() {
    settings.game.windowWidth = 400;
    settings.game.windowHeight = 300;
  }
};

TEST_F(CrowdedTexts, TooManyLargeGlyphsAreDrawnSmallerOnceAndStayRight) {
  Font::SetDefault(nullptr);
  const Rect small{0, 250, 100, 40};
  const Rect large{100, 0, 300, 300};
  Add("Small", small, R"({"type": "Text", "text": "Ab", "fontSize": 20})");
  Add("Large", large, R"({"type": "Text", "text": "田", "fontSize": 280,
                          "verticalOverflow": "Overflow"})");
  const kit::Picture alone = Draw();
  const int ink = alone.Count(IsColor("#FFFFFF", 127), large);
  // The later bounds are fractions of this ink, so a blank or missing glyph must stop the test
  // here.
  ASSERT_GT(ink, 20'000);

  // Three hundred glyphs at the largest size need several textures of the largest side.
  for (int i = 0; i < 10; ++i) {
    std::u16string characters;
    for (int j = 0; j < 30; ++j) characters.push_back(static_cast<char16_t>(0x4E00 + 30 * i + j));
    Add("Crowd", {2000, 1000.0f * i, 16'000, 600},
        fmt::format(R"({{"type": "Text", "text": "{}", "fontSize": 800}})", ToUtf8(characters)));
  }
  Step(2);
  Font& font = *Font::Default();
  const uint32_t revision = font.AtlasRevision();
  const kit::Picture crowded = Draw();
  Step(5);
  // A revision that holds over five more frames shows that the texts do not keep pushing each
  // other out of the atlas.
  EXPECT_EQ(font.AtlasRevision(), revision);
  EXPECT_LT(font.DetailLimit(), 280);

  EXPECT_EQ(Differences(alone, crowded, small, 8), 0);
  // The large glyph is now stretched from a smaller one, so its edges may differ a little but its
  // ink must stay within a twentieth.
  EXPECT_NEAR(crowded.Count(IsColor("#FFFFFF", 127), large), ink, ink / 20);
  EXPECT_LT(Differences(alone, crowded, large, 96), ink / 10);
}

TEST_F(Texts, TheMachinesFontHasChineseAndLatin) {
  Font::SetDefault(nullptr);
  const auto text = Add("Text", {0, 0, 200, 100}, R"({"type": "Text", "fontSize": 40})");
  const auto ink = [&](std::string_view content) {
    text->GetComponent<Text>()->SetText(content);
    return Draw().Count(IsColor("#FFFFFF", 100));
  };
  EXPECT_GT(ink("一"), 50);
  // A font that lacked these characters would draw the same substitute for both, and this would
  // fail.
  EXPECT_GT(ink("三"), 2 * ink("一"));
  EXPECT_GT(ink("<b>H</b>"), ink("H") + 20);
}

TEST_F(Texts, BadInputIsSurvived) {
  WriteResource("Broken.ttf", "not a font");
  EXPECT_FALSE(Resources::Load<Font>("Broken"));
  ExpectError("Broken.ttf");

  const auto text = Add("Text", {0, 0, 100, 40}, R"({"type": "Text", "fontSize": 20})");
  // Two invalid UTF-8 bytes come first. Each "<" could open a tag, so looking for its end through
  // the whole rest would take about half a million million steps.
  text->GetComponent<Text>()->SetText("\xFF\xC0" + std::string(1'000'000, '<'));
  EXPECT_GT(Draw().Count(IsColor("#FFFFFF")), 1000);
  text->GetComponent<Text>()->SetFont(nullptr);
  EXPECT_EQ(Draw().Count(IsColor("#FFFFFF")), 0);
}

TEST_F(Texts, GlyphTextHasAGradientBarsAndAnUnderlay) {
  const auto text = Add("Text", {20, 20, 100, 40}, R"({"type": "GlyphText", "text": "a",
      "fontSize": 40, "fontStyle": 4, "enableVertexGradient": true,
      "colorGradient": ["#FF0000", "#FF0000", "#0000FF", "#0000FF"]})")
                        ->GetComponent<GlyphText>();
  const Ref<Material> shared = text->GetFontSharedMaterial();
  const Ref<Material> own = text->GetFontMaterial();
  EXPECT_NE(own, shared);
  // The text's own material is made once and then reused, so the changes below reach the drawn
  // text and not the shared material.
  EXPECT_EQ(own, text->GetFontMaterial());
  own->EnableKeyword("UNDERLAY_ON");
  own->SetColor("_UnderlayColor", {0, 1, 0, 1});
  own->SetFloat("_UnderlayDilate", 0.5f);

  const kit::Picture picture = Draw();
  EXPECT_THAT(picture.At(30, 55), IsColor("#FF0000", 40));
  EXPECT_THAT(picture.At(30, 28), IsColor("#0000FF", 40));
  // At size 40 the glyph's ink starts at 22, and the underlay reaches five pixels further, to 17.
  // The white pixels are the bar, which the gradient leaves alone: as wide as the advance of 20,
  // and 3 high.
  EXPECT_THAT(picture.At(17, 40), IsColor("#00FF00"));
  EXPECT_THAT(picture.At(16, 40), IsColor("#000000"));
  EXPECT_EQ(picture.Count(IsColor("#FFFFFF")), 20 * 3);
}

}  // namespace
}  // namespace ostrel
