#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/render/shader_properties.h"

namespace ostrel::engine {

class ImportContext;

enum class BlendMode { Opaque, Alpha, Premultiplied, Additive, Multiply };
OSTREL_ENUM(BlendMode, "Stagehost", Opaque, Alpha, Premultiplied, Additive, Multiply)

enum class CullMode { Off, Back, Front };
OSTREL_ENUM(CullMode, "Stagehost", Off, Back, Front)

/// A ".shader" file: drawing state, properties and GLSL ES 3 text; see docs/rendering.md. It is
/// compiled when it is first drawn with, once for each set of its keywords.
class Shader final : public StageObject {
  OSTREL_CLASS(Shader, StageObject, "Stagehost")

 public:
  /// A loaded shader of that name, or else one below "Shader/" in the built-in resources; the
  /// quickest to find is "Shader/<name>.shader". Empty when there is none.
  static Ref<Shader> Find(std::string_view name);
  static Ref<StageObject> Import(ImportContext& file);

  /// The values that a shader gets where neither the draw nor the material has one.
  static ShaderProperties& Globals();

  /// The name that its file states, if it does.
  const std::string& GetName() const override;

  BlendMode blend = BlendMode::Opaque;
  CullMode cull = CullMode::Off;
  bool depthTest = true;
  bool depthWrite = true;
  int renderQueue = 2000;
  /// What a new material starts with.
  ShaderProperties defaults;
  /// Those that a material enables are defined as macros.
  std::vector<std::string> keywords;
  std::string vertexSource;
  std::string fragmentSource;

 protected:
  void Teardown() override { deviceCopy_.Reset(); }

 private:
  friend class GraphicsDevice;

  std::string statedName_;
  Ref<Object> deviceCopy_;
};

}  // namespace ostrel::engine
