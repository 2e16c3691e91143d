/*
 * Keeps a stack of camera presets and applies the top one to the scene camera. Presets add
 * themselves when they awake or are enabled, and remove themselves when disabled or destroyed.
 * While the game plays, the controller applies the active preset in each update and then raises
 * OnSceneSettingBack; otherwise each preset applies itself.
 */
#include "presentation/cameras/virtual_camera.h"

#include <algorithm>

#include "engine/engine.h"
#include "host/launcher.h"
#include "reflect/type_builder.h"

namespace ostrel::presentation {
namespace {

constexpr float kLeastClipDistance = 0.01f;

}  // namespace

Weak<Camera> LauncherSceneCamera() {
  const auto launcher = host::Launcher::Instance();
  return launcher ? launcher->sceneCamera : nullptr;
}

Weak<Camera> FirstCameraFound() { return Cast<Camera>(StageNode::FindAnywhere(TypeOf<Camera>())); }

void VirtualCamera::Add() {
  // Awake and OnEnable both call Add, and OnDisable and OnDestroy both call Remove; the flag lets
  // only the first call of each pair through.
  if (std::exchange(mIsAdd, true)) return;
  if (const auto controller = VirtualCameraController::GetInstance()) controller->Add(*this);
}

void VirtualCamera::Remove() {
  if (!std::exchange(mIsAdd, false)) return;
  if (const auto controller = VirtualCameraController::GetInstance()) controller->Remove(*this);
}

void VirtualCamera::Update() {
  // No controller is created outside play, so the preset has to apply itself there.
  if (!Application::IsPlaying()) Set();
}

void VirtualCamera::Set() {
  if (!Camera::GetMain()) return;
  const Weak<Camera> camera = GetRealCamera();
  // The near plane is corrected first because the far plane is tested against it: 0 and 0 become
  // 0.01 and 0.02. The corrected values stay in the preset.
  if (NearClipPlane <= kLeastClipDistance) NearClipPlane = kLeastClipDistance;
  if (NearClipPlane >= FarClipPlane) FarClipPlane = NearClipPlane + kLeastClipDistance;
  camera->GetTransform()->SetRotation(GetTransform()->GetRotation());
  camera->GetTransform()->SetPosition(GetTransform()->GetPosition());
  camera->fieldOfView = FieldOfView;
  camera->nearClipPlane = NearClipPlane;
  camera->farClipPlane = FarClipPlane;
}

Weak<Camera> VirtualCamera::GetRealCamera() const {
  return VirtualCameraController::GetSceneCamera();
}

void VirtualCamera::Describe(TypeBuilder<VirtualCamera>& type) {
  // Neither Set nor its second name OnUpdate looks at the stack, so a script can apply a preset
  // that is not the active one; the controller's next update puts the active one back.
  type.Field("FieldOfView", &VirtualCamera::FieldOfView)
      .Field("NearClipPlane", &VirtualCamera::NearClipPlane)
      .Field("FarClipPlane", &VirtualCamera::FarClipPlane)
      .Method("Add", &VirtualCamera::Add)
      .Method("Remove", &VirtualCamera::Remove)
      .Method("Set", &VirtualCamera::Set)
      .Method("OnUpdate", &VirtualCamera::Set)
      .Method("GetRealCamera", &VirtualCamera::GetRealCamera);
  // Scripts may call it; Set covers the clip planes.
  type.Method("SetNearAndFar", [](VirtualCamera&) {});
}

Weak<VirtualCameraController> VirtualCameraController::GetInstance() {
  // Presets also come here from Remove while they are being destroyed; the shutdown test keeps
  // that from creating a new node then. Callers must expect an empty result.
  if (!INSTANCE && Application::IsPlaying() && !Engine::IsShuttingDown()) {
    const Weak<StageNode> node = StageNode::Create("VirtualCameraController");
    node->KeepAcrossScenes();
    INSTANCE = node->AddComponent<VirtualCameraController>();
  }
  return INSTANCE;
}

Weak<Camera> VirtualCameraController::GetSceneCamera() {
  const Weak<Camera> camera = LauncherSceneCamera();
  // Looked up on each call, so a change of the launcher's camera counts from the next Set.
  return camera ? camera : FirstCameraFound();
}

void VirtualCameraController::Add(VirtualCamera& vc) {
  if (std::ranges::count(mVirtualCameras, Weak(&vc)) == 0) mVirtualCameras.emplace_back(&vc);
  // Applies a new top preset without waiting for the next update. One added again lower in the
  // stack is not applied.
  if (getCamera() == &vc) vc.Set();
}

void VirtualCameraController::Remove(VirtualCamera& vc) {
  if (std::erase(mVirtualCameras, &vc) == 0) return;
  // With A, B and C in the stack, removing C hands the camera to B at once, while removing A just
  // applies C again.
  if (const Weak<VirtualCamera> active = getCamera()) active->Set();
}

Weak<VirtualCamera> VirtualCameraController::getCamera() {
  // One that a script has added by hand does not remove itself when it is destroyed.
  std::erase_if(mVirtualCameras, [](const Weak<VirtualCamera>& preset) { return !preset; });
  return mVirtualCameras.empty() ? nullptr : mVirtualCameras.back();
}

void VirtualCameraController::ImmediatelyUpdate() {
  const Weak<VirtualCamera> active = getCamera();
  if (!active) return;
  active->Set();
  // Handlers run after Set, so what they change in the camera's pose or lens lasts only until the
  // next Set.
  OnSceneSettingBack(active);
}

void VirtualCameraController::Describe(TypeBuilder<VirtualCameraController>& type) {
  using C = VirtualCameraController;
  type.StaticProperty("Instance", &GetInstance)
      .StaticProperty("SceneCamera", &GetSceneCamera)
      .Field("OnSceneSettingBack", &C::OnSceneSettingBack)
      .Method("Add", &C::Add)
      .Method("Remove", &C::Remove)
      .Method("getCamera", &C::getCamera)
      .Method("ImmediatelyUpdate", &C::ImmediatelyUpdate);
}

}  // namespace ostrel::presentation
