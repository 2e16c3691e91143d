#include "base/stream.h"

#include <memory>

namespace ostrel::base {

size_t Stream::ReadFully(std::span<char> into) {
  size_t filled = 0;
  while (filled < into.size()) {
    const size_t count = Read(into.subspan(filled));
    if (count == 0) break;
    filled += count;
  }
  return filled;
}

std::string Stream::ReadToEnd() {
  constexpr size_t kFirstBlock = 4096;
  std::string bytes;
  size_t filled = 0;
  while (filled == bytes.size()) {
    bytes.resize(filled * 2 + kFirstBlock);
    filled += ReadFully(std::span(bytes).subspan(filled));
  }
  bytes.resize(filled);
  return bytes;
}

void Stream::CopyTo(Stream& target) {
  constexpr size_t kBlock = size_t{128} * 1024;
  const auto block = std::make_unique_for_overwrite<char[]>(kBlock);
  while (const size_t count = Read({block.get(), kBlock})) target.Write({block.get(), count});
}

size_t MemoryStream::Read(std::span<char> into) {
  if (position_ >= bytes_.size()) return 0;
  const size_t count = bytes_.copy(into.data(), into.size(), position_);
  position_ += count;
  return count;
}

void MemoryStream::Write(std::string_view bytes) {
  if (position_ > bytes_.size()) bytes_.resize(position_);
  bytes_.replace(position_, bytes.size(), bytes);
  position_ += bytes.size();
}

void MemoryStream::Seek(int64_t position) {
  if (position < 0) Throw(ErrorKind::Io, "cannot seek before the start of a stream");
  position_ = static_cast<size_t>(position);
}

}  // namespace ostrel::base
