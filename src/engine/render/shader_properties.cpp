/*
 * Numbers the names of shader properties and stores values under those numbers. A name gets the
 * next number at its first use and keeps it, so comparing two ids is comparing two ints. The
 * values sit in a plain list that is searched from the front. Reads go through Find and fall back
 * on a default, while the setters go through Edit, which also settles the kind of the entry.
 */
#include "engine/render/shader_properties.h"

#include <algorithm>
#include <deque>

#include "base/ordered_map.h"
#include "engine/render/property_description.h"

namespace ostrel::engine {
namespace {

// Scale 1, 1 and offset 0, 0.
constexpr Vector4 kWholeTexture{1, 1, 0, 0};

struct Names {
  // PropertyId::Name gives out references to these strings, and a deque leaves its elements in
  // place when more are added at the end.
  std::deque<std::string> byNumber;
  TextMap<int> numbers;
};

Names& TheNames() {
  static Names names;
  return names;
}

}  // namespace

// The new number is the count of names so far, and so also the index in byNumber: the first name
// gets 0, the second 1. The map and the deque must grow together to keep this true.
PropertyId::PropertyId(std::string_view name) {
  Names& names = TheNames();
  auto found = names.numbers.find(name);
  if (found == names.numbers.end()) {
    found = names.numbers.emplace(name, static_cast<int>(names.byNumber.size())).first;
    names.byNumber.emplace_back(name);
  }
  number_ = found->second;
}

PropertyId PropertyId::OfNumber(int number) {
  if (number < 0 || static_cast<size_t>(number) >= TheNames().byNumber.size()) {
    Throw(ErrorKind::Argument, "no shader property has the id " + std::to_string(number));
  }
  PropertyId id;
  id.number_ = number;
  return id;
}

PropertyId PropertyId::MainTexture() {
  static const PropertyId id("_MainTex");
  return id;
}

PropertyId PropertyId::MainColor() {
  static const PropertyId id("_Color");
  return id;
}

const std::string& PropertyId::Name() const { return TheNames().byNumber[number_]; }

Color ShaderProperties::GetColor(PropertyId id) const {
  const Vector4 value = GetVector(id);
  return {value.x, value.y, value.z, value.w};
}

void ShaderProperties::SetColor(PropertyId id, Color color) {
  Edit(id, Kind::Color).value = {color.r, color.g, color.b, color.a};
}

// The kind is not checked: a float reads as its value in x, and a texture's entry as its scale and
// offset.
Vector4 ShaderProperties::GetVector(PropertyId id) const {
  const Entry* entry = Find(id);
  return entry ? entry->value : Vector4();
}

void ShaderProperties::SetFloatArray(PropertyId id, std::span<const float> values) {
  Edit(id, Kind::FloatArray).floats.assign(values.begin(), values.end());
}

Ref<Texture> ShaderProperties::GetTexture(PropertyId id) const {
  const Entry* entry = Find(id);
  return entry ? entry->texture : nullptr;
}

// Replaces only the texture; a scale and an offset set earlier under this id stay.
void ShaderProperties::SetTexture(PropertyId id, const Ref<Texture>& texture) {
  Edit(id, Kind::Texture).texture = texture;
}

Vector2 ShaderProperties::GetTextureScale(PropertyId id) const {
  const Vector4 transform = TextureTransform(id);
  return {transform.x, transform.y};
}

void ShaderProperties::SetTextureScale(PropertyId id, Vector2 scale) {
  // An entry made here starts as the whole texture, so a first scale of 2, 3 gives 2, 3, 0, 0. The
  // texture itself may still be empty.
  Vector4& transform = Edit(id, Kind::Texture).value;
  transform = {scale.x, scale.y, transform.z, transform.w};
}

Vector2 ShaderProperties::GetTextureOffset(PropertyId id) const {
  const Vector4 transform = TextureTransform(id);
  return {transform.z, transform.w};
}

void ShaderProperties::SetTextureOffset(PropertyId id, Vector2 offset) {
  Vector4& transform = Edit(id, Kind::Texture).value;
  transform = {transform.x, transform.y, offset.x, offset.y};
}

Vector4 ShaderProperties::TextureTransform(PropertyId id) const {
  const Entry* entry = Find(id);
  // Here the kind matters, as the value of a color or a vector under the same id is no scale and
  // offset.
  return entry && entry->kind == Kind::Texture ? entry->value : kWholeTexture;
}

// The pointer leads into entries_, so it must not be kept while entries are added or cleared.
const ShaderProperties::Entry* ShaderProperties::Find(PropertyId id) const {
  const auto found = std::ranges::find(entries_, id, &Entry::id);
  return found == entries_.end() ? nullptr : &*found;
}

void ShaderProperties::AddMissing(const ShaderProperties& other) {
  for (const Entry& entry : other.entries_) {
    // Only the id counts: an entry of another kind is also left as it is.
    if (!HasProperty(entry.id)) entries_.push_back(entry);
  }
}

// Gives the entry to write to. One of the same kind is returned as it stands; one of another kind
// is replaced in its place, so SetFloat on a texture's id drops the texture with its scale and
// offset. The reference holds until the next entry is added.
ShaderProperties::Entry& ShaderProperties::Edit(PropertyId id, Kind kind) {
  const auto found = std::ranges::find(entries_, id, &Entry::id);
  if (found != entries_.end() && found->kind == kind) return *found;
  Entry fresh{id, kind, kind == Kind::Texture ? kWholeTexture : Vector4()};
  if (found == entries_.end()) return entries_.emplace_back(std::move(fresh));
  return *found = std::move(fresh);
}

void MaterialPropertyBlock::Describe(TypeBuilder<MaterialPropertyBlock>& type) {
  DescribeShaderProperties(type);
  type.Constructor<>()
      .Method("Clear", &ShaderProperties::Clear)
      .Method("SetFloatArray",
              [](MaterialPropertyBlock& block, PropertyId id, const std::vector<float>& values) {
                block.SetFloatArray(id, values);
              });
}

}  // namespace ostrel::engine
