#pragma once

#include <atomic>
#include <cstdint>

#include "core/names.h"

namespace ostrel::core {

/// A generator whose sequence depends only on its seed. Every draw is one RandomInt. For one
/// thread.
class RandomBase {
 public:
  /// Seeded from the clock.
  RandomBase();
  explicit RandomBase(int32_t seed) : seed(seed) {}
  virtual ~RandomBase() = default;

  /// After a draw, the value drawn.
  int32_t GetSeed() const { return seed; }
  void SetSeed(int32_t value) { seed = value; }

  /// From 0 to 2147483646.
  virtual int32_t RandomInt() = 0;
  /// From 0 to 1, which the largest draws round up to.
  float RandomFloat();
  /// From 0 to below 1.
  double RandomDouble();

  // Between the bounds, in either order; integers include both. Equal bounds draw nothing.
  int32_t RandomValue(int32_t x, int32_t y);
  float RandomValue(float x, float y);
  double RandomValue(double x, double y);

 protected:
  int32_t seed;
};

/// The minimal standard generator, with a mask mixed into its state before each step.
class XRandom : public RandomBase {
 public:
  static constexpr int32_t a = 16807;
  static constexpr int32_t m = 2147483647;
  static constexpr int32_t q = m / a;
  static constexpr int32_t r = m % a;
  /// The frame scrambler uses it too, so it has to be the game server's.
  static inline std::atomic<int32_t> mask{0x12345678};

  using RandomBase::RandomBase;

  int32_t RandomInt() override;
};

}  // namespace ostrel::core
