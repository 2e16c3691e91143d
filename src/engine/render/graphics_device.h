#pragma once

#include <optional>

#include "engine/render/draw_source.h"
#include "engine/render/shader_properties.h"

namespace ostrel::engine {

class RenderTexture;
class ShaderProgram;

struct DrawView {
  Matrix4x4 viewProjection;
  Vector3 cameraPosition;
  /// For blits: no blending, no depth and no culling, whatever the shader says.
  bool overwrites = false;
};

/// Sends draws to OpenGL ES 3. Internal to this folder.
class GraphicsDevice {
 public:
  /// Makes the context on first use.
  static GraphicsDevice& Get();
  static bool Exists();

  /// Null is the window.
  void SetTarget(RenderTexture* target);
  /// Leaves the target's alpha as it is, until the next target is set.
  void KeepAlpha();
  /// The depth, and the colour if one is given.
  void Clear(std::optional<Color> color);
  void Draw(const DrawBatch& batch, const DrawView& view);

  // These two change the target.
  void Blit(Texture& source, RenderTexture& destination, Material& material);
  Ref<Texture2D> Read(RenderTexture& texture);

  /// Since the start.
  int64_t DrawCalls() const { return drawCalls_; }

 private:
  GraphicsDevice();

  static const ShaderProgram& ProgramOf(const Material& material);
  /// Gives the number of indexes that can be drawn.
  static uint32_t BindGeometry(Geometry& geometry);
  void SetUniforms(const ShaderProgram& program, const DrawBatch& batch, const DrawView& view);
  void SetInstances(const ShaderProgram& program, const DrawBatch& batch);
  Texture& SampledTexture(const DrawBatch& batch, PropertyId id) const;

  Ref<Geometry> quad_;
  Weak<RenderTexture> target_;
  unsigned instanceBuffer_ = 0;
  int64_t drawCalls_ = 0;
};

}  // namespace ostrel::engine
