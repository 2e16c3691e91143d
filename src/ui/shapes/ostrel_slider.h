#pragma once

#include "engine/canvas/widgets/slider.h"

namespace ostrel::ui {

/// A slider that a timeline clip can move to a target. The move is shown modulo the maximum, so a
/// bar that overflows fills again from 0, and one that ends at the maximum shows 0.
class OstrelSlider final : public Slider {
  OSTREL_CLASS(OstrelSlider, Slider, "")

 public:
  /// Plays the timeline director of the node from its start, if it has one. app/ fills this in.
  static inline void (*playDirector)(StageNode& node) = nullptr;

  /// Calls off a pending move.
  void SetValue(float value) override;

  void SetAnimTargetValue(float target, bool play);
  /// Raises no event, and does nothing unless a move is pending.
  void SetAnimProgress(float progress);

 private:
  bool WaitPlay = false;
  float StartValue = 0;
  float TargetValue = 0;
};

}  // namespace ostrel::ui
