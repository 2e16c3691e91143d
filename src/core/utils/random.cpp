/*
 * Turns the integers of RandomInt into floats, doubles and ranges, and implements that draw for
 * XRandom, whose result is also its next seed.
 */
#include "core/utils/random.h"

#include <algorithm>

#include "base/clock.h"

namespace ostrel::core {
namespace {

constexpr int64_t kSecondsFromYearOneToEpoch = 62'135'596'800;

}  // namespace

RandomBase::RandomBase()
    : seed(static_cast<int32_t>(DateTime::Now().UnixMillisecondsAsUtc() / 1000 +
                                kSecondsFromYearOneToEpoch)) {}

float RandomBase::RandomFloat() { return static_cast<float>(RandomInt()) * 0x1p-31f; }

double RandomBase::RandomDouble() { return RandomInt() / 2147483647.0; }

int32_t RandomBase::RandomValue(int32_t x, int32_t y) {
  if (x == y) return x;
  // Widened to 64 bits, as high - low + 1 can exceed 32. Bounds 5 and 3 give low 3 and a modulus
  // of 3, so 3 to 5.
  const auto [low, high] = std::minmax<int64_t>({x, y});
  return static_cast<int32_t>(low + RandomInt() % (high - low + 1));
}

float RandomBase::RandomValue(float x, float y) {
  if (x > y) std::swap(x, y);
  return x < y ? RandomFloat() * (y - x) + x : x;
}

double RandomBase::RandomValue(double x, double y) {
  if (x > y) std::swap(x, y);
  return x < y ? RandomDouble() * (y - x) + x : x;
}

int32_t XRandom::RandomInt() {
  // Schrage's method, which stays within 32 bits.
  const int32_t s = seed ^ mask.load(std::memory_order_relaxed);
  // With s below m, both products stay below m, so only the difference can be negative, and adding
  // m once brings it back into range.
  const int32_t next = a * (s % q) - r * (s / q);
  return seed = next < 0 ? next + m : next;
}

}  // namespace ostrel::core
