/*
 * PNG and JPEG data is decoded into RGBA pixels, which can be sampled, changed and written as PNG.
 * The pixels have one layout throughout: rows from the bottom up, without gaps, at index y * width
 * + x, and the codecs flip the rows on the way in and out. PixelImage carries the bare pixels, and
 * Texture2D takes them over as an object; both use the same sampler and encoder. Sprites keep a
 * rectangle in a texture and derive their UVs from it.
 */
#include "engine/assets/texture.h"

#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>

#include "base/scope_exit.h"
#include "base/text.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

constexpr int64_t kLongestSide = 16384;

// `fault` lets a bad file and a bad argument raise different errors. `mostPixels` can lower the
// general limit but not raise it.
size_t CheckedArea(int64_t width, int64_t height, ErrorKind fault,
                   int64_t mostPixels = PixelImage::kMostPixels) {
  // The sides are tested before they are multiplied, so the product is at most 16384 * 16384 =
  // 268,435,456 and cannot overflow.
  if (std::min(width, height) < 1 || std::max(width, height) > kLongestSide ||
      width * height > std::min(mostPixels, PixelImage::kMostPixels)) {
    Throw(fault, fmt::format("a picture cannot have {} x {} pixels", width, height));
  }
  return static_cast<size_t>(width * height);
}

// The size comes from the file's header and is checked before the memory is taken, so a small file
// that claims a huge picture is refused early.
PixelImage NewForDecoding(int64_t width, int64_t height, int64_t mostPixels) {
  const size_t area = CheckedArea(width, height, ErrorKind::InvalidData, mostPixels);
  return PixelImage{.width = static_cast<int>(width),
                    .height = static_cast<int>(height),
                    .pixels = std::vector<Color32>(area, Color32{0, 0, 0, 0})};
}

/// Negative, since a file's first row is the top one.
png_int_32 RowStride(const png_image& image) { return -static_cast<png_int_32>(image.width * 4); }

PixelImage DecodePng(std::string_view file, int64_t mostPixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // The guard also frees libpng's state when NewForDecoding throws.
  const ScopeExit close([&] { png_image_free(&image); });
  if (png_image_begin_read_from_memory(&image, file.data(), file.size())) {
    PixelImage picture = NewForDecoding(image.width, image.height, mostPixels);
    // The format is set between the two calls, since the first fills in the file's own format and
    // the second converts to the one that stands here.
    image.format = PNG_FORMAT_RGBA;
    // Without this, 16-bit samples would count as linear and come out brighter.
    image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    if (png_image_finish_read(&image, nullptr, picture.pixels.data(), RowStride(image), nullptr)) {
      return picture;
    }
  }
  // A failure of either step ends here, and libpng has left its text in the image.
  Throw(ErrorKind::InvalidData, fmt::format("bad PNG picture: {}", image.message));
}

// Only the header is read and no limit applies, so this can report a size that decoding would
// refuse.
std::pair<int, int> PngSize(std::string_view file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  const ScopeExit close([&] { png_image_free(&image); });
  if (png_image_begin_read_from_memory(&image, file.data(), file.size())) {
    // PNG allows sides up to 2^31 - 1.
    return {static_cast<int>(image.width), static_cast<int>(image.height)};
  }
  Throw(ErrorKind::InvalidData, fmt::format("bad PNG picture: {}", image.message));
}

std::pair<int, int> JpegSize(std::string_view file) {
  const tjhandle decoder = tjInitDecompress();
  const ScopeExit close([decoder] { tjDestroy(decoder); });
  const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
  int width = 0, height = 0, sampling = 0, space = 0;
  if (tjDecompressHeader3(decoder, bytes, file.size(), &width, &height, &sampling, &space) == 0) {
    return {width, height};
  }
  // The text belongs to the decoder, so it is copied into the message before the guard destroys
  // the decoder.
  Throw(ErrorKind::InvalidData, fmt::format("bad JPEG picture: {}", tjGetErrorStr2(decoder)));
}

PixelImage DecodeJpeg(std::string_view file, int64_t mostPixels) {
  const tjhandle decoder = tjInitDecompress();
  const ScopeExit close([decoder] { tjDestroy(decoder); });
  const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
  int width = 0, height = 0, sampling = 0, space = 0;
  if (tjDecompressHeader3(decoder, bytes, file.size(), &width, &height, &sampling, &space) == 0) {
    PixelImage picture = NewForDecoding(width, height, mostPixels);
    auto* pixels = reinterpret_cast<unsigned char*>(picture.pixels.data());
    // A pitch of 0 means rows without gaps. The flags give the bottom row first, as the negative
    // stride does for PNG, limit the scans of a progressive file, and make damaged data fail
    // instead of giving part of a picture.
    if (tjDecompress2(decoder, bytes, file.size(), pixels, width, 0, height, TJPF_RGBA,
                      TJFLAG_BOTTOMUP | TJFLAG_LIMITSCANS | TJFLAG_STOPONWARNING) == 0) {
      return picture;
    }
  }
  Throw(ErrorKind::InvalidData, fmt::format("bad JPEG picture: {}", tjGetErrorStr2(decoder)));
}

int64_t Wrap(int64_t coordinate, int64_t size, TextureWrapMode mode) {
  // The remainder keeps the sign in C++, so the size is added once: with size 4, -1 gives -1, then
  // 3, and 5 gives 1. In the other modes -1 becomes 0 and 5 becomes 3.
  if (mode == TextureWrapMode::Repeat) return (coordinate % size + size) % size;
  return std::clamp<int64_t>(coordinate, 0, size - 1);
}

// The two rows around the point are each blended along x, and the results along y. With width 4, u
// = 0.5 gives x = 1.5, so columns 1 and 2 count half each. At u = 0, x is -0.5 and columns -1 and
// 0 are blended, where Wrap turns -1 into 3 or 0, depending on the mode.
Color SampleBilinear(std::span<const Color32> pixels, int64_t width, int64_t height,
                     TextureWrapMode mode, float u, float v) {
  const auto at = [&](int64_t x, int64_t y) {
    return pixels[static_cast<size_t>(Wrap(y, height, mode) * width + Wrap(x, width, mode))]
        .ToColor();
  };
  // Pixel centres lie at the halves.
  const double x = double{u} * width - 0.5;
  const double y = double{v} * height - 0.5;
  // The floor matters below zero: -0.5 has to give column -1, while cutting off the fraction would
  // give 0.
  const int64_t left = Truncate<int>(std::floor(x));
  const int64_t bottom = Truncate<int>(std::floor(y));
  const auto row = [&](int64_t y) {
    return Color::LerpUnclamped(at(left, y), at(left + 1, y),
                                static_cast<float>(x - std::floor(x)));
  };
  return Color::LerpUnclamped(row(bottom), row(bottom + 1), static_cast<float>(y - std::floor(y)));
}

std::string EncodePng(std::span<const Color32> pixels, int width, int height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  // This is an upper bound for the file. The write replaces it with the real length, to which the
  // string is then cut.
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
  std::string file(size, '\0');
  if (!png_image_write_to_memory(&image, file.data(), &size, 0, pixels.data(), RowStride(image),
                                 nullptr)) {
    Throw(ErrorKind::InvalidOperation, fmt::format("cannot write a PNG: {}", image.message));
  }
  file.resize(size);
  file.shrink_to_fit();
  return file;
}

Vector4 UvOf(const Sprite& sprite, Vector4 inset) {
  // Without a texture there is no size to divide by.
  if (!sprite.texture) return {};
  const auto width = static_cast<float>(sprite.texture->GetWidth());
  const auto height = static_cast<float>(sprite.texture->GetHeight());
  const Rect& rect = sprite.rect;
  return {(rect.x + inset.x) / width, (rect.y + inset.y) / height, (rect.XMax() - inset.z) / width,
          (rect.YMax() - inset.w) / height};
}

}  // namespace

void Texture::Describe(TypeBuilder<Texture>& type) {
  type.Property("width", &Texture::GetWidth)
      .Property("height", &Texture::GetHeight)
      .Field("filterMode", &Texture::filterMode)
      .Field("wrapMode", &Texture::wrapMode)
      .Field("useMipMap", &Texture::useMipMap);
}

Texture2D::Texture2D(int width, int height)
    : width_(width),
      height_(height),
      pixels_(CheckedArea(width, height, ErrorKind::Argument), Color32{0, 0, 0, 0}) {}

Texture2D::Texture2D(PixelImage picture)
    : width_(picture.width), height_(picture.height), pixels_(std::move(picture.pixels)) {
  // The call is there for its error alone. It comes before the comparison, where a negative side
  // would turn into a huge size_t.
  CheckedArea(width_, height_, ErrorKind::Argument);
  if (pixels_.size() != static_cast<size_t>(width_) * static_cast<size_t>(height_)) {
    Throw(ErrorKind::Argument, "a picture's pixels do not fill its sides");
  }
}

Ref<Texture2D> Texture2D::Decode(std::string_view file) {
  return New<Texture2D>(PixelImage::Decode(file));
}

PixelImage PixelImage::Decode(std::string_view file, int64_t mostPixels) {
  // The first bytes choose the decoder, so a wrong file extension does no harm.
  if (file.starts_with("\x89PNG")) return DecodePng(file, mostPixels);
  if (file.starts_with("\xFF\xD8")) return DecodeJpeg(file, mostPixels);
  Throw(ErrorKind::InvalidData, "not a PNG or a JPEG picture");
}

std::pair<int, int> PixelImage::SizeOf(std::string_view file) {
  if (file.starts_with("\x89PNG")) return PngSize(file);
  if (file.starts_with("\xFF\xD8")) return JpegSize(file);
  Throw(ErrorKind::InvalidData, "not a PNG or a JPEG picture");
}

PixelImage PixelImage::Blank(int width, int height) {
  const size_t area = CheckedArea(width, height, ErrorKind::Argument);
  return PixelImage{
      .width = width, .height = height, .pixels = std::vector<Color32>(area, Color32{0, 0, 0, 0})};
}

Color PixelImage::GetPixelBilinear(float u, float v, TextureWrapMode wrap) const {
  return SampleBilinear(pixels, width, height, wrap, u, v);
}

std::string PixelImage::EncodeToPNG() const { return EncodePng(pixels, width, height); }

const Ref<Texture2D>& Texture2D::White() {
  static Ref<Texture2D>& white = *new Ref<Texture2D>;
  // The texture is made on first use and then shared by all callers, so a change to its pixel
  // shows everywhere.
  if (!white) {
    white = New<Texture2D>(1, 1);
    white->SetName("White");
    white->SetPixel(0, 0, Color::White());
  }
  return white;
}

// Wrapping brings each coordinate into range, for writing as well as for reading: with Repeat and
// width 4, SetPixel(-1, 0) changes column 3.
size_t Texture2D::IndexOf(int64_t x, int64_t y) const {
  return static_cast<size_t>(Wrap(y, height_, wrapMode) * width_ + Wrap(x, width_, wrapMode));
}

Color Texture2D::GetPixel(int x, int y) const { return pixels_[IndexOf(x, y)].ToColor(); }

Color Texture2D::GetPixelBilinear(float u, float v) const {
  return SampleBilinear(pixels_, width_, height_, wrapMode, u, v);
}

void Texture2D::SetPixel(int x, int y, Color color) { pixels_[IndexOf(x, y)] = Color32::Of(color); }

std::string Texture2D::EncodeToPNG() const { return EncodePng(pixels_, width_, height_); }

void Texture2D::Teardown() {
  Texture::Teardown();
  // One transparent pixel remains instead of none, so the sides never become zero and Wrap still
  // works for a holder that reads the texture later. Assigning a new vector lets go of the old
  // pixels' memory.
  width_ = height_ = 1;
  pixels_ = std::vector<Color32>(1, Color32{0, 0, 0, 0});
}

void Texture2D::Describe(TypeBuilder<Texture2D>& type) {
  type.Constructor<int, int>()
      .StaticProperty("white", &Texture2D::White)
      .StaticMethod("Decode", &Texture2D::Decode)
      .Method("GetPixel", &Texture2D::GetPixel)
      .Method("GetPixelBilinear", &Texture2D::GetPixelBilinear)
      .Method("SetPixel", &Texture2D::SetPixel)
      .Method("Apply", &Texture2D::Apply)
      .Method("EncodeToPNG", &Texture2D::EncodeToPNG);
}

Ref<Sprite> Sprite::Create(Ref<Texture2D> texture, Rect rect, Vector2 pivot, float pixelsPerUnit) {
  Ref<Sprite> sprite = New<Sprite>();
  sprite->texture = std::move(texture);
  sprite->rect = rect;
  sprite->pivot = pivot;
  sprite->pixelsPerUnit = pixelsPerUnit;
  return sprite;
}

Vector4 Sprite::GetOuterUV() const { return UvOf(*this, {}); }
// The border's four parts count as left, bottom, right and top, in pixels of the texture.
Vector4 Sprite::GetInnerUV() const { return UvOf(*this, border); }

void Sprite::Describe(TypeBuilder<Sprite>& type) {
  // The defaults belong to the last two parameters, the pivot and pixelsPerUnit. Of the fields,
  // just the border can be set after creation.
  type.StaticMethod("Create", &Sprite::Create)
      .Defaults(Vector2{0.5f, 0.5f}, 100.0f)
      .Field("texture", &Sprite::texture)
      .ReadOnly()
      .Field("rect", &Sprite::rect)
      .ReadOnly()
      .Field("pivot", &Sprite::pivot)
      .ReadOnly()
      .Field("pixelsPerUnit", &Sprite::pixelsPerUnit)
      .ReadOnly()
      .Field("border", &Sprite::border);
}

}  // namespace ostrel::engine
