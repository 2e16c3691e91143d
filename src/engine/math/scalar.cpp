/*
 * Supplies float helpers for wrapping, comparing, stepping, rounding and random numbers. Results
 * depend on the arguments alone, except that RandomRange advances a generator kept for each
 * thread; SmoothDamp keeps its state in the caller's velocity.
 */
#include "engine/math/scalar.h"

#include <algorithm>
#include <random>

#include "base/number.h"

namespace ostrel::engine::scalar {
namespace {

std::mt19937& Generator() {
  // One generator for each thread needs no lock. It is seeded at first use, so sequences differ
  // between runs.
  thread_local std::mt19937 generator{std::random_device()()};
  return generator;
}

}  // namespace

float InverseLerp(float a, float b, float value) {
  return a == b ? 0 : Clamp01((value - a) / (b - a));
}

bool Approximately(float a, float b) {
  // The tolerance grows with the larger value; the tiny floor lets zero equal zero under a strict
  // comparison.
  return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), 1e-37f);
}

float Repeat(float value, float length) {
  // Repeat(-30, 360) is -30 + 360 = 330. The clamp catches rounding past either end.
  return Clamp(value - std::floor(value / length) * length, 0.0f, length);
}

float DeltaAngle(float from, float to) {
  const float turn = Repeat(to - from, 360);
  // From 10 to 350 the wrapped turn is 340, which becomes -20.
  return turn > 180 ? turn - 360 : turn;
}

float MoveTowards(float from, float to, float maxStep) {
  return std::abs(to - from) <= maxStep ? to : from + Sign(to - from) * maxStep;
}

// The exact solution of the damped spring over one step.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
  smoothTime = std::max(smoothTime, 1e-4f);
  const float stiffness = 2 / smoothTime;
  const float gap = Clamp(current - target, -maxSpeed * smoothTime, maxSpeed * smoothTime);
  const float drift = (velocity + stiffness * gap) * deltaTime;
  const float decay = std::exp(-stiffness * deltaTime);
  const float next = current - gap + (gap + drift) * decay;
  velocity = (velocity - stiffness * drift) * decay;
  // A change of sign means that the step passed the target, so it stops there.
  if ((current - target) * (next - target) >= 0) return next;
  velocity = 0;
  return target;
}

int RoundToInt(float value) { return Truncate<int>(RoundHalfToEven(value)); }
int FloorToInt(float value) { return Truncate<int>(std::floor(value)); }
int CeilToInt(float value) { return Truncate<int>(std::ceil(value)); }

float RandomRange(float min, float max) {
  return LerpUnclamped(min, max, std::uniform_real_distribution<float>()(Generator()));
}

int RandomRange(int min, int max) {
  // The distribution includes both its ends, hence max - 1. Testing for an empty range first also
  // keeps that subtraction from overflowing.
  return max <= min ? min : std::uniform_int_distribution<int>(min, max - 1)(Generator());
}

}  // namespace ostrel::engine::scalar
