#pragma once

#include <string>
#include <string_view>

#include "engine/canvas/widgets/input_field.h"

namespace ostrel::ui {

/// Beside an input field: when an edit ends, it hands the text to the scripts' check for denied
/// words, and writes back what that accepts.
class InputChecker final : public Behaviour {
  OSTREL_CLASS(InputChecker, Behaviour, "")

 public:
  using DenyCheckSet = Callback<void(const std::string& text)>;
  using DenyCheck = Callback<void(const std::string& text, const DenyCheckSet& setter)>;

  static inline DenyCheck funcDc;
  /// SetDc, unless a script has replaced it.
  DenyCheckSet setFunc;

  /// Sets the field's text, without the characters that BEmoji objects to.
  void SetDc(const std::string& text);
  /// Whether it has a dingbat, a private-use or an unassigned character, or one beyond the basic
  /// plane.
  bool BEmoji(std::string_view text) const;

 protected:
  void Awake() override;

 private:
  void OnEditEnd(const std::string& text) { funcDc(text, setFunc); }

  Weak<InputField> input;
};

}  // namespace ostrel::ui
