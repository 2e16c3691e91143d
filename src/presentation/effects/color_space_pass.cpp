/*
 * Blits a colour attachment onto itself through a material made from a named shader. The two
 * component classes make their pass on the first request and keep it, and each Execute builds and
 * runs a command buffer of its own. Attachment and shader are fixed when the pass is constructed.
 */
#include "presentation/effects/color_space_pass.h"

#include "engine/render/material.h"
#include "reflect/type_builder.h"

namespace ostrel::presentation {

// A shader that is not found does not fail here: m_BlitMaterial stays null and Execute reports it.
ColorSpacePass::ColorSpacePass(std::string name, std::string_view shaderName,
                               RenderTextureDescriptor descriptor, RenderTexture& colorHandle)
    : name_(std::move(name)), m_colorAttachmentHandle(&colorHandle), m_descriptor(descriptor) {
  if (const Ref<Shader> shader = Shader::Find(shaderName)) m_BlitMaterial = New<Material>(shader);
}

void ColorSpacePass::Execute() {
  // Tested before the command buffer is made, so a pass without a material throws and draws
  // nothing.
  if (!m_BlitMaterial) Throw(ErrorKind::Argument, "renderer");
  const auto cmd = New<CommandBuffer>(name_);
  cmd->Blit(*m_colorAttachmentHandle, *m_colorAttachmentHandle, m_BlitMaterial.Get());
  cmd->Execute();
}

// Checks its argument and does no more, since Execute leaves no command buffer behind in the pass.
void ColorSpacePass::FrameCleanup(CommandBuffer* cmd) {
  if (!cmd) Throw(ErrorKind::Argument, "cmd");
}

void ColorSpacePass::Describe(TypeBuilder<ColorSpacePass>& type) {
  type.Field("m_descriptor", &ColorSpacePass::m_descriptor).Hidden();
}

void UIGammaLinearCorrectionLitepipePassImpl::Describe(TypeBuilder<Self>&) {}
void UILinearGammaCorrectionLitepipePassImpl::Describe(TypeBuilder<Self>&) {}

Ref<RenderPass> UIGammaLinearCorrectionLitepipePass::GetPassToEnqueue(
    RenderTextureDescriptor baseDescriptor, RenderTexture& colorHandle, RenderTexture*) {
  if (!m_pass) m_pass = New<UIGammaLinearCorrectionLitepipePassImpl>(baseDescriptor, colorHandle);
  return m_pass;
}

void UIGammaLinearCorrectionLitepipePass::Describe(TypeBuilder<Self>& type) {
  type.Method("GetPassToEnqueue", &Self::GetPassToEnqueue);
}

Ref<RenderPass> UILinearGammaCorrectionLitepipePass::GetPassToEnqueue(
    RenderTextureDescriptor baseDescriptor, RenderTexture& colorHandle, RenderTexture*, int) {
  if (!m_pass) m_pass = New<UILinearGammaCorrectionLitepipePassImpl>(baseDescriptor, colorHandle);
  return m_pass;
}

void UILinearGammaCorrectionLitepipePass::Describe(TypeBuilder<Self>& type) {
  type.Method("GetPassToEnqueue", &Self::GetPassToEnqueue);
}

}  // namespace ostrel::presentation
