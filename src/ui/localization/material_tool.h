#pragma once

#include <string>
#include <vector>

#include "engine/scene/behaviour.h"

namespace ostrel::engine {
class Material;
class Texture;
}  // namespace ostrel::engine

namespace ostrel::ui {

/// One texture of a material, by its asset path.
class TextureProxy final : public Object {
  OSTREL_CLASS(TextureProxy, Object, "")

 public:
  TextureProxy() = default;
  TextureProxy(std::string name, Ref<Texture> source)
      : name(std::move(name)), Source(std::move(source)) {}

  /// Of the material's property.
  std::string name;
  std::string texturePath;
  /// The bundle that it holds one reference on, if any.
  std::string lastAbPath;
  /// Only kept for authors.
  Ref<Texture> Source;
};

class MaterialProxy final : public Object {
  OSTREL_CLASS(MaterialProxy, Object, "")

 public:
  MaterialProxy() = default;
  explicit MaterialProxy(Ref<Material> source) : source(std::move(source)) {}

  Ref<Material> source;
  std::vector<Ref<TextureProxy>> textures;
};

/// Loads the textures of materials by path, so that they are those of the language. It changes the
/// materials themselves, for all their users.
class LocalizationMaterialTool final : public Behaviour {
  OSTREL_CLASS(LocalizationMaterialTool, Behaviour, "")

 public:
  std::vector<Ref<MaterialProxy>> materials;

  /// Does nothing before it is awake.
  void ReloadTexture();
  /// Before it is awake, this only stores the path. The empty path removes the texture.
  void SetTexture(MaterialProxy& material, TextureProxy& texture, std::string_view path);
  void SetTextureByInternalPath(MaterialProxy& material, TextureProxy& texture);
  /// Every texture of every material that is there.
  void ForEach(const Callback<void(MaterialProxy&, TextureProxy&)>& action);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  bool mIsAwake = false;
};

}  // namespace ostrel::ui
