#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/texture.h"

namespace ostrel::engine {

/// The name of a shader property, as a number. Keep one to save the look-up of the name.
class PropertyId {
 public:
  PropertyId(std::string_view name);
  PropertyId(const std::string& name) : PropertyId(std::string_view(name)) {}
  PropertyId(const char* name) : PropertyId(std::string_view(name)) {}
  /// A number that no name has been given is an Argument error.
  static PropertyId OfNumber(int number);

  static PropertyId MainTexture();  ///< "_MainTex"
  static PropertyId MainColor();    ///< "_Color"

  int Number() const { return number_; }
  const std::string& Name() const;
  bool operator==(const PropertyId&) const = default;

 private:
  PropertyId() = default;

  int number_ = 0;
};

/// Named values for shaders. One that is not set reads as zeros, or as no texture.
class ShaderProperties {
 public:
  enum class Kind { Float, Color, Vector, Texture, FloatArray };

  struct Entry {
    PropertyId id;
    Kind kind;
    /// A float is in x. A texture has its scale in x and y, and its offset in z and w.
    Vector4 value = {};
    Ref<Texture> texture = {};
    std::vector<float> floats = {};
  };

  bool HasProperty(PropertyId id) const { return Find(id) != nullptr; }

  float GetFloat(PropertyId id) const { return GetVector(id).x; }
  void SetFloat(PropertyId id, float value) { Edit(id, Kind::Float).value = {value}; }
  Color GetColor(PropertyId id) const;
  void SetColor(PropertyId id, Color color);
  Vector4 GetVector(PropertyId id) const;
  void SetVector(PropertyId id, Vector4 value) { Edit(id, Kind::Vector).value = value; }
  /// One value for each instance of an instanced draw.
  void SetFloatArray(PropertyId id, std::span<const float> values);

  Ref<Texture> GetTexture(PropertyId id) const;
  void SetTexture(PropertyId id, const Ref<Texture>& texture);
  Vector2 GetTextureScale(PropertyId id) const;
  void SetTextureScale(PropertyId id, Vector2 scale);
  Vector2 GetTextureOffset(PropertyId id) const;
  void SetTextureOffset(PropertyId id, Vector2 offset);

  const Entry* Find(PropertyId id) const;
  std::span<const Entry> Entries() const { return entries_; }
  /// Takes the other's values for the names that it lacks.
  void AddMissing(const ShaderProperties& other);
  void Clear() { entries_.clear(); }

 private:
  Entry& Edit(PropertyId id, Kind kind);
  Vector4 TextureTransform(PropertyId id) const;

  std::vector<Entry> entries_;
};

/// Values for one draw or one renderer, which go before those of its material.
class MaterialPropertyBlock final : public Object, public ShaderProperties {
  OSTREL_CLASS(MaterialPropertyBlock, Object, "Stagehost")
};

}  // namespace ostrel::engine

namespace ostrel::reflect {

/// A script gives a name or a number.
template <>
struct ValueTraits<PropertyId> {
  static constexpr const Type* kType = ValueTraits<Value>::kType;
  static Value Box(PropertyId id) { return id.Number(); }
  static PropertyId Unbox(const Value& value) {
    return value.IsText() ? PropertyId(value.RawText()) : PropertyId::OfNumber(value.As<int>());
  }
};

}  // namespace ostrel::reflect
