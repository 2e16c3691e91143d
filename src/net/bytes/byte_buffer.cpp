#include "net/bytes/byte_buffer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "base/number.h"
#include "net/bytes/bytes_utils.h"

namespace ostrel::net {
namespace {

constexpr int64_t kMaxCapacity = std::numeric_limits<int>::max();

// The marks of the three forms of a length; each is also the first length that its form lacks.
constexpr int kOneByteMark = 0x80;
constexpr int kTwoByteMark = 0x4000;
constexpr int kFourByteMark = 0x20000000;

[[noreturn]] void Refuse(std::string_view text, int64_t value) {
  Throw(ErrorKind::Argument, fmt::format("{}{}", text, value));
}

ByteBuffer::Array NewArray(int64_t size) { return std::make_shared<std::string>(size, '\0'); }

/// The two may overlap.
void CopyBytes(std::string_view from, char* to) {
  if (!from.empty()) std::memmove(to, from.data(), from.size());
}

OptionalText Decode(ByteBuffer::Block block) {
  return block ? OptionalText(ToValidUtf8(*block)) : std::nullopt;
}

}  // namespace

ByteBuffer::ByteBuffer(int initialCapacity) {
  if (initialCapacity <= 0) Refuse(" <init>, invalid capatity:", initialCapacity);
  mArray = NewArray(initialCapacity);
}

ByteBuffer::ByteBuffer(Array data)
    : ByteBuffer(data, 0, data ? static_cast<int>(data->size()) : 0) {}

ByteBuffer::ByteBuffer(Array data, int index, int length) : mArray(std::move(data)) {
  if (!mArray) Throw(ErrorKind::Argument, " <init>, null data");
  if (index < 0 || index > Capacity()) Refuse(" <init>, invalid index:", index);
  if (length < 0 || length > Capacity() - index) Refuse(" <init>, invalid length:", length);
  mTop = index + length;
  mPosition = index;
}

void ByteBuffer::SetTop(int top) {
  if (top < mPosition) Fail(" SetTop, invalid top:", top);
  SetCapacity(top);
  mTop = top;
}

void ByteBuffer::SetPosition(int64_t position) {
  if (position < 0 || position > mTop) Fail(" setOffset, invalid offset:", position);
  mPosition = static_cast<int>(position);
}

void ByteBuffer::SetCapacity(int64_t len) {
  int64_t grown = Capacity();
  if (len <= grown) return;
  if (len > kMaxCapacity) Throw(ErrorKind::Overflow, ToString() + " cannot grow any further");
  while (grown < len) grown = 2 * grown + 1;
  Array array = NewArray(std::min(grown, kMaxCapacity));
  CopyBytes(Written(), array->data());
  mArray = std::move(array);
}

void ByteBuffer::Clear() {
  mPosition = 0;
  mTop = 0;
}

uint8_t ByteBuffer::Read(int pos) const { return static_cast<uint8_t>(At(*mArray, pos)); }
void ByteBuffer::Write(int b, int pos) { At(*mArray, pos) = static_cast<char>(b); }

float ByteBuffer::ReadFloat() { return std::bit_cast<float>(ReadInt()); }
double ByteBuffer::ReadDouble() { return std::bit_cast<double>(ReadLong()); }
void ByteBuffer::WriteFloat(float value) { WriteInt(std::bit_cast<int32_t>(value)); }
void ByteBuffer::WriteDouble(double value) { WriteLong(std::bit_cast<int64_t>(value)); }

uint64_t ByteBuffer::ReadNumber(int width) { return BytesUtils::ReadNumber(Take(width)); }

void ByteBuffer::WriteNumber(uint64_t value, int width) {
  if (width > Capacity() - mTop) SetCapacity(int64_t{mTop} + capacity);
  BytesUtils::WriteNumber(value, GetArray().subspan(mTop, width));
  mTop += width;
}

std::string_view ByteBuffer::Take(int len) {
  const std::string_view unread = Unread();
  if (len < 0) CheckRange(unread.size(), 0, len);
  SetPosition(int64_t{mPosition} + len);
  return unread.substr(0, len);
}

void ByteBuffer::Read(std::span<char> data, int pos, int len) {
  const std::span<char> into = Slice(data, pos, len);
  CopyBytes(Take(len), into.data());
}

void ByteBuffer::ReadBytes(ByteBuffer& target, int pos, int len) {
  CheckRange(kMaxCapacity, pos, len);
  const Array source = mArray;  // the target may be this buffer, and grow
  const std::string_view bytes = Take(len);
  const int end = pos + len;
  if (end >= target.Capacity()) {
    target.SetCapacity(std::max<int64_t>(int64_t{target.mTop} + len + capacity, end));
  }
  CopyBytes(bytes, target.mArray->data() + pos);
  target.mTop = end;
  target.mPosition = pos;
}

void ByteBuffer::Write(std::string_view data, int pos, int len) {
  if (len >= 1) WriteBytes(Slice(data, pos, len));
}

void ByteBuffer::WriteBytes(std::string_view data) {
  const Array old = mArray;  // `data` may lie in it
  SetCapacity(mTop + std::ssize(data));
  CopyBytes(data, mArray->data() + mTop);
  mTop += static_cast<int>(data.size());
}

void ByteBuffer::WriteBytes(const ByteBuffer& other, int offset, int len) {
  Write(other.Unread(), offset, len);
}

void ByteBuffer::WriteLength(int64_t n) {
  if (n < 0 || n >= kFourByteMark) Fail(" writeLength, invalid len:", n);
  if (n < kOneByteMark) return WriteNumber(n + kOneByteMark, 1);
  if (n < kTwoByteMark) return WriteNumber(n + kTwoByteMark, 2);
  WriteNumber(n + kFourByteMark, 4);
}

int ByteBuffer::ReadLength() {
  const int first = ReadUnsignedByte();
  if (first >= kOneByteMark) return first - kOneByteMark;
  --mPosition;
  if (first >= kTwoByteMark >> 8) return ReadUnsignedShort() - kTwoByteMark;
  if (first >= kFourByteMark >> 24) return ReadInt() - kFourByteMark;
  Fail(" readLength, invalid number:", first);
}

void ByteBuffer::WriteData(Block data) {
  const Array old = mArray;  // `data` may lie in it
  WriteLength(data ? std::ssize(*data) + 1 : 0);
  if (data) WriteBytes(*data);
}

void ByteBuffer::WriteData(Block data, int pos, int len) {
  WriteData(data ? Block(Slice(*data, pos, len)) : std::nullopt);
}

ByteBuffer::Block ByteBuffer::TakeBlock(ByteBuffer& source, std::string_view overflowText) const {
  const int len = source.ReadLength() - 1;
  if (len < 0) return std::nullopt;
  if (len > maxDataLength) Fail(overflowText, len);
  return source.Take(len);
}

OptionalText ByteBuffer::ReadData() {
  return OptionalText(TakeBlock(*this, " readData, data overflow:"));
}

void ByteBuffer::CheckCharset(Block name, std::string_view errorText) const {
  if (!name || EqualsIgnoreCase(*name, "utf-8") || EqualsIgnoreCase(*name, "utf8")) return;
  Throw(ErrorKind::Argument,
        fmt::format("{}{}{} the character set is not supported", ToString(), errorText, *name));
}

void ByteBuffer::WriteString(Block str, Block charsetName) {
  if (str && !str->empty()) CheckCharset(charsetName, " writeString, invalid charsetName:");
  WriteData(str);
}

OptionalText ByteBuffer::ReadString(Block charsetName) {
  const Block str = TakeBlock(*this, " readString, data overflow:");
  if (str && !str->empty()) CheckCharset(charsetName, " readString, invalid charsetName:");
  return Decode(str);
}

OptionalText ByteBuffer::ReadUtf() { return Decode(TakeBlock(*this, " readUTF, data overflow:")); }

void ByteBuffer::BytesWrite(ByteBuffer& target) const { target.WriteData(Unread()); }

ByteBuffer* ByteBuffer::BytesRead(ByteBuffer& source) {
  const Block block = TakeBlock(source, " bytesRead, data overflow:");
  if (!block) return nullptr;
  if (std::ssize(*block) > Capacity()) mArray = NewArray(std::ssize(*block));
  Clear();
  WriteBytes(*block);
  return this;
}

ByteBuffer ByteBuffer::Clone() const {
  ByteBuffer copy(NewArray(Capacity()), mPosition, Length());
  CopyBytes(Written(), copy.mArray->data());
  return copy;
}

bool ByteBuffer::operator==(const ByteBuffer& other) const {
  return mPosition == other.mPosition && Written() == other.Written();
}

int32_t ByteBuffer::Hash() const {
  uint32_t hash = 17;
  for (int i = mTop - 1; i >= 0; --i) hash = hash * 65537 + Read(i);
  return static_cast<int32_t>(hash);
}

std::string ByteBuffer::ToString() const {
  return fmt::format("ByteBuffer[{},{},{}]", mTop, mPosition, Capacity());
}

void ByteBuffer::Fail(std::string_view text, int64_t value) const {
  Refuse(ToString() + std::string(text), value);
}

}  // namespace ostrel::net
