/*
 * Keeps the list of enabled cameras and converts points between the world, the viewport and the
 * screen. World points go through the view matrix and then the projection to the viewport, and the
 * pixel size of the target scales that to the screen; the way back undoes the same steps in
 * reverse. Both directions read the current projection, transform and target at each call, so
 * nothing has to be refreshed after a field changes.
 */
#include "engine/render/camera.h"

#include "engine/device/screen.h"
#include "engine/render/pipeline.h"
#include "engine/render/render_texture.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

// A static inside the function is built at its first use, so the list exists whatever the order in
// which other statics are set up.
std::vector<Weak<Camera>>& EnabledCameras() {
  static std::vector<Weak<Camera>> cameras;
  return cameras;
}

}  // namespace

Weak<Camera> Camera::GetMain() {
  for (const Weak<Camera>& camera : EnabledCameras()) {
    // Entries are dereferenced unchecked, which relies on OnDisable taking a camera out of the
    // list.
    if (camera->GetNode()->GetTag() == "MainCamera") return camera;
  }
  return nullptr;
}

Weak<Camera> Camera::GetCurrent() { return Pipeline::CurrentCamera(); }
// This is the live list, not a copy: enabling or disabling a camera while walking it invalidates
// the iterators.
const std::vector<Weak<Camera>>& Camera::GetAllCameras() { return EnabledCameras(); }

void Camera::OnEnable() { EnabledCameras().emplace_back(this); }
void Camera::OnDisable() { std::erase(EnabledCameras(), this); }

int Camera::GetPixelWidth() const {
  return targetTexture ? targetTexture->GetWidth() : Screen::GetWidth();
}

int Camera::GetPixelHeight() const {
  return targetTexture ? targetTexture->GetHeight() : Screen::GetHeight();
}

// Without the cast, 1920 / 1080 would be an integer division and give 1 instead of 1.78.
float Camera::GetAspect() const { return static_cast<float>(GetPixelWidth()) / GetPixelHeight(); }

Matrix4x4 Camera::GetProjectionMatrix() const {
  // A matrix that was set is returned as it is, so it does not follow later changes of the
  // target's aspect.
  if (projection_) return *projection_;
  if (!orthographic) {
    return Matrix4x4::Perspective(fieldOfView, GetAspect(), nearClipPlane, farClipPlane);
  }
  // A size of 5 on a 1920 by 1080 target gives a half width of 8.89, so the view is about 17.8
  // units wide and 10 high.
  const float halfWidth = orthographicSize * GetAspect();
  return Matrix4x4::Ortho(-halfWidth, halfWidth, -orthographicSize, orthographicSize, nearClipPlane,
                          farClipPlane);
}

Matrix4x4 Camera::GetWorldToCameraMatrix() const {
  const Transform& transform = *GetTransform();
  // The -1 turns the node's +z forward into the view's -z: a point 10 units ahead ends at z = -10.
  return Matrix4x4::TRS(transform.GetPosition(), transform.GetRotation(), {1, 1, -1}).Inverse();
}

Vector3 Camera::WorldToViewportPoint(Vector3 point) const {
  const Vector3 seen = GetWorldToCameraMatrix().MultiplyPoint3x4(point);
  const Vector4 clip = GetProjectionMatrix() * Vector4{seen.x, seen.y, seen.z, 1};
  // In a perspective view w is zero for points in the camera's own plane, which have no place in
  // the picture.
  if (clip.w == 0) return {};
  // Maps -1..1 to 0..1, so 0.5 becomes 0.75. A point behind the camera gets a negative z, which
  // callers can test, since its x and y may still look valid.
  return {(clip.x / clip.w + 1) / 2, (clip.y / clip.w + 1) / 2, -seen.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 point) const {
  // Solved at the given distance: going back through the clip depth would lose most of the digits.
  const Matrix4x4 p = GetProjectionMatrix();
  const float z = -point.z;
  // Rebuilds the w that the projection would give at this depth, then solves its x and y rows for
  // the unknowns. In a perspective view 10 units ahead, z is -10 and w is 10. This holds as long
  // as w depends on z alone and neither row mixes x with y, which a matrix set by hand must
  // respect.
  const float w = p(3, 2) * z + p(3, 3);
  const float x = ((point.x * 2 - 1) * w - p(0, 2) * z - p(0, 3)) / p(0, 0);
  const float y = ((point.y * 2 - 1) * w - p(1, 2) * z - p(1, 3)) / p(1, 1);
  // The node's space looks along +z, so the distance goes in with its sign unchanged. Scale is
  // left out, as in GetWorldToCameraMatrix.
  return GetTransform()->GetPosition() + GetTransform()->GetRotation() * Vector3{x, y, point.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 point) const {
  const Vector3 inView = WorldToViewportPoint(point);
  return {inView.x * GetPixelWidth(), inView.y * GetPixelHeight(), inView.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 point) const {
  return ViewportToWorldPoint({point.x / GetPixelWidth(), point.y / GetPixelHeight(), point.z});
}

Ray Camera::ScreenPointToRay(Vector2 point) const {
  const Vector3 near = ScreenToWorldPoint(Vector3::Of(point, nearClipPlane));
  // Any second depth on the same pixel would do, as the difference is normalized. In an
  // orthographic view both points share x and y, so the ray runs straight forward.
  const Vector3 beyond = ScreenToWorldPoint(Vector3::Of(point, nearClipPlane + 100));
  return {near, (beyond - near).Normalized()};
}

void Camera::Render() { Pipeline::DrawToTexture(*this); }

void Camera::Describe(TypeBuilder<Camera>& type) {
  type.StaticProperty("main", &GetMain)
      .StaticProperty("current", &GetCurrent)
      .StaticProperty("allCameras", &GetAllCameras)
      .Field("clearFlags", &Camera::clearFlags)
      .Field("backgroundColor", &Camera::backgroundColor)
      .Field("depth", &Camera::depth)
      .Field("cullingMask", &Camera::cullingMask)
      .Field("orthographic", &Camera::orthographic)
      .Field("orthographicSize", &Camera::orthographicSize)
      .Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClipPlane", &Camera::nearClipPlane)
      .Field("farClipPlane", &Camera::farClipPlane)
      .Field("targetTexture", &Camera::targetTexture)
      .Property("pixelWidth", &Camera::GetPixelWidth)
      .Property("pixelHeight", &Camera::GetPixelHeight)
      .Property("aspect", &Camera::GetAspect)
      .Property("projectionMatrix", &Camera::GetProjectionMatrix, &Camera::SetProjectionMatrix)
      .Property("worldToCameraMatrix", &Camera::GetWorldToCameraMatrix)
      .Method("ResetProjectionMatrix", &Camera::ResetProjectionMatrix)
      .Method("WorldToScreenPoint", &Camera::WorldToScreenPoint)
      .Method("ScreenToWorldPoint", &Camera::ScreenToWorldPoint)
      .Method("WorldToViewportPoint", &Camera::WorldToViewportPoint)
      .Method("ViewportToWorldPoint", &Camera::ViewportToWorldPoint)
      .Method("ScreenPointToRay", &Camera::ScreenPointToRay)
      .Method("Render", &Camera::Render);
}

}  // namespace ostrel::engine
