/*
 * Imports blueprints and data assets from JSON, and pictures with the sprites cut from them. The
 * JSON readers get the import context too, so references in the text resolve through it. A
 * picture's settings are read by reflection into PictureSettings, whose values also serve each
 * sprite that sets none of its own.
 */
#include "engine/assets/builtin_importers.h"

#include "base/files.h"
#include "base/text.h"
#include "engine/assets/serialization.h"
#include "engine/assets/texture.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

// One sprite of a picture. An optional left empty takes the picture's value, so a border of zero
// can still be told from one that is not given.
struct SpriteSettings {
  OSTREL_STRUCT(SpriteSettings, "")

  std::string name;
  Rect rect;
  std::optional<Vector2> pivot;
  std::optional<Vector4> border;
  std::optional<float> pixelsPerUnit;
};

struct PictureSettings {
  OSTREL_STRUCT(PictureSettings, "")

  FilterMode filterMode = FilterMode::Bilinear;
  TextureWrapMode wrapMode = TextureWrapMode::Clamp;
  bool useMipMap = false;
  Vector2 pivot{0.5f, 0.5f};
  Vector4 border;
  float pixelsPerUnit = 100;
  std::vector<SpriteSettings> sprites;
};

void SpriteSettings::Describe(TypeBuilder<SpriteSettings>& type) {
  // These names are the keys in the settings files; renaming one cuts off files already authored.
  type.Field("name", &SpriteSettings::name)
      .Field("rect", &SpriteSettings::rect)
      .Field("pivot", &SpriteSettings::pivot)
      .Field("border", &SpriteSettings::border)
      .Field("pixelsPerUnit", &SpriteSettings::pixelsPerUnit);
}

void PictureSettings::Describe(TypeBuilder<PictureSettings>& type) {
  type.Field("filterMode", &PictureSettings::filterMode)
      .Field("wrapMode", &PictureSettings::wrapMode)
      .Field("useMipMap", &PictureSettings::useMipMap)
      .Field("pivot", &PictureSettings::pivot)
      .Field("border", &PictureSettings::border)
      .Field("pixelsPerUnit", &PictureSettings::pixelsPerUnit)
      .Field("sprites", &PictureSettings::sprites);
}

Json JsonOf(const ImportContext& file) { return Json::Parse(WithoutBom(file.Bytes())); }

}  // namespace

Ref<StageObject> ImportBlueprint(ImportContext& file) { return ReadBlueprint(JsonOf(file), &file); }

Ref<StageObject> ImportDataAsset(ImportContext& file) {
  const Json json = JsonOf(file);
  // Refused here, as the reader needs an object with a class name to know what to create.
  if (!json.IsObject()) Throw(ErrorKind::Format, "expected an object");
  return ReadValue(json, TypeOf<StageObject>(), &file).As<Ref<StageObject>>();
}

Ref<StageObject> ImportPicture(ImportContext& file) {
  auto settings = ReadValue(file.Settings(), TypeOf<PictureSettings>()).As<PictureSettings>();
  const Ref<Texture2D> texture = Texture2D::Decode(file.Bytes());
  texture->filterMode = settings.filterMode;
  texture->wrapMode = settings.wrapMode;
  texture->useMipMap = settings.useMipMap;

  // A picture that lists no sprites becomes one: a 64 by 32 picture gets a sprite of that size,
  // named after the file.
  if (settings.sprites.empty()) {
    SpriteSettings& whole = settings.sprites.emplace_back();
    whole.name = path::Stem(file.Path());
    whole.rect.width = static_cast<float>(texture->GetWidth());
    whole.rect.height = static_cast<float>(texture->GetHeight());
  }
  for (const SpriteSettings& entry : settings.sprites) {
    // With 100 pixels per unit on the picture and 50 on the entry, the sprite gets 50; an entry
    // without a value gets 100.
    const Ref<Sprite> sprite =
        Sprite::Create(texture, entry.rect, entry.pivot.value_or(settings.pivot),
                       entry.pixelsPerUnit.value_or(settings.pixelsPerUnit));
    sprite->border = entry.border.value_or(settings.border);
    sprite->SetName(entry.name);
    // The order of the settings is kept, so a request for a sprite without a name gives the first
    // one listed.
    file.AddSubAsset(sprite);
  }
  return texture;
}

}  // namespace ostrel::engine
