#pragma once

#include "engine/canvas/graphic.h"

namespace ostrel::engine {

/// Clips the maskable graphics below it to its rectangle, and refuses pointer hits outside it.
/// Masks within masks intersect; a canvas that overrides the sorting escapes those above it.
class RectMask : public UIBehaviour, public IRaycastFilter {
  OSTREL_CLASS(RectMask, UIBehaviour, "Stagehost")

 public:
  /// Clips that graphic too, wherever it is under the same root canvas.
  void AddClippable(MaskableGraphic& graphic);
  void RemoveClippable(MaskableGraphic& graphic);

  bool IsRaycastLocationValid(Vector2 screenPoint, const Weak<Camera>& camera) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace ostrel::engine
