/*
 * Keeps a graphic's mesh, material and tint, and tells the canvas layer what has to be redone when
 * they change. Setters raise a flag or move on the revision; the mesh itself is built later, when
 * CanvasSystem takes the graphic from its queue and calls UpdateGeometry. Colour changes need a
 * new mesh, whereas material and tint changes only move on the revision that the batches read.
 * Pointer hits are tested against the rectangle and then against the filters up the hierarchy.
 * Fades run as a frame loop that writes the tint until it reaches fadeTarget_.
 */
#include "engine/canvas/graphic.h"

#include "engine/canvas/canvas_batcher.h"
#include "engine/canvas/canvas_group.h"
#include "engine/canvas/canvas_system.h"
#include "engine/canvas/layout.h"
#include "engine/canvas/rect_mask.h"
#include "engine/canvas/rect_utility.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/scene/game_time.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

/// The component as a Role, unless it is none or is disabled.
template <class Role>
Role* EnabledAs(Component* component) {
  const auto* behaviour = Cast<Behaviour>(component);
  // A component that is no Behaviour has no enabled state, and counts as enabled.
  return !behaviour || behaviour->GetEnabled() ? Cast<Role>(component) : nullptr;
}

bool PassesFilters(const StageNode& node, Vector2 screenPoint, const Weak<Camera>& camera,
                   bool ignoreMasks) {
  for (size_t i = 0; i < node.Components().size(); ++i) {
    Component* component = node.Components()[i].Get();
    if (ignoreMasks && Cast<RectMask>(component)) continue;
    auto* filter = EnabledAs<IRaycastFilter>(component);
    if (filter && !filter->IsRaycastLocationValid(screenPoint, camera)) return false;
  }
  return true;
}

}  // namespace

void Graphic::SetColor(Color color) {
  if (Change(color_, color)) SetVerticesDirty();
}

Ref<Material> Graphic::GetMaterial() const { return material_ ? material_ : GetDefaultMaterial(); }

void Graphic::SetMaterial(const Ref<Material>& material) {
  if (Change(material_, material)) SetMaterialDirty();
}

Ref<Material> Graphic::GetDefaultMaterial() const { return Material::BuiltIn(kDefaultShader); }

Ref<Texture> Graphic::GetMainTexture() const { return GetMaterialTexture(); }

Ref<Texture> Graphic::GetMaterialTexture() const {
  return material_ ? material_->GetMainTexture() : nullptr;
}

Weak<Canvas> Graphic::GetCanvas() const {
  // Searched for anew on each call, so it follows changes of parent and canvases that are switched
  // on or off.
  for (const Transform* at = GetTransform().Get(); at; at = at->GetParent().Get()) {
    const auto canvas = at->GetComponent<Canvas>();
    if (canvas && canvas->GetEnabled()) return canvas;
  }
  return nullptr;
}

int Graphic::GetDepth() const {
  const auto canvas = GetCanvas();
  // BatcherOf brings the drawing order up to date first, so the depth is not left over from an
  // earlier structure.
  return canvas ? CanvasSystem::BatcherOf(*canvas).DepthOf(*this) : -1;
}

void Graphic::SetVerticesDirty() {
  // The flag keeps a graphic from queueing again before it is built. An inactive one is not marked
  // at all; OnEnable marks it when it comes back.
  if (IsActive() && Change(verticesDirty_, true)) CanvasSystem::QueueMesh(*this);
}

void Graphic::SetLayoutDirty() {
  if (IsActive()) Layout::MarkForRebuild(GetRectTransform());
}

void Graphic::SetMaterialDirty() { ++revision_; }

void Graphic::SetAllDirty() {
  SetLayoutDirty();
  SetVerticesDirty();
  SetMaterialDirty();
}

void Graphic::UpdateGeometry() {
  // Lowered before the build, so that a change made during it can queue the graphic again.
  verticesDirty_ = false;
  // Moves on even if the mesh ends up empty, since the batches must then drop the old one.
  ++revision_;
  mesh_.Clear();
  const Rect rect = GetRectTransform()->GetRect();
  if (rect.width < 0 || rect.height < 0) return;

  try {
    OnPopulateMesh(mesh_);
    // Modifiers run in component order, each on the result of the one before.
    for (const Ref<Component>& component : GetNode()->Components()) {
      if (auto* modifier = EnabledAs<IMeshModifier>(component.Get())) modifier->ModifyMesh(mesh_);
    }
  } catch (...) {
    // Half a mesh may point past its own vertices, and so spoil the whole canvas's batch.
    mesh_.Clear();
    throw;
  }
  mesh_.DropBrokenTriangles();
}

void Graphic::OnPopulateMesh(MeshBuilder& mesh) {
  mesh.AddRect(GetPixelAdjustedRect(), Color32::Of(GetColor()));
}

bool Graphic::Raycast(Vector2 screenPoint, const Weak<Camera>& camera) {
  if (!IsActive() || !RectUtility::ContainsScreenPoint(*GetRectTransform(), screenPoint, camera) ||
      !CanvasGroup::AllowsRaycasts(*GetTransform())) {
    return false;
  }
  const auto* maskable = Cast<MaskableGraphic>(this);
  // A graphic that opts out of masking is not clipped by rectangle masks, so they must not refuse
  // its hits either. Other filters still count.
  const bool ignoreMasks = maskable && !maskable->GetMaskable();
  for (Weak<Transform> at = GetTransform(); at; at = at->GetParent()) {
    if (!PassesFilters(*at->GetNode(), screenPoint, camera, ignoreMasks)) return false;
    const auto canvas = at->GetComponent<Canvas>();
    // The canvas's own node has been asked by now; filters above it do not apply to a canvas that
    // sorts by itself.
    if (canvas && canvas->GetOverrideSorting()) break;
  }
  return true;
}

Vector2 Graphic::PixelAdjustPoint(Vector2 point) const {
  const auto canvas = GetCanvas();
  if (!canvas || !canvas->GetPixelPerfect() || canvas->GetRenderMode() == RenderMode::WorldSpace) {
    return point;
  }
  const RectTransform& rect = *GetRectTransform();
  const Weak<Camera> camera = canvas->GetEventCamera();
  const Vector2 pixel =
      RectUtility::WorldToScreenPoint(camera, rect.TransformPoint(Vector3::Of(point)));
  Vector2 adjusted;
  // Goes to the screen, rounds there and comes back. If the way back fails, the point stays as it
  // was.
  return RectUtility::ScreenPointToLocalPoint(rect, {std::round(pixel.x), std::round(pixel.y)},
                                              camera, adjusted)
             ? adjusted
             : point;
}

Rect Graphic::GetPixelAdjustedRect() const {
  const Rect rect = GetRectTransform()->GetRect();
  const auto canvas = GetCanvas();
  if (!canvas || !canvas->GetPixelPerfect()) return rect;
  // The corners are rounded separately, so each edge meets a pixel and the size may change: edges
  // at 10.4 and 20.6 become 10 and 21, and a width of 10.2 becomes 11.
  return Rect::MinMax(PixelAdjustPoint(rect.Min()), PixelAdjustPoint(rect.Max()));
}

void Graphic::Resize(Vector2 size) {
  RectTransform& rect = *GetRectTransform();
  rect.SetAnchorMax(rect.GetAnchorMin());
  rect.SetSizeDelta(size);
}

void Graphic::SetTint(Color tint) {
  // The fade has to stop first, or its next frame would overwrite the tint. The target is set
  // along with it, because OnDisable and CrossFadeAlpha read it.
  StopFrameloop(std::exchange(fade_, {}));
  fadeTarget_ = tint;
  if (Change(tint_, tint)) ++revision_;
}

void Graphic::CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha) {
  if (!useAlpha) target.a = tint_.a;
  // Written as a negation so that a NaN duration also acts at once.
  if (!(duration > 0) || !IsActive() || target == tint_) return SetTint(target);
  StopFrameloop(fade_);
  // Set before the loop starts, which reads it in every frame. The older fade is stopped above, so
  // that two loops do not write the same tint.
  fadeTarget_ = target;
  fade_ = StartFrameloop(Fade(duration, ignoreTimeScale));
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
  // Starts from the target and not from the current tint, so a colour fade in progress still
  // arrives at its colour.
  CrossFadeColor(fadeTarget_.WithAlpha(alpha), duration, ignoreTimeScale, true);
}

Frameloop Graphic::Fade(float duration, bool ignoreTimeScale) {
  const Color start = tint_;
  for (float elapsed = 0; elapsed < duration;) {
    co_await NextFrame();
    elapsed += ignoreTimeScale ? Time::UnscaledDeltaTime() : Time::DeltaTime();
    // Measured from the tint at the start, so the steps are even: over a duration of 1 with frames
    // of 0.25, the tint is a quarter of the way after the first frame and there after the fourth.
    tint_ = Color::Lerp(start, fadeTarget_, elapsed / duration);
    ++revision_;
  }
}

void Graphic::OnEnable() {
  CanvasSystem::StructureChanged();
  SetAllDirty();
}

void Graphic::OnDisable() {
  CanvasSystem::StructureChanged();
  // Jumps to the end of a fade, so that the graphic does not come back half faded.
  SetTint(fadeTarget_);
  // UpdateMeshes then passes over an entry still in the queue, and SetVerticesDirty can queue the
  // graphic again when it is enabled.
  verticesDirty_ = false;
  // Called directly, because SetLayoutDirty does nothing once the graphic is inactive.
  Layout::MarkForRebuild(GetRectTransform());
}

// Marks the layout while the old parent still holds the graphic; OnTransformParentChanged marks it
// again under the new one.
void Graphic::OnBeforeTransformParentChanged() { SetLayoutDirty(); }

void Graphic::OnTransformParentChanged() { SetAllDirty(); }

void Graphic::OnRectTransformDimensionsChange() {
  SetVerticesDirty();
  SetLayoutDirty();
}

void Graphic::OnCanvasHierarchyChanged() { SetAllDirty(); }

void Graphic::Describe(TypeBuilder<Graphic>& type) {
  // The code above dereferences GetRectTransform() without testing it, and relies on this
  // requirement.
  type.Attribute(New<RequireComponent>(TypeOf<RectTransform>()));
  type.Property("color", &Self::GetColor, &Self::SetColor).Stored();
  type.Property("raycastTarget", &Self::GetRaycastTarget, &Self::SetRaycastTarget).Stored();
  // Reads the own material, not GetMaterial, so that the default is not stored as if it had been
  // chosen.
  type.Property("material", &Self::GetOwnMaterial, &Self::SetMaterial).Stored();
  type.Property("mainTexture", &Self::GetMainTexture)
      .Property("materialForRendering", &Self::GetMaterial)
      .Property("canvas", &Self::GetCanvas)
      .Property("depth", &Self::GetDepth)
      .Property("rectTransform", &Self::GetRectTransform)
      .Method("SetAllDirty", &Self::SetAllDirty)
      .Method("SetVerticesDirty", &Self::SetVerticesDirty)
      .Method("SetLayoutDirty", &Self::SetLayoutDirty)
      .Method("SetMaterialDirty", &Self::SetMaterialDirty)
      .Method("SetNativeSize", &Self::SetNativeSize)
      .Method("Raycast", &Self::Raycast)
      .Method("CrossFadeColor", &Self::CrossFadeColor)
      .Method("CrossFadeAlpha", &Self::CrossFadeAlpha);
}

void MaskableGraphic::SetMaskable(bool maskable) {
  // Masking changes what clips the graphic and not its vertices, so no new mesh is queued.
  if (Change(maskable_, maskable)) CanvasSystem::StructureChanged();
}

void MaskableGraphic::Describe(TypeBuilder<MaskableGraphic>& type) {
  type.Property("maskable", &Self::GetMaskable, &Self::SetMaskable).Stored();
}

}  // namespace ostrel::engine
