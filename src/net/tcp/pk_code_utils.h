#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "base/error.h"

namespace ostrel::net {

/// The key generator and the scrambler. This hides traffic from a casual look and no more: the
/// seeds travel in the clear.
class PkCodeUtils {
 public:
  using State = std::array<int32_t, 8>;
  using Key = std::array<char, 32>;

  /// The server defines the mask, which XRandom shares, and the eight addends. For the launch.
  static void Configure(uint32_t rMask, std::span<const int32_t> addends);

  /// One step of the generator: from 0 to 2147483646.
  static int32_t GetRandom(int32_t seed);
  static State GetPkCode(int32_t seed);
  /// Steps every word and writes the new key; does nothing when either is missing.
  static void NextPk(State* state, Key* key);
  static void ToPk(const State* state, Key& key);

  /// XORs a range with `keys`, repeated from its first byte.
  static void Code(std::optional<std::span<char>> bytes, int index, int length,
                   std::optional<std::string_view> keys);
};

/// The scrambler of one direction. Until it is seeded its key is zero.
class KeyStream {
 public:
  void Seed(int32_t seed) { state_ = PkCodeUtils::GetPkCode(seed); }
  /// Advances the key, then applies it; the same call scrambles and unscrambles.
  void Apply(std::span<char> bytes);

 private:
  std::optional<PkCodeUtils::State> state_;
  PkCodeUtils::Key key_ = {};
};

}  // namespace ostrel::net
