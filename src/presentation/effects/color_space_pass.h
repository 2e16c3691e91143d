/*
 * Declares a render pass that rewrites a colour attachment in place, two variants that differ only
 * in pass name and shader, and two components that hand those variants out. A component holds its
 * pass as a plain RenderPass, so a caller sees nothing of the variant behind it.
 */
#pragma once

#include "engine/render/render_pass.h"
#include "engine/scene/component.h"

namespace ostrel::presentation {

/// Converts the colours of an attachment in place.
class ColorSpacePass : public RenderPass {
  OSTREL_CLASS(ColorSpacePass, RenderPass, "")

 public:
  void Execute() override;
  void FrameCleanup(CommandBuffer* cmd) override;

 protected:
  // Protected, so that a pass is made through a variant, which supplies the two names.
  ColorSpacePass(std::string name, std::string_view shaderName, RenderTextureDescriptor descriptor,
                 RenderTexture& colorHandle);

 private:
  std::string name_;
  // Null if the shader was missing at construction; it is not looked up again.
  Ref<Material> m_BlitMaterial;
  // Source and destination of the blit. Only the constructor sets it.
  Ref<RenderTexture> m_colorAttachmentHandle;
  RenderTextureDescriptor m_descriptor;
};

class UIGammaLinearCorrectionLitepipePassImpl final : public ColorSpacePass {
  OSTREL_CLASS(UIGammaLinearCorrectionLitepipePassImpl, ColorSpacePass, "")

 public:
  UIGammaLinearCorrectionLitepipePassImpl(RenderTextureDescriptor descriptor, RenderTexture& color)
      : Super("UIGammaLinearPass", "Hidden/GammaToLinear", descriptor, color) {}
};

class UILinearGammaCorrectionLitepipePassImpl final : public ColorSpacePass {
  OSTREL_CLASS(UILinearGammaCorrectionLitepipePassImpl, ColorSpacePass, "")

 public:
  UILinearGammaCorrectionLitepipePassImpl(RenderTextureDescriptor descriptor, RenderTexture& color)
      : Super("UILinearGammaPass", "Hidden/LinearToGamma", descriptor, color) {}
};

// These offer their pass to whoever draws. The first call makes it, and later ones give the same
// pass whatever their arguments.

class UIGammaLinearCorrectionLitepipePass final : public Component {
  OSTREL_CLASS(UIGammaLinearCorrectionLitepipePass, Component, "")

 public:
  Ref<RenderPass> GetPassToEnqueue(RenderTextureDescriptor baseDescriptor,
                                   RenderTexture& colorHandle, RenderTexture* depthHandle);

 private:
  // Null until the first request, and tied to that request's attachment from then on.
  Ref<RenderPass> m_pass;
};

class UILinearGammaCorrectionLitepipePass final : public Component {
  OSTREL_CLASS(UILinearGammaCorrectionLitepipePass, Component, "")

 public:
  // Neither depthHandle nor clearFlag influences the pass.
  Ref<RenderPass> GetPassToEnqueue(RenderTextureDescriptor baseDescriptor,
                                   RenderTexture& colorHandle, RenderTexture* depthHandle,
                                   int clearFlag);

 private:
  Ref<RenderPass> m_pass;
};

}  // namespace ostrel::presentation
