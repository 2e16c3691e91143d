#pragma once

#include "engine/assets/asset.h"
#include "engine/scene/behaviour.h"

namespace ostrel::ui {

class OstrelText;

/// Shows a number in a text, set directly or by a timeline's progress.
class OstrelTextNumber : public Behaviour, public IAfterLoad {
  OSTREL_CLASS(OstrelTextNumber, Behaviour, "")

 public:
  Weak<OstrelText> Text;
  float StartValue = 0;
  float EndValue = 0;
  bool WholeNumbers = true;
  /// Counts as 0 to 15.
  int DecimalPlaces = 2;
  // These two are only kept for scripts.
  bool AutoPlay = false;
  float Duration = 0;

  float GetCurValue() const { return _curValue; }
  void SetCurValue(float value);
  /// The value runs from 0 to the length of the range: StartValue is not added.
  float GetProgress() const { return _curValue / (EndValue - StartValue); }
  void SetProgress(float progress) { SetCurValue((EndValue - StartValue) * progress); }

  /// Neither changes the text.
  void SetValue(float start, float end);
  void SetValue(float end) { EndValue = end; }
  /// Scripts call it, but the timeline does the playing.
  void TryPlay() {}

  virtual void UpdateVisuals();
  /// Rounds the authored range of a whole number.
  void OnAfterLoad() override;

 private:
  float _curValue = 0;
};

}  // namespace ostrel::ui
