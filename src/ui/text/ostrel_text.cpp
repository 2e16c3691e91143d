/*
 * A text widget whose markup makes links and struck-out stretches, with an outline glow and text
 * taken by language id. Setting a text only marks the output as out of date; GetOutputText parses
 * it when asked, and rebuilds the shown text and the link and strike spans together, so their
 * positions always belong to that text. A click is matched against the boxes of the links. The
 * outline switch also decides the default material and which extra channels the canvas must
 * supply.
 */
#include "ui/text/ostrel_text.h"

#include <algorithm>

#include "engine/canvas/canvas.h"
#include "engine/canvas/rect_utility.h"
#include "engine/device/screen.h"
#include "engine/render/material.h"
#include "reflect/type_builder.h"

namespace ostrel::ui {
namespace {

/// Finds a marker from places that never move back, without searching a stretch twice.
class MarkerSearch {
 public:
  // Keeps views only, so the text and the marker must outlive the search.
  MarkerSearch(std::u16string_view text, std::u16string_view marker)
      : text_(text), marker_(marker), found_(text.find(marker)) {}

  // A marker found at or after the start is still the next one, so it is reused. When there is
  // none, found_ is npos, the largest value, and no later call searches again. A start smaller
  // than an earlier one could miss a marker.
  size_t From(size_t start) {
    if (found_ < start) found_ = text_.find(marker_, start);
    return found_;
  }

 private:
  std::u16string_view text_;
  std::u16string_view marker_;
  size_t found_;
};

/// AARRGGBB, so six digits give a colour that cannot be seen.
std::optional<Color> ParseLinkColor(std::string_view text) {
  if (text.starts_with('#')) text.remove_prefix(1);
  const auto argb = TryParseHex(Trim(text));
  // More than 32 bits is refused, not cut down to the low digits.
  if (!argb || *argb > UINT32_MAX) return std::nullopt;
  const auto byte = [&](int shift) { return static_cast<uint8_t>(*argb >> shift); };
  // 80FF0000 gives alpha 128 and full red.
  return Color32{byte(16), byte(8), byte(0), byte(24)}.ToColor();
}

constexpr auto SetGlowWithWidth =
    Overload<OstrelText&, uint8_t, uint8_t, uint8_t, int>(&OstrelTextExtends::SetGlow);
constexpr auto SetGlowColorOnly =
    Overload<OstrelText&, uint8_t, uint8_t, uint8_t>(&OstrelTextExtends::SetGlow);

}  // namespace

void OstrelText::SetText(std::string_view text) {
  if (text == text_) return;
  text_ = text;
  // Without this GetOutputText would go on returning the old text and its old links.
  mOutputTextDirty = true;
  SetVerticesDirty();
  // Emptying it leaves the layout as it is.
  if (!text_.empty()) SetLayoutDirty();
}

const std::u16string& OstrelText::GetOutputText(bool force) {
  // The switch decides what is laid out, so a size asked for before the next mesh follows it too.
  if (!force && !mOutputTextDirty && mOutputTextRich == GetSupportRichText()) return mOutputText;
  mOutputTextDirty = false;
  mOutputTextRich = GetSupportRichText();
  if (GetSupportRichText()) OutputTextStart();
  // Cleared for plain text too, or links of the previous text would stay behind.
  mHyperlinksInfos.clear();
  mStrikethroughInfos.clear();
  if (GetSupportRichText()) {
    ParseMarkup(ToUnits(GetText()));
  } else {
    mOutputText = ToUnits(GetText());
  }
  return mOutputText;
}

// Turns "a[u=7]go[/u]b" into "agob", with a link from 4 to 12 whose data is "7". What stands
// between an opener and its end is copied as it is, so markers inside a link are shown and not
// parsed. An opener without its end is no markup, and its bracket goes on to OutputTextUpdate or
// is copied.
void OstrelText::ParseMarkup(std::u16string_view text) {
  mOutputText.clear();
  MarkerSearch headEnd(text, u"]"), linkEnd(text, u"[/u]"), strikeEnd(text, u"[/s]");
  for (size_t i = 0; i < text.size(); ++i) {
    // A bracket with fewer than two characters after it cannot open anything.
    if (text[i] != u'[' || i + 3 > text.size()) {
      mOutputText += text[i];
      continue;
    }
    const std::u16string_view opener = text.substr(i, 3);
    const size_t inner = i + 3;
    const size_t bracket = headEnd.From(inner);
    // The test of bracket has to come first: npos + 1 wraps round to 0, and the search would go
    // back to the start.
    if (opener == u"[u=" && bracket != text.npos && linkEnd.From(bracket + 1) != text.npos) {
      const size_t close = linkEnd.From(bracket + 1);
      AppendLink(text.substr(inner, bracket - inner),
                 text.substr(bracket + 1, close - bracket - 1));
      // The end marker has four characters; the loop's own step passes the last.
      i = close + 3;
    } else if (opener == u"[s]" && strikeEnd.From(inner) != text.npos) {
      const size_t close = strikeEnd.From(inner);
      mStrikethroughInfos.push_back(AppendSpan(text.substr(inner, close - inner)));
      i = close + 3;
    } else if (!OutputTextUpdate(mOutputText, i)) {
      mOutputText += u'[';
    }
  }
}

// Positions count four for each UTF-16 unit of the output, and the end is exclusive. The start has
// to be taken before the text is appended.
OstrelText::HyperlinksInfo OstrelText::AppendSpan(std::u16string_view shown) {
  const int start = 4 * static_cast<int>(mOutputText.size());
  mOutputText += shown;
  return {start, 4 * static_cast<int>(mOutputText.size())};
}

// The head "7 c=FF00FF00" gives the data "7" and an opaque green. Without a colour, or with one
// that cannot be read, the link has the widget's own link colour.
void OstrelText::AppendLink(std::u16string_view head, std::u16string_view shown) {
  HyperlinksInfo& link = mHyperlinksInfos.emplace_back(AppendSpan(shown));
  const size_t colorAt = head.find(u" c=");
  link.data = ToUtf8(head.substr(0, colorAt));
  link.color = mHyperlinksColor.ToColor();
  if (colorAt != head.npos) {
    link.color = ParseLinkColor(ToUtf8(head.substr(colorAt + 3))).value_or(link.color);
  }
}

void OstrelText::TakeLanguageText() {
  std::string text = LanguageTextUtils::GetLanguageText(mLanguageId);
  if (text.empty()) return;
  text_ = std::move(text);
  // The text was set without SetText, so the flag has to be raised here.
  mOutputTextDirty = true;
}

void OstrelText::UpdateLanguage() {
  if (!mLanguageId.empty()) {
    TakeLanguageText();
    SetVerticesDirty();
  }
  UpdateGeometry();
}

void OstrelText::SetHyperlinksClick(Callback<void(std::string_view)> handler) {
  mOnHyperlinksClick = std::move(handler);
}

void OstrelText::SetNotHyperlinksClick(Callback<void()> handler) {
  mNotHyperlinksClick = std::move(handler);
}

// The first link with a box under the pointer wins. Its data goes to the widget's own handler or,
// if none is set, to the shared HyperLinkCallback; a click beside the links goes to the other
// handler.
void OstrelText::OnPointerClick(PointerEventData& eventData) {
  Vector2 point;
  RectUtility::ScreenPointToLocalPoint(*GetRectTransform(), eventData.position,
                                       eventData.GetPressEventCamera(), point);
  const auto link = std::ranges::find_if(mHyperlinksInfos, [&](const HyperlinksInfo& span) {
    return std::ranges::any_of(span.boxes, [&](const Rect& box) { return box.Contains(point); });
  });
  if (link == mHyperlinksInfos.end()) return mNotHyperlinksClick();
  // A copy: the handler may set another text.
  const std::string data = link->data;
  (mOnHyperlinksClick ? mOnHyperlinksClick : HyperLinkCallback)(data);
}

void OstrelText::SetColor_(Color color) {
  // Saved on the first call only, so after several changes RevertColor still returns to the colour
  // from before the first.
  if (Change(mNormalColorSaved, true)) mNormalColor = GetColor();
  SetColor(color);
}

bool OstrelText::RevertColor() {
  if (!mNormalColorSaved || GetColor() == mNormalColor) return false;
  SetColor(mNormalColor);
  return true;
}

// Grows with screens wider than the standard width; on narrower ones it stays at 1.
float OstrelText::GetRate() const {
  return std::max(static_cast<float>(Screen::GetWidth()) / STANDARD_WIDTH, 1.0f);
}

// A stored 3 at a rate of 1.5 gives 4.5, read as 4.
int OstrelText::GetLineWidthAndHeight() const {
  return Truncate<int>(GetRate() * static_cast<float>(mLineWidthAndHeight));
}

void OstrelText::SetBOutLine(bool outline) {
  if (!Change(mBOutLine, outline)) return;
  UpdateCanvasChannels();
  SetVerticesDirty();
}

void OstrelText::UpdateCanvasChannels() {
  if (const auto canvas = GetCanvas()) {
    // Channels are only added, even when the outline goes off, since other widgets on the canvas
    // may need them.
    canvas->additionalShaderChannels |= Canvas::kTexCoord1 | (mBOutLine ? Canvas::kTangent : 0);
  }
}

Ref<Material> OstrelText::GetDefaultMaterial() const {
  return mBOutLine ? Material::BuiltIn("UI/Ostrel/OutLineText") : Text::GetDefaultMaterial();
}

void OstrelText::Awake() {
  Text::Awake();
  TakeLanguageText();
  FollowLanguage();
  UpdateCanvasChannels();
}

void OstrelText::FollowLanguage() {
  // The id has to be there by Awake: one that comes later is not followed.
  if (mLanguageId.empty()) return;
  LanguageTextUtils::Follow(
      *this, [](Component& text) { static_cast<OstrelText&>(text).UpdateLanguage(); });
}

void OstrelText::OnEnable() {
  // A widget enabled without a text holds one space from then on, so its text does not compare as
  // empty.
  if (text_.empty()) SetText(" ");
  Text::OnEnable();
}

void OstrelText::OnDestroy() {
  if (!mLanguageId.empty()) SetText("");
  Text::OnDestroy();
}

void OstrelText::Describe(TypeBuilder<OstrelText>& type) {
  type.Implements<IOstrelText>();
  type.Field("LanguageId", &Self::mLanguageId).ReadOnly();
  type.Property("TextSpacing", &Self::GetTextSpacing, &Self::SetTextSpacing).Stored();
  type.Property("BOutLine", &Self::GetBOutLine, &Self::SetBOutLine).Stored();
  // The property reads scaled, so a copy through it would grow.
  type.Field("mLineWidthAndHeight", &Self::mLineWidthAndHeight).Private();
  type.Property("LineWidthAndHeight", &Self::GetLineWidthAndHeight, &Self::SetLineWidthAndHeight);
  type.Property("GlowColor", &Self::GetGlowColor, &Self::SetGlowColor).Stored();
  type.Property("BGradient", &Self::GetBGradient, &Self::SetBGradient).Stored();
  type.Property("TopColor", &Self::GetTopColor, &Self::SetTopColor).Stored();
  type.Property("BottomColor", &Self::GetBottomColor, &Self::SetBottomColor).Stored();
  type.Property("StrikethroughColor", &Self::GetStrikethroughColor, &Self::SetStrikethroughColor)
      .Stored();
  type.Property("HyperlinksColor", &Self::GetHyperlinksColor, &Self::SetHyperlinksColor).Stored();
  type.Field("mOnHyperlinksClick", &Self::mOnHyperlinksClick).Private();
  type.Field("mNotHyperlinksClick", &Self::mNotHyperlinksClick).Private();
  type.StaticField("HyperLinkCallback", &HyperLinkCallback)
      .Property("Rate", &Self::GetRate)
      .Method("SetHyperlinksClick", &Self::SetHyperlinksClick)
      .Method("SetNotHyperlinksClick", &Self::SetNotHyperlinksClick)
      .Method("OnPointerClick", &Self::OnPointerClick)
      .Method("SetOutputTextDirty", &Self::SetOutputTextDirty)
      .Method("UpdateLanguage", &Self::UpdateLanguage)
      .Method("RevertColor", &Self::RevertColor)
      .Method("SetGlow", SetGlowWithWidth)
      .Method("SetGlow", SetGlowColorOnly);
  DescribeSetColor<&Self::SetColor_>(type);
}

// Width 0 turns the outline off and keeps the colour and width of before; any other width turns it
// on.
void OstrelTextExtends::SetGlow(OstrelText& text, uint8_t r, uint8_t g, uint8_t b, int lineWidth) {
  text.SetBOutLine(lineWidth != 0);
  if (lineWidth == 0) return;
  SetGlow(text, r, g, b);
  text.SetLineWidthAndHeight(lineWidth);
}

// Changes the colour alone, always opaque, and leaves the outline on or off as it was.
void OstrelTextExtends::SetGlow(OstrelText& text, uint8_t r, uint8_t g, uint8_t b) {
  text.SetGlowColor({r, g, b, 255});
}

void OstrelTextExtends::Describe(TypeBuilder<OstrelTextExtends>& type) {
  type.StaticMethod("SetGlow", SetGlowWithWidth).StaticMethod("SetGlow", SetGlowColorOnly);
}

}  // namespace ostrel::ui
