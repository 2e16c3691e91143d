#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/stream.h"
#include "base/unpack.h"

namespace ostrel::base {

/// Reads a zip archive. A damaged archive or entry is an InvalidData error. Entry names are as the
/// archive gives them: pass them through ConfinedPath before they become paths. An archive beyond
/// its limits is refused as it opens: by its count of entries before their directory is read, by
/// its declared sizes before an entry is.
class ZipReader {
 public:
  struct Entry {
    std::string name;
    int64_t size = 0;
    int64_t compressedSize = 0;
    /// The CRC-32 of its bytes, where the archive gives it.
    std::optional<uint32_t> crc;

    bool IsFolder() const { return name.ends_with('/'); }
  };

  static ZipReader FromFile(std::string_view file, const UnpackLimits& limits = {});
  static ZipReader FromBytes(std::string bytes, const UnpackLimits& limits = {});
  /// The stream must be able to seek, and must outlive the reader.
  explicit ZipReader(Stream& source, const UnpackLimits& limits = {});
  ZipReader(ZipReader&& other) noexcept;
  ZipReader& operator=(ZipReader&& other) noexcept;
  ~ZipReader();

  /// In archive order.
  const std::vector<Entry>& Entries() const;
  std::optional<size_t> Find(std::string_view name) const;
  /// What the entries declare, in all; it can check the room on a disk.
  const UnpackBudget& Budget() const;

  /// A forward-only stream over one entry, good while the reader lives.
  std::unique_ptr<Stream> Open(size_t index);
  std::string Read(size_t index);

 private:
  struct State;
  explicit ZipReader(std::unique_ptr<State> state);

  std::unique_ptr<State> state_;
};

/// Writes a zip archive whose bytes depend only on the entries and their order.
class ZipWriter {
 public:
  ZipWriter();
  ~ZipWriter();

  void Add(std::string_view name, std::string bytes, bool compress = true);
  /// The file is read by Finish.
  void AddFile(std::string_view name, std::string_view file, bool compress = true);

  void Finish(Stream& target);
  std::string Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace ostrel::base
