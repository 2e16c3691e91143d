#pragma once

#include <GLES3/gl3.h>

#include <optional>

#include "engine/assets/texture.h"

namespace ostrel::engine {

class RenderTexture;

/// A texture's copy on the device. Internal to this folder.
class DeviceTexture final : public Object {
 public:
  DeviceTexture() { glGenTextures(1, &name_); }
  ~DeviceTexture() override;

  /// Binds it to the active unit, with its latest pixels and sampling.
  static void Bind(Texture& texture);
  /// The framebuffer that draws into it.
  static GLuint Framebuffer(RenderTexture& texture);

 private:
  struct Sampling {
    FilterMode filter;
    TextureWrapMode wrap;
    bool mipmaps;
    bool anisotropic;

    bool operator==(const Sampling&) const = default;
  };

  static DeviceTexture& Of(Texture& texture);
  void Upload(const Texture2D& texture);
  void Allocate(const RenderTexture& texture);
  void ApplySampling(const Texture& texture);

  GLuint name_ = 0;
  GLuint framebuffer_ = 0;
  GLuint depthBuffer_ = 0;
  std::optional<uint32_t> revision_;
  std::optional<Sampling> sampling_;
  bool hasMipmaps_ = false;
};

}  // namespace ostrel::engine
