/*
 * Keeps local position, rotation and scale, and works out world values from them through the chain
 * of parents. A local write marks the matrices of the whole subtree stale, and the next read
 * rebuilds them from the top down. World setters convert their value to the parent's space and end
 * in the local setters, which also keep a rect transform's anchored position in step. SetParent
 * runs component hooks between its steps, so it holds the nodes by Ref and tests them again after
 * those hooks.
 */
#include "engine/scene/transform.h"

#include <algorithm>

#include "engine/scene/life_cycle.h"
#include "engine/scene/scene.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

// Walks of the hierarchy recurse, so its depth is what bounds their stack.
constexpr int kMaxDepth = 1000;

// Counts levels, itself included: a node without children gives 1, one with a child and a
// grandchild gives 3.
int HeightOf(const Transform& transform) {
  int below = 0;
  for (const Ref<StageNode>& child : transform.ChildNodes()) {
    below = std::max(below, HeightOf(*child->GetTransform()));
  }
  return below + 1;
}

}  // namespace

// The node must have its transform already, since the handle is followed without a test.
Transform& Transform::Of(const StageNode& node) { return *node.transform_; }

Transform* Transform::Parent() const {
  const StageNode* parent = GetNode()->parent_;
  return parent ? &Of(*parent) : nullptr;
}

void Transform::Invalidate() {
  // Stopping at a stale transform is right only because everything below it is stale too.
  // GetLocalToWorldMatrix keeps that rule by refreshing the parent before it clears its own flag.
  if (std::exchange(isStale_, true)) return;
  for (const Ref<StageNode>& child : GetNode()->children_) Of(*child).Invalidate();
}

void Transform::SetLocalPosition(Vector3 position) {
  if (auto* rect = Cast<RectTransform>(this)) {
    // The inverse of laying out: with the anchor point at (10, 0), a local position of (25, 5, 0)
    // gives an anchored position of (15, 5).
    rect->anchoredPosition_ = position.XY() - rect->AnchorPoint(rect->ParentRect());
  }
  // The exchange hands back the old value for the comparison, so writing an equal position leaves
  // the cached matrices and their stamps alone.
  if (!std::exchange(localPosition_, position).Equals(position)) Invalidate();
}

void Transform::SetLocalRotation(Quaternion rotation) {
  // Normalizing at each write keeps rounding errors from piling up over many small turns.
  localRotation_ = rotation.Normalized();
  Invalidate();
}

void Transform::SetLocalScale(Vector3 scale) {
  if (!std::exchange(localScale_, scale).Equals(scale)) Invalidate();
}

Vector3 Transform::GetLocalEulerAngles() const { return localRotation_.EulerAngles(); }
void Transform::SetLocalEulerAngles(Vector3 angles) { SetLocalRotation(Quaternion::Euler(angles)); }

Vector3 Transform::GetPosition() const { return TransformPoint({}); }

void Transform::SetPosition(Vector3 position) {
  SetLocalPosition(Parent() ? Parent()->InverseTransformPoint(position) : position);
}

// Multiplies the local rotations from the root down instead of reading the matrix, so scales of 0
// or below cannot disturb it.
Quaternion Transform::GetRotation() const {
  const Transform* parent = Parent();
  return parent ? parent->GetRotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(Quaternion rotation) {
  SetLocalRotation(Parent() ? Parent()->GetRotation().Inverse() * rotation : rotation);
}

Vector3 Transform::GetEulerAngles() const { return GetRotation().EulerAngles(); }
void Transform::SetEulerAngles(Vector3 angles) { SetRotation(Quaternion::Euler(angles)); }

// Sends each unit axis through the world matrix, undoes the world rotation and keeps the matching
// component; any skew is dropped. Under a parent scaled (2, 1, 1), a child of scale 1 turned by 90
// degrees about z gives (1, 2, 1), as its y axis lies along the parent's x.
Vector3 Transform::GetLossyScale() const {
  const Quaternion undo = GetRotation().Inverse();
  return {(undo * TransformVector(Vector3::Right())).x, (undo * TransformVector(Vector3::Up())).y,
          (undo * TransformVector(Vector3::Forward())).z};
}

Vector3 Transform::GetRight() const { return TransformDirection(Vector3::Right()); }
Vector3 Transform::GetUp() const { return TransformDirection(Vector3::Up()); }
Vector3 Transform::GetForward() const { return TransformDirection(Vector3::Forward()); }
void Transform::SetForward(Vector3 direction) { SetRotation(Quaternion::LookRotation(direction)); }

void Transform::SetUp(Vector3 direction) {
  SetRotation(Quaternion::FromToRotation(Vector3::Up(), direction));
}

void Transform::Translate(Vector3 offset, Space space) {
  // TransformDirection only rotates, so an offset in own space is in world units, whatever the
  // scale.
  SetPosition(GetPosition() + (space == Space::World ? offset : TransformDirection(offset)));
}

void Transform::Rotate(Vector3 angles, Space space) {
  const Quaternion turn = Quaternion::Euler(angles);
  // A factor on the left turns about the world's axes, one on the right about the transform's own.
  space == Space::World ? SetRotation(turn * GetRotation())
                        : SetLocalRotation(localRotation_ * turn);
}

void Transform::Rotate(Vector3 axis, float angle, Space space) {
  const Vector3 worldAxis = space == Space::World ? axis : TransformDirection(axis);
  SetRotation(Quaternion::AngleAxis(angle, worldAxis) * GetRotation());
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float angle) {
  // A half turn about the y axis through (1, 0, 0) takes a position of (3, 0, 0) to (-1, 0, 0).
  // The rotation then turns by the same angle, so the same side keeps facing the point.
  SetPosition(point + Quaternion::AngleAxis(angle, axis) * (GetPosition() - point));
  Rotate(axis, angle, Space::World);
}

void Transform::LookAt(Vector3 target, Vector3 up) {
  // A target at its own position gives no direction to look in, so the rotation stays.
  if (target != GetPosition()) SetRotation(Quaternion::LookRotation(target - GetPosition(), up));
}

const Matrix4x4& Transform::GetLocalToWorldMatrix() const {
  if (isStale_) {
    // One counter serves all transforms, so a rebuild here never repeats another transform's stamp
    // until 32 bits wrap round.
    static uint32_t lastStamp = 0;
    world_ = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    if (const Transform* parent = Parent()) world_ = parent->GetLocalToWorldMatrix() * world_;
    worldStamp_ = ++lastStamp;
    isStale_ = false;
  }
  return world_;
}

uint32_t Transform::WorldStamp() const {
  // The read comes first because a stale transform still carries the stamp of its last rebuild.
  GetLocalToWorldMatrix();
  return worldStamp_;
}

Matrix4x4 Transform::GetWorldToLocalMatrix() const { return GetLocalToWorldMatrix().Inverse(); }

Vector3 Transform::TransformPoint(Vector3 point) const {
  return GetLocalToWorldMatrix().MultiplyPoint3x4(point);
}

// Step by step, since a flattened transform, with a scale of 0 along z, has no inverse matrix.
Vector3 Transform::InverseTransformVector(Vector3 vector) const {
  // The parents' part is undone first, as it was applied last.
  if (const Transform* parent = Parent()) vector = parent->InverseTransformVector(vector);
  vector = localRotation_.Inverse() * vector;
  for (int axis = 0; axis < 3; ++axis) {
    // A flattened axis has lost its coordinate, and 0 stands in for it: without rotation, a scale
    // of (2, 1, 0) takes (6, 4, 5) back to (3, 4, 0).
    vector[axis] = localScale_[axis] == 0 ? 0 : vector[axis] / localScale_[axis];
  }
  return vector;
}

Vector3 Transform::InverseTransformPoint(Vector3 point) const {
  // The world position already holds the offsets of all the parents, so one subtraction leaves
  // only rotations and scales to undo.
  return InverseTransformVector(point - GetPosition());
}

Vector3 Transform::TransformVector(Vector3 vector) const {
  return GetLocalToWorldMatrix().MultiplyVector(vector);
}

Vector3 Transform::TransformDirection(Vector3 direction) const { return GetRotation() * direction; }

Vector3 Transform::InverseTransformDirection(Vector3 direction) const {
  return GetRotation().Inverse() * direction;
}

Weak<Transform> Transform::GetParent() const { return Parent(); }
Weak<Transform> Transform::GetRoot() const { return GetNode()->Root().transform_; }

void Transform::SetParent(const Weak<Transform>& parent, bool keepWorldPlacement) {
  using Notice = LifeCycle::Notice;
  // Hooks may drop other references to these nodes, so both are held until the end.
  const Ref<StageNode> node = &*GetNode();
  const Ref<StageNode> newParent = parent ? Ref<StageNode>(parent->GetNode()) : nullptr;
  // Naming the present parent again changes nothing: no hook runs, and the node keeps its place
  // among its siblings.
  if (newParent.Get() == node->parent_ || node->IsTearingDown()) return;

  LifeCycle::Behaviours moved;
  LifeCycle::CollectAwake(*node, true, moved);
  LifeCycle::Tell(moved, Notice::BeforeParentChange);
  // A hook may have destroyed the node.
  if (!node) return;

  // A hook may have put a rect transform in this one's place.
  Transform& self = Of(*node);
  // Checked after the hooks, which may have changed the hierarchy, and before any link changes, so
  // a refusal leaves the links as they were. IsEmpty keeps a parent destroyed by a hook from
  // passing for no parent, which would make the node a root.
  if (!newParent.IsEmpty()) self.CheckNewParent(*newParent);
  // Read only now, since a hook may have moved the node already.
  const Ref<StageNode> oldParent = node->parent_;
  self.Relink(newParent.Get(), keepWorldPlacement);

  LifeCycle::Behaviours changed;
  LifeCycle::SettleActivity(*node, changed);
  if (auto* rect = Cast<RectTransform>(&self)) rect->Refit();
  LifeCycle::Refresh(changed);
  LifeCycle::Tell(moved, Notice::ParentChanged);
  // Both parents are tested again, as the notices before this may have destroyed them.
  if (oldParent) LifeCycle::Tell(*oldParent, false, Notice::ChildrenChanged);
  if (newParent) LifeCycle::Tell(*newParent, false, Notice::ChildrenChanged);
}

void Transform::CheckNewParent(const StageNode& parent) const {
  const auto refuse = [&](const char* reason) {
    Throw(ErrorKind::InvalidOperation,
          GetName() + " cannot go under " + parent.GetName() + ": " + reason);
  };
  if (parent.IsTearingDown()) refuse("that is being destroyed");
  int depth = HeightOf(*this);
  // The walk starts at the new parent itself, so a node cannot go under itself either. Each level
  // above adds 1 to the height of the moved part: a height of 3 under a root's child makes 5.
  for (const StageNode* above = &parent; above; above = above->parent_, ++depth) {
    if (above == GetNode()) refuse("that lies below it");
  }
  if (depth > kMaxDepth) refuse("the hierarchy would be too deep");
}

void Transform::Relink(StageNode* parent, bool keepWorldPlacement) {
  // Copied before the node is detached, because all three depend on the old parents, and the
  // cached matrix is rebuilt later.
  const Matrix4x4 world = keepWorldPlacement ? GetLocalToWorldMatrix() : Matrix4x4();
  const Quaternion rotation = keepWorldPlacement ? GetRotation() : Quaternion();
  const Vector3 scale = keepWorldPlacement ? GetLossyScale() : Vector3();

  // Only a root records its scene, so it is asked for while the old root can still be reached.
  Scene* scene = GetNode()->Root().scene_;
  // This reference owns the node while it is in no list of siblings.
  const Ref<StageNode> node = GetNode()->Detach();
  node->parent_ = parent;
  node->scene_ = parent ? nullptr : scene;
  if (std::vector<Ref<StageNode>>* siblings = node->Siblings()) {
    siblings->push_back(node);
  } else {
    LifeCycle::KeepForThisFrame(node);
  }
  // Has to come before KeepPlacement, which would otherwise work with matrices from under the old
  // parent.
  Invalidate();
  if (keepWorldPlacement) KeepPlacement(world, rotation, scale);
}

void Transform::KeepPlacement(const Matrix4x4& world, Quaternion rotation, Vector3 scale) {
  if (auto* rect = Cast<RectTransform>(this)) {
    // A rectangle's size is the stretch between its anchors plus the size delta. The rectangle
    // still has its old size here, as Refit comes later: 100 by 50, stretched over a new parent of
    // 300 by 200, needs a delta of (-200, -150).
    const Vector2 stretched = (rect->anchorMax_ - rect->anchorMin_) * rect->ParentRect().Size();
    rect->sizeDelta_ = rect->rect_.Size() - stretched;
  }
  SetPosition(world.MultiplyPoint3x4({}));
  SetRotation(rotation);

  const Vector3 before = localScale_;
  // With its own scale at 1, the lossy scale shows what the parents alone contribute. The rotation
  // must be set by now, since that is measured along the transform's own axes.
  SetLocalScale(Vector3::One());
  const Vector3 inherited = GetLossyScale();
  for (int axis = 0; axis < 3; ++axis) {
    // A world scale of 6 under an inherited 2 needs a local 3. Where 0 is inherited no local scale
    // can help, so the former one stays.
    scale[axis] = inherited[axis] == 0 ? before[axis] : scale[axis] / inherited[axis];
  }
  SetLocalScale(scale);
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  const Transform* at = this;
  while (at && at != &ancestor) at = at->Parent();
  return at != nullptr;
}

std::span<const Ref<StageNode>> Transform::ChildNodes() const { return GetNode()->children_; }
int Transform::GetChildCount() const { return static_cast<int>(ChildNodes().size()); }

Weak<Transform> Transform::GetChild(int index) const {
  return At(GetNode()->children_, index)->transform_;
}

Weak<Transform> Transform::Find(std::string_view path) const {
  if (path.empty()) return GetTransform();
  // Without a slash the whole path is the name and the rest is empty, which makes the matching
  // child the answer. "A/B" splits into "A" and "B".
  const size_t slash = std::min(path.find('/'), path.size());
  const std::string_view rest = path.substr(std::min(slash + 1, path.size()));
  for (const Ref<StageNode>& child : ChildNodes()) {
    if (child->GetName() != path.substr(0, slash)) continue;
    // A child that matches by name but lacks the rest does not end the search, as a later sibling
    // may share its name.
    if (Weak<Transform> found = Of(*child).Find(rest)) return found;
  }
  return nullptr;
}

std::string Transform::GetPath() const {
  return Parent() ? Parent()->GetPath() + "/" + GetName() : GetName();
}

int Transform::GetSiblingIndex() const {
  const std::vector<Ref<StageNode>>* siblings = GetNode()->Siblings();
  // Searches the list each time, so the cost grows with the number of siblings; a node without a
  // list counts as 0.
  return siblings ? std::find(siblings->begin(), siblings->end(), GetNode()) - siblings->begin()
                  : 0;
}

void Transform::SetSiblingIndex(int index) {
  std::vector<Ref<StageNode>>* siblings = GetNode()->Siblings();
  if (!siblings) return;
  const auto from = siblings->begin() + GetSiblingIndex();
  // A negative index turns into a huge unsigned one and is cut to the last place, which
  // SetAsLastSibling relies on.
  const auto to = siblings->begin() + std::min<size_t>(index, siblings->size() - 1);
  if (from == to) return;
  // The nodes in between shift by one and keep their order: moving B to 3 in A B C D gives A C D
  // B, and moving D to 0 gives D A B C.
  from < to ? std::rotate(from, from + 1, to + 1) : std::rotate(to, from, from + 1);
  ++LifeCycle::HierarchyStamp();
  if (const StageNode* parent = GetNode()->parent_) {
    LifeCycle::Tell(*parent, false, LifeCycle::Notice::ChildrenChanged);
  }
}

void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }
void Transform::SetAsLastSibling() { SetSiblingIndex(-1); }

void Transform::Describe(TypeBuilder<Transform>& type) {
  // Only the three local values are marked Stored; the properties after them derive from these and
  // the hierarchy.
  type.Property("localPosition", &Self::GetLocalPosition, &Self::SetLocalPosition).Stored();
  type.Property("localRotation", &Self::GetLocalRotation, &Self::SetLocalRotation).Stored();
  type.Property("localScale", &Self::GetLocalScale, &Self::SetLocalScale).Stored();
  // The setter of "parent" goes through a lambda, as a property passes one value; the world
  // placement is therefore kept, by SetParent's default.
  type.Property("localEulerAngles", &Self::GetLocalEulerAngles, &Self::SetLocalEulerAngles)
      .Property("position", &Self::GetPosition, &Self::SetPosition)
      .Property("rotation", &Self::GetRotation, &Self::SetRotation)
      .Property("eulerAngles", &Self::GetEulerAngles, &Self::SetEulerAngles)
      .Property("lossyScale", &Self::GetLossyScale)
      .Property("right", &Self::GetRight)
      .Property("up", &Self::GetUp, &Self::SetUp)
      .Property("forward", &Self::GetForward, &Self::SetForward)
      .Property("localToWorldMatrix", &Self::GetLocalToWorldMatrix)
      .Property("worldToLocalMatrix", &Self::GetWorldToLocalMatrix)
      .Property("parent", &Self::GetParent,
                [](Transform& self, const Weak<Transform>& parent) { self.SetParent(parent); })
      .Property("root", &Self::GetRoot)
      .Property("childCount", &Self::GetChildCount);
  type.Method("Translate", &Self::Translate).Defaults(Space::Self);
  // Overload picks the version that takes Euler angles; the one with an axis and an angle is not
  // registered here.
  type.Method("Rotate", Overload<Vector3, Space>(&Self::Rotate)).Defaults(Space::Self);
  type.Method("LookAt", &Self::LookAt).Defaults(Vector3::Up());
  type.Method("SetParent", &Self::SetParent).Defaults(true);
  type.Method("RotateAround", &Self::RotateAround)
      .Method("TransformPoint", &Self::TransformPoint)
      .Method("InverseTransformPoint", &Self::InverseTransformPoint)
      .Method("TransformDirection", &Self::TransformDirection)
      .Method("InverseTransformDirection", &Self::InverseTransformDirection)
      .Method("IsChildOf", &Self::IsChildOf)
      .Method("GetChild", &Self::GetChild)
      .Method("Find", &Self::Find)
      .Method("GetSiblingIndex", &Self::GetSiblingIndex)
      .Method("SetSiblingIndex", &Self::SetSiblingIndex)
      .Method("SetAsFirstSibling", &Self::SetAsFirstSibling)
      .Method("SetAsLastSibling", &Self::SetAsLastSibling);
}

}  // namespace ostrel::engine
