#pragma once

#include "engine/canvas/rect_mask.h"

namespace ostrel::engine {
class Collider2D;
}

namespace ostrel::ui {

/// Draws nothing, and takes pointers in its rectangle.
class Empty4Raycast final : public MaskableGraphic {
  OSTREL_CLASS(Empty4Raycast, MaskableGraphic, "")

 protected:
  void OnPopulateMesh(MeshBuilder&) override {}
};

/// The same, but only inside the 2-D collider of its node when there is one.
class OstrelMask final : public Graphic, public IRaycastFilter {
  OSTREL_CLASS(OstrelMask, Graphic, "")

 public:
  /// Sizes the collider to its rectangle; `setZero` also moves the node to its parent's origin.
  void Init(bool setZero = true);
  bool IsRaycastLocationValid(Vector2 screenPoint, const Weak<Camera>& camera) override;

 protected:
  void OnPopulateMesh(MeshBuilder&) override {}

 private:
  const Weak<Collider2D>& GetCollider();

  Weak<Collider2D> mCollider;
};

/// A rectangle mask with soft edges, which it gets by giving the graphics below it its materials.
class OstrelMaskRange final : public RectMask {
  OSTREL_CLASS(OstrelMaskRange, RectMask, "")

 public:
  /// The widths of the soft edges.
  float mSoftX = 0;
  float mSoftY = 0;

  void RefreshMat();
  /// For graphics that have come since.
  void UpdateMaterial();
  void UpdateOffset();

 protected:
  void OnEnable() override;

 private:
  Ref<Material> mClipImageMat;
  Ref<Material> mClipTextMat;
};

/// Keeps the graphic of its node clipped by the nearest mask, also under a canvas of its own.
class CompelRectMask2D final : public Behaviour {
  OSTREL_CLASS(CompelRectMask2D, Behaviour, "")

 protected:
  void OnEnable() override { Apply(&RectMask::AddClippable); }
  void OnDisable() override { Apply(&RectMask::RemoveClippable); }

 private:
  void Apply(void (RectMask::*change)(MaskableGraphic&));
};

}  // namespace ostrel::ui
