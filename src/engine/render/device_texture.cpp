#include "engine/render/device_texture.h"

#include <GLES2/gl2ext.h>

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
  static const bool canDrawHalves =
      HasExtension("GL_EXT_color_buffer_float") || HasExtension("GL_EXT_color_buffer_half_float");
  return format == RenderTextureFormat::ARGBHalf && canDrawHalves ? GL_RGBA16F : GL_RGBA8;
}

bool WantsAnisotropy(const Texture& texture) {
  const AnisotropicFiltering setting = QualitySettings::GetAnisotropicFiltering();
  return texture.filterMode != FilterMode::Point &&
         (setting == AnisotropicFiltering::ForceEnable ||
          (setting == AnisotropicFiltering::Enable && texture.useMipMap));
}

GLint ShrinkingFilter(FilterMode filter, bool mipmaps) {
  if (filter == FilterMode::Point) return mipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
  if (!mipmaps) return GL_LINEAR;
  return filter == FilterMode::Trilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST;
}

}  // namespace

DeviceTexture::~DeviceTexture() {
  if (!Surface::IsOpen()) return;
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
  if (texture.useMipMap && !std::exchange(copy.hasMipmaps_, true)) glGenerateMipmap(GL_TEXTURE_2D);
  copy.ApplySampling(texture);
}

GLuint DeviceTexture::Framebuffer(RenderTexture& texture) {
  DeviceTexture& copy = Of(texture);
  copy.hasMipmaps_ = false;
  return copy.framebuffer_;
}

void DeviceTexture::Upload(const Texture2D& texture) {
  if (std::exchange(revision_, texture.Revision()) == texture.Revision()) return;
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.GetWidth(), texture.GetHeight(), 0, GL_RGBA,
               GL_UNSIGNED_BYTE, texture.Pixels().data());
  hasMipmaps_ = false;
}

void DeviceTexture::Allocate(const RenderTexture& texture) {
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
  if (texture.GetDepth() > 0) {
    glGenRenderbuffers(1, &depthBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, texture.GetWidth(),
                          texture.GetHeight());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
  }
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
  if (std::exchange(sampling_, wanted) == wanted) return;
  const GLint wrap = wanted.wrap == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                  wanted.filter == FilterMode::Point ? GL_NEAREST : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  ShrinkingFilter(wanted.filter, wanted.mipmaps));
  static const bool hasAnisotropy = HasExtension("GL_EXT_texture_filter_anisotropic");
  if (hasAnisotropy) {
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                    wanted.anisotropic ? kAnisotropy : 1);
  }
}

}  // namespace ostrel::engine
