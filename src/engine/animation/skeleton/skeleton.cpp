/*
 * Poses a two-dimensional skeleton and turns it into mesh rectangles. SkeletonData is checked once
 * after loading, and each Skeleton poses its own copy of the bones and slots. An animation state
 * advances the time, applies the clip's curves to that copy and then rebuilds the bone matrices,
 * which AddPictures uses to place the sprites. Changes to bones show only after
 * UpdateWorldTransform.
 */
#include "engine/animation/skeleton/skeleton.h"

#include <algorithm>

#include "engine/math/scalar.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

// Returns the first item of that name, or null. The pointer lasts only as long as the vector is
// not resized.
template <class Items>
auto* Named(Items& items, std::string_view name) {
  const auto found = std::ranges::find(items, name, &Items::value_type::name);
  return found == items.end() ? nullptr : &*found;
}

/// The number that the curve writes; null when there is none.
float* TargetOf(const SkeletonCurve& curve, std::vector<SkeletonBone>& bones,
                std::vector<SkeletonSlot>& slots) {
  // "picture" and "alpha" belong to slots, and every other property is looked for on a bone.
  // OnAfterLoad uses the null result to refuse a curve, Apply to skip it.
  const std::string& property = curve.property;
  if (property == "picture" || property == "alpha") {
    SkeletonSlot* slot = Named(slots, curve.target);
    return !slot ? nullptr : property == "alpha" ? &slot->alpha : &slot->picture;
  }
  SkeletonBone* bone = Named(bones, curve.target);
  if (!bone) return nullptr;
  if (property == "x") return &bone->x;
  if (property == "y") return &bone->y;
  if (property == "rotation") return &bone->rotation;
  if (property == "scaleX") return &bone->scaleX;
  return property == "scaleY" ? &bone->scaleY : nullptr;
}

void Require(bool holds, const std::string& fault) {
  if (!holds) Throw(ErrorKind::Format, fault);
}

}  // namespace

void SkeletonBone::Describe(TypeBuilder<SkeletonBone>& type) {
  type.Field("name", &Self::name)
      .Field("parent", &Self::parent)
      .Field("x", &Self::x)
      .Field("y", &Self::y)
      .Field("rotation", &Self::rotation)
      .Field("scaleX", &Self::scaleX)
      .Field("scaleY", &Self::scaleY);
}

void SkeletonSlot::Describe(TypeBuilder<SkeletonSlot>& type) {
  type.Field("name", &Self::name)
      .Field("bone", &Self::bone)
      .Field("pictures", &Self::pictures)
      .Field("picture", &Self::picture)
      .Field("alpha", &Self::alpha);
}

void SkeletonCurve::Describe(TypeBuilder<SkeletonCurve>& type) {
  type.Field("target", &Self::target)
      .Field("property", &Self::property)
      .Field("curve", &Self::curve);
}

float SkeletonClip::GetLength() const {
  float length = 0;
  for (const SkeletonCurve& each : curves) {
    if (!each.curve.keys.empty()) length = std::max(length, each.curve.keys.back().time);
  }
  return length;
}

void SkeletonClip::Describe(TypeBuilder<SkeletonClip>& type) {
  type.Field("name", &Self::name).Field("curves", &Self::curves);
}

// Throws a format error on the first broken rule, so that posing can rely on names, order and
// targets.
void SkeletonData::OnAfterLoad() {
  for (const SkeletonBone& bone : bones) {
    const SkeletonBone* parent = Named(bones, bone.parent);
    Require(!bone.name.empty(), "a bone needs a name");
    // Both pointers lie in the same vector, so the comparison is one of positions. It rules out
    // cycles and a bone that is its own parent, and lets UpdateWorldTransform work in a single
    // pass.
    Require(bone.parent.empty() || (parent && parent < &bone),
            "the parent of the bone \"" + bone.name + "\" must come before it");
  }
  for (const SkeletonSlot& slot : slots) {
    Require(Named(bones, slot.bone), "there is no bone \"" + slot.bone + "\"");
    for (const Ref<Sprite>& picture : slot.pictures) {
      // An empty picture is allowed, and AddPictures draws nothing for it.
      if (!picture) continue;
      // Unless a texture is already set, the first picture found decides it and the rest must
      // match, since AddPictures puts them all into one mesh.
      if (!texture) texture = picture->texture;
      Require(texture == picture->texture, "the pictures of a skeleton must share one texture");
    }
  }
  for (const SkeletonClip& clip : animations) {
    for (const SkeletonCurve& curve : clip.curves) {
      Require(TargetOf(curve, bones, slots),
              "\"" + curve.target + "\" has no \"" + curve.property + "\" to animate");
    }
  }
}

void SkeletonData::Describe(TypeBuilder<SkeletonData>& type) {
  // Poses rely on these staying as they were checked.
  type.Field("bones", &Self::bones).Hidden();
  type.Field("slots", &Self::slots).Hidden();
  type.Field("animations", &Self::animations).Hidden();
  type.Field("pixelsPerUnit", &Self::pixelsPerUnit);
}

// The data must not be null. The matrices take their size from the copied bones, so bones_ has to
// be declared before matrices_.
Skeleton::Skeleton(const Ref<SkeletonData>& data)
    : data(data), bones_(data->bones), slots_(data->slots), matrices_(bones_.size()) {
  UpdateWorldTransform();
}

// Curves overwrite values and do not add to them. Whatever the clip has no curve for keeps its
// last value.
void Skeleton::Apply(const SkeletonClip& clip, float time) {
  for (const SkeletonCurve& each : clip.curves) {
    if (float* target = TargetOf(each, bones_, slots_)) *target = each.curve.Evaluate(time);
  }
}

void Skeleton::UpdateWorldTransform() {
  const Matrix4x4 root = Matrix4x4::TRS({}, {}, {ScaleX, ScaleY, 1});
  // A parent comes before its children, so its matrix has already been renewed when a child reads
  // it. A bone without a parent hangs from the root, which carries the scale of the whole
  // skeleton.
  for (size_t i = 0; i < bones_.size(); ++i) {
    const SkeletonBone& bone = bones_[i];
    const Matrix4x4* parent = FindBoneMatrix(bone.parent);
    matrices_[i] = (parent ? *parent : root) *
                   Matrix4x4::TRS({bone.x, bone.y, 0}, Quaternion::Euler({0, 0, bone.rotation}),
                                  {bone.scaleX, bone.scaleY, 1});
  }
}

const Matrix4x4* Skeleton::FindBoneMatrix(std::string_view name) const {
  const SkeletonBone* bone = Named(bones_, name);
  // A bone and its matrix share an index, so the bone's offset in its vector finds the matrix.
  return bone ? &matrices_[bone - bones_.data()] : nullptr;
}

void Skeleton::AddPictures(MeshBuilder& mesh, Color color, float unitsPerPixel) const {
  for (const SkeletonSlot& slot : slots_) {
    // The curve value is cut down to an index, so 1.9 shows picture 1. A negative value becomes a
    // huge unsigned one, fails the size check below and hides the slot.
    const auto index = static_cast<size_t>(scalar::FloorToInt(slot.picture));
    const Matrix4x4* bone = FindBoneMatrix(slot.bone);
    if (!bone || index >= slot.pictures.size() || !slot.pictures[index]) continue;
    const Sprite& sprite = *slot.pictures[index];
    // Puts the sprite's pivot on the bone's origin: a rectangle of 100 by 40 with its pivot at
    // 0.5, 0.5 starts at -50, -20.
    const Vector2 corner = -(sprite.rect.Size() * sprite.pivot);
    mesh.AddRect({corner.x, corner.y, sprite.rect.width, sprite.rect.height},
                 Color32::Of(color.WithAlpha(color.a * slot.alpha)), sprite.GetOuterUV());
    // The last four vertices are those of the rectangle just added; earlier ones have already been
    // moved. The bone works in pixels, so the scaling to units comes last.
    for (UIVertex& vertex : mesh.Vertices().last(4)) {
      vertex.position = bone->MultiplyPoint3x4(vertex.position) * unitsPerPixel;
    }
  }
}

void Skeleton::Describe(TypeBuilder<Skeleton>& type) {
  type.Field("ScaleX", &Self::ScaleX)
      .Field("ScaleY", &Self::ScaleY)
      .Method("SetSlotsToSetupPose", &Self::SetSlotsToSetupPose);
}

// Both checks come before any change, so a refused call leaves the current animation running. The
// new pose reaches the matrices at the next Update.
void SkeletonAnimationState::SetAnimation(int track, std::string_view name, bool loop) {
  if (track != 0) Throw(ErrorKind::Argument, "a skeleton has only track 0");
  const SkeletonClip* clip = Named(skeleton->data->animations, name);
  if (!clip) Throw(ErrorKind::Argument, "there is no animation \"" + std::string(name) + "\"");
  // This points into the shared data, so its animations must not be resized while the clip is in
  // use.
  clip_ = clip;
  loop_ = loop;
  time_ = 0;
  skeleton->SetBonesToSetupPose();
}

void SkeletonAnimationState::Update(float seconds) {
  if (clip_) {
    const float length = clip_->GetLength();
    time_ += seconds;
    // With a length of 2, a step from 1.9 by 0.3 wraps to 0.2 when looping; otherwise the time
    // stays at 2 and the last pose is written again at each update.
    time_ = loop_ && length > 0 ? scalar::Repeat(time_, length) : std::min(time_, length);
    skeleton->Apply(*clip_, time_);
  }
  // Done without a clip too, so that a changed ScaleX or ScaleY still takes effect.
  skeleton->UpdateWorldTransform();
}

void SkeletonAnimationState::Describe(TypeBuilder<SkeletonAnimationState>& type) {
  type.Property("animationName", &Self::GetAnimationName)
      .Method("SetAnimation", &Self::SetAnimation);
}

}  // namespace ostrel::engine
