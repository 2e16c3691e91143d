#include "ui/text/input_checker.h"

#include "base/pattern.h"
#include "reflect/type_builder.h"

namespace ostrel::ui {
namespace {

/// The first range is what takes surrogates, \p{Cs}, in UTF-16.
const Pattern& Unwanted() {
  static const Pattern pattern(R"([\x{10000}-\x{10FFFF}\p{Co}\p{Cn}\x{2702}-\x{27B0}])");
  return pattern;
}

}  // namespace

void InputChecker::Awake() {
  input = GetComponent<InputField>();
  if (!input) return;
  setFunc = Bind(this, &Self::SetDc);
  input->onEndEdit.Add(Bind(this, &Self::OnEditEnd));
  // Anything may be typed, whatever the content type; the check comes at the end.
  input->onValidateInput = [](const std::string&, int, char16_t character) { return character; };
}

void InputChecker::SetDc(const std::string& text) {
  if (input) input->SetText(Unwanted().Replace(text, std::string_view()));
}

bool InputChecker::BEmoji(std::string_view text) const { return Unwanted().IsMatch(text); }

void InputChecker::Describe(TypeBuilder<InputChecker>& type) {
  type.StaticField("funcDc", &funcDc)
      .Field("setFunc", &Self::setFunc)
      .Method("SetDc", &Self::SetDc)
      .Method("BEmoji", &Self::BEmoji);
}

}  // namespace ostrel::ui
