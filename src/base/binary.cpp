/*
 * Decodes and encodes the binary format; numbers, varints and strings are all read through
 * ReadBytes, which alone checks the bounds and moves the position.
 */
#include "base/binary.h"

#include <limits>

#include "base/text.h"

namespace ostrel::base {

uint32_t BinaryReader::ReadVarint() {
  uint32_t value = 0;
  for (int shift = 0;; shift += 7) {
    const uint32_t byte = Read<uint8_t>();
    // The fifth byte has room for four bits: FF FF FF FF 0F is the largest number, 4294967295. A
    // continuation bit here is refused too, so the shift never reaches 32.
    if (shift == 28 && byte > 0x0F) {
      Throw(ErrorKind::InvalidData, fmt::format("a number exceeds 32 bits at byte {}", position_));
    }
    value |= (byte & 0x7F) << shift;
    if (byte < 0x80) return value;
  }
}

std::string BinaryReader::ReadString() { return std::string(ReadBytes(ReadVarint())); }

std::string_view BinaryReader::ReadBytes(size_t count) {
  if (count > Remaining()) {
    Throw(ErrorKind::InvalidData,
          fmt::format("the data ends early: {} bytes are needed at byte {} of {}", count, position_,
                      bytes_.size()));
  }
  position_ += count;
  return bytes_.substr(position_ - count, count);
}

void BinaryWriter::WriteVarint(uint32_t value) {
  // The cast keeps the low eight bits: 300 gives AC, then 300 >> 7 leaves 2, so it is written as
  // AC 02.
  for (; value >= 0x80; value >>= 7) Write(static_cast<uint8_t>(value | 0x80));
  Write(static_cast<uint8_t>(value));
}

void BinaryWriter::WriteString(std::string_view text) {
  if (text.size() > std::numeric_limits<uint32_t>::max()) {
    Throw(ErrorKind::Overflow, "the text is too long to write");
  }
  WriteVarint(static_cast<uint32_t>(text.size()));
  WriteBytes(text);
}

}  // namespace ostrel::base
