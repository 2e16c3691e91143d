#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/error.h"

namespace ostrel::base {

static_assert(std::endian::native == std::endian::little);

/// Reads little-endian numbers and length-prefixed texts. Running out of bytes is an InvalidData
/// error, so no size in the input can make it read or allocate more than the input holds.
class BinaryReader {
 public:
  explicit BinaryReader(std::string_view bytes) : bytes_(bytes) {}

  template <class T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
  T Read() {
    T value;
    std::memcpy(&value, ReadBytes(sizeof value).data(), sizeof value);
    return value;
  }
  /// Seven bits a byte, lowest first.
  uint32_t ReadVarint();
  /// A varint byte count, then UTF-8.
  std::string ReadString();
  std::string_view ReadBytes(size_t count);

  size_t Position() const { return position_; }
  size_t Remaining() const { return bytes_.size() - position_; }

 private:
  std::string_view bytes_;
  size_t position_ = 0;
};

/// Writes what BinaryReader reads.
class BinaryWriter {
 public:
  template <class T>
    requires std::is_arithmetic_v<T>
  void Write(T value) {
    bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
  }
  void WriteVarint(uint32_t value);
  void WriteString(std::string_view text);
  void WriteBytes(std::string_view bytes) { bytes_ += bytes; }

  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace ostrel::base
