/*
 * Fits cameras to the screen's shape and keeps a flare in view. SceneCamera takes its lens values
 * when enabled, builds a projection matrix from them and sets it on the camera it finds; from then
 * on its fields follow that camera, until disabling resets the projection. SimpleSceneCamera
 * instead enlarges an orthographic size when the screen size changes. LensFlare repositions its
 * node from the main camera's pose in each late update.
 */
#include "presentation/cameras/scene_camera.h"

#include <cmath>

#include "engine/device/screen.h"
#include "engine/math/scalar.h"
#include "engine/scene/console.h"
#include "presentation/cameras/virtual_camera.h"
#include "reflect/type_builder.h"

namespace ostrel::presentation {
namespace {

constexpr float kPortraitAspect = 0.5625f;

}  // namespace

void SceneCamera::OnEnable() {
  // A preset wins over a camera on the same node. With neither, the fields keep their own values.
  const Weak<VirtualCamera> vc = GetComponent<VirtualCamera>();
  if (vc) {
    type = 1;
    FieldOfView = vc->FieldOfView;
    NearClipPlane = vc->NearClipPlane;
    FarClipPlane = vc->FarClipPlane;
  } else if (const Weak<Camera> cam = GetComponent<Camera>()) {
    type = 2;
    CopyFrom(*cam);
  }
  cameraSetPerspective();
  if (vc) Console::Log(ProjMatAdapt.ToString());
}

void SceneCamera::cameraSetPerspective() {
  // The tangent of 0 would make both half sizes 0, and the divisions below would fail to give a
  // usable matrix.
  if (FieldOfView == 0) return;
  const float near = NearClipPlane;
  const float far = FarClipPlane;
  const float slope = std::tan(FieldOfView * scalar::kDegToRad * 0.5f);
  // The width ignores the real screen and the height follows from it. On 1080x1920 the height
  // factor is 1920 * 0.5625 / 1080 = 1; on 1080x2400 it is 1.25, so a taller screen sees more
  // vertically and the same horizontally.
  const float halfWidth = kPortraitAspect * near * slope;
  const float halfHeight =
      Screen::GetHeight() * kPortraitAspect / Screen::GetWidth() * near * slope;
  ProjMatAdapt(0, 0) = near / halfWidth;
  ProjMatAdapt(1, 1) = near / halfHeight;
  ProjMatAdapt(2, 2) = (near + far) / (near - far);
  ProjMatAdapt(3, 2) = -1;
  ProjMatAdapt(2, 3) = 2 * near * far / (near - far);

  // The search runs only while minCam is empty, so a camera once found is kept across later calls.
  if (!minCam) minCam = LauncherSceneCamera();
  if (!minCam) minCam = Camera::GetMain();
  if (!minCam) minCam = FirstCameraFound();
  if (minCam) minCam->SetProjectionMatrix(ProjMatAdapt);
}

void SceneCamera::Update() {
  // Only the fields follow the camera; the matrix stays as built until cameraSetPerspective runs
  // again.
  if (minCam) CopyFrom(*minCam);
}

void SceneCamera::OnDisable() {
  if (minCam) minCam->ResetProjectionMatrix();
}

void SceneCamera::CopyFrom(const Camera& camera) {
  FieldOfView = camera.fieldOfView;
  NearClipPlane = camera.nearClipPlane;
  FarClipPlane = camera.farClipPlane;
}

void SceneCamera::Describe(TypeBuilder<SceneCamera>& builder) {
  builder.Field("FieldOfView", &SceneCamera::FieldOfView)
      .Field("NearClipPlane", &SceneCamera::NearClipPlane)
      .Field("FarClipPlane", &SceneCamera::FarClipPlane)
      .Method("cameraSetPerspective", &SceneCamera::cameraSetPerspective);
  builder.Field("type", &SceneCamera::type).Transient();
}

void SimpleSceneCamera::RefOrthographic() {
  if (!sceneCamera) return Console::Log("未设定需要调整的相机");
  const float width = Screen::GetWidth();
  const float height = Screen::GetHeight();
  // A later change to devWidth or to the camera's size has no effect until the screen size
  // changes.
  if (width == oldWidth && height == oldHeight) return;
  oldWidth = width;
  oldHeight = height;
  Console::Log("screenHeight = " + RealText(height));

  const float aspect = width / height;
  const float visibleWidth = 2 * sceneCamera->orthographicSize * aspect;
  Console::Log("cameraWidth = " + RealText(visibleWidth));
  if (visibleWidth < devWidth) {
    // With a size of 640 on 1080x2400 the aspect is 0.45 and 576 units are visible; 720 / 0.9
    // gives 800, which shows 720. The size only grows here, and a wider screen does not shrink it
    // again.
    sceneCamera->orthographicSize = devWidth / (aspect * 2);
    Console::Log("new orthographicSize = " + RealText(sceneCamera->orthographicSize));
  }
}

void SimpleSceneCamera::Describe(TypeBuilder<SimpleSceneCamera>& type) {
  type.Field("devHeight", &SimpleSceneCamera::devHeight)
      .Field("devWidth", &SimpleSceneCamera::devWidth)
      .Field("sceneCamera", &SimpleSceneCamera::sceneCamera)
      .Method("RefOrthographic", &SimpleSceneCamera::RefOrthographic);
}

void LensFlare::SetEnable(bool enable) {
  m_bEnable = enable;
  if (m_Current) m_Current->GetNode()->SetActive(enable);
}

void LensFlare::Start() {
  m_Current = this;
  m_LocalPosition = GetTransform()->GetLocalPosition();
  // Applies a SetEnable that came before this flare started.
  GetNode()->SetActive(m_bEnable);
}

void LensFlare::LateUpdate() {
  const Weak<Camera> camera = Camera::GetMain();
  if (!camera) return;
  const Transform& eye = *camera->GetTransform();
  // The offset turns with the camera but is not scaled, and the node's own rotation is left alone.
  GetTransform()->SetPosition(eye.GetPosition() + eye.GetRotation() * m_LocalPosition);
}

void LensFlare::Describe(TypeBuilder<LensFlare>& type) {
  type.StaticMethod("SetEnable", &SetEnable);
}

}  // namespace ostrel::presentation
