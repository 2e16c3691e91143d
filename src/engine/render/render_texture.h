#pragma once

#include "engine/assets/texture.h"

namespace ostrel::engine {

/// A byte or a half float for each of the four channels.
enum class RenderTextureFormat { Default, ARGBHalf };
OSTREL_ENUM(RenderTextureFormat, "Stagehost", Default, ARGBHalf)

/// A texture on the graphics device that can be drawn into. It takes no memory until it is used,
/// and starts as transparent black.
class RenderTexture final : public Texture {
  OSTREL_CLASS(RenderTexture, Texture, "Stagehost")

 public:
  /// A side outside 1..8192 is an Argument error. Any `depth` above 0 gives it a depth buffer.
  RenderTexture(int width, int height, int depth = 0,
                RenderTextureFormat format = RenderTextureFormat::Default);

  ~RenderTexture() override;

  /// One from the pool, with the default sampling and any picture in it.
  static Ref<RenderTexture> GetTemporary(int width, int height, int depth = 0,
                                         RenderTextureFormat format = RenderTextureFormat::Default);
  /// Gives it back; the pool frees what has lain unused for some frames. None, or one that is not
  /// out on loan, is ignored.
  static void ReleaseTemporary(const Ref<RenderTexture>& texture);
  /// How many have been taken and neither given back nor dropped.
  static int GetTemporariesInUse();

  int GetWidth() const override { return width_; }
  int GetHeight() const override { return height_; }
  int GetDepth() const { return depth_; }
  RenderTextureFormat GetFormat() const { return format_; }

  /// Whether it has its memory on the device.
  bool IsCreated() const { return !deviceCopy.IsEmpty(); }
  /// Frees that memory; the next use makes it anew.
  void Release() { deviceCopy.Reset(); }

  Ref<Texture2D> ReadPixels();

 private:
  int width_;
  int height_;
  int depth_;
  RenderTextureFormat format_;
  bool isOnLoan_ = false;
};

}  // namespace ostrel::engine
