#pragma once

#include <string>
#include <vector>

#include "engine/render/render_texture.h"

namespace ostrel::engine {

class Material;

struct RenderTextureDescriptor {
  OSTREL_STRUCT(RenderTextureDescriptor, "Stagehost")

  int width = 0;
  int height = 0;
  int depth = 0;
  RenderTextureFormat format = RenderTextureFormat::Default;
};

/// A named list of blits, to be run later.
class CommandBuffer final : public Object {
  OSTREL_CLASS(CommandBuffer, Object, "Stagehost")

 public:
  explicit CommandBuffer(std::string name = {}) : name(std::move(name)) {}

  std::string name;

  void Blit(Texture& source, RenderTexture& destination, Material* material = nullptr);
  /// Runs them in their order, and keeps them.
  void Execute() const;
  void Clear() { blits_.clear(); }

 private:
  struct Command {
    Ref<Texture> source;
    Ref<RenderTexture> destination;
    Ref<Material> material;
  };

  std::vector<Command> blits_;
};

/// A step that content adds to the drawing of a texture.
class RenderPass : public Object {
  OSTREL_CLASS(RenderPass, Object, "Stagehost")

 public:
  /// Execute, then the clean-up with a buffer that is run afterwards.
  void Run();

  virtual void Execute() = 0;
  virtual void FrameCleanup(CommandBuffer* /*cmd*/) {}
};

}  // namespace ostrel::engine
