/*
 * Works out which settings hold for a canvas and keeps a root canvas in screen space the size of
 * its surface. Mode, camera, scale, reference pixels and pixel snapping are read from the root,
 * found by climbing through the parents, while the setters write the canvas's own field. So a
 * value set on a nested canvas has an effect only once that canvas is itself a root. A setter that
 * changes something ends in FitToScreen, mostly by way of HierarchyChanged, which also marks the
 * structure as changed and tells the subtree. CanvasScaler works from outside through the same
 * setters.
 */
#include "engine/canvas/canvas.h"

#include <algorithm>

#include "engine/canvas/canvas_batcher.h"
#include "engine/canvas/canvas_system.h"
#include "engine/device/screen.h"
#include "engine/math/scalar.h"
#include "engine/render/camera.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

/// Of the camera's target, or of the screen without a camera.
Vector2 SurfaceSize(const Weak<Camera>& camera) {
  return {static_cast<float>(camera ? camera->GetPixelWidth() : Screen::GetWidth()),
          static_cast<float>(camera ? camera->GetPixelHeight() : Screen::GetHeight())};
}

// The height in world units that the camera sees at that distance. An orthographic view ignores
// the distance; in perspective, a field of view of 60 degrees at distance 100 gives 2 * 100 *
// tan(30°), about 115.5.
float ViewHeight(const Camera& camera, float distance) {
  if (camera.orthographic) return 2 * camera.orthographicSize;
  return 2 * distance * std::tan(camera.fieldOfView * scalar::kDegToRad / 2);
}

/// Writes only what differs, so that a canvas at rest keeps its batches.
void PlaceInWorld(Transform& transform, Vector3 position, Quaternion rotation, float scale) {
  Vector3 localScale = Vector3::One() * scale;
  // The scale wanted is a world scale, but only the local one can be set, so the parent's is
  // divided out: 0.5 under a parent scaled by 2 becomes 0.25. An axis that the parent flattens to
  // 0 is left undivided.
  if (const auto parent = transform.GetParent()) {
    const Vector3 outer = parent->GetLossyScale();
    for (int axis : {0, 1, 2}) localScale[axis] /= outer[axis] != 0 ? outer[axis] : 1;
  }
  if (!transform.GetLocalScale().Equals(localScale)) transform.SetLocalScale(localScale);
  if (transform.GetRotation() != rotation) transform.SetRotation(rotation);
  if (transform.GetPosition() != position) transform.SetPosition(position);
}

// Limits a value to 0.01 up to a million. A NaN fails the comparison and becomes 0.01 too, so the
// divisions by these values never meet a zero.
float Positive(float value) { return value > 0.01f ? std::min(value, 1e6f) : 0.01f; }

}  // namespace

// The batcher only keeps the reference here, so it may be given a canvas that is still being
// constructed.
Canvas::Canvas() : batcher_(std::make_unique<CanvasBatcher>(*this)) {}

// Defined here, where CanvasBatcher is a complete type: the header only declares it, and the
// unique_ptr needs all of it to delete it.
Canvas::~Canvas() = default;

void Canvas::ForceUpdateCanvases() {
  CanvasSystem::UpdateLayout();
  CanvasSystem::UpdateMeshes();
}

RenderMode Canvas::GetRenderMode() const { return Root().renderMode_; }

void Canvas::SetRenderMode(RenderMode mode) {
  if (Change(renderMode_, mode)) HierarchyChanged();
}

Weak<Camera> Canvas::GetWorldCamera() const { return Root().worldCamera_; }

// No structure change is needed, because the batcher compares the event camera anew in each
// Collect.
void Canvas::SetWorldCamera(const Weak<Camera>& camera) {
  if (Change(worldCamera_, camera)) FitToScreen();
}

Weak<Camera> Canvas::GetEventCamera() const {
  const Canvas& root = Root();
  if (root.IsOverlay()) return nullptr;
  // Only a canvas in world space can come here without a camera, since one in camera mode has
  // already returned as an overlay.
  return root.worldCamera_ ? root.worldCamera_ : Camera::GetMain();
}

bool Canvas::IsOverlay() const {
  const Canvas& root = Root();
  return root.renderMode_ == RenderMode::ScreenSpaceOverlay ||
         (root.renderMode_ == RenderMode::ScreenSpaceCamera && !root.worldCamera_);
}

void Canvas::SetPlaneDistance(float distance) {
  if (Change(planeDistance_, distance)) FitToScreen();
}

float Canvas::GetScaleFactor() const { return Root().scaleFactor_; }

void Canvas::SetScaleFactor(float factor) {
  if (Change(scaleFactor_, Positive(factor))) HierarchyChanged();
}

float Canvas::GetReferencePixelsPerUnit() const { return Root().referencePixelsPerUnit_; }

void Canvas::SetReferencePixelsPerUnit(float pixels) {
  if (Change(referencePixelsPerUnit_, Positive(pixels))) HierarchyChanged();
}

bool Canvas::GetPixelPerfect() const { return Root().pixelPerfect_; }

void Canvas::SetPixelPerfect(bool pixelPerfect) {
  if (Change(pixelPerfect_, pixelPerfect)) HierarchyChanged();
}

void Canvas::SetOverrideSorting(bool overrideSorting) {
  if (Change(overrideSorting_, overrideSorting)) HierarchyChanged();
}

int Canvas::GetSortingOrder() const { return GetSortingCanvas()->sortingOrder_; }

// Nothing is announced, as the batcher reads the order each time it collects.
void Canvas::SetSortingOrder(int order) { sortingOrder_ = order; }

int Canvas::GetRenderOrder() const { return GetSortingCanvas()->renderOrder_; }

bool Canvas::IsRootCanvas() const { return !Outer(); }

Weak<Canvas> Canvas::GetRootCanvas() const { return &Root(); }

// Climbs until a canvas overrides the sorting or has no canvas above it. The answer is therefore
// never null.
Weak<Canvas> Canvas::GetSortingCanvas() const {
  Canvas* outer = overrideSorting_ ? nullptr : Outer();
  return outer ? outer->GetSortingCanvas() : Weak(const_cast<Canvas*>(this));
}

std::vector<Weak<Graphic>> Canvas::GetGraphics() const {
  return CanvasSystem::BatcherOf(*this).GraphicsOf(*this);
}

Canvas* Canvas::Outer() const {
  // The search begins at the parent, or the canvas would find itself. Inactive nodes count, so
  // deactivating an outer canvas does not turn the nested ones into roots.
  const auto parent = GetTransform()->GetParent();
  return parent ? parent->GetComponentInParent<Canvas>(Inactive::Include).Get() : nullptr;
}

Canvas& Canvas::Root() const {
  Canvas* outer = Outer();
  return outer ? outer->Root() : const_cast<Canvas&>(*this);
}

void Canvas::OnEnable() {
  static int enablings = 0;
  // The counter only goes up, so a canvas that is enabled again is drawn over others of the same
  // sorting order.
  renderOrder_ = ++enablings;
  CanvasSystem::Add(*this);
  batcher_->SetDrawn(true);
  HierarchyChanged();
}

void Canvas::OnDisable() {
  CanvasSystem::Remove(*this);
  batcher_->SetDrawn(false);
  batcher_->Clear();
  HierarchyChanged();
}

// A canvas moved out of another becomes a root and must now fit the screen by its own settings.
// For one that is still nested this does nothing.
void Canvas::OnTransformParentChanged() { FitToScreen(); }

void Canvas::HierarchyChanged() {
  // Until the canvas is awake a setter only stores its value.
  if (!IsAwake()) return;
  CanvasSystem::StructureChanged();
  FitToScreen();
  // Fitting changes the transform, and what follows from that may destroy this canvas, hence the
  // test before the broadcast.
  if (!IsDestroyed()) CanvasSystem::Broadcast(*this, &UIBehaviour::OnCanvasHierarchyChanged);
}

void Canvas::FitToScreen() {
  if (!IsActiveAndEnabled() || !IsRootCanvas() || renderMode_ == RenderMode::WorldSpace) return;
  const Weak<Camera> camera = GetEventCamera();
  const Vector2 surface = SurfaceSize(camera);
  // In canvas units: a surface of 1920x1080 at a scale factor of 1.5 gives 1280x720.
  // SetScaleFactor keeps the divisor above zero.
  const Vector2 size = surface / scaleFactor_;
  const Ref<RectTransform> rect = GetRectTransform();
  if (rect->GetPivot() != Vector2{0.5f, 0.5f}) rect->SetPivot({0.5f, 0.5f});
  // The size delta is the whole size only while both anchors coincide, so this belongs with the
  // size set below.
  if (rect->GetAnchorMax() != rect->GetAnchorMin()) rect->SetAnchorMax(rect->GetAnchorMin());
  if (rect->GetSizeDelta() != size) rect->SetSizeDelta(size);
  if (!rect) return;

  if (camera) {
    const Transform& eye = *camera->GetTransform();
    // The plane stands across the view at the plane distance, scaled so that its height fills the
    // view: with a view 115.5 high and 720 canvas units, one unit is about 0.16 in the world.
    PlaceInWorld(*rect, eye.GetPosition() + eye.GetForward() * planeDistance_, eye.GetRotation(),
                 ViewHeight(*camera, planeDistance_) / size.y);
  } else {
    // Without a camera one world unit is one pixel. The pivot is central, so placing it at half
    // the surface, such as (960, 540), puts the lower left corner at the origin.
    PlaceInWorld(*rect, Vector3::Of(surface / 2), {}, scaleFactor_);
  }
}

void Canvas::Describe(TypeBuilder<Canvas>& type) {
  type.Attribute(New<RequireComponent>(TypeOf<RectTransform>()));
  type.Property("renderMode", &Self::GetRenderMode, &Self::SetRenderMode).Stored();
  type.Property("worldCamera", &Self::GetWorldCamera, &Self::SetWorldCamera).Stored();
  type.Property("planeDistance", &Self::GetPlaneDistance, &Self::SetPlaneDistance).Stored();
  type.Property("scaleFactor", &Self::GetScaleFactor, &Self::SetScaleFactor).Stored();
  type.Property("referencePixelsPerUnit", &Self::GetReferencePixelsPerUnit,
                &Self::SetReferencePixelsPerUnit)
      .Stored();
  type.Property("pixelPerfect", &Self::GetPixelPerfect, &Self::SetPixelPerfect).Stored();
  type.Property("overrideSorting", &Self::GetOverrideSorting, &Self::SetOverrideSorting).Stored();
  type.Property("sortingOrder", &Self::GetSortingOrder, &Self::SetSortingOrder).Stored();
  type.Field("additionalShaderChannels", &Self::additionalShaderChannels)
      .Property("isRootCanvas", &Self::IsRootCanvas)
      .Property("rootCanvas", &Self::GetRootCanvas)
      .StaticMethod("ForceUpdateCanvases", &ForceUpdateCanvases);
}

void CanvasScaler::Apply() {
  const Weak<Canvas> canvas = GetComponent<Canvas>();
  if (!canvas || !canvas->IsRootCanvas()) return;
  // This comes before the test for world space because it applies there as well, unlike the scale
  // factor.
  canvas->SetReferencePixelsPerUnit(referencePixelsPerUnit);
  if (canvas->GetRenderMode() == RenderMode::WorldSpace) return;
  canvas->SetScaleFactor(FactorFor(SurfaceSize(canvas->GetEventCamera())));
}

void CanvasScaler::OnDisable() {
  // OnDisable also runs when the node is deactivated, with the component still enabled. The factor
  // is then kept, and goes back to 1 only if the scaler itself was switched off.
  if (const auto canvas = GetComponent<Canvas>(); canvas && !GetEnabled())
    canvas->SetScaleFactor(1);
}

// For a reference of 1280x720 and a screen of 1920x720 the ratios are 1.5 and 1. Expand takes 1,
// Shrink takes 1.5, and a match of 0.5 gives the square root of 1.5, about 1.22. The blend
// multiplies powers, so that twice the width and half the height cancel out to 1.
float CanvasScaler::FactorFor(Vector2 screen) const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor;
  const float byWidth = screen.x / Positive(referenceResolution.x);
  const float byHeight = screen.y / Positive(referenceResolution.y);
  if (screenMatchMode == ScreenMatchMode::Expand) return std::min(byWidth, byHeight);
  if (screenMatchMode == ScreenMatchMode::Shrink) return std::max(byWidth, byHeight);
  const float match = scalar::Clamp01(matchWidthOrHeight);
  return std::pow(byWidth, 1 - match) * std::pow(byHeight, match);
}

// These are plain fields, so a change to one takes effect at the next Apply.
void CanvasScaler::Describe(TypeBuilder<CanvasScaler>& type) {
  type.Attribute(New<RequireComponent>(TypeOf<Canvas>()))
      .Field("uiScaleMode", &Self::uiScaleMode)
      .Field("scaleFactor", &Self::scaleFactor)
      .Field("referenceResolution", &Self::referenceResolution)
      .Field("screenMatchMode", &Self::screenMatchMode)
      .Field("matchWidthOrHeight", &Self::matchWidthOrHeight)
      .Field("referencePixelsPerUnit", &Self::referencePixelsPerUnit);
}

}  // namespace ostrel::engine
