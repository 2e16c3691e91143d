#include "ui/shapes/ostrel_slider.h"

#include "engine/math/scalar.h"
#include "reflect/type_builder.h"

namespace ostrel::ui {

void OstrelSlider::SetValue(float value) {
  WaitPlay = false;
  Slider::SetValue(value);
}

void OstrelSlider::SetAnimTargetValue(float target, bool play) {
  WaitPlay = true;
  StartValue = GetValue();
  TargetValue = target;
  if (play && playDirector) playDirector(*GetNode());
}

void OstrelSlider::SetAnimProgress(float progress) {
  if (!WaitPlay) return;
  const float value = scalar::Lerp(StartValue, TargetValue, progress);
  WaitPlay = !scalar::Approximately(value, TargetValue);
  SetValueWithoutNotify(std::fmod(value, GetMaxValue()));
}

void OstrelSlider::Describe(TypeBuilder<OstrelSlider>& type) {
  type.Method("SetAnimTargetValue", &Self::SetAnimTargetValue)
      .Method("SetAnimProgress", &Self::SetAnimProgress);
}

}  // namespace ostrel::ui
