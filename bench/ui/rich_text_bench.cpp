/*
 * Compares rebuilding a text that has an outline, spacing and links with rebuilding a plain one of
 * the same words, then checks that a longer text needs no more allocations to rebuild.
 */
#include "kit/canvas_test.h"
#include "kit/figure.h"
#include "ui/text/ostrel_text.h"

namespace ostrel::ui {
namespace {

class RichTextBench : public kit::CanvasTest {
 protected:
  static std::string Repeated(std::string_view piece, int times) {
    std::string text;
    while (times-- > 0) text += piece;
    return text;
  }
};

TEST_F(RichTextBench, TwoThousandCharacters) {
  Font::SetDefault(nullptr);
  const auto plain = Add("Plain", {0, 0, 600, 2000}, R"({"type": "Text"})")->GetComponent<Text>();
  const auto rich = Add("Rich", {0, 0, 600, 2000},
                        R"({"type": "OstrelText", "BOutLine": true, "TextSpacing": 2})")
                        ->GetComponent<OstrelText>();
  // Ten characters nine times make 90; the ten of the link's words make it 100, and twenty repeats
  // give the 2,000.
  const std::string words = Repeated("some 文字 t ", 9);
  plain->SetText(Repeated(words + "a link to ", 20));
  rich->SetText(Repeated(words + "[u=7]a link to[/u] ", 20));
  bench::Compare(
      "rebuilding 2,000 characters with outline, spacing and links / plain", 3,
      [&] { rich->UpdateGeometry(); }, [&] { plain->UpdateGeometry(); });

  const auto allocations = [&](int repeats) {
    rich->SetText(Repeated(words, repeats));
    // The first rebuild lets buffers grow to the text's size, so only the second is counted. With
    // 22 and 2 repeats the texts have 1,980 and 180 characters.
    rich->UpdateGeometry();
    return static_cast<double>(bench::CountAllocations([&] { rich->UpdateGeometry(); }));
  };
  bench::Report("allocations for 1,800 glyphs more", allocations(22) - allocations(2), 0);
}

}  // namespace
}  // namespace ostrel::ui
