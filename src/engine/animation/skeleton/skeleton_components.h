#pragma once

#include "engine/animation/skeleton/skeleton.h"
#include "engine/canvas/graphic.h"
#include "engine/render/renderer.h"

namespace ostrel::engine {

/// What the two components that show a skeleton share.
class SkeletonHolder {
 public:
  std::string startingAnimation;
  bool startingLoop = true;

  const Ref<SkeletonData>& GetSkeletonData() const { return data_; }
  /// Starts afresh, with a new skeleton and a new state.
  void SetSkeletonData(const Ref<SkeletonData>& data);

  // Both are empty without data.
  Ref<SkeletonAnimationState> GetAnimationState();
  Ref<Skeleton> GetSkeleton();

 protected:
  void Animate();

 private:
  Ref<SkeletonData> data_;
  Ref<SkeletonAnimationState> state_;
};

/// Shows a skeleton in a scene, in its node's xy plane.
class SkeletonAnimation final : public Renderer, public SkeletonHolder {
  OSTREL_CLASS(SkeletonAnimation, Renderer, "Stagehost")

 public:
  float GetUnitsPerPixel() const { return 1 / GetSkeletonData()->pixelsPerUnit; }

 protected:
  void Update() override { Animate(); }
  void Submit(DrawList& list) override;
  Ref<Material> GetDefaultMaterial() const override;

 private:
  MeshBuilder mesh_;
  Ref<Geometry> geometry_ = New<Geometry>();
};

/// Shows a skeleton on a canvas, with its origin on the pivot.
class SkeletonGraphic final : public MaskableGraphic, public SkeletonHolder {
  OSTREL_CLASS(SkeletonGraphic, MaskableGraphic, "Stagehost")

 public:
  float GetUnitsPerPixel() const { return 1; }
  Ref<Texture> GetMainTexture() const override;

 protected:
  void Update() override;
  void OnPopulateMesh(MeshBuilder& mesh) override;

 private:
  Weak<SkeletonData> shownData_;
};

/// Moves and turns its node with a bone, after every Update.
template <class Holder>
class BoneFollowerOf : public Behaviour {
 public:
  Weak<Holder> skeleton;
  std::string boneName;

 protected:
  void Follow();
};

class BoneFollower final : public BoneFollowerOf<SkeletonAnimation> {
  OSTREL_CLASS(BoneFollower, Behaviour, "Stagehost")

 protected:
  void LateUpdate() override;
};

class BoneFollowerGraphic final : public BoneFollowerOf<SkeletonGraphic> {
  OSTREL_CLASS(BoneFollowerGraphic, Behaviour, "Stagehost")

 protected:
  void LateUpdate() override;
};

void RegisterSkeletonTypes();

}  // namespace ostrel::engine
