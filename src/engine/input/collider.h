#pragma once

#include <optional>
#include <vector>

#include "engine/scene/behaviour.h"

// Shapes to test points and rays against, given in the space of their nodes. Nothing moves by them.
namespace ostrel::engine {

class Collider2D : public Behaviour {
  OSTREL_CLASS(Collider2D, Behaviour, "Stagehost")

 public:
  Vector2 offset;

  /// For a point of the world, seen along z.
  bool OverlapPoint(Vector2 point) const;

 protected:
  virtual bool Contains(Vector2 localPoint) const = 0;
};

class BoxCollider2D final : public Collider2D {
  OSTREL_CLASS(BoxCollider2D, Collider2D, "Stagehost")

 public:
  Vector2 size{1, 1};

 protected:
  bool Contains(Vector2 point) const override;
};

class CircleCollider2D final : public Collider2D {
  OSTREL_CLASS(CircleCollider2D, Collider2D, "Stagehost")

 public:
  float radius = 0.5f;

 protected:
  bool Contains(Vector2 point) const override { return point.Magnitude() <= radius; }
};

/// Upright, with round ends as wide as it is.
class CapsuleCollider2D final : public Collider2D {
  OSTREL_CLASS(CapsuleCollider2D, Collider2D, "Stagehost")

 public:
  Vector2 size{0.5f, 1};

 protected:
  bool Contains(Vector2 point) const override;
};

class PolygonCollider2D final : public Collider2D {
  OSTREL_CLASS(PolygonCollider2D, Collider2D, "Stagehost")

 public:
  std::vector<Vector2> points;

 protected:
  bool Contains(Vector2 point) const override;
};

class BoxCollider final : public Behaviour {
  OSTREL_CLASS(BoxCollider, Behaviour, "Stagehost")

 public:
  Vector3 center;
  Vector3 size{1, 1, 1};

  /// How far along the ray it enters the box; a ray from inside hits nothing.
  std::optional<float> DistanceAlong(const Ray& ray) const;
};

struct RaycastHit {
  OSTREL_STRUCT(RaycastHit, "Stagehost")

  Weak<BoxCollider> collider;
  Vector3 point;
  float distance = 0;
};

class Physics {
  OSTREL_STATIC_CLASS(Physics, "Stagehost")

 public:
  /// The nearest hit on an enabled collider.
  static std::optional<RaycastHit> Raycast(const Ray& ray);
};

}  // namespace ostrel::engine
