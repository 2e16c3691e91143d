/*
 * Loads the textures of materials by path and keeps at most one bundle reference for each texture
 * proxy. Awake runs ReloadTexture, which sends each texture through SetTextureByInternalPath to
 * SetTexture. SetTexture drops the old reference and starts a load, whose answer takes the new
 * reference and sets the picture on the material. OnDestroy gives the references back.
 */
#include "ui/localization/material_tool.h"

#include "engine/render/material.h"
#include "reflect/type_builder.h"
#include "resources/resource_manager.h"

namespace ostrel::ui {
namespace {

using resources::ResourceManager;

/// Takes the new reference before it drops the old, which may be on the same bundle.
void HoldBundle(TextureProxy& texture, const std::string& bundlePath) {
  if (!bundlePath.empty()) ResourceManager::Instance().AddRefCount(bundlePath, texture.name);
  // If both paths name one bundle, its count goes from 1 to 2 and back to 1, never through 0. An
  // empty path only drops, and repeating it does nothing, since lastAbPath is empty by then.
  const std::string previous = std::exchange(texture.lastAbPath, bundlePath);
  if (!previous.empty()) ResourceManager::Instance().ReduceRefCount(previous, texture.name);
}

void Show(const MaterialProxy& material, const TextureProxy& texture, const Ref<Texture>& picture) {
  if (material.source) material.source->SetTexture(texture.name, picture);
}

}  // namespace

void LocalizationMaterialTool::ReloadTexture() {
  if (mIsAwake) ForEach(Bind(this, &Self::SetTextureByInternalPath));
}

void LocalizationMaterialTool::SetTextureByInternalPath(MaterialProxy& material,
                                                        TextureProxy& texture) {
  // The stored path is emptied first, because SetTexture returns at once when it is given the path
  // already stored.
  if (!texture.texturePath.empty())
    SetTexture(material, texture, std::exchange(texture.texturePath, {}));
}

void LocalizationMaterialTool::SetTexture(MaterialProxy& material, TextureProxy& texture,
                                          std::string_view path) {
  if (path == texture.texturePath) return;
  texture.texturePath = path;
  // The stored path waits here until Awake loads it.
  if (!mIsAwake) return;
  HoldBundle(texture, "");
  if (path.empty()) return Show(material, texture, nullptr);

  ResourceManager::Instance().LoadTexture(
      texture.texturePath,
      [tool = Weak(this), material = Ref(&material), texture = Ref(&texture),
       path = std::string(path)](const Ref<StageObject>& asset, const std::string& bundlePath) {
        // An answer for a path that has since been replaced is ignored. Setting A, B and A again
        // can let two answers for A through; HoldBundle still ends with one reference.
        if (!tool || texture->texturePath != path) return;
        HoldBundle(*texture, bundlePath);
        Show(*material, *texture, Cast<Texture>(asset));
      },
      false);
}

void LocalizationMaterialTool::ForEach(
    const Callback<void(MaterialProxy&, TextureProxy&)>& action) {
  // Copies, since the action may change the lists.
  for (const Ref<MaterialProxy>& material : std::vector(materials)) {
    if (!material || !material->source) continue;
    for (const Ref<TextureProxy>& texture : std::vector(material->textures)) {
      if (texture) action(*material, *texture);
    }
  }
}

void LocalizationMaterialTool::Awake() {
  // Set first, as both ReloadTexture and SetTexture do no loading without it.
  mIsAwake = true;
  ReloadTexture();
}

void LocalizationMaterialTool::OnDestroy() {
  for (const Ref<MaterialProxy>& material : materials) {
    // Unlike ForEach, this does not ask for a source: a proxy whose material is gone may still
    // hold references.
    if (!material) continue;
    for (const Ref<TextureProxy>& texture : material->textures) {
      if (texture) HoldBundle(*texture, "");
    }
  }
}

void LocalizationMaterialTool::Describe(TypeBuilder<LocalizationMaterialTool>& type) {
  type.Field("materials", &Self::materials)
      .Method("ReloadTexture", &Self::ReloadTexture)
      .Method("SetTexture", &Self::SetTexture)
      .Method("SetTextureByInternalPath", &Self::SetTextureByInternalPath)
      .Method("ForEach", &Self::ForEach);
}

void TextureProxy::Describe(TypeBuilder<TextureProxy>& type) {
  type.Constructor<>()
      .Constructor<std::string, Ref<Texture>>()
      .Field("name", &Self::name)
      .Field("texturePath", &Self::texturePath)
      .Field("lastAbPath", &Self::lastAbPath)
      .Transient()
      .Field("Source", &Self::Source);
}

void MaterialProxy::Describe(TypeBuilder<MaterialProxy>& type) {
  type.Constructor<>()
      .Constructor<Ref<Material>>()
      .Field("source", &Self::source)
      .Field("textures", &Self::textures);
}

}  // namespace ostrel::ui
