/*
 * Grows a seed into eight words of generator state and XORs data with the 32 key bytes written
 * from them. KeyStream steps the state once for each Apply, whatever the length, so both ends must
 * start from the same seed and apply it to the same pieces in the same order.
 */
#include "net/tcp/pk_code_utils.h"

#include <algorithm>
#include <atomic>

#include "core/utils/random.h"
#include "net/bytes/bytes_utils.h"

namespace ostrel::net {
namespace {

constinit std::array<std::atomic<int32_t>, 8> stateAddends = {1, 2, 3, 4, 5, 6, 7, 8};

}  // namespace

void PkCodeUtils::Configure(uint32_t rMask, std::span<const int32_t> addends) {
  if (addends.size() != stateAddends.size()) {
    Throw(ErrorKind::Argument, "the scrambler takes exactly eight addends");
  }
  XRandom::mask = static_cast<int32_t>(rMask);
  std::ranges::copy(addends, stateAddends.begin());
}

int32_t PkCodeUtils::GetRandom(int32_t seed) { return XRandom(seed).RandomInt(); }

PkCodeUtils::State PkCodeUtils::GetPkCode(int32_t seed) {
  State state;
  for (size_t i = 0; i < state.size(); ++i) {
    // Each word seeds the next. The sum is made in 64 bits because it can leave the int range:
    // 2147483647 + 1 wraps to -2147483648 in the cast.
    seed = state[i] = GetRandom(static_cast<int32_t>(int64_t{seed} + stateAddends[i]));
  }
  return state;
}

void PkCodeUtils::NextPk(State* state, Key* key) {
  // An unseeded KeyStream passes no state, and its key stays as it is.
  if (!state || !key) return;
  for (int32_t& word : *state) word = GetRandom(word);
  ToPk(state, *key);
}

void PkCodeUtils::ToPk(const State* state, Key& key) {
  if (!state) Throw(ErrorKind::Argument, "pks");
  for (int i = 0; i < std::ssize(*state); ++i) BytesUtils::WriteInt((*state)[i], key, 4 * i, false);
}

void PkCodeUtils::Code(std::optional<std::span<char>> bytes, int index, int length,
                       std::optional<std::string_view> keys) {
  if (!bytes) Throw(ErrorKind::Argument, "bytes");
  if (!keys) Throw(ErrorKind::Argument, "keys");
  // An empty key would make every count below 0, and the loop would not end.
  if (bytes->empty() || keys->empty() || length <= 0) return;
  const std::string_view key = *keys;
  // A key's length at a time, which the compiler turns into vector operations.
  for (std::span<char> rest = Slice(*bytes, index, length); !rest.empty();) {
    const size_t count = std::min(rest.size(), key.size());
    // Each pass starts again at key[0]: 70 bytes under a 32-byte key go as 32, 32 and 6.
    for (size_t i = 0; i < count; ++i) rest[i] = static_cast<char>(rest[i] ^ key[i]);
    rest = rest.subspan(count);
  }
}

void KeyStream::Apply(std::span<char> bytes) {
  PkCodeUtils::NextPk(state_ ? &*state_ : nullptr, &key_);
  PkCodeUtils::Code(bytes, 0, static_cast<int>(bytes.size()),
                    std::string_view(key_.data(), key_.size()));
}

}  // namespace ostrel::net
