#include "base/text.h"
#include "engine/animation/animator.h"
#include "engine/canvas/graphic.h"
#include "engine/canvas/rect_utility.h"
#include "engine/math/scalar.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/scene/console.h"
#include "host/operations/transform_family.h"
#include "reflect/type_builder.h"

namespace ostrel::host {
namespace {

constexpr const char* kAlphaBlend = "_ALPHABLEND_ON";
constexpr int kTransparentQueue = 3000;

void SetColor(StageNode& node, uint8_t r, uint8_t g, uint8_t b) {
  node.GetComponent<Graphic>()->SetColor(Color32{r, g, b}.ToColor());
}

void Alpha(StageNode& node, float a) {
  for (const Weak<Graphic>& graphic : node.GetComponentsInChildren<Graphic>()) {
    if (graphic->GetMainTexture()) graphic->SetColor(graphic->GetColor().WithAlpha(a));
  }
}

void WorldPointToScreenPoint(StageNode& node, float& xScreen, float& yScreen) {
  const Vector2 point =
      RectUtility::WorldToScreenPoint(Camera::GetMain(), node.GetTransform()->GetPosition());
  xScreen = point.x;
  yScreen = point.y;
}

bool WorldPointToLocalPointInRectangle(StageNode& node, const Weak<Camera>& worldCamera,
                                       Transform* targetTransform, float& localX, float& localY) {
  const auto* target = Cast<RectTransform>(targetTransform);
  if (!target) {
    Throw(ErrorKind::InvalidCast,
          "can not cast targetTransform to RectTransform, or targetTransform is null");
  }
  const Vector2 onScreen = worldCamera->WorldToScreenPoint(node.GetTransform()->GetPosition()).XY();
  Vector2 local;
  const bool hit =
      RectUtility::ScreenPointToLocalPoint(*target, onScreen, CanvasCameraOf(*target), local);
  localX = local.x;
  localY = local.y;
  return hit;
}

void ParticleSystemReset(StageNode& node, const OptionalText& name) {
  ResetEffects(node);
  for (const Weak<Animator>& animator : node.GetComponentsInChildren<Animator>()) {
    name ? animator->Play(*name, 0, 0.0f) : animator->Play(0);
  }
}

/// Warns when there is none.
Weak<Renderer> OwnRenderer(StageNode& node) {
  const Weak<Renderer> renderer = node.GetComponent<Renderer>();
  if (!renderer) Console::LogWarning("can not find renderer on " + node.ToString());
  return renderer;
}

template <void (Renderer::*set)(const Ref<Material>&)>
void SetOnRenderer(StageNode& node, const Ref<Material>& material) {
  if (const Weak<Renderer> renderer = OwnRenderer(node)) (*renderer.*set)(material);
}

Ref<Material> GetSharedMaterial(StageNode& node) {
  const Weak<Renderer> renderer = OwnRenderer(node);
  return renderer ? renderer->GetSharedMaterial() : nullptr;
}

void AddSharedMaterialInChildren(StageNode& node, const Ref<Material>& material) {
  for (const Weak<Renderer>& renderer : node.GetComponentsInChildren<Renderer>()) {
    std::vector<Ref<Material>> materials = renderer->GetSharedMaterials();
    materials.push_back(material);
    renderer->SetSharedMaterials(std::move(materials));
  }
}

void TrytoRemoveMaterialByName(StageNode& node, const std::string& matName) {
  const auto isNamed = [&](const Ref<Material>& material) {
    return material &&
           (material->GetName() == matName || material->GetName() == matName + " (Instance)");
  };
  for (const Weak<Renderer>& renderer : node.GetComponentsInChildren<Renderer>(Inactive::Include)) {
    std::vector<Ref<Material>> materials = renderer->GetMaterials();
    if (std::erase_if(materials, isNamed) > 0) renderer->SetMaterials(std::move(materials));
  }
}

void SetMaterialAlpha(StageNode& node, float value) {
  value = scalar::Clamp01(value);
  for (const Weak<Renderer>& renderer : node.GetComponentsInChildren<Renderer>()) {
    for (const Ref<Material>& material : renderer->GetMaterials()) {
      if (!material || !material->HasProperty("_Color")) continue;
      material->SetColor("_Color", material->GetColor("_Color").WithAlpha(value));
      if (1 - value > 0.001f) {
        material->EnableKeyword(kAlphaBlend);
        material->SetRenderQueue(kTransparentQueue);
      } else {
        material->DisableKeyword(kAlphaBlend);
      }
    }
  }
}

void SetLayer(StageNode& node, const std::string& name) {
  const int layer = Layers::NameToLayer(name);
  if (layer < 0) {
    Throw(ErrorKind::Argument,
          fmt::format("can not set layer {} {} out of range [0-31]", name, layer));
  }
  for (const auto& below : node.GetComponentsInChildren<Transform>())
    below->GetNode()->SetLayer(layer);
}

void SetRenderingLayerIndex(StageNode& node, int index) {
  if (index < 1) Throw(ErrorKind::Argument, "index can not less than 0");
  for (const Weak<Renderer>& renderer : node.GetComponentsInChildren<Renderer>()) {
    renderer->renderingLayerMask = 1u << ((index - 1) & 31);
  }
}

}  // namespace

void StageNodeWrapExpend::DescribeExtensions(TypeBuilder<StageNode>& type) {
  DescribeTransformFamily(type);
  type.Method("DoScale",
              [](StageNode& node, Vector3 dst, float duration, const TweenDone& callback) {
                return DoScale(*node.GetTransform(), dst, duration, callback);
              })
      .Defaults(Value());
  type.Method("ParticleSystemReset", &ParticleSystemReset).Defaults(Value());
  type.Method("SetColor", &SetColor)
      .Method("Alpha", &Alpha)
      .Method("IsActive", &StageNode::GetActiveSelf)
      .Method("WorldPointToScreenPoint", &WorldPointToScreenPoint)
      .Method("WorldPointToLocalPointInRectangle", &WorldPointToLocalPointInRectangle)
      .Method("WorldPointToLocalPointInRectangle",
              [](StageNode& node, Transform* target, float& localX, float& localY) {
                return WorldPointToLocalPointInRectangle(node, Camera::GetMain(), target, localX,
                                                         localY);
              })
      .Method("SetMaterial", &SetOnRenderer<&Renderer::SetMaterial>)
      .Method("SetSharedMaterial", &SetOnRenderer<&Renderer::SetSharedMaterial>)
      .Method("GetSharedMaterial", &GetSharedMaterial)
      .Method("SetSharedMaterialsInChildren", &SetGraphicMaterials)
      .Method("AddSharedMaterialInChildren", &AddSharedMaterialInChildren)
      .Method("TrytoRemoveMaterialByName", &TrytoRemoveMaterialByName)
      .Method("SetMaterialAlpha", &SetMaterialAlpha)
      .Method("SetLayer", &SetLayer)
      .Method("SetRenderingLayerIndex", &SetRenderingLayerIndex)
      .Method("SetAsLastSibling", [](StageNode& node) { node.GetTransform()->SetAsLastSibling(); })
      .Method("SetAsFirstSibling",
              [](StageNode& node) { node.GetTransform()->SetAsFirstSibling(); })
      .Method("SetSiblingIndex",
              [](StageNode& node, int index) { node.GetTransform()->SetSiblingIndex(index); });
}

void StageNodeWrapExpend::Describe(TypeBuilder<StageNodeWrapExpend>&) {}

}  // namespace ostrel::host
