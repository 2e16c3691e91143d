#include "net/bytes/bytes_utils.h"

#include <algorithm>

#include "base/crypto.h"
#include "base/deflate.h"
#include "base/text.h"

namespace ostrel::net {

void CheckRange(size_t size, int64_t start, int64_t length) {
  if (start >= 0 && length >= 0 && length <= static_cast<int64_t>(size) - start) return;
  Throw(ErrorKind::IndexOutOfRange,
        fmt::format("{} items from index {} do not lie within {}", length, start, size));
}

uint64_t BytesUtils::ReadNumber(std::string_view bytes, bool isLittleEndian) {
  uint64_t value = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    value = value << 8 | static_cast<uint8_t>(bytes[isLittleEndian ? bytes.size() - 1 - i : i]);
  }
  return value;
}

void BytesUtils::WriteNumber(uint64_t value, std::span<char> bytes, bool isLittleEndian) {
  for (size_t i = 0; i < bytes.size(); ++i, value >>= 8) {
    bytes[isLittleEndian ? i : bytes.size() - 1 - i] = static_cast<char>(value);
  }
}

int BytesUtils::ReadUnsignedShort(std::string_view bytes, int start, bool isLittleEndian) {
  return static_cast<int>(ReadNumber(Slice(bytes, start, 2), isLittleEndian));
}

int16_t BytesUtils::ReadShort(std::string_view bytes, int start, bool isLittleEndian) {
  return static_cast<int16_t>(ReadUnsignedShort(bytes, start, isLittleEndian));
}

int32_t BytesUtils::ReadInt(std::string_view bytes, int start, bool isLittleEndian) {
  return static_cast<int32_t>(ReadNumber(Slice(bytes, start, 4), isLittleEndian));
}

void BytesUtils::WriteShort(int i, std::span<char> bytes, int pos, bool isLittleEndian) {
  WriteNumber(i, Slice(bytes, pos, 2), isLittleEndian);
}

void BytesUtils::WriteInt(int32_t i, std::span<char> bytes, int pos, bool isLittleEndian) {
  WriteNumber(i, Slice(bytes, pos, 4), isLittleEndian);
}

int BytesUtils::GetUtfLength(std::string_view str) { return static_cast<int>(str.size()); }

int BytesUtils::GetUtfLength(std::u16string_view chars, int index, int len) {
  return GetUtfLength(ToUtf8(Slice(chars, index, len)));
}

std::string BytesUtils::WriteUtf(std::string_view str) { return std::string(str); }

void BytesUtils::WriteUtf(std::string_view str, std::span<char> data, int pos) {
  std::ranges::copy(str, Slice(data, pos, std::ssize(str)).begin());
}

void BytesUtils::WriteUtf(std::u16string_view chars, int index, int len, std::span<char> data,
                          int pos) {
  WriteUtf(ToUtf8(Slice(chars, index, len)), data, pos);
}

std::string BytesUtils::ReadUtf(std::string_view data) { return ToValidUtf8(data); }

std::string BytesUtils::ReadUtf(std::string_view data, int pos, int length) {
  return ReadUtf(Slice(data, pos, length));
}

uint32_t ChecksumUtil::Adler32(std::string_view bytes) { return base::Adler32(bytes); }

uint32_t ChecksumUtil::Adler32(std::string_view bytes, int start, int len) {
  return Adler32(Slice(bytes, start, len));
}

uint32_t ChecksumUtil::Crc32(std::string_view bytes, int start, int end) {
  return start < end ? base::Crc32(Slice(bytes, start, int64_t{end} - start)) : 0;
}

std::string ZlibUtil::Compress(std::string_view inputBytes, bool isBuffer) {
  if (!isBuffer) return Deflater().Compress(inputBytes);
  static Deflater COMPRESS_BUFFER;
  return COMPRESS_BUFFER.Compress(inputBytes);
}

std::string ZlibUtil::Compress(std::string_view inputBytes, int offset, int size, bool isBuffer) {
  return Compress(Slice(inputBytes, offset, size), isBuffer);
}

std::string ZlibUtil::Decompress(std::string_view inputBytes, bool isBuffer) {
  if (!isBuffer) return Inflater().Decompress(inputBytes);
  static Inflater DE_COMPRESS_BUFFER;
  return DE_COMPRESS_BUFFER.Decompress(inputBytes);
}

std::string ZlibUtil::Decompress(std::string_view inputBytes, int offset, int size, bool isBuffer) {
  return Decompress(Slice(inputBytes, offset, size), isBuffer);
}

}  // namespace ostrel::net
