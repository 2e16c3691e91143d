#pragma once

#include <numbers>

#include "engine/math/vectors.h"

/// 32-bit arithmetic. Nothing here is undefined for NaN or for bounds in the wrong order.
namespace ostrel::engine::scalar {

inline constexpr float kPi = std::numbers::pi_v<float>;
inline constexpr float kDegToRad = kPi / 180;
inline constexpr float kRadToDeg = 180 / kPi;

template <class T>
constexpr T Clamp(T value, T min, T max) {
  return value < min ? min : value > max ? max : value;
}
constexpr float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }
constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
constexpr float Lerp(float a, float b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
/// Clamped; 0 when the ends are equal.
float InverseLerp(float a, float b, float value);
/// 1 for zero.
constexpr float Sign(float value) { return value >= 0 ? 1.0f : -1.0f; }
bool Approximately(float a, float b);

/// Wraps into 0..length.
float Repeat(float value, float length);
/// The shortest turn from one angle to another.
float DeltaAngle(float from, float to);
float MoveTowards(float from, float to, float maxStep);
/// A critically damped approach that never overshoots.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime);

/// Clamped to the range of int; halves round to even.
int RoundToInt(float value);
int FloorToInt(float value);
int CeilToInt(float value);

/// Uniform. The integer form leaves `max` out, and gives `min` for an empty range.
float RandomRange(float min, float max);
int RandomRange(int min, int max);

}  // namespace ostrel::engine::scalar
