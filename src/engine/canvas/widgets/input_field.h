#pragma once

#include <string>
#include <string_view>

#include "engine/canvas/widgets/selectable.h"

namespace ostrel::engine {

class TextGraphic;
struct Keystroke;

/// Editable text, shown by a label of either kind. Positions and limits count UTF-16 units.
/// Selecting it starts the editing; Return, Escape and losing the selection end it.
class InputField : public Selectable,
                   public IPointerClickHandler,
                   public IDragHandler,
                   public IUpdateSelectedHandler,
                   public ISubmitHandler {
  OSTREL_CLASS(InputField, Selectable, "Stagehost")

 public:
  /// Password and Pin are shown as asterisks.
  enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric, Password, Pin };
  OSTREL_NESTED_ENUM(ContentType, "Stagehost.InputField", Standard, IntegerNumber, DecimalNumber,
                     Alphanumeric, Password, Pin)

  Weak<TextGraphic> textComponent;
  /// Shown while the text is empty.
  Weak<Graphic> placeholder;
  ContentType contentType = ContentType::Standard;
  /// Return then breaks the line.
  bool multiLine = false;
  bool readOnly = false;

  /// Takes the place of Validate: the text, the position and the character, to the character that
  /// goes in, or 0 for none.
  Callback<char16_t(const std::string&, int, char16_t)> onValidateInput;
  /// Raised inside the call that changes the text, from code too.
  HandlerList<void(const std::string&)> onValueChanged;
  HandlerList<void(const std::string&)> onEndEdit;

  std::string GetText() const;
  /// The content type and the limit apply; the checks of typed characters do not.
  void SetText(std::string_view text) { Assign(text, true); }
  void SetTextWithoutNotify(std::string_view text) { Assign(text, false); }
  /// 0 is no limit.
  int GetCharacterLimit() const { return characterLimit_; }
  void SetCharacterLimit(int limit);

  bool IsFocused() const { return isFocused_; }
  void ActivateInputField();
  void DeactivateInputField();

  int GetCaretPosition() const { return static_cast<int>(caret_); }
  void SetCaretPosition(int position);
  /// With `shift` the selection is extended to there.
  void MoveTextEnd(bool shift) { MoveCaret(text_.size(), shift); }

  void OnPointerDown(PointerEventData& event) override;
  void OnPointerClick(PointerEventData& event) override;
  void OnDrag(PointerEventData& event) override;
  void OnUpdateSelected(BaseEventData& event) override;
  void OnSubmit(BaseEventData& event) override;
  void OnSelect(BaseEventData& event) override;
  void OnDeselect(BaseEventData& event) override;

 protected:
  /// The rule of the content type, for a typed character: what goes in, or 0.
  virtual char16_t Validate(const std::string& text, int position, char16_t character);

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  bool Allows(std::u16string_view text, size_t position, char16_t character) const;
  bool IsSecret() const { return contentType >= ContentType::Password; }
  void Assign(std::string_view text, bool notify);

  void Apply(const Keystroke& stroke);
  void ApplyShortcut(const Keystroke& stroke);
  void Insert(std::string_view typed);
  void Erase(size_t towards);
  void Replace(size_t from, size_t to, std::u16string_view with);
  void MoveCaret(size_t position, bool extend);
  size_t Neighbour(int step) const;
  size_t OnNeighbouringLine(int step);
  size_t PositionAt(const PointerEventData& event);

  void UpdateLabel();
  std::u16string VisiblePart();
  void UpdateCaret();

  std::u16string text_;
  std::u16string textAtActivation_;
  int characterLimit_ = 0;
  /// The selection runs from the anchor to the caret.
  size_t caret_ = 0;
  size_t anchor_ = 0;
  /// The first unit that the label shows.
  size_t shownFrom_ = 0;
  /// What the input method holds, as the label shows it at the caret.
  std::u16string composition_;
  float caretMovedAt_ = 0;
  bool isFocused_ = false;
  Weak<Graphic> caretGraphic_;
};

/// The input field that goes with GlyphText.
class GlyphInputField : public InputField {
  OSTREL_CLASS(GlyphInputField, InputField, "Stagehost")
};

}  // namespace ostrel::engine
