#include "host/operations/operations.h"

#include "engine/canvas/graphic.h"
#include "engine/input/collider.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/particles.h"
#include "engine/tween/tweens.h"
#include "host/operations/transform_family.h"
#include "reflect/registry.h"
#include "reflect/type_builder.h"

namespace ostrel::host {
namespace {

void SetSizeAndCenter(BoxCollider* collider, float sizeX, float sizeY, float sizeZ, float centerX,
                      float centerY, float centerZ) {
  if (!collider || collider->IsDestroyed()) return;
  collider->center = {centerX, centerY, centerZ};
  collider->size = {sizeX, sizeY, sizeZ};
}

void DescribeColliderExtensions(TypeBuilder<BoxCollider>& type) {
  type.Method("SetSizeAndCenter", &SetSizeAndCenter).SurvivesDestruction();
}

// The point is taken as a direction: neither transform's position counts, and scripts rely on that.
Vector3 LocalPointInOtherRectangle(RectTransform& rect, RectTransform* other, Vector3 localPoint) {
  return other ? other->InverseTransformVector(rect.TransformVector(localPoint)) : localPoint;
}

void ToScenePosition(Transform& transform, StageNode& ctrlTarget, Camera& mainCamare,
                     Camera& uiCamare, float x, float y) {
  const Vector3 onScreen = mainCamare.WorldToScreenPoint(ctrlTarget.GetTransform()->GetPosition());
  transform.SetPosition(Vector3::Of(uiCamare.ScreenToWorldPoint(onScreen).XY() + Vector2{x, y}));
}

}  // namespace

void ResetEffects(const StageNode& node) {
  for (const auto& trail : node.GetComponentsInChildren<TrailRenderer>()) trail->Clear();
  for (const auto& particles : node.GetComponentsInChildren<ParticleSystem>()) {
    particles->Stop();
    particles->Play();
  }
}

void SetGraphicMaterials(const StageNode& node, const Ref<Material>& material) {
  for (const auto& graphic : node.GetComponentsInChildren<Graphic>())
    graphic->SetMaterial(material);
}

void ComponentWrapExpend::SetActive(Component& component, bool value) {
  component.GetNode()->SetActive(value);
}

void ComponentWrapExpend::DescribeExtensions(TypeBuilder<Component>& type) {
  DescribeTransformFamily(type);
  type.Method("SetActive", &SetActive)
      .Method("DestroyStageNode", [](Component& self) { StageObject::Destroy(self.GetNode()); })
      .Method("ParticleSystemReset",
              [](Component& self, const std::string& /*name*/) { ResetEffects(*self.GetNode()); })
      .Defaults("");
}

void ComponentWrapExpend::Describe(TypeBuilder<ComponentWrapExpend>& type) {
  type.StaticMethod("SetSizeAndCenter", &SetSizeAndCenter);
}

void RectTransformWrapExpend::SetLocalPosition(Transform& transform, float x, float y, float z) {
  transform.SetLocalPosition({x, y, z});
}

void RectTransformWrapExpend::SetAnchoredPosition(Transform& transform, float x, float y) {
  AsRect(transform).SetAnchoredPosition({x, y});
}

void RectTransformWrapExpend::DescribeExtensions(TypeBuilder<Transform>& type) {
  type.Method("ToScenePosition", &ToScenePosition)
      .Method("DoScale", &DoScale)
      .Defaults(Value())
      .Method("DoRotate",
              [](Transform& self, Vector3 endValue, float duration, const TweenDone& callback) {
                return Started(Tweens::Rotate(self, endValue, duration), callback);
              })
      .Defaults(Value());
}

void RectTransformWrapExpend::DescribeRectExtensions(TypeBuilder<RectTransform>& type) {
  using R = RectTransform;
  type.Method("LocalPointInOtherRectangle", &LocalPointInOtherRectangle)
      .Method("SetGraphicMaterials",
              [](R& rect, const Ref<Material>& material) {
                SetGraphicMaterials(*rect.GetNode(), material);
              })
      .Method("SetMaterialsFloat",
              [](R& rect, const std::string& name, float value) {
                for (const auto& graphic : rect.GetComponentsInChildren<Graphic>()) {
                  graphic->GetMaterial()->SetFloat(name, value);
                }
              })
      .Method("SetAnchorMin", [](R& rect, float x, float y) { rect.SetAnchorMin({x, y}); })
      .Method("SetAnchorMax", [](R& rect, float x, float y) { rect.SetAnchorMax({x, y}); })
      .Method("SetPivot", [](R& rect, float x, float y) { rect.SetPivot({x, y}); })
      .Method("CopyFrom",
              [](R& dst, R& src) {
                dst.SetPosition(src.GetPosition());
                dst.SetSizeDelta(src.GetSizeDelta());
              })
      .Method("SetParentAndScaleShow",
              [](R& rect, const Weak<Transform>& parent) {
                rect.SetParent(parent);
                rect.SetAnchoredPosition({});
                rect.SetLocalScale(Vector3::One());
              })
      .Method("SetParentAndScaleHide",
              [](R& rect, const Weak<Transform>& parent) {
                rect.SetParent(parent);
                rect.SetLocalScale({});
              })
      .Method("ScaleShow", [](R& rect) { rect.SetLocalScale(Vector3::One()); })
      .Method("ScaleHide", [](R& rect) { rect.SetLocalScale({}); });
}

void RectTransformWrapExpend::Describe(TypeBuilder<RectTransformWrapExpend>&) {}

void RegisterOperations() {
  Register<ComponentWrapExpend, StageNodeWrapExpend, RectTransformWrapExpend>();
  Extend<Component, &ComponentWrapExpend::DescribeExtensions>();
  Extend<BoxCollider, &DescribeColliderExtensions>();
  Extend<StageNode, &StageNodeWrapExpend::DescribeExtensions>();
  Extend<Transform, &RectTransformWrapExpend::DescribeExtensions>();
  Extend<RectTransform, &RectTransformWrapExpend::DescribeRectExtensions>();
}

}  // namespace ostrel::host
