#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"

namespace ostrel::base {

/// A run of bytes with a position. What a kind of stream cannot do is a NotSupported error.
class Stream {
 public:
  virtual ~Stream() = default;

  /// Returns how many bytes it read; 0 means the end.
  virtual size_t Read(std::span<char> into) = 0;
  virtual void Write(std::string_view bytes) = 0;
  virtual void Seek(int64_t position) = 0;
  virtual int64_t Position() const = 0;
  virtual int64_t Length() const = 0;

  /// Fills `into` unless the stream ends first.
  size_t ReadFully(std::span<char> into);
  std::string ReadToEnd();
  void CopyTo(Stream& target);
};

class MemoryStream final : public Stream {
 public:
  MemoryStream() = default;
  explicit MemoryStream(std::string bytes) : bytes_(std::move(bytes)) {}

  size_t Read(std::span<char> into) override;
  void Write(std::string_view bytes) override;
  void Seek(int64_t position) override;
  int64_t Position() const override { return static_cast<int64_t>(position_); }
  int64_t Length() const override { return static_cast<int64_t>(bytes_.size()); }

  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
  size_t position_ = 0;
};

}  // namespace ostrel::base
