#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"

namespace ostrel::net {

/// Raises an IndexOutOfRange error unless `length` items from `start` lie within `size`.
void CheckRange(size_t size, int64_t start, int64_t length);

/// A checked part of some bytes or characters.
template <class C>
std::basic_string_view<C> Slice(std::basic_string_view<C> items, int64_t start, int64_t length) {
  CheckRange(items.size(), start, length);
  return items.substr(start, length);
}

inline std::span<char> Slice(std::span<char> bytes, int64_t start, int64_t length) {
  CheckRange(bytes.size(), start, length);
  return bytes.subspan(start, length);
}

/// Integers and UTF-8 at given places of a byte array. A place outside the array is an error.
class BytesUtils {
 public:
  /// An unsigned number as wide as `bytes`, which are at most eight.
  static uint64_t ReadNumber(std::string_view bytes, bool isLittleEndian = false);
  /// As many of the low bytes of `value` as fit.
  static void WriteNumber(uint64_t value, std::span<char> bytes, bool isLittleEndian = false);

  static int ReadUnsignedShort(std::string_view bytes, int start, bool isLittleEndian);
  static int16_t ReadShort(std::string_view bytes, int start, bool isLittleEndian);
  static int32_t ReadInt(std::string_view bytes, int start, bool isLittleEndian);
  static void WriteShort(int i, std::span<char> bytes, int pos, bool isLittleEndian);
  static void WriteInt(int32_t i, std::span<char> bytes, int pos, bool isLittleEndian);

  static int GetUtfLength(std::string_view str);
  static int GetUtfLength(std::u16string_view chars, int index, int len);
  static std::string WriteUtf(std::string_view str);
  static void WriteUtf(std::string_view str, std::span<char> data, int pos);
  static void WriteUtf(std::u16string_view chars, int index, int len, std::span<char> data,
                       int pos);
  /// Malformed bytes become U+FFFD.
  static std::string ReadUtf(std::string_view data);
  static std::string ReadUtf(std::string_view data, int pos, int length);
};

class ChecksumUtil {
 public:
  static uint32_t Adler32(std::string_view bytes);
  static uint32_t Adler32(std::string_view bytes, int start, int len);
  /// Unlike Adler32 it takes the index behind the last byte.
  static uint32_t Crc32(std::string_view bytes, int start, int end);
};

/// Whole blocks to and from the zlib format; a corrupt stream is an InvalidData error.
/// `isBuffer` reuses one shared stream, and is for the main thread only.
class ZlibUtil {
 public:
  static std::string Compress(std::string_view inputBytes, bool isBuffer);
  static std::string Compress(std::string_view inputBytes, int offset, int size, bool isBuffer);
  static std::string Decompress(std::string_view inputBytes, bool isBuffer);
  static std::string Decompress(std::string_view inputBytes, int offset, int size, bool isBuffer);
};

}  // namespace ostrel::net
