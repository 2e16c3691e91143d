#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/ordered_map.h"
#include "base/stream.h"

namespace ostrel::net {

/// Maps the path of a sound to the name of its file, "<path>_<md5>.mp3". Paths go by a hash that
/// ignores the case of ASCII letters.
///
/// Its file is little-endian: a 32-bit count, then for each entry the 64-bit hash and the MD5 text
/// behind its length as a varint.
class WXSoundPathMapper {
 public:
  static constexpr std::string_view ConfigName = "wxsound";
  static constexpr std::string_view Extension = "mp3";

  explicit WXSoundPathMapper(size_t capacity = 0);
  /// Reads a file and closes it. Of two entries with one hash the first stays.
  explicit WXSoundPathMapper(std::unique_ptr<Stream> stream);
  /// Writes a file and closes it.
  void CopyTo(std::unique_ptr<Stream> stream) const;

  /// False when the path has an entry.
  bool TryAdd(std::string_view path, std::string md5);
  /// The name keeps the path as the first lookup has spelled it.
  bool TryGetMD5Value(std::string_view path, std::string& name);

  static uint64_t IHashCode(std::string_view path);

 private:
  bool TryAdd(uint64_t hash, std::string md5);

  OrderedMap<uint64_t, std::string> pathToMD5Map;
  std::unordered_map<uint64_t, std::string> pathToNameMap;
};

}  // namespace ostrel::net
