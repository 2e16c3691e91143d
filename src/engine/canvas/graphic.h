#pragma once

#include "engine/canvas/mesh_builder.h"
#include "engine/scene/behaviour.h"

namespace ostrel::engine {

class Camera;
class Canvas;
class Material;
class RectMask;
class Texture;

/// A component that can refuse pointer hits on the graphics at and below its node.
class IRaycastFilter {
 public:
  virtual ~IRaycastFilter() = default;
  virtual bool IsRaycastLocationValid(Vector2 screenPoint, const Weak<Camera>& camera) = 0;
};

/// A component that reworks the mesh of the graphic on its node, while it is enabled.
class IMeshModifier {
 public:
  virtual ~IMeshModifier() = default;
  virtual void ModifyMesh(MeshBuilder& mesh) = 0;
};

/// Stores the value, and returns whether it differs from the one before.
template <class T>
bool Change(T& field, const std::type_identity_t<T>& value) {
  if (field == value) return false;
  field = value;
  return true;
}

/// Something that a canvas draws: by itself, its rectangle in its colour. A mesh that has been
/// marked dirty is built again once, after the frame's layout.
class Graphic : public UIBehaviour {
  OSTREL_CLASS(Graphic, UIBehaviour, "Stagehost")

 public:
  /// The default shader draws a graphic of this colour in greys.
  static constexpr Color32 kGreyMarker{254, 254, 254, 255};
  static constexpr std::string_view kDefaultShader = "UI/Default";

  virtual Color GetColor() const { return color_; }
  virtual void SetColor(Color color);
  bool GetRaycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool isTarget) { raycastTarget_ = isTarget; }

  /// Its own material, or else its default one. It is shared, not copied.
  Ref<Material> GetMaterial() const;
  const Ref<Material>& GetOwnMaterial() const { return material_; }
  void SetMaterial(const Ref<Material>& material);
  virtual Ref<Material> GetDefaultMaterial() const;
  /// None draws as white.
  virtual Ref<Texture> GetMainTexture() const;

  /// The nearest enabled canvas at or above its node.
  Weak<Canvas> GetCanvas() const;
  /// Its place in the drawing order of its sorting canvas; -1 when it is not shown.
  int GetDepth() const;

  virtual void SetVerticesDirty();
  void SetLayoutDirty();
  /// Its material or its main texture is another one now.
  void SetMaterialDirty();
  void SetAllDirty();
  /// Builds the mesh inside this call.
  void UpdateGeometry();
  /// As it was last built.
  const MeshBuilder& GetMesh() const { return mesh_; }

  /// Whether the point lies in its rectangle, whatever its mesh, and passes the canvas groups and
  /// the filters of its node and of those above, up to its sorting canvas. It does not look at
  /// `raycastTarget`. The camera is none for an overlay.
  bool Raycast(Vector2 screenPoint, const Weak<Camera>& camera);

  /// These change nothing unless its canvas is pixel-perfect.
  Vector2 PixelAdjustPoint(Vector2 point) const;
  Rect GetPixelAdjustedRect() const;

  virtual void SetNativeSize() {}

  /// A second colour that its vertices are multiplied by, without a new mesh; white at first.
  Color GetTint() const { return tint_; }
  /// Ends a fade in progress.
  void SetTint(Color tint);
  /// Fade the tint. They act at once without a duration and on a graphic that is not active.
  void CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha);
  void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);

 protected:
  /// The builder comes empty.
  virtual void OnPopulateMesh(MeshBuilder& mesh);
  /// Whether the batches move its origin onto a screen pixel.
  virtual bool SnapsToPixels() const { return false; }

  void OnEnable() override;
  void OnDisable() override;
  void OnBeforeTransformParentChanged() override;
  void OnTransformParentChanged() override;
  void OnRectTransformDimensionsChange() override;
  void OnCanvasHierarchyChanged() override;

  /// The main texture of its own material, if it has both.
  Ref<Texture> GetMaterialTexture() const;
  /// Gives its rectangle this size, with both anchors on the lower one.
  void Resize(Vector2 size);

 private:
  friend class CanvasBatcher;
  friend class CanvasSystem;

  Frameloop Fade(float duration, bool ignoreTimeScale);

  Color color_ = Color::White();
  Color tint_ = Color::White();
  Color fadeTarget_ = Color::White();
  Weak<Routine> fade_;
  Ref<Material> material_;
  MeshBuilder mesh_;
  /// Moves on whenever the batches have to read it again.
  uint32_t revision_ = 0;
  int depth_ = -1;
  bool raycastTarget_ = true;
  bool verticesDirty_ = false;
};

/// A graphic that the rectangle masks at and above its node clip.
class MaskableGraphic : public Graphic {
  OSTREL_CLASS(MaskableGraphic, Graphic, "Stagehost")

 public:
  bool GetMaskable() const { return maskable_; }
  void SetMaskable(bool maskable);

 private:
  friend class CanvasBatcher;
  friend class RectMask;

  bool maskable_ = true;
  Weak<RectMask> addedTo_;
};

}  // namespace ostrel::engine
