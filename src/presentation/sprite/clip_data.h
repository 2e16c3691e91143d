#pragma once

#include <string>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/assets/texture.h"

namespace ostrel::presentation::sprite {

/// Clamp runs forward, PingPong forward then back, Reverse backward.
enum class WrapMode { Clamp, PingPong, Reverse };
OSTREL_ENUM(WrapMode, "SuperAnimation2D", Clamp, PingPong, Reverse)

/// Which way a frame is mirrored; Disable leaves the target's rotation alone.
enum class FilpDirection { Disable = 0, None = 2, Horizontal = 4, Vertical = 8, Both = 12 };
OSTREL_ENUM(FilpDirection, "SuperAnimation2D", Disable, None, Horizontal, Vertical, Both)

inline bool Has(FilpDirection flip, FilpDirection bit) {
  return (static_cast<int>(flip) & static_cast<int>(bit)) != 0;
}

/// What a frame fires when it is shown.
struct AnimationClipEventData {
  OSTREL_STRUCT(AnimationClipEventData, "SuperAnimation2D")

  int Index = 0;
  std::string Name;
  std::string ParamString;
  Ref<StageObject> ParamUObject;
  Value ParamObject;
};

/// A frame-by-frame clip; its asset name is its name.
class ClipData : public DataAsset {
  OSTREL_CLASS(ClipData, DataAsset, "SuperAnimation2D")

 public:
  WrapMode WrapMode_ = WrapMode::Clamp;
  int FPS = 30;
  bool LoopMode = false;
  std::vector<AnimationClipEventData> Events;

  virtual int GetFrameCount() const { return 0; }
};

/// Frames that are sprites.
class SpriteClipData final : public ClipData {
  OSTREL_CLASS(SpriteClipData, ClipData, "SuperAnimation2D")

 public:
  std::vector<Ref<Sprite>> Frames;
  bool AdjustPivot = true;

  int GetFrameCount() const override { return static_cast<int>(Frames.size()); }
  /// None for an index outside the list.
  Sprite* FrameAt(int index) const;
};

/// Frames that are rectangles of one texture. `Tiling` is where a frame lies in the texture and
/// `Offset` its size, both in texture-relative units.
class UVClipData final : public ClipData {
  OSTREL_CLASS(UVClipData, ClipData, "SuperAnimation2D")

 public:
  struct UVData {
    OSTREL_STRUCT(UVData, "SuperAnimation2D.UVClipData")

    Vector2 Tiling;
    Vector2 Offset;
  };

  int PixelsPerUnit = 100;
  Ref<Texture2D> Texture;
  std::vector<UVData> Frames;

  int GetFrameCount() const override { return static_cast<int>(Frames.size()); }
  /// None for an index outside the list.
  const UVData* FrameAt(int index) const;
};

/// Clips that are added to an animation together.
class ClipPackage final : public DataAsset {
  OSTREL_CLASS(ClipPackage, DataAsset, "SuperAnimation2D")

 public:
  std::vector<Ref<ClipData>> clips;

  int GetCount() const { return static_cast<int>(clips.size()); }
  /// None outside the list.
  Ref<ClipData> At(int index) const;
  Ref<ClipData> GetClip(std::string_view name) const;
  void AddClip(const Ref<ClipData>& clip);
  void RemoveClip(const Ref<ClipData>& clip);
  /// An index outside the list is an Argument error.
  void RemoveAt(int index);
  void Clear() { clips.clear(); }
};

}  // namespace ostrel::presentation::sprite
