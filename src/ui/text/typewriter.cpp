/*
 * Types a text step by step in a coroutine. SetText stops the typing in progress, keeps the text
 * without its speed tags for a skip and starts TypeOut, which takes speed tags, markup and
 * characters off the front and shows the grown text after each character. The handle of the
 * running typing is the state they share: finishing and skipping both empty it before the callback
 * runs. TextExtend offers the same from a Text, adding the component where needed.
 */
#include "ui/text/typewriter.h"

#include "reflect/type_builder.h"
#include "ui/text/ostrel_glyph_text.h"

namespace ostrel::ui {
namespace {

constexpr std::string_view kSpeedOpener = "[speed=";
constexpr float kFallbackPace = 0.05f;
constexpr std::string_view m_Symbols[] = {"b", "i"};
constexpr std::string_view m_CloseSymbols[] = {"b", "i", "size", "color"};

/// What the text starts with, other than a character to type.
struct Markup {
  // Counted in UTF-16 units.
  size_t length = 0;
  /// The tag that is open behind it, if it changes that.
  std::optional<std::string_view> openTag = {};
};

// Compares UTF-16 units with single bytes, which works for ASCII only.
bool StartsWith(std::u16string_view text, std::string_view ascii) {
  return text.size() >= ascii.size() && std::equal(ascii.begin(), ascii.end(), text.begin());
}

// An index past the end gives false, npos included, so a search result can be passed in unchecked.
bool HasAt(std::u16string_view text, size_t index, char16_t unit) {
  return index < text.size() && text[index] == unit;
}

// Matches exact lower-case spellings. Without a match the "<" is typed like an ordinary character.
std::optional<Markup> ReadTag(std::u16string_view text) {
  for (std::string_view name : m_Symbols) {
    if (StartsWith(text, fmt::format("<{}>", name))) return Markup{name.size() + 2, name};
  }
  // Only a colour of eight digits is copied whole.
  if (StartsWith(text, "<color=#") && HasAt(text, 16, u'>')) return Markup{17, "color"};
  if (StartsWith(text, "<size=")) {
    // The search starts at 1 to pass the opening "<"; meeting another "<" first means that this
    // tag is not closed. In "<size=24>" the end is 8, the value is the 2 units from 6, and the
    // length is 9.
    const size_t end = text.find_first_of(u"<>", 1);
    if (HasAt(text, end, u'>') && TryParse<float>(ToUtf8(text.substr(6, end - 6)))) {
      return Markup{end + 1, "size"};
    }
  }
  // The empty name tells TypeOut that no tag is open any more, whereas a missing one would leave
  // the open tag as it was.
  for (std::string_view name : m_CloseSymbols) {
    if (StartsWith(text, fmt::format("</{}>", name))) return Markup{name.size() + 3, ""};
  }
  return std::nullopt;
}

std::optional<Markup> ReadMarkup(std::u16string_view text) {
  // Expects a text that is not empty. In "[e00012]" the "]" is at 7, so 8 units go as one; what
  // stands between the brackets is not checked.
  if (text[0] == u'[' && HasAt(text, 7, u']')) return Markup{8};
  return text[0] == u'<' ? ReadTag(text) : std::nullopt;
}

/// Cuts the speed tag off the front of the text. One without its "]" swallows the rest.
float TakePace(std::u16string_view& text) {
  text.remove_prefix(kSpeedOpener.size());
  // In "[speed=0.2]ab" the value is "0.2", and 4 more units are removed, which leaves "ab".
  // Without a "]" the value is all that remains, and the minimum keeps the removal inside the
  // text.
  const std::u16string_view value = text.substr(0, text.find(u']'));
  text.remove_prefix(std::min(value.size() + 1, text.size()));
  // A value that is not a number gives the fixed pace, not the component's current default.
  return TryParse<float>(ToUtf8(value)).value_or(kFallbackPace);
}

/// Half a surrogate pair has no UTF-8 form, so a pair is one step.
size_t CharacterLength(std::u16string_view text) {
  // A first half at the very end counts as one unit, so the caller never cuts past the text.
  return text[0] >= 0xD800 && text[0] <= 0xDBFF && text.size() > 1 ? 2 : 1;
}

}  // namespace

void Typewriter::SetText(std::string_view text, float speed, OnComplete onComplete) {
  // Both copies are made before Init clears the member strings, since the view may point into one
  // of them.
  std::u16string units = ToUtf16(text);
  std::string finalText = ReplaceSpeed(text);
  // Has to come before Init, which drops the handle without stopping the typing behind it.
  StopFrameloop(m_TpeTextFrameloop);
  Init();
  // Has to follow Init, which resets the callback.
  m_OCompleteCallback = std::move(onComplete);
  if (speed > 0) m_DefaultSpeed = speed;
  m_FinalText = std::move(finalText);
  m_Text->SetText("");
  // The callback stays stored here, so a later skip still raises it.
  if (!m_Text->GetNode()->GetActiveInHierarchy()) return m_Text->SetText(m_FinalText);

  // One that ends in its first step leaves no handle, and its callback may have started another.
  if (auto typing = StartFrameloop(TypeOut(std::move(units)))) m_TpeTextFrameloop = typing;
}

void Typewriter::SkipTypeText() {
  // The handle is emptied first, so the callback already finds the text skippable and may start a
  // new typing.
  StopFrameloop(std::exchange(m_TpeTextFrameloop, {}));
  // On a node that has never been active, nothing has looked for the text yet.
  if (!m_Text) m_Text = FindText();
  m_Text->SetText(m_FinalText);
  m_OCompleteCallback();
}

void Typewriter::Init() {
  if (!m_Text) m_Text = FindText();
  m_OCompleteCallback.Reset();
  m_CurrentText.clear();
  m_FinalText.clear();
  m_TpeTextFrameloop.Reset();
}

// "a[speed=0.1]b" gives "ab". A tag without its "]" drops the rest, just as TakePace does, so the
// typed and the skipped text agree.
std::string Typewriter::ReplaceSpeed(std::string_view text) {
  std::string kept;
  for (size_t tag; (tag = text.find(kSpeedOpener)) != text.npos;) {
    kept += text.substr(0, tag);
    const size_t end = text.find(']', tag);
    text.remove_prefix(end == text.npos ? text.size() : end + 1);
  }
  return kept += text;
}

// Takes the text by value because the coroutine has to own the units: the view in the loop points
// into them across the waits.
Frameloop Typewriter::TypeOut(std::u16string text) {
  m_CurrentText.clear();
  // A speed tag changes the pace of this typing only; m_DefaultSpeed stays.
  float pace = m_DefaultSpeed;
  std::string_view openTag;
  for (std::u16string_view rest = text; !rest.empty();) {
    if (StartsWith(rest, kSpeedOpener)) {
      pace = TakePace(rest);
      continue;
    }
    const std::optional<Markup> markup = ReadMarkup(rest);
    const size_t length = markup ? markup->length : CharacterLength(rest);
    m_CurrentText += ToUtf8(rest.substr(0, length));
    rest.remove_prefix(length);
    if (markup) {
      // It shows with the next character, so markup at the very end shows only on a skip.
      openTag = markup->openTag.value_or(openTag);
      continue;
    }
    // "<b>Hi</b>" shows as "<b>H</b>" and then "<b>Hi</b>". The added closing tag never enters
    // m_CurrentText, or the next character would land behind it.
    m_Text->SetText(openTag.empty() ? m_CurrentText
                                    : fmt::format("{}</{}>", m_CurrentText, openTag));
    // Waits after the last character too, so the callback comes one pace later.
    co_await WaitForSeconds(pace);
  }
  // Has to come before the callback, which may call SetText; a reset afterwards would drop the
  // handle of the new typing.
  m_TpeTextFrameloop.Reset();
  m_OCompleteCallback();
}

void Typewriter::Describe(TypeBuilder<Typewriter>& type) {
  type.Field("m_DefaultSpeed", &Self::m_DefaultSpeed).Private();
  type.Field("m_OCompleteCallback", &Self::m_OCompleteCallback).Private();
  type.Method("SetText", &Self::SetText)
      .Defaults(0, Value())
      .Method("SkipTypeText", &Self::SkipTypeText)
      .Method("IsSkippable", &Self::IsSkippable)
      .Method("Init", &Self::Init)
      .Method("ReplaceSpeed", [](Self&, std::string_view text) { return ReplaceSpeed(text); });
}

Weak<TextGraphic> OstrelTypeText::FindText() const { return GetComponent<Text>(); }

void OstrelTypeText::Describe(TypeBuilder<OstrelTypeText>&) {}

Weak<TextGraphic> GlyphTextTypeText::FindText() const { return GetComponent<OstrelGlyphText>(); }

void GlyphTextTypeText::Describe(TypeBuilder<GlyphTextTypeText>&) {}

void TextExtend::TypeText(Text& text, std::string_view content, float speed,
                          Typewriter::OnComplete onComplete) {
  // A typewriter already on the node is reused, so a second call replaces the typing in progress.
  text.GetOrAddComponent<OstrelTypeText>()->SetText(content, speed, std::move(onComplete));
}

bool TextExtend::IsSkipTypeText(Text& text) {
  // A typewriter added by this call has no typing yet, so the answer is true.
  return text.GetOrAddComponent<OstrelTypeText>()->IsSkippable();
}

void TextExtend::SkipTypeText(Text& text) {
  text.GetOrAddComponent<OstrelTypeText>()->SkipTypeText();
}

void TextExtend::Describe(TypeBuilder<TextExtend>& type) {
  type.StaticMethod("TypeText", &TypeText)
      .Defaults(0, Value())
      .StaticMethod("IsSkipTypeText", &IsSkipTypeText)
      .StaticMethod("SkipTypeText", &SkipTypeText);
}

// The Text parameter of each function becomes the object that the script calls it on.
void TextExtend::DescribeExtensions(TypeBuilder<Text>& type) {
  type.Method("TypeText", &TypeText)
      .Defaults(0, Value())
      .Method("IsSkipTypeText", &IsSkipTypeText)
      .Method("SkipTypeText", &SkipTypeText);
}

}  // namespace ostrel::ui
