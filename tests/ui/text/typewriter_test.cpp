/*
 * Checks text that is typed out one character at a time, with markup and speed tags inside it.
 * Steps starts the typing and records the text of each frame until the label reports that it is
 * done, which makes timing visible as repeated entries. The Lua test covers skipping, restarting
 * and inactive nodes, where the completion callbacks matter as much as the text.
 */
#include "ui/text/typewriter.h"

#include "engine/canvas/text.h"
#include "kit/canvas_test.h"

namespace ostrel::ui {
namespace {

class Typing : public kit::CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    text = Add("Label", {0, 0, 100, 60}, R"({"type": "Text"})")->GetComponent<Text>();
  }

  /// What each frame shows, joined by "|".
  std::string Steps(std::string_view content, float speed = 0.001f) {
    std::vector<std::string> shown;
    TextExtend::TypeText(*text, content, speed, [this] { ++completions; });
    // The text is recorded before each Step, so the first entry is what TypeText shows at once.
    // Empty content is done immediately and records nothing.
    for (; !TextExtend::IsSkipTypeText(*text); Step()) shown.push_back(text->GetText());
    return Join(shown, "|");
  }

  Weak<Text> text;
  int completions = 0;
};

TEST_F(Typing, MarkupCostsNoStep) {
  // Open tags are closed around the part typed so far, so "H" already appears bold. An unfinished
  // "<size=9" is typed as plain characters, whereas an unfinished "[speed=1" is never shown. The
  // 0.04 before "b" holds "ab" for three frames, and the 0 after it lets "c" follow.
  const std::pair<const char*, const char*> cases[] = {
      {"<b>Hi</b>!", "<b>H</b>|<b>Hi</b>|<b>Hi</b>!"},
      {"<color=#FF0000FF>R</color>", "<color=#FF0000FF>R</color>"},
      {"<i><size=9>a</size>b", "<i><size=9>a</size>|<i><size=9>a</size>b"},
      {"[e00012]中😀[e00013]", "[e00012]中|[e00012]中😀"},
      {"<size=9", "<|<s|<si|<siz|<size|<size=|<size=9"},
      {"a[speed=0.04]b[speed=0]c[speed=1", "a|ab|ab|ab|abc"},
      {"", ""},
  };
  for (const auto& [content, steps] : cases) EXPECT_EQ(Steps(content), steps);
  EXPECT_EQ(completions, std::ssize(cases));
  // At 0.02 the only character lasts two frames before typing ends; a negative speed lasts just as
  // long.
  EXPECT_EQ(Steps("a", 0.02f), "a|a");
  EXPECT_EQ(Steps("a", -1), "a|a");
}

TEST_F(Typing, SkipsRestartsAndInactiveNodes) {
  // Restarting drops the first callback, while each of the two skips runs the second one, hence
  // "22". A callback may start new typing, which must survive the end of the old. On an inactive
  // node the whole text appears at once, without its speed tag and without calling back.
  RunLua(R"(
    local node = Host.Stagehost.StageNode.Find("Label")
    local label = node:GetComponent(Host.Stagehost.Text)
    local calls = ""
    local function note(name) return function() calls = calls .. name end end

    label:TypeText("first", 1, note("1"))
    label:TypeText("a[speed=2]b[e00012]", 1, note("2"))
    assertEqual(label:IsSkipTypeText(), false)
    label:SkipTypeText()
    Host.TextExtend.SkipTypeText(label)
    assertEqual(label.text, "ab[e00012]")
    assertEqual(calls, "22")

    label:TypeText("", 1, function() label:TypeText("next", 1, note("3")) end)
    assertEqual(label.text, "n")
    assertEqual(label:IsSkipTypeText(), false)

    node:SetActive(false)
    assertEqual(label:IsSkipTypeText(), false)
    label:TypeText("at [speed=1]once", 1, note("4"))
    wait(3)
    assertEqual(label.text, "at once")
    assertEqual(calls, "22")
  )");
}

}  // namespace
}  // namespace ostrel::ui
