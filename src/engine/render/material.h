#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/render/shader.h"

namespace ostrel::engine {

/// A shader with values for its properties. It has those that its shader declares from the start.
class Material final : public StageObject, public ShaderProperties {
  OSTREL_CLASS(Material, StageObject, "Stagehost")

 public:
  /// Named after the shader. Without one it holds values and draws nothing.
  explicit Material(const Ref<Shader>& shader = nullptr);

  /// The one shared material of the shader of that name, for what has no material of its own.
  static Ref<Material> BuiltIn(std::string_view shaderName);

  /// Under the same name.
  Ref<Material> Clone() const;

  const Ref<Shader>& GetShader() const { return shader_; }
  /// Keeps the values that it has.
  void SetShader(const Ref<Shader>& shader);

  Ref<Texture> GetMainTexture() const { return GetTexture(PropertyId::MainTexture()); }
  void SetMainTexture(const Ref<Texture>& texture) {
    SetTexture(PropertyId::MainTexture(), texture);
  }

  void EnableKeyword(std::string_view keyword);
  void DisableKeyword(std::string_view keyword);
  bool IsKeywordEnabled(std::string_view keyword) const;

  /// That of its shader until it is set, and again once it is set to -1.
  int GetRenderQueue() const;
  void SetRenderQueue(int queue) { renderQueue_ = queue; }

  /// Tells those who draw many copies with it that they may do so in one call.
  bool enableInstancing = false;

 protected:
  void Teardown() override;

 private:
  Ref<Shader> shader_;
  std::vector<std::string> keywords_;
  int renderQueue_ = -1;
};

}  // namespace ostrel::engine
