/*
 * Tests points against flat shapes and rays against boxes by moving the point or ray into the
 * node's own space, so the shape code works with an upright shape around the origin. OverlapPoint
 * converts a world point, takes off the offset and leaves the rest to the shape's Contains.
 * Physics::Raycast asks the enabled boxes for DistanceAlong and keeps the nearest.
 */
#include "engine/input/collider.h"

#include <algorithm>

#include "reflect/type_builder.h"

namespace ostrel::engine {

bool Collider2D::OverlapPoint(Vector2 point) const {
  const Transform& transform = *GetTransform();
  // The node's own z puts the point in a plane through the node; for a tilted node, another depth
  // would shift the local x and y.
  const Vector3 inPlane = Vector3::Of(point, transform.GetPosition().z);
  return Contains(transform.InverseTransformPoint(inPlane).XY() - offset);
}

bool BoxCollider2D::Contains(Vector2 point) const {
  return std::abs(point.x) <= size.x / 2 && std::abs(point.y) <= size.y / 2;
}

bool CapsuleCollider2D::Contains(Vector2 point) const {
  const float radius = size.x / 2;
  // The capsule is the set of points within `radius` of an upright segment. Size {0.5, 1} gives a
  // radius and a halfAxis of 0.25: (0, 0.45) is 0.2 from the segment and inside, (0.2, 0.45) is
  // about 0.28 away and outside. A size wider than tall has halfAxis 0 and acts as a circle.
  const float halfAxis = std::max(0.0f, size.y / 2 - radius);
  return Vector2{point.x, std::max(0.0f, std::abs(point.y) - halfAxis)}.Magnitude() <= radius;
}

// Inside is where a line to the right crosses an odd number of edges.
bool PolygonCollider2D::Contains(Vector2 point) const {
  bool inside = false;
  for (size_t i = 0; i < points.size(); ++i) {
    const Vector2 a = points[i];
    // The remainder joins the last point to the first. With no points the loop does not run, and
    // nothing is inside.
    const Vector2 b = points[(i + 1) % points.size()];
    // Counting a point level with an end as on one fixed side makes a shared corner count once,
    // not twice. It also skips level edges, for which the division below would be by zero.
    if ((a.y > point.y) == (b.y > point.y)) continue;
    inside ^= point.x < a.x + (b.x - a.x) * (point.y - a.y) / (b.y - a.y);
  }
  return inside;
}

std::optional<float> BoxCollider::DistanceAlong(const Ray& ray) const {
  const Vector3 origin = GetTransform()->InverseTransformPoint(ray.origin) - center;
  // Normalized in the world and not again in local space, so distances stay in world units: at
  // scale 2 the local direction has length 0.5, and a local gap of 1 gives 2.
  const Vector3 direction = GetTransform()->InverseTransformVector(ray.direction.Normalized());
  float enter = -INFINITY;
  float leave = INFINITY;
  for (int axis = 0; axis < 3; ++axis) {
    const float half = std::abs(size[axis]) / 2;
    // A ray parallel to this pair of faces never crosses them: it misses if it starts outside
    // them, and otherwise this axis sets no bound. Dividing by zero could give NaN.
    if (direction[axis] == 0) {
      if (std::abs(origin[axis]) > half) return std::nullopt;
      continue;
    }
    const float toLow = (-half - origin[axis]) / direction[axis];
    const float toHigh = (half - origin[axis]) / direction[axis];
    enter = std::max(enter, std::min(toLow, toHigh));
    leave = std::min(leave, std::max(toLow, toHigh));
  }
  // The ray is in the box between the last entry and the first exit, so entering after leaving is
  // a miss. A negative entry means that it starts inside or that the box is behind.
  return enter >= 0 && enter <= leave ? std::optional(enter) : std::nullopt;
}

std::optional<RaycastHit> Physics::Raycast(const Ray& ray) {
  std::optional<RaycastHit> nearest;
  for (Component* component : StageNode::FindAllAnywhere(TypeOf<BoxCollider>())) {
    auto* box = static_cast<BoxCollider*>(component);
    const std::optional<float> distance =
        box->GetEnabled() ? box->DistanceAlong(ray) : std::nullopt;
    // Of two boxes at the same distance, the one found first stays.
    if (distance && (!nearest || *distance < nearest->distance)) {
      nearest = {box, ray.origin + ray.direction.Normalized() * *distance, *distance};
    }
  }
  return nearest;
}

void Collider2D::Describe(TypeBuilder<Collider2D>& type) {
  type.Field("offset", &Collider2D::offset).Method("OverlapPoint", &Collider2D::OverlapPoint);
}

void BoxCollider2D::Describe(TypeBuilder<BoxCollider2D>& type) { type.Field("size", &Self::size); }

void CircleCollider2D::Describe(TypeBuilder<CircleCollider2D>& type) {
  type.Field("radius", &Self::radius);
}

void CapsuleCollider2D::Describe(TypeBuilder<CapsuleCollider2D>& type) {
  type.Field("size", &Self::size);
}

void PolygonCollider2D::Describe(TypeBuilder<PolygonCollider2D>& type) {
  type.Field("points", &Self::points);
}

void BoxCollider::Describe(TypeBuilder<BoxCollider>& type) {
  type.Field("center", &Self::center).Field("size", &Self::size);
}

void RaycastHit::Describe(TypeBuilder<RaycastHit>& type) {
  type.Field("collider", &Self::collider)
      .Field("point", &Self::point)
      .Field("distance", &Self::distance);
}

void Physics::Describe(TypeBuilder<Physics>& type) { type.StaticMethod("Raycast", &Raycast); }

}  // namespace ostrel::engine
