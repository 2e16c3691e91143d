/*
 * Implements deferred blits and the passes that content adds. A CommandBuffer records blits and
 * hands them to Graphics::Blit when executed; RenderPass::Run executes the pass, then lets it fill
 * a new buffer and executes that. The Describe methods expose the types to reflection.
 */
#include "engine/render/render_pass.h"

#include "engine/render/graphics.h"
#include "engine/render/material.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {

void RenderTextureDescriptor::Describe(TypeBuilder<RenderTextureDescriptor>& type) {
  type.Field("width", &RenderTextureDescriptor::width)
      .Field("height", &RenderTextureDescriptor::height)
      .Field("depth", &RenderTextureDescriptor::depth)
      .Field("format", &RenderTextureDescriptor::format);
}

void CommandBuffer::Blit(Texture& source, RenderTexture& destination, Material* material) {
  blits_.push_back({&source, &destination, material});
}

void CommandBuffer::Execute() const {
  for (const Command& blit : blits_) {
    // A blit with a missing end is skipped, and those after it still run.
    if (!blit.source || !blit.destination) continue;
    Graphics::Blit(*blit.source, *blit.destination, blit.material.Get());
  }
}

void CommandBuffer::Describe(TypeBuilder<CommandBuffer>& type) {
  type.Constructor<std::string>().Defaults("");
  type.Method("Blit", &CommandBuffer::Blit).Defaults(nullptr);
  type.Field("name", &CommandBuffer::name)
      .Method("Execute", &CommandBuffer::Execute)
      .Method("Clear", &CommandBuffer::Clear);
}

void RenderPass::Run() {
  Execute();
  // A new buffer for each run, so no clean-up blits carry over. If Execute throws, FrameCleanup is
  // not reached.
  const auto cleanup = New<CommandBuffer>();
  FrameCleanup(cleanup.Get());
  cleanup->Execute();
}

void RenderPass::Describe(TypeBuilder<RenderPass>& type) {
  type.Method("Run", &RenderPass::Run)
      .Method("Execute", &RenderPass::Execute)
      .Method("FrameCleanup", &RenderPass::FrameCleanup);
}

}  // namespace ostrel::engine
