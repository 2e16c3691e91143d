#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "engine/math/rotation.h"
#include "engine/scene/component.h"

namespace ostrel::engine {

class Behaviour;

enum class Space { World, Self };
OSTREL_ENUM(Space, "Stagehost", World, Self)

/// A node's place in space and in the hierarchy. Every value is current as soon as it is written.
class Transform : public Component {
  OSTREL_CLASS(Transform, Component, "Stagehost")

 public:
  Vector3 GetLocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 position);
  Quaternion GetLocalRotation() const { return localRotation_; }
  void SetLocalRotation(Quaternion rotation);
  Vector3 GetLocalEulerAngles() const;
  void SetLocalEulerAngles(Vector3 angles);
  Vector3 GetLocalScale() const { return localScale_; }
  void SetLocalScale(Vector3 scale);

  Vector3 GetPosition() const;
  void SetPosition(Vector3 position);
  Quaternion GetRotation() const;
  void SetRotation(Quaternion rotation);
  Vector3 GetEulerAngles() const;
  void SetEulerAngles(Vector3 angles);
  Vector3 GetLossyScale() const;

  Vector3 GetRight() const;
  Vector3 GetUp() const;
  void SetUp(Vector3 direction);
  Vector3 GetForward() const;
  void SetForward(Vector3 direction);

  void Translate(Vector3 offset, Space space = Space::Self);
  void Rotate(Vector3 angles, Space space = Space::Self);
  void Rotate(Vector3 axis, float angle, Space space = Space::Self);
  void RotateAround(Vector3 point, Vector3 axis, float angle);
  void LookAt(Vector3 target, Vector3 up = Vector3::Up());

  /// Cached until it, or a transform above it, changes.
  const Matrix4x4& GetLocalToWorldMatrix() const;
  Matrix4x4 GetWorldToLocalMatrix() const;
  Vector3 TransformPoint(Vector3 point) const;
  Vector3 InverseTransformPoint(Vector3 point) const;
  Vector3 TransformVector(Vector3 vector) const;
  Vector3 InverseTransformVector(Vector3 vector) const;
  Vector3 TransformDirection(Vector3 direction) const;
  Vector3 InverseTransformDirection(Vector3 direction) const;

  /// Differs from an earlier reading whenever the world matrix may have changed since.
  uint32_t WorldStamp() const;

  Weak<Transform> GetParent() const;
  Weak<Transform> GetRoot() const;
  /// Makes it the last child, or a root for an empty parent. A parent that lies below it, one whose
  /// destruction has begun, or a hierarchy deeper than 1,000, is an InvalidOperation error.
  void SetParent(const Weak<Transform>& parent, bool keepWorldPlacement = true);
  /// True for itself too.
  bool IsChildOf(const Transform& ancestor) const;

  int GetChildCount() const;
  /// An index out of range is an error.
  Weak<Transform> GetChild(int index) const;
  /// A live view: copy it for a walk that may change the hierarchy.
  std::span<const Ref<StageNode>> ChildNodes() const;
  /// By a path such as "A/B", through inactive nodes too; the empty path gives itself.
  Weak<Transform> Find(std::string_view path) const;
  /// The names from the root down to it, joined by "/".
  std::string GetPath() const;

  int GetSiblingIndex() const;
  /// An index out of range makes it the last.
  void SetSiblingIndex(int index);
  void SetAsFirstSibling();
  void SetAsLastSibling();

 private:
  friend class RectTransform;
  friend class StageNode;

  static Transform& Of(const StageNode& node);
  Transform* Parent() const;
  void CheckNewParent(const StageNode& parent) const;
  void Relink(StageNode* parent, bool keepWorldPlacement);
  void KeepPlacement(const Matrix4x4& world, Quaternion rotation, Vector3 scale);
  void Invalidate();

  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_ = Vector3::One();
  mutable Matrix4x4 world_;
  mutable uint32_t worldStamp_ = 0;
  /// When it is, so is everything below it.
  mutable bool isStale_ = true;
};

/// A transform with a rectangle, laid out against its parent's. Writing an anchor or the pivot
/// keeps the anchored position and the size delta; the local position follows them, and they it.
class RectTransform final : public Transform {
  OSTREL_CLASS(RectTransform, Transform, "Stagehost")

 public:
  enum class Axis { Horizontal, Vertical };
  OSTREL_NESTED_ENUM(Axis, "Stagehost.RectTransform", Horizontal, Vertical)
  enum class Edge { Left, Right, Top, Bottom };
  OSTREL_NESTED_ENUM(Edge, "Stagehost.RectTransform", Left, Right, Top, Bottom)

  /// Bottom left, top left, top right, bottom right.
  using Corners = std::array<Vector3, 4>;

  // Anchors and pivot start at (0.5, 0.5), and the size delta at (100, 100).
  Vector2 GetAnchorMin() const { return anchorMin_; }
  void SetAnchorMin(Vector2 anchor);
  Vector2 GetAnchorMax() const { return anchorMax_; }
  void SetAnchorMax(Vector2 anchor);
  Vector2 GetPivot() const { return pivot_; }
  void SetPivot(Vector2 pivot);
  Vector2 GetSizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(Vector2 size);
  Vector2 GetAnchoredPosition() const { return anchoredPosition_; }
  void SetAnchoredPosition(Vector2 position);
  Vector3 GetAnchoredPosition3D() const;
  void SetAnchoredPosition3D(Vector3 position);
  Vector2 GetOffsetMin() const;
  void SetOffsetMin(Vector2 offset);
  Vector2 GetOffsetMax() const;
  void SetOffsetMax(Vector2 offset);

  /// In its own space, whose origin is the pivot.
  Rect GetRect() const { return rect_; }
  Corners GetLocalCorners() const;
  Corners GetWorldCorners() const;

  void SetSizeWithCurrentAnchors(Axis axis, float size);
  void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

 private:
  friend class StageNode;
  friend class Transform;

  Rect ParentRect() const;
  /// The point of the parent that the anchored position counts from.
  Vector2 AnchorPoint(const Rect& parent) const;
  void Assign(Vector2& field, Vector2 value);
  /// Works out its rectangle and those below it, and then tells the components of the changed ones.
  void Refit();
  void Refit(std::vector<Ref<Behaviour>>& toTell);

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 sizeDelta_{100, 100};
  Vector2 anchoredPosition_;
  Rect rect_{-50, -50, 100, 100};
};

}  // namespace ostrel::engine
