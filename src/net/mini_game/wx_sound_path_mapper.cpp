/*
 * Keeps MD5 texts under path hashes, loaded from a stream or added one by one, and builds file
 * names from them on demand. A lookup hashes the path, finds the MD5 and caches the finished name
 * under the same hash, so the cache never reaches the file that CopyTo writes.
 */
#include "net/mini_game/wx_sound_path_mapper.h"

#include "base/binary.h"
#include "base/text.h"

namespace ostrel::net {

WXSoundPathMapper::WXSoundPathMapper(size_t capacity) : pathToNameMap(capacity) {}

WXSoundPathMapper::WXSoundPathMapper(std::unique_ptr<Stream> stream) {
  const std::string bytes = stream->ReadToEnd();
  BinaryReader reader(bytes);
  // A count of zero or less reads no entries.
  for (auto count = reader.Read<int32_t>(); count > 0; --count) {
    const auto hash = reader.Read<uint64_t>();
    TryAdd(hash, reader.ReadString());
  }
}

void WXSoundPathMapper::CopyTo(std::unique_ptr<Stream> stream) const {
  BinaryWriter writer;
  writer.Write(static_cast<int32_t>(pathToMD5Map.size()));
  for (const auto& [hash, md5] : pathToMD5Map) {
    writer.Write(hash);
    writer.WriteString(md5);
  }
  stream->Write(writer.Bytes());
}

bool WXSoundPathMapper::TryAdd(std::string_view path, std::string md5) {
  return TryAdd(IHashCode(path), std::move(md5));
}

bool WXSoundPathMapper::TryAdd(uint64_t hash, std::string md5) {
  if (pathToMD5Map.Contains(hash)) return false;
  pathToMD5Map.Add(hash, std::move(md5));
  return true;
}

bool WXSoundPathMapper::TryGetMD5Value(std::string_view path, std::string& name) {
  const uint64_t hash = IHashCode(path);
  const std::string* md5 = pathToMD5Map.Find(hash);
  if (!md5) return false;
  std::string& cached = pathToNameMap[hash];
  // A built name holds at least "_" and ".", so an empty one is a new entry.
  if (cached.empty()) cached = fmt::format("{}_{}.{}", path, *md5, Extension);
  name = cached;
  return true;
}

uint64_t WXSoundPathMapper::IHashCode(std::string_view path) {
  uint64_t hash = 0;
  // "Ab" gives 97 * 31 + 98 = 3105; long paths wrap modulo 2^64.
  for (const char16_t unit : ToUtf16(ToLower(path))) hash = hash * 31 + unit;
  return hash;
}

}  // namespace ostrel::net
