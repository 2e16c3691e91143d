/*
 * Moves, parents, clones, hides and destroys scene nodes, and answers geometric questions about
 * angles, attack reach and what a camera sees. Cloning and node creation place the result under a
 * parent through one helper that uses setParent, so the rules for keeping local values sit in one
 * place. The camera checks and the frustum corners share one world-to-clip matrix. The fade is a
 * coroutine that advances one step per frame, so its two transforms are held weakly and tested
 * again after every wait.
 */
#include <algorithm>

#include "core/game/game_utils.h"
#include "core/scene/hierarchy.h"
#include "engine/animation/animation.h"
#include "engine/assets/instantiate.h"
#include "engine/math/scalar.h"
#include "engine/render/camera.h"
#include "engine/render/particles.h"
#include "engine/scene/game_time.h"

namespace ostrel::core {
namespace {

// One tolerance serves both position units and degrees of rotation.
constexpr float kFadeTolerance = 0.01f;

// The local position is zeroed after parenting, because only then is it measured from the new
// parent.
Weak<StageNode> PlacedAtOrigin(Weak<StageNode> node, const Weak<Transform>& parent) {
  GameUtils::setParent(*node->GetTransform(), parent, true);
  node->GetTransform()->SetLocalPosition({});
  return node;
}

// Position and Euler angles decide arrival, each axis having to differ by strictly less than the
// tolerance.
bool HasArrived(const Transform& src, const Transform& dst) {
  return GameUtils::EquelEpsilon(src.GetLocalPosition(), dst.GetLocalPosition(), kFadeTolerance) &&
         GameUtils::EquelEpsilon(src.GetLocalEulerAngles(), dst.GetLocalEulerAngles(),
                                 kFadeTolerance);
}

// Each call covers a share of what remains, not of the whole way, so the motion slows as it nears
// the target. With a share of 0.1, a gap of 10 shrinks to 9, then to 8.1.
void Approach(Transform& src, const Transform& dst, float share) {
  src.SetLocalPosition(Vector3::Lerp(src.GetLocalPosition(), dst.GetLocalPosition(), share));
  src.SetLocalRotation(Quaternion::Slerp(src.GetLocalRotation(), dst.GetLocalRotation(), share));
  src.SetLocalScale(Vector3::Lerp(src.GetLocalScale(), dst.GetLocalScale(), share));
}

// The camera matrix stands on the right because it must act on the point before the projection
// does.
Matrix4x4 WorldToClip(const Camera& cam) {
  return cam.GetProjectionMatrix() * cam.GetWorldToCameraMatrix();
}

}  // namespace

float GameUtils::getAngle(Vector3 pos, Vector3 targetPos) {
  return XVector2F::Angle({pos.x, pos.y}, {targetPos.x, targetPos.y});
}

// Here atkRange is an angle, not a length: it bounds the difference between the facing and the
// direction to the target.
bool GameUtils::inAtkRange(const Transform& pos, Vector3 targetPos, float atkRange) {
  const float turn = pos.GetEulerAngles().y;
  // Folds the turn into 0 to 180, so that 270 becomes 90 and can be compared with the unsigned
  // angle below. Left and right are therefore not told apart.
  const float facing = turn > 180 ? 360 - turn : turn;
  return distance(facing, std::abs(getAngle(pos.GetPosition(), targetPos))) < atkRange;
}

Vector3 GameUtils::getMiddle(Vector3 p1, Vector3 p2) {
  return {getMiddle(p1.x, p2.x), getMiddle(p1.y, p2.y), getMiddle(p1.z, p2.z)};
}

float GameUtils::distance(const Transform& x1, const Transform& x2) {
  return distance(x1.GetPosition(), x2.GetPosition());
}

// Tests a box rather than a circle, with z ignored and the limits included. With limits of 3 and
// 1, an offset of (-3, 0.5) is within reach. The span needs the x limit first and the y limit
// second.
bool GameUtils::isAtkDistance(const Transform& trans1, const Transform& trans2,
                              std::span<const float> atkDistance) {
  const Vector3 offset = trans1.GetPosition() - trans2.GetPosition();
  return std::abs(offset.x) <= At(atkDistance, 0) && std::abs(offset.y) <= At(atkDistance, 1);
}

void GameUtils::setParent(Transform& child, const Weak<Transform>& parent,
                          bool notModifyTransform) {
  const Vector3 position = child.GetLocalPosition();
  // The engine's flag means the opposite of ours: it asks whether the world pose should be kept.
  child.SetParent(parent, !notModifyTransform);
  // A rectangle would keep its anchored position instead.
  if (notModifyTransform) child.SetLocalPosition(position);
}

void GameUtils::setLayer(const Weak<StageNode>& go, int layer) {
  if (go) StageNodeExtends::SetLayer(*go, layer);
}

void GameUtils::SetLayer(Transform& tran, int layer, const std::function<bool(Transform&)>& filter,
                         const std::function<void(Transform&)>& doSomething) {
  TransformExtends::SetLayer(tran, layer, filter, doSomething);
}

// The result depends on which arguments are set. A child with a parent is cloned under it at local
// zero, a child alone is cloned without a parent, and a null child yields a new empty node,
// parented if possible.
Weak<StageNode> GameUtils::addChild(const Weak<StageNode>& child, const Weak<Transform>& parent,
                                    bool) {
  if (child && parent) {
    return PlacedAtOrigin(Instantiate(*child, parent->GetPosition(), parent->GetRotation()),
                          parent);
  }
  if (child) return Instantiate(*child);
  const Weak<StageNode> node = StageNode::Create("addChild New StageNode");
  return parent ? PlacedAtOrigin(node, parent) : node;
}

// Clones the whole node, not just the component, and then looks up the counterpart by the
// original's runtime type. The caller gets that component and reaches the new node through it.
Component* GameUtils::AddCopyOf(const Component& original, const Weak<Transform>& parent) {
  const StageNode& node = *original.GetNode();
  const Quaternion rotation = node.GetTransform()->GetRotation();
  const Weak<StageNode> copy =
      parent ? PlacedAtOrigin(Instantiate(node, parent->GetPosition(), rotation), parent)
             : Instantiate(node);
  return copy->FindComponent(original.GetType());
}

void GameUtils::clearChild(const Transform& container) {
  // Counting upwards relies on Destroy leaving the child in the list while the loop runs. With
  // immediate removal, every second child would be skipped.
  for (int i = 0; i < container.GetChildCount(); ++i) {
    const Weak<StageNode> child = container.GetChild(i)->GetNode();
    child->SetActive(false);
    StageObject::Destroy(child);
  }
}

void GameUtils::clearChildImmediate(const Transform& container) {
  const auto live = container.ChildNodes();
  // The children are copied into strong references first, since destroying them at once changes
  // the list that is being walked.
  for (const Ref<StageNode>& child : std::vector(live.begin(), live.end())) {
    StageObject::DestroyImmediate(child);
  }
}

// A null root or an empty name finds nothing, and names must match exactly.
Weak<Transform> GameUtils::FindInChindren(const Weak<Transform>& root, std::string_view name) {
  if (!root || name.empty()) return nullptr;
  return Cast<Transform>(hierarchy::Walk(*root, hierarchy::Direction::Down, true,
                                         TypeOf<Transform>(),
                                         [name](Component& t) { return t.GetName() == name; }));
}

// Switches renderers rather than nodes, so the nodes stay active. Particle renderers keep whatever
// state they had.
void GameUtils::SetVisible(const StageNode& node, bool b) {
  for (const Weak<Renderer>& renderer : node.GetComponentsInChildren<Renderer>()) {
    if (renderer && !Cast<ParticleSystemRenderer>(renderer)) renderer->SetEnabled(b);
  }
}

void GameUtils::SetUIVisible(StageNode& node, bool b, bool) {
  // Compares with the effective state, which includes the ancestors, so hiding a node below an
  // inactive ancestor makes no call.
  if (node.GetActiveInHierarchy() != b) node.SetActive(b);
}

Ref<AnimationState> GameUtils::GetCurrentState(const Weak<Animation>& anim) {
  if (!anim) return nullptr;
  for (const Ref<AnimationState>& state : anim->States()) {
    // Several states can play at once during a blend, and the first one in the animation's own
    // order wins.
    if (anim->IsPlaying(state->name)) return state;
  }
  return nullptr;
}

// The arguments are taken by value because the coroutine outlives the call. The callback also runs
// when either transform disappears on the way, so it does not prove that the target was reached.
Frameloop GameUtils::TransformFadeTo(Weak<Transform> src, Weak<Transform> dst, float speed,
                                     Callback<void()> callBack) {
  while (src && dst && !HasArrived(*src, *dst)) {
    Approach(*src, *dst, Time::DeltaTime() * speed);
    co_await NextFrame();
  }
  if (src && dst) {
    // The loop stops just short of the target, so the position is set exactly here.
    src->SetLocalPosition(dst->GetLocalPosition());
    src->SetLocalEulerAngles(dst->GetEulerAngles());
  }
  callBack();
}

Matrix4x4 GameUtils::GetViewMatrix(const Transform& t) {
  const Vector3 up = t.GetUp();
  const Vector3 forward = t.GetForward();
  // The third row is the negated forward axis, because view space looks along negative z. For a
  // transform at (0, 0, 5) facing +z, that row gives a point at z = 7 the value -7 + 5 = -2, which
  // is two units ahead.
  const Vector3 rows[] = {Vector3::Cross(up, forward), up, -forward};
  Matrix4x4 view;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) view(row, column) = rows[row][column];
    view(row, 3) = -Vector3::Dot(rows[row], t.GetPosition());
  }
  return view;
}

// All bounds are strict, so a point exactly on an edge counts as outside.
bool GameUtils::CheckCollision(const Camera& cam, Vector3 point) {
  const Vector3 clip = WorldToClip(cam).MultiplyPoint(point);
  return std::abs(clip.x) < 1 && std::abs(clip.y) < 1 && 0 < clip.z && clip.z < 1;
}

// Below 1 the point lies between the side planes, and 1.5 means half a half-screen beyond an edge.
// Depth plays no part.
float GameUtils::CheckCollisionDis(const Camera& cam, Vector3 point) {
  const Vector3 clip = WorldToClip(cam).MultiplyPoint(point);
  return std::max(std::abs(clip.x), std::abs(clip.y));
}

// Fills entries 0 to 3 with the near corners and 4 to 7 with those at distance zFar, each ring
// starting at (-1, -1) and going through (1, -1). A buffer that is not empty must already hold
// eight entries. Without a camera it comes back unchanged.
std::vector<Vector3> GameUtils::GetFrustumPoints(const Weak<Camera>& cam, float zFar,
                                                 std::vector<Vector3> buffer) {
  if (!cam) return buffer;
  if (buffer.empty()) buffer.resize(8);
  const Matrix4x4 clipToWorld = WorldToClip(*cam).Inverse();
  const float near = cam->nearClipPlane;
  const float far = cam->farClipPlane;
  // Turns the distance zFar into clip depth the way a perspective projection does, so zFar must
  // not be zero. With near 1 and far 3, a distance of 1 gives -1, 2 gives 0.5 and 3 gives 1.
  const float depth = ((far + near) / (far - near) * zFar - 2 * far * near / (far - near)) / zFar;
  int next = 0;
  for (const float z : {-1.0f, depth}) {
    for (const Vector2 corner : {Vector2{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
      At(buffer, next++) = clipToWorld.MultiplyPoint(Vector3::Of(corner, z));
    }
  }
  return buffer;
}

}  // namespace ostrel::core
