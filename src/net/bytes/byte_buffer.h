#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/text.h"

namespace ostrel::net {

/// A growable big-endian byte buffer: writes append at the top, reads advance the position, and
/// 0 <= position <= top <= capacity. A read that fails copies nothing. Not thread-safe.
class ByteBuffer {
 public:
  /// An array that a buffer shares with its maker until it has to grow.
  using Array = std::shared_ptr<std::string>;
  /// A length-prefixed block or string, which may be null.
  using Block = std::optional<std::string_view>;

  static constexpr int capacity = 32;
  /// The longest block that the length-prefixed reads accept.
  static constexpr int maxDataLength = 1048576;
  static constexpr std::string_view EMPTY_ARRAY = "";

  explicit ByteBuffer(int initialCapacity = capacity);
  explicit ByteBuffer(Array data);
  ByteBuffer(Array data, int index, int length);
  ByteBuffer(ByteBuffer&&) = default;
  ByteBuffer& operator=(ByteBuffer&&) = default;

  int GetTop() const { return mTop; }
  void SetTop(int top);
  int GetPosition() const { return mPosition; }
  void SetPosition(int64_t position);
  int Capacity() const { return static_cast<int>(mArray->size()); }
  /// Only ever grows it.
  void SetCapacity(int64_t len);
  /// The bytes left to read.
  int Length() const { return mTop - mPosition; }
  void Clear();

  // Views of the live array, good until the buffer grows.
  std::span<char> GetArray() { return *mArray; }
  std::string_view Unread() const { return {mArray->data() + mPosition, mArray->data() + mTop}; }
  std::string ToArray() const { return std::string(Unread()); }

  // One byte anywhere within the capacity; neither top nor position moves.
  uint8_t Read(int pos) const;
  void Write(int b, int pos);

  bool ReadBoolean() { return ReadByte() != 0; }
  uint8_t ReadByte() { return static_cast<uint8_t>(ReadNumber(1)); }
  int ReadUnsignedByte() { return ReadByte(); }
  int ReadUnsignedShort() { return static_cast<int>(ReadNumber(2)); }
  int16_t ReadShort() { return static_cast<int16_t>(ReadNumber(2)); }
  char16_t ReadChar() { return static_cast<char16_t>(ReadNumber(2)); }
  int32_t ReadInt() { return static_cast<int32_t>(ReadNumber(4)); }
  int64_t ReadLong() { return static_cast<int64_t>(ReadNumber(8)); }
  float ReadFloat();
  double ReadDouble();

  void WriteBoolean(bool value) { WriteNumber(value, 1); }
  void WriteByte(int value) { WriteNumber(value, 1); }
  void WriteShort(int value) { WriteNumber(value, 2); }
  void WriteChar(char16_t value) { WriteNumber(value, 2); }
  void WriteInt(int32_t value) { WriteNumber(value, 4); }
  void WriteLong(int64_t value) { WriteNumber(value, 8); }
  void WriteFloat(float value);
  void WriteDouble(double value);

  /// The next `len` bytes, as a view of the live array.
  std::string_view Take(int len);
  void Read(std::span<char> data, int pos, int len);
  void ReadBytes(std::span<char> data, int pos, int len) { Read(data, pos, len); }
  /// Puts the next `len` bytes at `pos` of the target, as all that it has left to read.
  void ReadBytes(ByteBuffer& target, int pos, int len);

  void Write(std::string_view data, int pos, int len);
  void WriteBytes(std::string_view data);
  void WriteBytes(std::string_view data, int pos, int len) { Write(data, pos, len); }
  /// `offset` counts from the other's position.
  void WriteBytes(const ByteBuffer& other, int offset, int len);

  /// 0 to 0x1FFFFFFF in 1, 2 or 4 bytes, which start with the bits 1, 01 and 001.
  void WriteLength(int64_t n);
  int ReadLength();

  // A block goes behind its length plus one; a stored 0 is null.
  void WriteData(Block data);
  void WriteData(Block data, int pos, int len);
  OptionalText ReadData();
  /// UTF-8 is the only character set known.
  void WriteString(Block str, Block charsetName = std::nullopt);
  OptionalText ReadString(Block charsetName = std::nullopt);
  void WriteUtf(Block str) { WriteData(str); }
  OptionalText ReadUtf();
  /// Writes what is left to read as one block.
  void BytesWrite(ByteBuffer& target) const;
  /// Replaces the content by the source's next block; null, and no change, for a null block.
  ByteBuffer* BytesRead(ByteBuffer& source);

  ByteBuffer Clone() const;
  bool operator==(const ByteBuffer& other) const;
  int32_t Hash() const;
  std::string ToString() const;

 private:
  uint64_t ReadNumber(int width);
  void WriteNumber(uint64_t value, int width);
  Block TakeBlock(ByteBuffer& source, std::string_view overflowText) const;
  void CheckCharset(Block name, std::string_view errorText) const;
  std::string_view Written() const { return {mArray->data(), mArray->data() + mTop}; }
  [[noreturn]] void Fail(std::string_view text, int64_t value) const;

  Array mArray;
  int mTop = 0;
  int mPosition = 0;
};

}  // namespace ostrel::net
