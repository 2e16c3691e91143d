/*
 * Defines a colour as four floats and as four bytes. Color carries the arithmetic, which works on
 * each channel, alpha included, and doesn't clamp, so results may leave 0..1 until they are turned
 * into bytes. Color32 compares exactly and blends by way of Color.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/math/vectors.h"

namespace ostrel::engine {

struct Color {
  OSTREL_STRUCT(Color, "Stagehost")

  float r = 0;
  float g = 0;
  float b = 0;
  float a = 1;

  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }

  /// "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" or a common name such as "red".
  static std::optional<Color> TryParse(std::string_view text);
  static Color Lerp(Color from, Color to, float t);
  // Outside 0..1 this extrapolates: a channel going from 0.2 to 0.6 reaches 1.0 at t = 2.
  static Color LerpUnclamped(Color from, Color to, float t) { return from + (to - from) * t; }

  Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
  /// "RRGGBBAA"
  std::string ToHex() const;
  std::string ToString() const;

  friend Color operator+(Color p, Color q) { return {p.r + q.r, p.g + q.g, p.b + q.b, p.a + q.a}; }
  friend Color operator-(Color p, Color q) { return {p.r - q.r, p.g - q.g, p.b - q.b, p.a - q.a}; }
  // Tints one colour by another: white leaves the other unchanged, and alphas multiply too.
  friend Color operator*(Color p, Color q) { return {p.r * q.r, p.g * q.g, p.b * q.b, p.a * q.a}; }
  friend Color operator*(Color p, float k) { return {p.r * k, p.g * k, p.b * k, p.a * k}; }
  /// Approximate.
  friend bool operator==(Color p, Color q);
};

/// A colour in bytes, as vertices and textures hold it.
struct Color32 {
  OSTREL_STRUCT(Color32, "Stagehost")

  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 255;

  /// Clamps, and rounds halves to even.
  static Color32 Of(Color color);
  static Color32 Lerp(Color32 from, Color32 to, float t);

  // Color32::Of undoes this exactly, since each byte divided by 255 rounds back to itself.
  Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
  std::string ToString() const;

  bool operator==(const Color32&) const = default;
};

}  // namespace ostrel::engine
