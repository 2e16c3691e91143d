/*
 * Plays an animation on a wrapped skeleton and on the things hung on its bones, and keeps the
 * lists of what hangs where. ResetData turns the followers into named positions, and AddChild and
 * RemoveChild look names up there, so it has to run before a child can be hung. One child map per
 * kind, picked by overload through MapOf, lets the same templates serve wrappers, both skeleton
 * kinds and plain nodes. PlayAnimation remembers the name and loop flag, which AddChild later
 * plays on a newcomer, and it recurses through child wrappers.
 */
#include "presentation/skeleton/bonelace_skeleton.h"

#include <fmt/core.h>

#include <algorithm>

#include "engine/scene/console.h"
#include "engine/scene/describe_search.h"

namespace ostrel::presentation {
namespace {

// Compares by address, so it finds this very child and not one that merely looks alike.
template <class Child>
bool Holds(const std::vector<Weak<Child>>& children, Child& child) {
  return std::find(children.begin(), children.end(), &child) != children.end();
}

/// The live children of every position.
template <class Child>
std::vector<Ref<Child>> AllOf(const OrderedMap<std::string, std::vector<Weak<Child>>>& map) {
  // The result is a list of its own with strong references: children stay alive, and the maps may
  // change, while a caller walks it.
  std::vector<Ref<Child>> all;
  for (const auto& [position, children] : map) {
    for (const Weak<Child>& child : children) {
      if (child) all.emplace_back(child);
    }
  }
  return all;
}

// An empty name leaves the holder as it is, so a child hung before anything was played is not
// touched.
void PlayOn(SkeletonHolder& holder, const std::string& name, bool loop) {
  if (name.empty()) return;
  const Ref<SkeletonAnimationState> state = holder.GetAnimationState();
  // One without its data has nothing to play, and must not stop its siblings from playing.
  if (!state) return;
  // Slots go back to their setup pose first; otherwise attachments switched by the previous
  // animation would stay on where the new one does not key them.
  state->skeleton->SetSlotsToSetupPose();
  state->SetAnimation(0, name, loop);
}

// Goes through the wrapper's own PlayAnimation, so it remembers the name too and hands it on to
// its children.
void PlayOn(BonelaceSkeleton& wrapper, const std::string& name, bool loop) {
  wrapper.PlayAnimation(name, loop);
}

// A plain node has nothing to play; this overload lets AddChild call PlayOn for any child kind.
void PlayOn(StageNode&, const std::string&, bool) {}

}  // namespace

// Null while the reference chosen by `type` is unset, even if the other one is set. The getters
// below pass that null on.
SkeletonHolder* BonelaceSkeleton::Wrapped() const {
  if (type == BonelaceSkeletonRenderType::Canvas) return SkeletonGraphic_.Get();
  return type == BonelaceSkeletonRenderType::Scene ? SkeletonAnimation_.Get() : nullptr;
}

Ref<Skeleton> BonelaceSkeleton::GetSkeleton() const {
  return Wrapped() ? Wrapped()->GetSkeleton() : nullptr;
}

Ref<SkeletonAnimationState> BonelaceSkeleton::GetSkeletonState() const {
  return Wrapped() ? Wrapped()->GetAnimationState() : nullptr;
}

// The first follower on a bone keeps the position; a later one is logged and ignored. The logged
// index counts within the list passed in, and empty entries count towards it.
template <class Follower>
void BonelaceSkeleton::AddPositions(const std::vector<Weak<Follower>>& list) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (!list[i]) continue;
    const std::string& bone = list[i]->boneName;
    if (BoneFollowerMap.Contains(bone)) {
      Console::LogError(fmt::format("重复设定骨骼的跟随对象 [Element {0}] -> {1}", i, bone));
    } else {
      BoneFollowerMap.Set(bone, list[i]->GetNode());
    }
  }
}

// Followers are read before graphic followers, so they win a bone named in both lists. Three live
// followers on "hand", "hand" and "head" give one error and a ValidCount of 2. The child maps are
// left alone.
void BonelaceSkeleton::ResetData() {
  BoneFollowerMap.Clear();
  AddPositions(followers);
  AddPositions(graphicFollowers);
  ValidCount = static_cast<int>(BoneFollowerMap.size());
}

// Null for an unknown name, and also for a known position whose node has since gone.
Weak<Transform> BonelaceSkeleton::GetBonePosTransform(std::string_view posName) const {
  const Weak<StageNode>* node = BoneFollowerMap.Find(posName);
  return node && *node ? (*node)->GetTransform() : nullptr;
}

void BonelaceSkeleton::SetScale(float x, float y) {
  if (const Ref<Skeleton> skeleton = GetSkeleton()) {
    skeleton->ScaleX = x;
    skeleton->ScaleY = y;
  }
}

// Without a skeleton both outputs are set to 0 and the result is false, so the caller never reads
// stale values.
bool BonelaceSkeleton::GetScale(float& x, float& y) const {
  const Ref<Skeleton> skeleton = GetSkeleton();
  x = skeleton ? skeleton->ScaleX : 0;
  y = skeleton ? skeleton->ScaleY : 0;
  return static_cast<bool>(skeleton);
}

// A missing animation state is logged but does not end the call: the name is still remembered and
// the children still play it. An empty name ends it before the remembered name is overwritten.
void BonelaceSkeleton::PlayAnimation(const std::string& name, bool loop) {
  const bool hasState = static_cast<bool>(GetSkeletonState());
  if (!hasState) Console::LogError("未设定bonelace骨骼动画器但是在设定骨骼动画" + name);
  if (name.empty()) return;
  animName = name;
  isLoop = loop;

  const auto passOn = [&](const auto& map) {
    for (const auto& child : AllOf(map)) PlayOn(*child, name, loop);
  };
  passOn(childSMap);
  if (type == BonelaceSkeletonRenderType::Canvas) passOn(childAMap);
  if (type == BonelaceSkeletonRenderType::Scene) passOn(childGMap);
  if (hasState) PlayOn(*Wrapped(), name, loop);
}

// Searches depth first through the child wrappers. It comes to an end because AddChild refuses any
// link that would close a ring.
bool BonelaceSkeleton::Reaches(const BonelaceSkeleton& other) const {
  return this == &other || std::ranges::any_of(AllOf(childSMap), [&](const auto& child) {
           return child->Reaches(other);
         });
}

// A child already listed at this position counts as success and is neither parented nor started
// again.
template <class Child>
bool BonelaceSkeleton::AddChild(const std::string& posName, Child& child) {
  constexpr bool kIsWrapper = std::is_same_v<Child, BonelaceSkeleton>;
  const Weak<Transform> position = GetBonePosTransform(posName);
  if (!position) return false;
  if (Holds(MapOf(&child)[posName], child)) return true;
  if constexpr (kIsWrapper) {
    // If A already carries B, then B.AddChild(A) finds B below A and throws here, before any
    // parent or list has changed. Such a ring would make PlayAnimation recurse without end.
    if (child.Reaches(*this)) Throw(ErrorKind::Argument, "a skeleton cannot hang on itself");
  }
  NodeOf(child).GetTransform()->SetParent(position, !kIsWrapper);
  MapOf(&child)[posName].emplace_back(&child);
  // The newcomer catches up with what was last played here.
  PlayOn(child, animName, isLoop);
  return true;
}

// Does not check that the child hangs at this position; RemoveChild does that before calling.
// `removeFromSet` is false when the caller has already emptied the list.
template <class Child>
void BonelaceSkeleton::RemoveSkeleton(const std::string& posName, Child& child, bool isDestory,
                                      bool removeFromSet) {
  const Ref<StageNode> node = &NodeOf(child);
  if (isDestory) {
    StageObject::Destroy(node);
  } else {
    node->GetTransform()->SetParent(nullptr);
    node->SetActive(false);
  }
  auto* children = MapOf(&child).Find(posName);
  if (removeFromSet && children) std::erase(*children, &child);
}

// False, with the child untouched, when the position is unknown or the child is not listed there.
template <class Child>
bool BonelaceSkeleton::RemoveChild(const std::string& posName, Child& child, bool isDestory) {
  const auto* children = MapOf(&child).Find(posName);
  if (!BoneFollowerMap.Contains(posName) || !children || !Holds(*children, child)) return false;
  RemoveSkeleton(posName, child, isDestory, true);
  return true;
}

template <class Child>
void BonelaceSkeleton::RemoveAll(const std::string& posName, bool isDestory) {
  // The list is swapped for an empty one first, so the loop walks its own copy and the map's list
  // can change meanwhile. The null pointer is never read; its type only selects the map.
  for (const Weak<Child>& child : std::exchange(MapOf(static_cast<Child*>(nullptr))[posName], {})) {
    if (child) RemoveSkeleton(posName, *child, isDestory, false);
  }
}

// True for a known position even if nothing hung there.
bool BonelaceSkeleton::RemoveChild(const std::string& posName, bool isDestory) {
  if (!BoneFollowerMap.Contains(posName)) return false;
  RemoveAll<BonelaceSkeleton>(posName, isDestory);
  if (type == BonelaceSkeletonRenderType::Scene) RemoveAll<SkeletonAnimation>(posName, isDestory);
  if (type == BonelaceSkeletonRenderType::Canvas) RemoveAll<SkeletonGraphic>(posName, isDestory);
  RemoveAll<StageNode>(posName, isDestory);
  return true;
}

// Registers the calls for one child kind under shared script names, so the argument's type picks
// the overload. The cast to Remove singles out the template that takes a child.
template <class Child>
void BonelaceSkeleton::DescribeChildKind(TypeBuilder<BonelaceSkeleton>& builder) {
  using Remove = bool (Self::*)(const std::string&, Child&, bool);
  builder.Method("AddChild", &Self::AddChild<Child>)
      .Method("RemoveChild", static_cast<Remove>(&Self::RemoveChild<Child>))
      .Method("RemoveSkeleton", &Self::RemoveSkeleton<Child>);
  // Only the two skeleton kinds need this; wrappers have PlayAnimation as a method, and nodes play
  // nothing.
  if constexpr (std::is_base_of_v<SkeletonHolder, Child>) {
    builder.Method("PlayAnimation", [](Self&, Child& skeleton, const std::string& name, bool loop) {
      PlayOn(skeleton, name, loop);
    });
  }
}

void BonelaceSkeleton::Describe(TypeBuilder<BonelaceSkeleton>& builder) {
  builder.Field("animName", &Self::animName)
      .Field("isLoop", &Self::isLoop)
      .Field("type", &Self::type)
      .Field("SkeletonAnimation", &Self::SkeletonAnimation_)
      .Field("SkeletonGraphic", &Self::SkeletonGraphic_)
      .Field("followers", &Self::followers)
      .Field("graphicFollowers", &Self::graphicFollowers)
      .Field("ValidCount", &Self::ValidCount)
      .Property("Skeleton", &Self::GetSkeleton)
      .Property("SkeletonState", &Self::GetSkeletonState)
      .Method("ResetData", &Self::ResetData)
      .Method("SetScale", &Self::SetScale)
      .Method("GetScale", &Self::GetScale)
      .Method("PlayAnimation", &Self::PlayAnimation)
      .Method("GetBonePosTransform", &Self::GetBonePosTransform)
      .Method("RemoveChild", [](Self& self, const std::string& posName, bool isDestory) {
        // A lambda names the overload without a child, since &Self::RemoveChild alone would be
        // ambiguous.
        return self.RemoveChild(posName, isDestory);
      });
  DescribeChildKind<BonelaceSkeleton>(builder);
  DescribeChildKind<SkeletonGraphic>(builder);
  DescribeChildKind<SkeletonAnimation>(builder);
  DescribeChildKind<StageNode>(builder);
}

}  // namespace ostrel::presentation
