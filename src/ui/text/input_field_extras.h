#pragma once

#include <string>
#include <string_view>

#include "engine/canvas/widgets/input_field.h"

namespace ostrel::ui {

/// What lets scripts treat the kit's two input fields alike.
class IOstrelInputField {
  OSTREL_INTERFACE(IOstrelInputField, "")

 public:
  virtual HandlerList<void()>& GetOnDisableClick() = 0;
  virtual std::string GetOstrelTextStr() const = 0;
  virtual void SetOstrelTextStr(std::string_view text) = 0;
  virtual int GetOstrelCharacterLimit() const = 0;
  virtual void SetOstrelCharacterLimit(int limit) = 0;
  virtual bool GetOstrelIsFocused() const = 0;
  virtual void MoveTextEnd(bool shift) = 0;
};

/// What the kit adds to an input field of the engine: a script's check of each typed character, a
/// hook for every new field, and an event for clicks while it cannot be edited.
template <class Field, class EngineField>
class InputFieldExtras : public EngineField, public IOstrelInputField {
 public:
  /// From the text, the position and the character to the character that goes in; 0 refuses it.
  using OnValidateInputExtra = Callback<char16_t(const std::string&, int, char16_t)>;

  static inline Callback<void(Field&)> OnAwakeAction;

  void SetValidateInputExtra(OnValidateInputExtra check) { denyCheckFunc = std::move(check); }

  char16_t Validate(const std::string& text, int position, char16_t character) override {
    character = EngineField::Validate(text, position, character);
    return denyCheckFunc ? denyCheckFunc(text, position, character) : character;
  }

  void OnPointerClick(PointerEventData& event) override {
    if (!event.IsLeftButton()) return;
    this->IsActive() && this->IsInteractable() ? this->ActivateInputField()
                                               : OnDisableClickInvoke();
  }
  virtual void OnDisableClickInvoke() { mOnDisableClick(); }

  HandlerList<void()>& GetOnDisableClick() override { return mOnDisableClick; }
  std::string GetOstrelTextStr() const override { return this->GetText(); }
  void SetOstrelTextStr(std::string_view text) override { this->SetText(text); }
  int GetOstrelCharacterLimit() const override { return this->GetCharacterLimit(); }
  void SetOstrelCharacterLimit(int limit) override { this->SetCharacterLimit(limit); }
  bool GetOstrelIsFocused() const override { return this->IsFocused(); }
  void MoveTextEnd(bool shift) override { EngineField::MoveTextEnd(shift); }

 protected:
  void Awake() override {
    EngineField::Awake();
    OnAwakeAction(static_cast<Field&>(*this));
  }

  /// Being described, the check and the event are cleared when the field is destroyed.
  static void DescribeExtras(TypeBuilder<Field>& type) {
    type.template Implements<IOstrelInputField>()
        .StaticField("OnAwakeAction", &OnAwakeAction)
        .Field("OnDisableClick", &InputFieldExtras::mOnDisableClick)
        .Field("denyCheckFunc", &InputFieldExtras::denyCheckFunc)
        .Method("SetValidateInputExtra", &InputFieldExtras::SetValidateInputExtra)
        .Method("Validate", &InputFieldExtras::Validate)
        .Method("OnPointerClick", &InputFieldExtras::OnPointerClick)
        .Method("OnDisableClickInvoke", &InputFieldExtras::OnDisableClickInvoke);
  }

 private:
  OnValidateInputExtra denyCheckFunc;
  HandlerList<void()> mOnDisableClick;
};

/// The kit's input field for plain text.
class OstrelInputField : public InputFieldExtras<OstrelInputField, InputField> {
  OSTREL_CLASS(OstrelInputField, InputField, "")
};

/// The kit's input field for glyph text.
class XGTXInputField : public InputFieldExtras<XGTXInputField, GlyphInputField> {
  OSTREL_CLASS(XGTXInputField, GlyphInputField, "")
};

}  // namespace ostrel::ui
