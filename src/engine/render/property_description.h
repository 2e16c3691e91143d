/*
 * Registers the shader property accessors with a reflected type, so that the types which share
 * them also share one list of method names.
 */
#pragma once

#include "engine/render/shader_properties.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {

/// The operations that materials and property blocks share.
template <class T>
void DescribeShaderProperties(TypeBuilder<T>& type) {
  // The pointers are to members of ShaderProperties, not of T, so T has to derive from it. An
  // accessor added there is registered by this function only once it is listed here.
  type.Method("HasProperty", &ShaderProperties::HasProperty)
      .Method("GetFloat", &ShaderProperties::GetFloat)
      .Method("SetFloat", &ShaderProperties::SetFloat)
      .Method("GetColor", &ShaderProperties::GetColor)
      .Method("SetColor", &ShaderProperties::SetColor)
      .Method("GetVector", &ShaderProperties::GetVector)
      .Method("SetVector", &ShaderProperties::SetVector)
      .Method("GetTexture", &ShaderProperties::GetTexture)
      .Method("SetTexture", &ShaderProperties::SetTexture)
      .Method("GetTextureScale", &ShaderProperties::GetTextureScale)
      .Method("SetTextureScale", &ShaderProperties::SetTextureScale)
      .Method("GetTextureOffset", &ShaderProperties::GetTextureOffset)
      .Method("SetTextureOffset", &ShaderProperties::SetTextureOffset);
}

}  // namespace ostrel::engine
