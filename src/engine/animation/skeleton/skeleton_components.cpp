/*
 * Gives a scene renderer and a canvas graphic one shared way to own, animate and draw a skeleton,
 * and lets other nodes follow its bones. Setting the data drops the animation state, and the next
 * request for the state or the skeleton builds both again. Update advances the pose, drawing turns
 * it into a mesh, and the followers read the bone matrices in LateUpdate.
 */
#include "engine/animation/skeleton/skeleton_components.h"

#include "engine/math/scalar.h"
#include "engine/render/material.h"
#include "engine/scene/game_time.h"
#include "reflect/registry.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

// SkeletonHolder is not a reflected type, so its members are described on each component. Reading
// Skeleton or AnimationState builds the state if there is none.
template <class T>
void DescribeHolder(TypeBuilder<T>& type) {
  type.Property(
          "skeletonData", [](T& self) { return self.GetSkeletonData(); },
          [](T& self, const Ref<SkeletonData>& data) { self.SetSkeletonData(data); })
      .Stored()
      .Field("startingAnimation", &T::startingAnimation)
      .Field("startingLoop", &T::startingLoop)
      .Property("Skeleton", [](T& self) { return self.GetSkeleton(); })
      .Property("AnimationState", [](T& self) { return self.GetAnimationState(); });
}

template <class T>
void DescribeFollower(TypeBuilder<T>& type) {
  type.Field("skeleton", &T::skeleton).Field("boneName", &T::boneName);
}

}  // namespace

// There is no test for equal data, so setting the same data again restarts as well. Animate no
// longer advances an old state that a caller still holds.
void SkeletonHolder::SetSkeletonData(const Ref<SkeletonData>& data) {
  data_ = data;
  state_.Reset();
}

Ref<SkeletonAnimationState> SkeletonHolder::GetAnimationState() {
  if (!state_ && data_) {
    state_ = New<SkeletonAnimationState>(New<Skeleton>(data_));
    // The state is stored before its animation starts, so an unknown starting name raises its
    // error once, and later calls return the state without an animation.
    if (!startingAnimation.empty()) state_->SetAnimation(0, startingAnimation, startingLoop);
  }
  return state_;
}

Ref<Skeleton> SkeletonHolder::GetSkeleton() {
  const Ref<SkeletonAnimationState> state = GetAnimationState();
  return state ? state->skeleton : nullptr;
}

void SkeletonHolder::Animate() {
  if (const Ref<SkeletonAnimationState> state = GetAnimationState()) {
    state->Update(Time::DeltaTime());
  }
}

void SkeletonAnimation::Submit(DrawList& list) {
  const Ref<Skeleton> skeleton = GetSkeleton();
  // Past this test the data is not null, which GetUnitsPerPixel relies on.
  if (!skeleton || !skeleton->data->texture) return;
  mesh_.Clear();
  skeleton->AddPictures(mesh_, Color::White(), GetUnitsPerPixel());
  geometry_->vertices.assign(mesh_.Vertices().begin(), mesh_.Vertices().end());
  geometry_->indices.assign(mesh_.Indices().begin(), mesh_.Indices().end());
  geometry_->MarkChanged();
  Draw(list, {.geometry = geometry_.Get(),
              .localToWorld = GetTransform()->GetLocalToWorldMatrix(),
              .texture = skeleton->data->texture.Get()});
}

Ref<Material> SkeletonAnimation::GetDefaultMaterial() const {
  return Material::BuiltIn("Sprites/Default");
}

void SkeletonAnimation::Describe(TypeBuilder<SkeletonAnimation>& type) { DescribeHolder(type); }

Ref<Texture> SkeletonGraphic::GetMainTexture() const {
  return GetSkeletonData() ? GetSkeletonData()->texture : nullptr;
}

void SkeletonGraphic::Update() {
  Animate();
  // The material depends on the data's texture and is renewed only when the data changes, whereas
  // the vertices follow the pose at every Update.
  if (Change(shownData_, GetSkeletonData())) SetMaterialDirty();
  SetVerticesDirty();
}

void SkeletonGraphic::OnPopulateMesh(MeshBuilder& mesh) {
  if (const Ref<Skeleton> skeleton = GetSkeleton()) {
    skeleton->AddPictures(mesh, GetColor(), GetUnitsPerPixel());
  }
}

void SkeletonGraphic::Describe(TypeBuilder<SkeletonGraphic>& type) { DescribeHolder(type); }

template <class Holder>
void BoneFollowerOf<Holder>::Follow() {
  const Ref<Skeleton> posed = skeleton ? skeleton->GetSkeleton() : nullptr;
  const Matrix4x4* bone = posed ? posed->FindBoneMatrix(boneName) : nullptr;
  if (!bone) return;
  const Transform& origin = *skeleton->GetTransform();
  // The bone's origin in pixels, brought to the holder's units: at 100 pixels per unit, x = 250
  // becomes 2.5 in a scene and stays 250 on a canvas.
  const Vector3 place = bone->MultiplyPoint3x4({}) * skeleton->GetUnitsPerPixel();
  // The direction of the bone's x axis gives the turn: (0, 1) is 90 degrees. Scale is not carried
  // over, but a bone mirrored in x gives (-1, 0), thus 180 degrees.
  const Vector3 axis = bone->MultiplyVector(Vector3::Right());
  const float angle = std::atan2(axis.y, axis.x) * scalar::kRadToDeg;
  GetTransform()->SetRotation(origin.GetRotation() * Quaternion::Euler({0, 0, angle}));
  GetTransform()->SetPosition(origin.TransformPoint(place));
}

void BoneFollower::LateUpdate() { Follow(); }
void BoneFollower::Describe(TypeBuilder<BoneFollower>& type) { DescribeFollower(type); }

void BoneFollowerGraphic::LateUpdate() { Follow(); }
void BoneFollowerGraphic::Describe(TypeBuilder<BoneFollowerGraphic>& type) {
  DescribeFollower(type);
}

void RegisterSkeletonTypes() {
  Register<SkeletonData, Skeleton, SkeletonAnimationState>();
  Register<SkeletonAnimation, SkeletonGraphic, BoneFollower, BoneFollowerGraphic>();
}

}  // namespace ostrel::engine
