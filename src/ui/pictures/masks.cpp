/*
 * Decides where pointers land and how graphics are clipped. One class tests screen points against
 * a collider that it can also fit to its rectangle, another hands two shared clip materials to the
 * graphics below it, and the last adds its own graphic to a mask found among its parents or
 * removes it.
 */
#include "ui/pictures/masks.h"

#include "engine/canvas/text.h"
#include "engine/input/collider.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/shader.h"
#include "reflect/type_builder.h"

namespace ostrel::ui {
namespace {

// The shaders are the runtime's own, so they are found by name in bundle mode too, and no bundle
// has to be held for them.
void EnsureClipMaterial(Ref<Material>& material, std::string_view shader) {
  // An existing material is kept, so graphics that already use it need not be given a new one.
  if (material) return;
  material = New<Material>(Shader::Find(shader));
  material->SetName("Default_UI");
}

}  // namespace

const Weak<Collider2D>& OstrelMask::GetCollider() {
  // While no collider has been found the lookup is repeated, so one added later is still picked
  // up.
  if (!mCollider) mCollider = GetComponent<Collider2D>();
  return mCollider;
}

void OstrelMask::Init(bool setZero) {
  if (setZero) GetTransform()->SetLocalPosition({});
  const Vector2 size = GetRectTransform()->GetRect().Size();
  if (const auto box = Cast<BoxCollider2D>(GetCollider())) {
    box->size = size;
  } else if (const auto capsule = Cast<CapsuleCollider2D>(GetCollider())) {
    // The capsule takes half the width but the full height: a rectangle of 100 by 40 gives 50 by
    // 40.
    capsule->size = {size.x * 0.5f, size.y};
  } else if (const auto circle = Cast<CircleCollider2D>(GetCollider())) {
    circle->radius = std::min(size.x, size.y) * 0.5f;
  } else if (const auto polygon = Cast<PolygonCollider2D>(GetCollider())) {
    // Half the size plus 0.1 on every side: 100 by 40 gives corners at 50.1 and 20.1 from the
    // centre.
    const auto [x, y] = size / 2 + Vector2{0.1f, 0.1f};
    polygon->points = {{-x, -y}, {x, -y}, {x, y}, {-x, y}};
  }
}

bool OstrelMask::IsRaycastLocationValid(Vector2 screenPoint, const Weak<Camera>& camera) {
  // An overlay has no camera, and its world is the screen.
  const Vector2 point =
      camera ? camera->ScreenToWorldPoint(Vector3::Of(screenPoint)).XY() : screenPoint;
  // `GetCollider` runs first and fills `mCollider`. Without a collider every point counts as
  // inside.
  return !GetCollider() || mCollider->OverlapPoint(point);
}

void OstrelMaskRange::OnEnable() {
  RectMask::OnEnable();
  RefreshMat();
}

void OstrelMaskRange::RefreshMat() {
  // Both materials must exist before `UpdateMaterial` hands them out.
  EnsureClipMaterial(mClipImageMat, "UI/Ostrel/DefaultClip");
  EnsureClipMaterial(mClipTextMat, "UI/Ostrel/OutLineTextClip");
  UpdateMaterial();
  UpdateOffset();
}

void OstrelMaskRange::UpdateMaterial() {
  for (const Weak<MaskableGraphic>& graphic : GetComponentsInChildren<MaskableGraphic>()) {
    graphic->SetMaterial(Cast<Text>(graphic) ? mClipTextMat : mClipImageMat);
  }
}

void OstrelMaskRange::UpdateOffset() {
  // Takes the field by reference, so a negative width is also stored as 0. The shader gets 1 for a
  // width below 0.000001: -3 is stored as 0 and sent as 1, while 5 is sent as 5.
  const auto usable = [](float& width) {
    if (width <= 0) width = 0;
    return width < 0.000001f ? 1 : width;
  };
  const Vector4 softClip{usable(mSoftX), usable(mSoftY)};
  for (const Ref<Material>& material : {mClipImageMat, mClipTextMat}) {
    if (material) material->SetVector("_SoftClip", softClip);
  }
}

// `change` is the mask method to call, which lets enabling and disabling share one lookup. Nothing
// happens when the graphic or the mask is missing.
void CompelRectMask2D::Apply(void (RectMask::*change)(MaskableGraphic&)) {
  const Weak<MaskableGraphic> graphic = GetComponent<MaskableGraphic>();
  const Weak<RectMask> mask = GetComponentInParent<RectMask>(Inactive::Include);
  if (graphic && mask) (*mask.*change)(*graphic);
}

void Empty4Raycast::Describe(TypeBuilder<Empty4Raycast>&) {}
void CompelRectMask2D::Describe(TypeBuilder<CompelRectMask2D>&) {}

void OstrelMask::Describe(TypeBuilder<OstrelMask>& type) {
  type.Method("Init", &Self::Init).Defaults(true);
  type.Method("IsRaycastLocationValid", &Self::IsRaycastLocationValid);
}

void OstrelMaskRange::Describe(TypeBuilder<OstrelMaskRange>& type) {
  type.Field("mSoftX", &Self::mSoftX).Private();
  type.Field("mSoftY", &Self::mSoftY).Private();
  type.Method("RefreshMat", &Self::RefreshMat).Method("UpdateMaterial", &Self::UpdateMaterial);
}

}  // namespace ostrel::ui
