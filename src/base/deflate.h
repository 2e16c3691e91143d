#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "base/error.h"

namespace ostrel::base {

/// Compresses to the zlib format at the default level. Each call makes one whole stream; keep the
/// object to reuse its tables.
class Deflater {
 public:
  Deflater();
  ~Deflater();

  /// Appends to `output`.
  void Compress(std::string_view bytes, std::string& output);
  std::string Compress(std::string_view bytes);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

/// The inverse of Deflater. A bad or truncated stream, or one that unpacks to more than the limit,
/// is an InvalidData error, after which the object can be used again.
class Inflater {
 public:
  explicit Inflater(size_t outputLimit = size_t{1} << 30);
  ~Inflater();

  /// Appends to `output`.
  void Decompress(std::string_view bytes, std::string& output);
  std::string Decompress(std::string_view bytes);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace ostrel::base
