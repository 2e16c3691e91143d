#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/files.h"
#include "base/ordered_map.h"
#include "engine/assets/asset_file.h"

namespace ostrel::engine {

/// The stored form of a bundle, as docs/formats.md has it. It makes no objects, so any thread may
/// open one. Damage is an InvalidData error.
class BundleFile {
 public:
  struct Entry {
    std::string path;
    std::string settings;
    uint64_t position = 0;
    uint32_t size = 0;
    uint32_t crc = 0;
  };

  /// Both maps go by lower-case path; `links` names the bundles of the assets that lie elsewhere.
  static std::string Write(std::string_view name, const std::map<std::string, AssetFile>& assets,
                           const std::map<std::string, std::string>& links);

  BundleFile(File file, uint64_t offset);
  BundleFile(std::string bytes, uint64_t offset);

  const std::string& Name() const { return name_; }
  const std::vector<Entry>& Entries() const { return entries_; }

  /// The indexes of the entries with that path, then that file name, then that stem.
  std::span<const uint32_t> Find(std::string_view name) const;
  /// The bundle that holds an asset which this one refers to.
  const std::string* FindLink(std::string_view path) const;

  AssetFile Read(size_t index) const;

 private:
  void ReadIndex(uint64_t offset);
  void IndexNames();
  std::string ReadAt(uint64_t position, uint64_t count) const;

  std::optional<File> file_;
  std::string bytes_;
  uint64_t length_;

  std::string name_;
  std::vector<Entry> entries_;
  TextMap<std::vector<uint32_t>> byName_;
  TextMap<std::string> links_;
};

}  // namespace ostrel::engine
