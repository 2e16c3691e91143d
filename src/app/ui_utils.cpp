#include "app/ui_utils.h"

#include <tuple>

#include "engine/canvas/canvas.h"
#include "engine/canvas/rect_utility.h"
#include "engine/input/collider.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "host/launcher.h"
#include "host/operations/operations.h"
#include "reflect/type_builder.h"

namespace ostrel::app {
namespace {

host::Launcher& TheLauncher() { return *host::Launcher::Instance(); }

std::tuple<float, float> Parts(Vector2 point) { return {point.x, point.y}; }

Vector2 InRect(const RectTransform& rect, Vector2 screenPoint, const Weak<Camera>& camera) {
  Vector2 local;
  RectUtility::ScreenPointToLocalPoint(rect, screenPoint, camera, local);
  return local;
}

/// One axis of a tip's centre. `limit` is how far from the middle that centre may be.
float PlaceTip(float anchor, float distance, int side, float limit, float offset) {
  float at = anchor + distance * static_cast<float>(side);
  if (at < -limit)
    at = side == -1 && anchor + distance >= -limit ? anchor + distance : offset - limit;
  if (at > limit) at = side == 1 && anchor - distance <= limit ? anchor - distance : limit - offset;
  return at;
}

/// A point of one transform in another, by way of the world's xy plane.
Vector2 Across(const Transform& from, Vector2 point, const Transform& to) {
  return to.InverseTransformPoint(Vector3::Of(from.TransformPoint(Vector3::Of(point)).XY())).XY();
}

}  // namespace

Weak<ui::OstrelImage> UiUtils::CreateImage(const Weak<Transform>& parent,
                                           const OptionalText& name) {
  const Weak<StageNode> node = StageNode::Create(name.value_or("OstrelImage"));
  if (parent) {
    node->GetTransform()->SetParent(parent);
    node->GetTransform()->SetLocalScale(Vector3::One());
  }
  return node->AddComponent<ui::OstrelImage>();
}

void UiUtils::GetSceneToUiPoint(RectTransform& rect, Vector3 point, float offy, float& x,
                                float& y) {
  const Vector3 onScreen =
      TheLauncher().sceneCamera->WorldToScreenPoint(point + Vector3{0, offy, 0});
  GetScreenToUIPoint(rect, onScreen.x, onScreen.y, x, y);
}

void UiUtils::GetScreenToUIPoint(RectTransform& rect, float screenX, float screenY, float& localX,
                                 float& localY) {
  const bool overlay = TheLauncher().mainCanvas->GetRenderMode() == RenderMode::ScreenSpaceOverlay;
  std::tie(localX, localY) =
      Parts(InRect(rect, {screenX, screenY}, overlay ? nullptr : TheLauncher().uiCamera));
}

void UiUtils::GetGuidePoint(StageNode& obj, RectTransform& BUI, float& x, float& y, float& sizex,
                            float& sizey) {
  const RectTransform& rect = host::AsRect(*obj.GetTransform());
  const Weak<Camera> camera = TheLauncher().uiCamera;
  const Vector2 pivot =
      InRect(BUI, RectUtility::WorldToScreenPoint(camera, rect.GetPosition()), camera);
  std::tie(sizex, sizey) = Parts(rect.GetRect().Size());
  std::tie(x, y) = Parts(pivot + rect.GetRect().Center());
}

void UiUtils::GetTipsPoint(RectTransform& AUI, RectTransform& BUI, int ax, int ay, int offset,
                           float& localX, float& localY) {
  const RectTransform& root = host::AsRect(*TheLauncher().uiRoot->GetTransform());
  const Vector2 anchor = Across(AUI, root.GetAnchoredPosition(), root);
  const Vector2 a = AUI.GetSizeDelta() / 2;
  const Vector2 b = BUI.GetSizeDelta() / 2;
  const Vector2 limit = root.GetSizeDelta() / 2 - b;
  const auto gap = static_cast<float>(offset);
  // Beside the anchor, the tip has an upper or a lower edge level with it.
  const Vector2 tip{PlaceTip(anchor.x, a.x + b.x + gap, ax, limit.x, gap),
                    PlaceTip(anchor.y, ax != 0 ? b.y - a.y : a.y + b.y + gap, ay, limit.y, gap)};
  std::tie(localX, localY) = Parts(Across(root, tip + BUI.GetAnchoredPosition(), BUI));
}

bool UiUtils::GetMouseToScenePoint(const std::string& target, float& x, float& y) {
  const auto hit =
      Physics::Raycast(TheLauncher().sceneCamera->ScreenPointToRay(Input::GetMousePosition()));
  const bool isTarget =
      hit && (hit->collider->GetNode()->GetTag() == target || hit->collider->GetName() == target);
  std::tie(x, y) = Parts(isTarget ? hit->point.XY() : Vector2());
  return isTarget;
}

void UiUtils::Describe(TypeBuilder<UiUtils>& type) {
  type.StaticMethod("CreateImage", &CreateImage).Defaults(Value(), Value());
  type.StaticMethod("GetSceneToUiPoint", &GetSceneToUiPoint)
      .StaticMethod("GetScreenToUIPoint", &GetScreenToUIPoint)
      .StaticMethod("GetGuidePoint", &GetGuidePoint)
      .StaticMethod("GetTipsPoint", &GetTipsPoint)
      .StaticMethod("GetMouseToScenePoint", &GetMouseToScenePoint)
      .StaticMethod("OnClick", &OnClick)
      .StaticMethod("IsDestroy", &IsDestroy);
}

}  // namespace ostrel::app
