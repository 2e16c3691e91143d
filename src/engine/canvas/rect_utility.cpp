/*
 * Converts between screen points, world points and the planes of rectangles. Hit tests cast a ray
 * through the screen point onto the rectangle's plane, and the local and containment queries build
 * on that intersection. Without a camera, screen and world coordinates are taken as the same.
 */
#include "engine/canvas/rect_utility.h"

#include "engine/render/camera.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {

bool RectUtility::ScreenPointToWorldPoint(const RectTransform& rect, Vector2 screenPoint,
                                          const Weak<Camera>& camera, Vector3& worldPoint) {
  worldPoint = {};
  const Ray ray = camera ? camera->ScreenPointToRay(screenPoint)
                         : Ray{Vector3::Of(screenPoint), Vector3::Forward()};
  const Vector3 normal = rect.GetForward();
  const float approach = Vector3::Dot(normal, ray.direction);
  // Rejects a ray parallel to the plane, which would divide by almost 0. The negated comparison
  // also rejects NaN.
  if (!(std::abs(approach) > 1e-6f)) return false;

  const float distance = Vector3::Dot(normal, rect.GetPosition() - ray.origin) / approach;
  // A canvas may lie right on the near plane, where the ray starts.
  if (camera && distance < -1e-3f) return false;
  worldPoint = ray.GetPoint(distance);
  return true;
}

bool RectUtility::ScreenPointToLocalPoint(const RectTransform& rect, Vector2 screenPoint,
                                          const Weak<Camera>& camera, Vector2& localPoint) {
  Vector3 worldPoint;
  const bool meets = ScreenPointToWorldPoint(rect, screenPoint, camera, worldPoint);
  // A miss leaves zero in the output, so callers must tell it from a real hit by the return value.
  localPoint = meets ? rect.InverseTransformPoint(worldPoint).XY() : Vector2{};
  return meets;
}

bool RectUtility::ContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint,
                                      const Weak<Camera>& camera) {
  Vector3 point;
  if (!ScreenPointToWorldPoint(rect, screenPoint, camera, point)) return false;

  // By its corners and not in its own space, which a scale of zero along z would collapse.
  const RectTransform::Corners corners = rect.GetWorldCorners();
  const Vector3 normal = Vector3::Cross(corners[1] - corners[0], corners[3] - corners[0]);
  // A rectangle without area has no normal and contains nothing.
  if (!(normal.SqrMagnitude() > 0)) return false;
  for (size_t i = 0; i < 4; ++i) {
    const Vector3 edge = corners[(i + 1) % 4] - corners[i];
    // The point must lie on the inner side of all four edges; a point on an edge counts as inside.
    // Comparing with the normal makes the winding irrelevant. For a square from 0 to 10, the point
    // (12, 5) fails at the right edge, where the product is 20 * -100.
    if (!(Vector3::Dot(Vector3::Cross(edge, point - corners[i]), normal) >= 0)) return false;
  }
  return true;
}

Vector2 RectUtility::WorldToScreenPoint(const Weak<Camera>& camera, Vector3 worldPoint) {
  return (camera ? camera->WorldToScreenPoint(worldPoint) : worldPoint).XY();
}

// Gives the axis-aligned box around the four corners in that space, dropping z. A square of side
// 10 turned by 45 degrees gets a box about 14.1 wide.
Rect RectUtility::BoundsIn(const Transform& space, const RectTransform& rect) {
  const Matrix4x4 toSpace = space.GetWorldToLocalMatrix();
  const RectTransform::Corners corners = rect.GetWorldCorners();
  // Starting from a real corner and not from zero keeps the origin out of the box.
  Vector2 min = toSpace.MultiplyPoint3x4(corners[0]).XY();
  Vector2 max = min;
  for (const Vector3& corner : corners) {
    const Vector2 point = toSpace.MultiplyPoint3x4(corner).XY();
    min = Vector2::Min(min, point);
    max = Vector2::Max(max, point);
  }
  return Rect::MinMax(min, max);
}

void RectUtility::Describe(TypeBuilder<RectUtility>& type) {
  type.StaticMethod("ScreenPointToWorldPoint", &ScreenPointToWorldPoint)
      .StaticMethod("ScreenPointToLocalPoint", &ScreenPointToLocalPoint)
      .StaticMethod("ContainsScreenPoint", &ContainsScreenPoint)
      .StaticMethod("WorldToScreenPoint", &WorldToScreenPoint)
      .StaticMethod("BoundsIn", &BoundsIn);
}

}  // namespace ostrel::engine
