/*
 * Looks up frames and clips, edits a package's clip list and registers the clip types for
 * reflection. The index lookups answer null outside the list, so a syncer can ask for a frame
 * without checking the index first, while RemoveAt throws. Each Describe ties members to the names
 * they are registered under.
 */
#include "presentation/sprite/clip_data.h"

#include <algorithm>

#include "reflect/type_builder.h"

namespace ostrel::presentation::sprite {

// Null can also mean an entry that is itself empty. With no frames the count is 0 and no index
// passes.
Sprite* SpriteClipData::FrameAt(int index) const {
  return index >= 0 && index < GetFrameCount() ? Frames[index].Get() : nullptr;
}

// The pointer goes into the Frames vector, so it is good only until that list changes.
const UVClipData::UVData* UVClipData::FrameAt(int index) const {
  return index >= 0 && index < GetFrameCount() ? &Frames[index] : nullptr;
}

Ref<ClipData> ClipPackage::At(int index) const {
  return index >= 0 && index < GetCount() ? clips[index] : nullptr;
}

Ref<ClipData> ClipPackage::GetClip(std::string_view name) const {
  for (const Ref<ClipData>& clip : clips) {
    // Empty entries are passed over, and of two clips with the same name the first wins.
    if (clip && clip->GetName() == name) return clip;
  }
  return nullptr;
}

void ClipPackage::AddClip(const Ref<ClipData>& clip) {
  if (clip) clips.push_back(clip);
}

// Takes out the first match only: removing a from a, b, a leaves b, a.
void ClipPackage::RemoveClip(const Ref<ClipData>& clip) {
  const auto found = std::ranges::find(clips, clip);
  if (found != clips.end()) clips.erase(found);
}

void ClipPackage::RemoveAt(int index) {
  if (index < 0 || index >= GetCount()) Throw(ErrorKind::Argument, "index out of range");
  clips.erase(clips.begin() + index);
}

void AnimationClipEventData::Describe(TypeBuilder<AnimationClipEventData>& type) {
  type.Constructor<>()
      .Field("Index", &Self::Index)
      .Field("Name", &Self::Name)
      .Field("ParamString", &Self::ParamString)
      .Field("ParamUObject", &Self::ParamUObject)
      .Field("ParamObject", &Self::ParamObject);
}

// Registers no constructor, unlike the clip types derived from it. The member WrapMode_ goes by
// the name WrapMode.
void ClipData::Describe(TypeBuilder<ClipData>& type) {
  type.Field("WrapMode", &Self::WrapMode_)
      .Field("FPS", &Self::FPS)
      .Field("LoopMode", &Self::LoopMode)
      .Field("Events", &Self::Events)
      .Property("FrameCount", &Self::GetFrameCount);
}

void SpriteClipData::Describe(TypeBuilder<SpriteClipData>& type) {
  type.Constructor<>().Field("Frames", &Self::Frames).Field("AdjustPivot", &Self::AdjustPivot);
}

void UVClipData::UVData::Describe(TypeBuilder<UVData>& type) {
  type.Constructor<>().Field("Tiling", &Self::Tiling).Field("Offset", &Self::Offset);
}

void UVClipData::Describe(TypeBuilder<UVClipData>& type) {
  type.Constructor<>()
      .Field("PixelsPerUnit", &Self::PixelsPerUnit)
      .Field("Texture", &Self::Texture)
      .Field("Frames", &Self::Frames);
}

// Get is registered twice, once by index and once by name.
void ClipPackage::Describe(TypeBuilder<ClipPackage>& type) {
  type.Constructor<>()
      .Field("clips", &Self::clips)
      .Property("Count", &Self::GetCount)
      .Method("Get", &Self::At)
      .Method("Get", &Self::GetClip)
      .Method("GetClip", &Self::GetClip)
      .Method("AddClip", &Self::AddClip)
      .Method("RemoveClip", &Self::RemoveClip)
      .Method("RemoveAt", &Self::RemoveAt)
      .Method("Clear", &Self::Clear);
}

}  // namespace ostrel::presentation::sprite
