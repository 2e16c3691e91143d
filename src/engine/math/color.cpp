/*
 * Parses, prints, blends and converts colours, and describes both colour types for reflection.
 * ToByte is the shared step from float channels to bytes, so ToHex and Color32::Of round alike.
 * Blending bytes goes through Color and back.
 */
#include "engine/math/color.h"

#include "base/text.h"
#include "engine/math/describe_math.h"
#include "engine/math/scalar.h"

namespace ostrel::engine {
namespace {

constexpr std::pair<std::string_view, std::string_view> kNamedColors[] = {
    {"black", "#000000"},   {"blue", "#0000FF"},   {"brown", "#A52A2A"}, {"cyan", "#00FFFF"},
    {"gray", "#808080"},    {"green", "#008000"},  {"grey", "#808080"},  {"lime", "#00FF00"},
    {"magenta", "#FF00FF"}, {"maroon", "#800000"}, {"navy", "#000080"},  {"olive", "#808000"},
    {"orange", "#FFA500"},  {"purple", "#800080"}, {"red", "#FF0000"},   {"silver", "#C0C0C0"},
    {"teal", "#008080"},    {"white", "#FFFFFF"},  {"yellow", "#FFFF00"}};

// Clamping comes before the narrowing, so finite channels land in 0..255: 0.5 becomes 127.5 and
// rounds to 128, while 1.7 becomes 255.
uint8_t ToByte(float channel) {
  return Truncate<uint8_t>(std::nearbyint(scalar::Clamp01(channel) * 255));
}

}  // namespace

std::optional<Color> Color::TryParse(std::string_view text) {
  if (!text.starts_with('#')) {
    for (const auto& [name, hex] : kNamedColors) {
      // The table's values start with '#', so this recursion goes one level deep.
      if (EqualsIgnoreCase(name, text)) return TryParse(hex);
    }
    return std::nullopt;
  }
  text.remove_prefix(1);
  // Three or four digits mean one per channel; any other length is read as pairs and must be six
  // or eight.
  const size_t width = text.size() == 3 || text.size() == 4 ? 1 : 2;
  if (width == 2 && text.size() != 6 && text.size() != 8) return std::nullopt;
  // Alpha starts at 1, so the forms without it are opaque.
  float channels[4] = {0, 0, 0, 1};
  for (size_t i = 0; i < text.size() / width; ++i) {
    const std::optional<uint64_t> channel = TryParseHex(text.substr(i * width, width));
    if (!channel) return std::nullopt;
    // Dividing by the largest value of the width makes F and FF both 1: "#F80" and "#FF8800" both
    // give a green of 0.533.
    channels[i] = *channel / (width == 1 ? 15.0f : 255.0f);
  }
  return Color{channels[0], channels[1], channels[2], channels[3]};
}

Color Color::Lerp(Color from, Color to, float t) {
  return LerpUnclamped(from, to, scalar::Clamp01(t));
}

std::string Color::ToHex() const {
  return fmt::format("{:02X}{:02X}{:02X}{:02X}", ToByte(r), ToByte(g), ToByte(b), ToByte(a));
}

std::string Color::ToString() const {
  return fmt::format("RGBA({:.3f}, {:.3f}, {:.3f}, {:.3f})", r, g, b, a);
}

bool operator==(Color p, Color q) {
  // Borrows Vector4's tolerance; a difference of one byte step, about 0.004, still counts as
  // unequal.
  return Vector4{p.r, p.g, p.b, p.a} == Vector4{q.r, q.g, q.b, q.a};
}

Color32 Color32::Of(Color color) {
  return {ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a)};
}

Color32 Color32::Lerp(Color32 from, Color32 to, float t) {
  // Mixing in floats rounds just once, at the end: 0 to 255 at 0.5 gives 128.
  return Of(Color::Lerp(from.ToColor(), to.ToColor(), t));
}

std::string Color32::ToString() const { return fmt::format("RGBA({}, {}, {}, {})", r, g, b, a); }

void Color::Describe(TypeBuilder<Color>& type) {
  type.Constructor<float, float, float, float>()
      .Defaults(1)
      .Field("r", &Self::r)
      .Field("g", &Self::g)
      .Field("b", &Self::b)
      .Field("a", &Self::a)
      .Constant("white", White())
      .Constant("black", Black())
      .Constant("clear", Clear())
      .StaticMethod("TryParse", &TryParse)
      .StaticMethod("Lerp", &Lerp)
      .Method("ToHex", &Self::ToHex);
  DescribeArithmetic(type);
}

void Color32::Describe(TypeBuilder<Color32>& type) {
  type.Constructor<uint8_t, uint8_t, uint8_t, uint8_t>()
      .Defaults(255)
      .Field("r", &Self::r)
      .Field("g", &Self::g)
      .Field("b", &Self::b)
      .Field("a", &Self::a)
      .Method("ToColor", &Self::ToColor);
}

}  // namespace ostrel::engine
