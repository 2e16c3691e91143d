#pragma once

#include "base/ordered_map.h"
#include "engine/animation/skeleton/skeleton_components.h"

namespace ostrel::presentation {

/// Drives one skeleton for the scripts, and hangs things on its bone positions: other wrappers,
/// skeletons of either kind, and plain nodes.
class BonelaceSkeleton final : public Behaviour {
  OSTREL_CLASS(BonelaceSkeleton, Behaviour, "")

 public:
  enum class BonelaceSkeletonRenderType { Canvas, Scene };
  OSTREL_NESTED_ENUM(BonelaceSkeletonRenderType, "BonelaceSkeleton", Canvas, Scene)

  std::string animName;
  bool isLoop = true;
  /// Which of the next two is the wrapped one.
  BonelaceSkeletonRenderType type = BonelaceSkeletonRenderType::Canvas;
  Weak<SkeletonAnimation> SkeletonAnimation_;
  Weak<SkeletonGraphic> SkeletonGraphic_;
  /// Each makes a position, which goes by the name of its bone.
  std::vector<Weak<BoneFollower>> followers;
  std::vector<Weak<BoneFollowerGraphic>> graphicFollowers;
  int ValidCount = 0;

  Ref<Skeleton> GetSkeleton() const;
  Ref<SkeletonAnimationState> GetSkeletonState() const;
  /// Reads the followers again.
  void ResetData();
  Weak<Transform> GetBonePosTransform(std::string_view posName) const;

  void SetScale(float x, float y);
  bool GetScale(float& x, float& y) const;

  /// Child wrappers play it too, and so do the child skeletons of the other kind, but not of its
  /// own.
  void PlayAnimation(const std::string& name, bool loop);

  /// False without such a position. A wrapper that would hang below itself is an Argument error.
  template <class Child>
  bool AddChild(const std::string& posName, Child& child);
  /// A child that is not destroyed is unparented and deactivated.
  template <class Child>
  bool RemoveChild(const std::string& posName, Child& child, bool isDestory);
  /// The wrappers, the skeletons of its own kind, and the plain nodes.
  bool RemoveChild(const std::string& posName, bool isDestory);
  template <class Child>
  void RemoveSkeleton(const std::string& posName, Child& child, bool isDestory, bool removeFromSet);

 protected:
  void Awake() override { ResetData(); }

 private:
  template <class Child>
  using ChildMap = OrderedMap<std::string, std::vector<Weak<Child>>>;

  SkeletonHolder* Wrapped() const;
  template <class Follower>
  void AddPositions(const std::vector<Weak<Follower>>& list);
  template <class Child>
  void RemoveAll(const std::string& posName, bool isDestory);
  template <class Child>
  static void DescribeChildKind(TypeBuilder<BonelaceSkeleton>& builder);
  bool Reaches(const BonelaceSkeleton& other) const;

  auto& MapOf(StageNode*) { return childGOMap; }
  auto& MapOf(SkeletonAnimation*) { return childAMap; }
  auto& MapOf(SkeletonGraphic*) { return childGMap; }
  auto& MapOf(BonelaceSkeleton*) { return childSMap; }

  OrderedMap<std::string, Weak<StageNode>> BoneFollowerMap;
  ChildMap<StageNode> childGOMap;
  ChildMap<SkeletonAnimation> childAMap;
  ChildMap<SkeletonGraphic> childGMap;
  ChildMap<BonelaceSkeleton> childSMap;
};

}  // namespace ostrel::presentation
