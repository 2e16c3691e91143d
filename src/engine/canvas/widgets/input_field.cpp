#include "engine/canvas/widgets/input_field.h"

#include <algorithm>

#include "base/text.h"
#include "engine/canvas/rect_utility.h"
#include "engine/canvas/text.h"
#include "engine/input/event_system.h"
#include "engine/input/input.h"
#include "engine/scene/game_time.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

constexpr float kBlinkSeconds = 1;
constexpr float kCaretWidth = 2;

bool IsDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }
bool IsLetter(char16_t unit) { return (unit | 0x20) >= u'a' && (unit | 0x20) <= u'z'; }
bool IsFirstHalf(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsSecondHalf(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

/// At most `count` units from the start, without splitting a surrogate pair.
std::u16string_view Head(std::u16string_view text, size_t count) {
  if (count < text.size() && count > 0 && IsSecondHalf(text[count])) --count;
  return text.substr(0, count);
}

/// Draws the caret or the selection, as rectangles in the space of the label.
class CaretGraphic final : public MaskableGraphic {
  OSTREL_CLASS(CaretGraphic, MaskableGraphic, "Stagehost")

 public:
  void Show(std::vector<Rect> rects) {
    if (Change(rects_, rects)) SetVerticesDirty();
  }

 protected:
  void OnPopulateMesh(MeshBuilder& mesh) override {
    for (const Rect& rect : rects_) mesh.AddRect(rect, Color32::Of(GetColor()));
  }

 private:
  std::vector<Rect> rects_;
};

void CaretGraphic::Describe(TypeBuilder<CaretGraphic>&) {}

Weak<Graphic> MakeCaret(TextGraphic& label) {
  // A copy of a field that was being edited brings its caret along.
  if (Weak<CaretGraphic> copied = label.GetComponentInChildren<CaretGraphic>()) return copied;
  const Weak<StageNode> node = StageNode::Create("Caret", *label.GetTransform());
  node->SetHidden(true);
  const Weak<CaretGraphic> caret = node->AddComponent<CaretGraphic>();
  caret->SetRaycastTarget(false);
  node->GetTransform()->SetLocalPosition({});
  return caret;
}

TextGenerator LaidOut(const TextGraphic& label, std::u16string_view text) {
  TextSettings settings = label.GetGenerationSettings(label.GetRectTransform()->GetRect().Size());
  settings.verticalOverflow = VerticalWrapMode::Overflow;
  TextGenerator generator;
  generator.Populate(text, settings);
  return generator;
}

/// One rectangle for each line that the units from `from` to `to` lie on.
std::vector<Rect> RectsOf(const TextGenerator& layout, size_t from, size_t to, float scale) {
  std::vector<Rect> rects;
  const auto characters = layout.Characters();
  for (size_t i = from; i < std::max(to, from + 1) && i < characters.size(); ++i) {
    const Vector2 top = characters[i].cursorPos / scale;
    const float height = layout.Lines()[layout.LineOf(static_cast<int>(i))].height / scale;
    const float width = from == to ? kCaretWidth : characters[i].width / scale;
    if (!rects.empty() && rects.back().y == top.y - height) {
      rects.back().width = top.x + width - rects.back().x;
    } else {
      rects.push_back({top.x, top.y - height, width, height});
    }
  }
  return rects;
}

}  // namespace

std::string InputField::GetText() const { return ToUtf8(text_); }

void InputField::Assign(std::string_view text, bool notify) {
  std::u16string allowed;
  for (const char16_t unit : ToUtf16(text)) {
    if (Allows(allowed, allowed.size(), unit)) allowed += unit;
  }
  if (characterLimit_ > 0) allowed.resize(Head(allowed, characterLimit_).size());
  if (!Change(text_, allowed)) return;
  MoveCaret(text_.size(), false);
  if (notify) onValueChanged(GetText());
}

void InputField::SetCharacterLimit(int limit) {
  characterLimit_ = std::max(0, limit);
  SetText(GetText());
}

bool InputField::Allows(std::u16string_view text, size_t position, char16_t character) const {
  if (character == 0 || (!multiLine && (character == u'\n' || character == u'\r'))) return false;
  switch (contentType) {
    case ContentType::IntegerNumber:
    case ContentType::DecimalNumber:
      if (position == 0 && text.starts_with(u'-')) return false;
      return IsDigit(character) || (character == u'-' && position == 0) ||
             (character == u'.' && contentType == ContentType::DecimalNumber &&
              text.find(u'.') == text.npos);
    case ContentType::Alphanumeric:
      return IsDigit(character) || IsLetter(character);
    case ContentType::Pin:
      return IsDigit(character);
    default:
      return true;
  }
}

char16_t InputField::Validate(const std::string& text, int position, char16_t character) {
  // Only the rules for numbers look at the text, and a long paste must not convert it each time.
  const bool isNumber =
      contentType == ContentType::IntegerNumber || contentType == ContentType::DecimalNumber;
  return Allows(isNumber ? ToUtf16(text) : u"", position, character) ? character : 0;
}

void InputField::ActivateInputField() {
  if (isFocused_ || !IsUsable()) return;
  isFocused_ = true;
  Select();
  textAtActivation_ = text_;
  Input::SetTextInputActive(true);
  MoveTextEnd(false);
}

void InputField::DeactivateInputField() {
  if (!std::exchange(isFocused_, false)) return;
  Input::SetTextInputActive(false);
  if (const auto caret = Cast<CaretGraphic>(caretGraphic_)) caret->Show({});
  MoveCaret(caret_, false);
  onEndEdit(GetText());
}

void InputField::SetCaretPosition(int position) { MoveCaret(std::max(0, position), false); }

void InputField::MoveCaret(size_t position, bool extend) {
  caret_ = Head(text_, position).size();
  anchor_ = extend ? std::min(anchor_, text_.size()) : caret_;
  caretMovedAt_ = Time::UnscaledTime();
  UpdateLabel();
}

size_t InputField::Neighbour(int step) const {
  if (step < 0) return Head(text_, caret_ - (caret_ > 0)).size();
  size_t next = std::min(caret_ + 1, text_.size());
  return next + (next < text_.size() && IsSecondHalf(text_[next]));
}

size_t InputField::OnNeighbouringLine(int step) {
  if (!multiLine || !textComponent) return step < 0 ? 0 : text_.size();
  const TextGenerator layout = LaidOut(*textComponent, text_);
  if (caret_ >= layout.Characters().size()) return caret_;
  const float height = layout.Lines()[layout.LineOf(GetCaretPosition())].height;
  return layout.CaretIndexAt(layout.Characters()[caret_].cursorPos -
                             Vector2{0, height * (0.5f + step)});
}

size_t InputField::PositionAt(const PointerEventData& event) {
  Vector2 point;
  if (!textComponent ||
      !RectUtility::ScreenPointToLocalPoint(*textComponent->GetRectTransform(), event.position,
                                            event.GetPressEventCamera(), point)) {
    return text_.size();
  }
  const TextGenerator layout = LaidOut(*textComponent, VisiblePart());
  return shownFrom_ + layout.CaretIndexAt(point * textComponent->GetPixelsPerUnit());
}

void InputField::Replace(size_t from, size_t to, std::u16string_view with) {
  if (readOnly || (from == to && with.empty())) return;
  text_.replace(from, to - from, with);
  MoveCaret(from + with.size(), false);
  onValueChanged(GetText());
}

void InputField::Erase(size_t towards) {
  const size_t other = anchor_ == caret_ ? towards : anchor_;
  Replace(std::min(caret_, other), std::max(caret_, other), {});
}

void InputField::Insert(std::string_view typed) {
  const size_t from = std::min(caret_, anchor_);
  const size_t to = std::max(caret_, anchor_);
  const std::u16string before = text_;
  const size_t limit = characterLimit_ > 0 ? characterLimit_ : TextGenerator::kMaxUnits;
  const size_t room = limit - std::min(limit, text_.size() - (to - from));
  const size_t tailBytes = ToUtf8(before.substr(to)).size();
  std::string context = ToUtf8(before.substr(0, from) + before.substr(to));
  std::u16string accepted;
  size_t inContext = 0;
  for (const char16_t unit : ToUtf16(typed)) {
    // One unit more than fits shows whether the last would be half of a pair.
    if (accepted.size() > room) break;
    const int position = static_cast<int>(from + accepted.size());
    const char16_t checked = onValidateInput ? onValidateInput(context, position, unit)
                                             : Validate(context, position, unit);
    if (checked == 0 || checked == u'\r' || (checked == u'\n' && !multiLine)) continue;
    accepted += checked;
    if (IsFirstHalf(checked)) continue;
    context.insert(context.size() - tailBytes, ToUtf8(accepted.substr(inContext)));
    inContext = accepted.size();
  }
  // A check may have set the text itself.
  if (text_ != before) return;
  const std::u16string_view fitting = Head(accepted, room);
  if (!fitting.empty()) Replace(from, to, fitting);
}

void InputField::ApplyShortcut(const Keystroke& stroke) {
  if (stroke.key == KeyCode::A) {
    anchor_ = 0;
    MoveTextEnd(true);
  } else if (stroke.key == KeyCode::V) {
    Insert(Input::GetClipboard());
  } else if ((stroke.key == KeyCode::C || stroke.key == KeyCode::X) && !IsSecret()) {
    const auto [from, to] = std::minmax(caret_, anchor_);
    if (from != to) Input::SetClipboard(ToUtf8(text_.substr(from, to - from)));
    if (stroke.key == KeyCode::X) Erase(caret_);
  }
}

void InputField::Apply(const Keystroke& stroke) {
  if (stroke.control) return ApplyShortcut(stroke);
  switch (stroke.key) {
    case KeyCode::None:
      return Insert(stroke.text);
    case KeyCode::Backspace:
      return Erase(Neighbour(-1));
    case KeyCode::Delete:
      return Erase(Neighbour(1));
    case KeyCode::LeftArrow:
      return MoveCaret(Neighbour(-1), stroke.shift);
    case KeyCode::RightArrow:
      return MoveCaret(Neighbour(1), stroke.shift);
    case KeyCode::UpArrow:
      return MoveCaret(OnNeighbouringLine(-1), stroke.shift);
    case KeyCode::DownArrow:
      return MoveCaret(OnNeighbouringLine(1), stroke.shift);
    case KeyCode::Home:
      return MoveCaret(0, stroke.shift);
    case KeyCode::End:
      return MoveTextEnd(stroke.shift);
    case KeyCode::Return:
      return multiLine ? Insert("\n") : DeactivateInputField();
    case KeyCode::Escape:
      SetText(ToUtf8(textAtActivation_));
      return DeactivateInputField();
    default:
      return;
  }
}

void InputField::OnUpdateSelected(BaseEventData& event) {
  if (!isFocused_) return;
  if (!IsUsable()) return DeactivateInputField();
  event.Use();
  for (const Keystroke& stroke : Input::Keystrokes()) {
    if (isFocused_) Apply(stroke);
  }
}

void InputField::OnPointerDown(PointerEventData& event) {
  if (!Accepts(event)) return;
  const size_t position = PositionAt(event);
  const size_t shownAtPress = shownFrom_;
  Selectable::OnPointerDown(event);
  ActivateInputField();
  shownFrom_ = shownAtPress;
  MoveCaret(position, false);
}

void InputField::OnPointerClick(PointerEventData& event) {
  if (event.IsLeftButton()) ActivateInputField();
}

void InputField::OnDrag(PointerEventData& event) {
  if (Accepts(event) && isFocused_) MoveCaret(PositionAt(event), true);
}

void InputField::OnSubmit(BaseEventData&) { ActivateInputField(); }

void InputField::OnSelect(BaseEventData& event) {
  Selectable::OnSelect(event);
  ActivateInputField();
}

void InputField::OnDeselect(BaseEventData& event) {
  Selectable::OnDeselect(event);
  DeactivateInputField();
}

void InputField::OnEnable() {
  Selectable::OnEnable();
  UpdateLabel();
}

void InputField::OnDisable() {
  Selectable::OnDisable();
  DeactivateInputField();
}

void InputField::LateUpdate() {
  if (!isFocused_ || !textComponent) return;
  if (ToUtf16(Input::GetCompositionString()) != composition_) UpdateLabel();
  UpdateCaret();
}

void InputField::UpdateLabel() {
  if (!IsAwake()) return;
  if (placeholder) placeholder->SetEnabled(text_.empty());
  if (!textComponent) return;
  textComponent->SetSupportRichText(false);
  textComponent->SetText(ToUtf8(VisiblePart()));
}

// While it is edited, the label shows the lines around the caret; otherwise the start of the text.
// A text that is too long scrolls only as far as keeps the caret in view and the label full.
std::u16string InputField::VisiblePart() {
  std::u16string all = IsSecret() ? std::u16string(text_.size(), u'*') : text_;
  const size_t shownBefore = std::exchange(shownFrom_, 0);
  composition_ = isFocused_ && !readOnly ? ToUtf16(Input::GetCompositionString()) : u"";
  if (!isFocused_) return all;
  // The caret stays in front of what the input method holds, which is not yet text.
  all.insert(std::min(caret_, all.size()),
             IsSecret() ? std::u16string(composition_.size(), u'*') : composition_);

  const TextGenerator layout = LaidOut(*textComponent, all);
  const auto characters = layout.Characters();
  if (caret_ >= characters.size()) return all;
  const Vector2 room =
      textComponent->GetRectTransform()->GetRect().Size() * textComponent->GetPixelsPerUnit();
  if (multiLine) {
    const auto lines = layout.Lines();
    const int caretLine = layout.LineOf(GetCaretPosition());
    int first = caretLine;
    for (; first > 0; --first) {
      const bool wasShown = static_cast<size_t>(lines[first].startCharIdx) > shownBefore;
      const TextGenerator::Line& last = wasShown ? lines[caretLine] : lines.back();
      if (lines[first - 1].topY - (last.topY - last.height) > room.y) break;
    }
    shownFrom_ = lines[first].startCharIdx;
    return all.substr(shownFrom_);
  }

  float left = room.x - kCaretWidth;
  size_t end = shownFrom_ = caret_;
  const auto reachBackTo = [&](size_t start) {
    while (shownFrom_ > start && characters[shownFrom_ - 1].width <= left) {
      left -= characters[--shownFrom_].width;
    }
  };
  reachBackTo(shownBefore);
  while (end + 1 < characters.size() && characters[end].width <= left) {
    left -= characters[end++].width;
  }
  reachBackTo(0);
  shownFrom_ += shownFrom_ < end && IsSecondHalf(all[shownFrom_]);
  return all.substr(shownFrom_, end - shownFrom_);
}

void InputField::UpdateCaret() {
  if (!caretGraphic_) caretGraphic_ = MakeCaret(*textComponent);
  const TextGenerator layout = LaidOut(*textComponent, VisiblePart());
  const size_t from = std::max(std::min(caret_, anchor_), shownFrom_) - shownFrom_;
  const size_t to = std::max(caret_, anchor_) - shownFrom_;
  const bool blinkedOff =
      from == to && std::fmod(Time::UnscaledTime() - caretMovedAt_, kBlinkSeconds) > 0.5f;
  caretGraphic_->SetColor(textComponent->GetColor().WithAlpha(from == to ? 1 : 0.3f));
  caretGraphic_->GetTransform()->SetLocalPosition({});
  Cast<CaretGraphic>(caretGraphic_)
      ->Show(blinkedOff ? std::vector<Rect>()
                        : RectsOf(layout, from, to, textComponent->GetPixelsPerUnit()));
}

void InputField::Describe(TypeBuilder<InputField>& type) {
  type.Field("textComponent", &Self::textComponent)
      .Field("placeholder", &Self::placeholder)
      .Field("contentType", &Self::contentType)
      .Field("multiLine", &Self::multiLine)
      .Field("readOnly", &Self::readOnly);
  type.Property("characterLimit", &Self::GetCharacterLimit, &Self::SetCharacterLimit).Stored();
  type.Property("text", &Self::GetText, &Self::SetText).Stored();
  type.Field("onValidateInput", &Self::onValidateInput)
      .Field("onValueChanged", &Self::onValueChanged)
      .Field("onEndEdit", &Self::onEndEdit)
      .Property("isFocused", &Self::IsFocused)
      .Property("caretPosition", &Self::GetCaretPosition, &Self::SetCaretPosition)
      .Method("SetTextWithoutNotify", &Self::SetTextWithoutNotify)
      .Method("ActivateInputField", &Self::ActivateInputField)
      .Method("DeactivateInputField", &Self::DeactivateInputField)
      .Method("MoveTextEnd", &Self::MoveTextEnd)
      .Method("OnPointerClick", &Self::OnPointerClick);
}

void GlyphInputField::Describe(TypeBuilder<GlyphInputField>&) {}

}  // namespace ostrel::engine
