#pragma once

#include <GLES3/gl3.h>

#include <vector>

#include "engine/render/shader.h"

namespace ostrel::engine {

/// One variant of a shader on the device, and what it takes. Internal to this folder.
class ShaderProgram {
 public:
  // Locations 0 to 7 are the members of the vertex, in their order.
  static constexpr GLuint kModelLocation = 8;

  struct Uniform {
    enum class Role {
      Value,
      Texture,
      TextureTransform,
      TexelSize,
      ViewProjection,
      CameraPosition,
      ClipRect,
      Time,
    };

    Role role;
    PropertyId id;
    GLint location;
    GLenum type;
  };

  /// A float input of the vertex stage, which has one value for each instance.
  struct InstanceValue {
    PropertyId id;
    GLuint location;
  };

  /// `keywords` has a bit for each of the shader's. A failure is logged, and leaves it unusable.
  ShaderProgram(const Shader& shader, uint32_t keywords);
  ShaderProgram(const ShaderProgram&) = delete;
  ~ShaderProgram();

  /// 0 when it is unusable.
  GLuint name = 0;
  std::vector<Uniform> uniforms;
  std::vector<InstanceValue> instanceValues;

 private:
  void FindUniforms();
  void FindInstanceValues();
};

}  // namespace ostrel::engine
