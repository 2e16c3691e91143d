#pragma once

#include <string>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/assets/texture.h"
#include "engine/canvas/mesh_builder.h"
#include "engine/math/curve.h"
#include "engine/math/rotation.h"

// A flat skeleton: bones, slots that show pictures on them, and keyed animations. It is measured in
// the pixels of its pictures.
namespace ostrel::engine {

struct SkeletonBone {
  OSTREL_STRUCT(SkeletonBone, "Stagehost")

  std::string name;
  /// An earlier bone; empty for a root.
  std::string parent;
  float x = 0;
  float y = 0;
  float rotation = 0;
  float scaleX = 1;
  float scaleY = 1;
};

struct SkeletonSlot {
  OSTREL_STRUCT(SkeletonSlot, "Stagehost")

  std::string name;
  std::string bone;
  /// Each is drawn with its pivot on the bone.
  std::vector<Ref<Sprite>> pictures;
  /// The index of the one that shows; none shows for an index out of range.
  float picture = 0;
  float alpha = 1;
};

struct SkeletonCurve {
  OSTREL_STRUCT(SkeletonCurve, "Stagehost")

  /// The bone, or the slot, that has the property.
  std::string target;
  std::string property;
  KeyedCurve curve;
};

struct SkeletonClip {
  OSTREL_STRUCT(SkeletonClip, "Stagehost")

  std::string name;
  std::vector<SkeletonCurve> curves;

  /// The time of its last key.
  float GetLength() const;
};

/// The setup pose and the animations. A name in it that leads nowhere is a Format error at the
/// load, and so are pictures from more than one texture.
class SkeletonData final : public DataAsset, public IAfterLoad {
  OSTREL_CLASS(SkeletonData, DataAsset, "Stagehost")

 public:
  std::vector<SkeletonBone> bones;
  /// In drawing order.
  std::vector<SkeletonSlot> slots;
  std::vector<SkeletonClip> animations;
  /// In a scene; on a canvas a pixel is a unit.
  float pixelsPerUnit = 100;
  Ref<Texture2D> texture;

  void OnAfterLoad() override;
};

/// One pose of a SkeletonData.
class Skeleton final : public Object {
  OSTREL_CLASS(Skeleton, Object, "Stagehost")

 public:
  explicit Skeleton(const Ref<SkeletonData>& data);

  const Ref<SkeletonData> data;
  float ScaleX = 1;
  float ScaleY = 1;

  void SetBonesToSetupPose() { bones_ = data->bones; }
  void SetSlotsToSetupPose() { slots_ = data->slots; }
  void Apply(const SkeletonClip& clip, float time);
  /// Works out where the bones are, for the two functions below.
  void UpdateWorldTransform();

  /// From the bone's space to the skeleton's; null without such a bone.
  const Matrix4x4* FindBoneMatrix(std::string_view bone) const;
  void AddPictures(MeshBuilder& mesh, Color color, float unitsPerPixel) const;

 private:
  std::vector<SkeletonBone> bones_;
  std::vector<SkeletonSlot> slots_;
  std::vector<Matrix4x4> matrices_;
};

/// Plays one animation at a time on a skeleton.
class SkeletonAnimationState final : public Object {
  OSTREL_CLASS(SkeletonAnimationState, Object, "Stagehost")

 public:
  explicit SkeletonAnimationState(Ref<Skeleton> posed) : skeleton(std::move(posed)) {}

  const Ref<Skeleton> skeleton;

  /// Starts it over. An unknown name, or a track other than 0, is an Argument error.
  void SetAnimation(int track, std::string_view name, bool loop);
  std::string GetAnimationName() const { return clip_ ? clip_->name : std::string(); }
  /// Moves the time on and poses the skeleton. An animation that does not loop holds its end.
  void Update(float seconds);

 private:
  const SkeletonClip* clip_ = nullptr;
  float time_ = 0;
  bool loop_ = false;
};

}  // namespace ostrel::engine
