/*
 * Mirrors engine textures on the graphics device. Both entry points go through Of, which creates
 * the copy at first use, binds it, and then sends changed pixels or allocates storage to draw
 * into. Bind adds mipmaps and sampling, while Framebuffer marks the mipmaps as outdated because
 * the caller is about to draw. The methods after Of act on whatever texture is bound, so it must
 * stay bound until they finish. Remembered revisions and sampling values spare the device repeated
 * work.
 */
#include "engine/render/device_texture.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <vector>

#include "base/text.h"
#include "engine/render/graphics.h"
#include "engine/render/render_texture.h"
#include "engine/render/surface.h"

namespace ostrel::engine {
namespace {

constexpr float kAnisotropy = 8;

bool HasExtension(std::string_view name) {
  return Contains(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), name);
}

GLenum StorageFormat(RenderTextureFormat format) {
  // Asked once, at the first call, when a GL context must already be current. Without the
  // extension a half float target falls back to 8 bits a channel, which clamps values to 0..1.
  static const bool canDrawHalves =
      HasExtension("GL_EXT_color_buffer_float") || HasExtension("GL_EXT_color_buffer_half_float");
  return format == RenderTextureFormat::ARGBHalf && canDrawHalves ? GL_RGBA16F : GL_RGBA8;
}

bool WantsAnisotropy(const Texture& texture) {
  const AnisotropicFiltering setting = QualitySettings::GetAnisotropicFiltering();
  // Point filtering rules it out even when it is forced, as it would blur the hard texels.
  return texture.filterMode != FilterMode::Point &&
         (setting == AnisotropicFiltering::ForceEnable ||
          (setting == AnisotropicFiltering::Enable && texture.useMipMap));
}

/// Halves a level with a box filter; an odd last row or column is folded into its neighbour.
std::vector<Color32> HalfLevel(std::span<const Color32> pixels, int width, int height) {
  // Rounds down but never below 1: 5 by 3 becomes 2 by 1, and 8 by 1 becomes 4 by 1.
  const int halfWidth = std::max(width / 2, 1);
  const int halfHeight = std::max(height / 2, 1);
  std::vector<Color32> half(static_cast<size_t>(halfWidth) * halfHeight);
  for (int y = 0; y < halfHeight; ++y) {
    const int y0 = std::min(2 * y, height - 1);
    // The last row reaches to the end of the source. With a height of 5, row 0 averages rows 0 and
    // 1, and row 1 averages rows 2 to 4. A height of 1 reads its only row once.
    const int y1 = y == halfHeight - 1 ? height - 1 : std::min(2 * y + 1, height - 1);
    for (int x = 0; x < halfWidth; ++x) {
      const int x0 = std::min(2 * x, width - 1);
      const int x1 = x == halfWidth - 1 ? width - 1 : std::min(2 * x + 1, width - 1);
      unsigned sum[4] = {};
      int count = 0;
      for (int sy = y0; sy <= y1; ++sy) {
        for (int sx = x0; sx <= x1; ++sx, ++count) {
          const Color32& c = pixels[static_cast<size_t>(sy) * width + sx];
          sum[0] += c.r, sum[1] += c.g, sum[2] += c.b, sum[3] += c.a;
        }
      }
      const auto average = [&](unsigned total) {
        // Adding half the count rounds to the nearest: a total of 510 over 4 texels gives 128, not
        // 127.
        return static_cast<uint8_t>((total + count / 2) / count);
      };
      half[static_cast<size_t>(y) * halfWidth + x] = {average(sum[0]), average(sum[1]),
                                                      average(sum[2]), average(sum[3])};
    }
  }
  return half;
}

/// Computes the chain here rather than on the device: a software rasteriser builds its mipmaps
/// by drawing, and compiling the shaders for that costs more than the whole chain of a sprite.
void UploadMipChain(std::span<const Color32> pixels, int width, int height) {
  std::vector<Color32> level;
  // Level 0 is already uploaded. The loop goes down to 1 by 1, as GL treats a texture with a
  // missing level as incomplete when a mipmap filter reads it: 8 by 2 yields 4 by 1, 2 by 1 and 1
  // by 1.
  for (GLint index = 1; width > 1 || height > 1; ++index) {
    level = HalfLevel(pixels, width, height);
    width = std::max(width / 2, 1);
    height = std::max(height / 2, 1);
    glTexImage2D(GL_TEXTURE_2D, index, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 level.data());
    // The span now looks into `level`. HalfLevel returns a new vector before the assignment lets
    // go of the old one, so the source stays valid while it is read.
    pixels = level;
  }
}

GLint ShrinkingFilter(FilterMode filter, bool mipmaps) {
  if (filter == FilterMode::Point) return mipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
  if (!mipmaps) return GL_LINEAR;
  // Trilinear blends between two levels; otherwise the nearest level is taken and filtered within.
  return filter == FilterMode::Trilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST;
}

}  // namespace

DeviceTexture::~DeviceTexture() {
  // GL calls need a context, so nothing is deleted once the surface is closed.
  if (!Surface::IsOpen()) return;
  // GL ignores the name 0, so a copy that never had a framebuffer or a depth buffer needs no test.
  glDeleteFramebuffers(1, &framebuffer_);
  glDeleteRenderbuffers(1, &depthBuffer_);
  glDeleteTextures(1, &name_);
}

DeviceTexture& DeviceTexture::Of(Texture& texture) {
  if (texture.deviceCopy.IsEmpty()) texture.deviceCopy = New<DeviceTexture>();
  auto& copy = static_cast<DeviceTexture&>(*texture.deviceCopy);
  glBindTexture(GL_TEXTURE_2D, copy.name_);
  if (const auto* pixels = Cast<Texture2D>(&texture)) copy.Upload(*pixels);
  if (const auto* target = Cast<RenderTexture>(&texture)) copy.Allocate(*target);
  return copy;
}

void DeviceTexture::Bind(Texture& texture) {
  DeviceTexture& copy = Of(texture);
  // The flag is only touched when mipmaps are wanted. It is false after drawing into a render
  // texture, and also when mipmaps are switched on after an upload without them; either way the
  // device builds the chain once.
  if (texture.useMipMap && !std::exchange(copy.hasMipmaps_, true)) glGenerateMipmap(GL_TEXTURE_2D);
  copy.ApplySampling(texture);
}

GLuint DeviceTexture::Framebuffer(RenderTexture& texture) {
  DeviceTexture& copy = Of(texture);
  // The drawing that follows changes level 0 only, so the next Bind has to rebuild the smaller
  // levels.
  copy.hasMipmaps_ = false;
  return copy.framebuffer_;
}

void DeviceTexture::Upload(const Texture2D& texture) {
  // `revision_` starts empty and equals no number, so the first call always uploads, even at
  // revision 0.
  if (std::exchange(revision_, texture.Revision()) == texture.Revision()) return;
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.GetWidth(), texture.GetHeight(), 0, GL_RGBA,
               GL_UNSIGNED_BYTE, texture.Pixels().data());
  hasMipmaps_ = texture.useMipMap;
  if (hasMipmaps_) UploadMipChain(texture.Pixels(), texture.GetWidth(), texture.GetHeight());
}

void DeviceTexture::Allocate(const RenderTexture& texture) {
  // The framebuffer doubles as the mark that storage exists, so size, format and depth are settled
  // at the first use.
  if (framebuffer_) return;
  const GLenum format = StorageFormat(texture.GetFormat());
  glTexImage2D(GL_TEXTURE_2D, 0, format, texture.GetWidth(), texture.GetHeight(), 0, GL_RGBA,
               format == GL_RGBA8 ? GL_UNSIGNED_BYTE : GL_HALF_FLOAT, nullptr);

  // This may be in the middle of a pass that draws elsewhere.
  GLint drawnInto = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &drawnInto);
  GLboolean mask[4] = {};
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);

  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name_, 0);
  // Any positive depth gets a 24-bit buffer; zero leaves the target without a depth test.
  if (texture.GetDepth() > 0) {
    glGenRenderbuffers(1, &depthBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, texture.GetWidth(),
                          texture.GetHeight());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
  }
  // The storage starts undefined and glClear obeys the write masks, so a channel masked off by the
  // pass under way would keep garbage.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  glColorMask(mask[0], mask[1], mask[2], mask[3]);
  glBindFramebuffer(GL_FRAMEBUFFER, drawnInto);
}

void DeviceTexture::ApplySampling(const Texture& texture) {
  const Sampling wanted{texture.filterMode, texture.wrapMode, texture.useMipMap,
                        WantsAnisotropy(texture)};
  // GL stores these parameters with the texture, so only a change is sent. The quality setting is
  // part of the comparison, so changing it takes effect at the next Bind.
  if (std::exchange(sampling_, wanted) == wanted) return;
  const GLint wrap = wanted.wrap == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                  wanted.filter == FilterMode::Point ? GL_NEAREST : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  ShrinkingFilter(wanted.filter, wanted.mipmaps));
  static const bool hasAnisotropy = HasExtension("GL_EXT_texture_filter_anisotropic");
  // Without the extension the parameter's name is a GL error. A value of 1 switches the effect
  // off.
  if (hasAnisotropy) {
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                    wanted.anisotropic ? kAnisotropy : 1);
  }
}

}  // namespace ostrel::engine
