#pragma once

#include <memory>
#include <vector>

#include "engine/scene/behaviour.h"

namespace ostrel::engine {

class Camera;
class CanvasBatcher;
class Graphic;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
OSTREL_ENUM(RenderMode, "Stagehost", ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace)

/// Draws the graphics below it, parents first and siblings in their order.
///
/// A root canvas in screen space drives its node's rectangle to cover the screen. A nested canvas
/// takes the mode, the camera and the scale of its root, and is drawn in its place in the hierarchy
/// unless it overrides the sorting. Disabling a canvas hides everything below it.
class Canvas final : public Behaviour {
  OSTREL_CLASS(Canvas, Behaviour, "Stagehost")

 public:
  /// The vertex channels beyond position, colour and uv0.
  enum Channel { kTexCoord1 = 1, kTexCoord2 = 2, kTexCoord3 = 4, kNormal = 8, kTangent = 16 };

  Canvas();
  ~Canvas() override;

  /// Does now what the end of the frame would: screen sizes, layout and meshes, for every canvas.
  static void ForceUpdateCanvases();

  RenderMode GetRenderMode() const;
  void SetRenderMode(RenderMode mode);
  /// A canvas in camera mode that has no camera is an overlay.
  Weak<Camera> GetWorldCamera() const;
  void SetWorldCamera(const Weak<Camera>& camera);
  /// The camera that screen points go through: none for an overlay, and the main camera for a
  /// canvas in world space that names none.
  Weak<Camera> GetEventCamera() const;
  bool IsOverlay() const;
  float GetPlaneDistance() const { return planeDistance_; }
  void SetPlaneDistance(float distance);

  /// Screen pixels per canvas unit.
  float GetScaleFactor() const;
  void SetScaleFactor(float factor);
  /// A sprite with this many pixels per unit has one pixel per canvas unit.
  float GetReferencePixelsPerUnit() const;
  void SetReferencePixelsPerUnit(float pixels);
  /// Whether the edges of graphics are moved onto screen pixels. Text always is.
  bool GetPixelPerfect() const;
  void SetPixelPerfect(bool pixelPerfect);

  bool GetOverrideSorting() const { return overrideSorting_; }
  void SetOverrideSorting(bool overrideSorting);
  /// On one scale with that of the renderers. It is that of the sorting canvas.
  int GetSortingOrder() const;
  void SetSortingOrder(int order);
  /// Among canvases of one sorting order, the higher is drawn later.
  int GetRenderOrder() const;

  /// A set of Channel flags, for content that asks; every channel reaches the shaders regardless.
  int additionalShaderChannels = 0;

  bool IsRootCanvas() const;
  Weak<Canvas> GetRootCanvas() const;
  /// The nearest one, itself included, that is a root or overrides the sorting.
  Weak<Canvas> GetSortingCanvas() const;

  /// The shown graphics whose nearest canvas it is, in drawing order: the last is on top.
  std::vector<Weak<Graphic>> GetGraphics() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnTransformParentChanged() override;

 private:
  friend class CanvasSystem;

  Canvas* Outer() const;
  Canvas& Root() const;
  void FitToScreen();
  void HierarchyChanged();

  RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
  Weak<Camera> worldCamera_;
  float planeDistance_ = 100;
  float scaleFactor_ = 1;
  float referencePixelsPerUnit_ = 100;
  bool pixelPerfect_ = false;
  bool overrideSorting_ = false;
  int sortingOrder_ = 0;
  int renderOrder_ = 0;
  std::unique_ptr<CanvasBatcher> batcher_;
};

/// Sets the scale factor of the root canvas on its node.
class CanvasScaler : public UIBehaviour {
  OSTREL_CLASS(CanvasScaler, UIBehaviour, "Stagehost")

 public:
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
  OSTREL_NESTED_ENUM(ScaleMode, "Stagehost.CanvasScaler", ConstantPixelSize, ScaleWithScreenSize)
  /// With Expand the canvas is never smaller than the reference, with Shrink never larger.
  enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };
  OSTREL_NESTED_ENUM(ScreenMatchMode, "Stagehost.CanvasScaler", MatchWidthOrHeight, Expand, Shrink)

  ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
  float scaleFactor = 1;
  Vector2 referenceResolution{1280, 720};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  /// 0 follows the width and 1 the height.
  float matchWidthOrHeight = 0;
  float referencePixelsPerUnit = 100;

  /// Runs when it is enabled, and in every frame before the layout.
  void Apply();

 protected:
  void OnEnable() override { Apply(); }
  void OnDisable() override;

 private:
  float FactorFor(Vector2 screen) const;
};

}  // namespace ostrel::engine
