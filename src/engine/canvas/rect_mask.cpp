/*
 * Registers graphics with a mask and limits pointer hits to its rectangle. It does no clipping
 * itself: each change of membership or enabled state is reported to CanvasSystem as a change of
 * structure.
 */
#include "engine/canvas/rect_mask.h"

#include "engine/canvas/canvas_system.h"
#include "engine/canvas/rect_utility.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {

void RectMask::AddClippable(MaskableGraphic& graphic) {
  // A graphic holds one such link, so adding it here replaces an earlier mask.
  graphic.addedTo_ = this;
  CanvasSystem::StructureChanged();
}

void RectMask::RemoveClippable(MaskableGraphic& graphic) {
  // A graphic since added to another mask keeps that link.
  if (graphic.addedTo_ != this) return;
  graphic.addedTo_.Reset();
  CanvasSystem::StructureChanged();
}

bool RectMask::IsRaycastLocationValid(Vector2 screenPoint, const Weak<Camera>& camera) {
  return RectUtility::ContainsScreenPoint(*GetRectTransform(), screenPoint, camera);
}

void RectMask::OnEnable() { CanvasSystem::StructureChanged(); }

void RectMask::OnDisable() { CanvasSystem::StructureChanged(); }

void RectMask::Describe(TypeBuilder<RectMask>& type) {
  type.Attribute(New<RequireComponent>(TypeOf<RectTransform>()))
      .Method("AddClippable", &Self::AddClippable)
      .Method("RemoveClippable", &Self::RemoveClippable);
}

}  // namespace ostrel::engine
