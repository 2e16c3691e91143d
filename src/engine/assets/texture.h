#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math/color.h"
#include "engine/scene/stage_object.h"

namespace ostrel::engine {

enum class FilterMode { Point, Bilinear, Trilinear };
OSTREL_ENUM(FilterMode, "Stagehost", Point, Bilinear, Trilinear)

enum class TextureWrapMode { Repeat, Clamp };
OSTREL_ENUM(TextureWrapMode, "Stagehost", Repeat, Clamp)

/// Pixels outside the scene, which any thread may make and read: what a worker decodes.
struct PixelImage {
  int width = 0;
  int height = 0;
  /// Row by row, from the bottom.
  std::vector<Color32> pixels;

  /// The most pixels of any picture.
  static constexpr int64_t kMostPixels = int64_t{1} << 26;

  /// From a PNG or a JPEG file; anything else is an InvalidData error. So is a picture of more
  /// than `mostPixels` pixels, or with a side over 16384, which its header shows before anything
  /// is allocated for it.
  static PixelImage Decode(std::string_view file, int64_t mostPixels = kMostPixels);
  /// The width and the height that a PNG or a JPEG file's header gives, read without decoding
  /// it; Decode's InvalidData errors for anything else.
  static std::pair<int, int> SizeOf(std::string_view file);

  /// Transparent black. A side outside 1..16384, or more than 2^26 pixels, is an Argument error.
  static PixelImage Blank(int width, int height);

  Color GetPixelBilinear(float u, float v, TextureWrapMode wrap = TextureWrapMode::Clamp) const;
  std::string EncodeToPNG() const;
};

/// A picture that can be drawn with. Row 0 and v = 0 are at the bottom.
class Texture : public StageObject {
  OSTREL_CLASS(Texture, StageObject, "Stagehost")

 public:
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;

  FilterMode filterMode = FilterMode::Bilinear;
  TextureWrapMode wrapMode = TextureWrapMode::Clamp;
  bool useMipMap = false;

  /// The renderer's copy, which goes when the texture does.
  Ref<Object> deviceCopy;

 protected:
  void Teardown() override { deviceCopy.Reset(); }
};

/// A texture whose pixels are in memory.
class Texture2D final : public Texture {
  OSTREL_CLASS(Texture2D, Texture, "Stagehost")

 public:
  /// Transparent black. A side outside 1..16384, or more than 2^26 pixels, is an Argument error.
  Texture2D(int width, int height);
  /// Takes the pixels over.
  explicit Texture2D(PixelImage picture);

  /// From a PNG or a JPEG file; anything else is an InvalidData error.
  static Ref<Texture2D> Decode(std::string_view file);
  static const Ref<Texture2D>& White();

  int GetWidth() const override { return width_; }
  int GetHeight() const override { return height_; }

  /// Coordinates outside it wrap or clamp, as the wrap mode says.
  Color GetPixel(int x, int y) const;
  Color GetPixelBilinear(float u, float v) const;
  void SetPixel(int x, int y, Color color);

  /// Row by row, from the bottom. A destroyed texture is down to one pixel.
  std::span<const Color32> Pixels() const { return pixels_; }
  std::span<Color32> EditPixels() { return pixels_; }
  /// Makes the changes so far show.
  void Apply() { ++revision_; }
  /// Counts the calls of Apply.
  uint32_t Revision() const { return revision_; }

  std::string EncodeToPNG() const;

 protected:
  void Teardown() override;

 private:
  size_t IndexOf(int64_t x, int64_t y) const;

  int width_;
  int height_;
  std::vector<Color32> pixels_;
  uint32_t revision_ = 0;
};

/// A rectangle of a texture.
class Sprite final : public StageObject {
  OSTREL_CLASS(Sprite, StageObject, "Stagehost")

 public:
  static Ref<Sprite> Create(Ref<Texture2D> texture, Rect rect, Vector2 pivot = {0.5f, 0.5f},
                            float pixelsPerUnit = 100);

  Ref<Texture2D> texture;
  /// In pixels.
  Rect rect;
  /// From 0 to 1 across the rectangle.
  Vector2 pivot{0.5f, 0.5f};
  float pixelsPerUnit = 100;
  /// Left, bottom, right and top, in pixels: what a sliced picture does not stretch.
  Vector4 border;

  /// As (left, bottom, right, top); the inner one lies inside the border.
  Vector4 GetOuterUV() const;
  Vector4 GetInnerUV() const;
};

}  // namespace ostrel::engine
