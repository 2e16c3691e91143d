/*
 * Formats a number and puts it into a text. Setting the current value, directly or through the
 * progress, redraws at once, while a new range is only stored. The current value is rounded for
 * display alone and keeps its fraction in the field.
 */
#include "ui/text/text_number.h"

#include <algorithm>

#include "reflect/type_builder.h"
#include "ui/text/ostrel_text.h"

namespace ostrel::ui {
namespace {

// With 2 decimals, 2.375 is scaled to 237.5, rounds to the even 238 and shows as 2.38. The G
// format drops trailing zeros, so 2.5 shows as 2.5, not 2.50.
std::string RoundedText(double value, int decimals) {
  if (!std::isfinite(value)) return RealText(value);
  const double scale = std::pow(10.0, decimals);
  // Adding zero drops the sign of a negative zero.
  return fmt::format("{:.15G}", RoundHalfToEven(value * scale) / scale + 0.0);
}

}  // namespace

void OstrelTextNumber::SetCurValue(float value) {
  _curValue = value;
  UpdateVisuals();
}

void OstrelTextNumber::SetValue(float start, float end) {
  StartValue = start;
  EndValue = end;
}

void OstrelTextNumber::UpdateVisuals() {
  // The upper limit of 15 matches the significant digits that RoundedText prints.
  Text->SetText(RoundedText(_curValue, WholeNumbers ? 0 : std::clamp(DecimalPlaces, 0, 15)));
}

void OstrelTextNumber::OnAfterLoad() {
  if (!WholeNumbers) return;
  StartValue = static_cast<float>(RoundHalfToEven(StartValue));
  EndValue = static_cast<float>(RoundHalfToEven(EndValue));
}

void OstrelTextNumber::Describe(TypeBuilder<OstrelTextNumber>& type) {
  type.Field("Text", &Self::Text)
      .Field("StartValue", &Self::StartValue)
      .Field("EndValue", &Self::EndValue)
      .Field("WholeNumbers", &Self::WholeNumbers)
      .Field("DecimalPlaces", &Self::DecimalPlaces)
      .Field("AutoPlay", &Self::AutoPlay)
      .Field("Duration", &Self::Duration)
      .Property("CurValue", &Self::GetCurValue, &Self::SetCurValue)
      .Property("Progress", &Self::GetProgress, &Self::SetProgress)
      .Method("SetValue", Overload<float, float>(&Self::SetValue))
      .Method("SetValue", Overload<float>(&Self::SetValue))
      .Method("TryPlay", &Self::TryPlay)
      .Method("UpdateVisuals", &Self::UpdateVisuals);
}

}  // namespace ostrel::ui
