/*
 * Holds a shader together with property values, keywords and a queue, and describes them to the
 * type system for storage and scripts. Setting a shader fills in the defaults for properties that
 * have no value yet, so values survive a change of shader. The device code later reads the values
 * by property and the keywords to pick a program variant.
 */
#include "engine/render/material.h"

#include <algorithm>

#include "base/ordered_map.h"
#include "engine/engine.h"
#include "engine/render/property_description.h"
#include "engine/scene/console.h"

namespace ostrel::engine {
namespace {

using Kind = ShaderProperties::Kind;

/// Stores the values of one kind as a map from their names.
template <class V, Kind kind, auto get, auto set>
void DescribeStoredValues(TypeBuilder<Material>& type, std::string_view name) {
  using Values = OrderedMap<std::string, V>;
  const auto read = [](const Material& material) {
    Values values;
    // Entries of all kinds share one list, so each stored property picks out its own kind.
    for (const auto& entry : material.Entries()) {
      if (entry.kind == kind) values.Set(entry.id.Name(), (material.*get)(entry.id));
    }
    return values;
  };
  const auto write = [](Material& material, const Values& values) {
    // Only sets what the map names. Properties absent from it keep their present values.
    for (const auto& [property, value] : values) (material.*set)(property, value);
  };
  type.Property(name, read, write).Stored().Hidden();
}

}  // namespace

Material::Material(const Ref<Shader>& shader) {
  SetShader(shader);
  if (shader) SetName(shader->GetName());
}

// Finds or makes the shared material for a shader name. Since it is shared, a change to its values
// shows wherever it is used.
Ref<Material> Material::BuiltIn(std::string_view shaderName) {
  static TextMap<Ref<Material>> materials;
  const auto found = materials.find(shaderName);
  if (found != materials.end() && found->second) return found->second;
  // The map is empty only before its first entry, so the cleanup is registered once for each time
  // it fills, not once per material.
  if (materials.empty()) Engine::AtShutdown([] { materials.clear(); });

  const Ref<Shader> shader = Shader::Find(shaderName);
  // The material is cached even without a shader, so a wrong name is reported once and draws with
  // it are skipped.
  if (!shader) Console::LogError("There is no shader named " + std::string(shaderName));
  return materials[std::string(shaderName)] = New<Material>(shader);
}

Ref<Material> Material::Clone() const {
  auto copy = New<Material>(shader_);
  // Assigns only the properties base, replacing the defaults that the constructor has just filled
  // in.
  static_cast<ShaderProperties&>(*copy) = *this;
  copy->SetName(GetName());
  copy->enableInstancing = enableInstancing;
  copy->keywords_ = keywords_;
  // Copies the raw field, not GetRenderQueue(), so a copy of a material at -1 goes on following
  // its shader.
  copy->renderQueue_ = renderQueue_;
  return copy;
}

void Material::SetShader(const Ref<Shader>& shader) {
  shader_ = shader;
  if (shader) AddMissing(shader->defaults);
}

void Material::EnableKeyword(std::string_view keyword) {
  // Keeps each keyword in the list once.
  if (!IsKeywordEnabled(keyword)) keywords_.emplace_back(keyword);
}

void Material::DisableKeyword(std::string_view keyword) { std::erase(keywords_, keyword); }

bool Material::IsKeywordEnabled(std::string_view keyword) const {
  return std::ranges::find(keywords_, keyword) != keywords_.end();
}

// Any negative value defers to the shader: at -1 with a shader queue of 2000 it gives 2000, and
// after setting 2450 it gives 2450. Without a shader the raw value comes back.
int Material::GetRenderQueue() const {
  return renderQueue_ < 0 && shader_ ? shader_->renderQueue : renderQueue_;
}

// Lets go of the values and the shader. A batch that still refers to this material is then skipped
// by Draw.
void Material::Teardown() {
  Clear();
  shader_.Reset();
}

void Material::Describe(TypeBuilder<Material>& type) {
  type.Constructor<const Ref<Shader>&>().Constructor(
      [](const Material& original) { return original.Clone(); });
  type.Property("shader", &Material::GetShader, &Material::SetShader).Stored();
  type.Property("renderQueue", &Material::GetRenderQueue, &Material::SetRenderQueue).Stored();
  type.Field("enableInstancing", &Material::enableInstancing);
  type.Field("keywords", &Material::keywords_).Hidden();

  using P = ShaderProperties;
  DescribeStoredValues<float, Kind::Float, &P::GetFloat, &P::SetFloat>(type, "floats");
  DescribeStoredValues<Color, Kind::Color, &P::GetColor, &P::SetColor>(type, "colors");
  DescribeStoredValues<Vector4, Kind::Vector, &P::GetVector, &P::SetVector>(type, "vectors");
  DescribeStoredValues<Ref<Texture>, Kind::Texture, &P::GetTexture, &P::SetTexture>(type,
                                                                                    "textures");
  // Scale and offset belong to the texture entries, so that kind is walked three times, once for
  // each part.
  DescribeStoredValues<Vector2, Kind::Texture, &P::GetTextureScale, &P::SetTextureScale>(
      type, "textureScales");
  DescribeStoredValues<Vector2, Kind::Texture, &P::GetTextureOffset, &P::SetTextureOffset>(
      type, "textureOffsets");

  DescribeShaderProperties(type);
  type.Property("mainTexture", &Material::GetMainTexture, &Material::SetMainTexture)
      .Property(
          "color", [](const Material& self) { return self.GetColor(PropertyId::MainColor()); },
          [](Material& self, Color color) { self.SetColor(PropertyId::MainColor(), color); })
      .Method("EnableKeyword", &Material::EnableKeyword)
      .Method("DisableKeyword", &Material::DisableKeyword)
      .Method("IsKeywordEnabled", &Material::IsKeywordEnabled);
}

}  // namespace ostrel::engine
