#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "base/files.h"

namespace ostrel::base {

/// Bounds on what one archive may unpack to. Whoever unpacks what came from elsewhere sets both,
/// so that an archive of a few bytes cannot claim the disk, the memory or the frame.
struct UnpackLimits {
  int64_t maxEntries = std::numeric_limits<int64_t>::max();
  /// On the sum of the entries' declared sizes. A zip entry is never read past its declared size,
  /// so this bounds what is written too.
  int64_t maxBytes = std::numeric_limits<int64_t>::max();
};

/// Adds up what an archive declares, before any of it is written, and refuses it as an
/// InvalidData error as soon as it passes its limits.
class UnpackBudget {
 public:
  /// `what` names the archive in the errors.
  UnpackBudget(const UnpackLimits& limits, std::string what);

  /// The number of entries that the archive says it holds.
  void CheckCount(int64_t entries) const;
  void Add(int64_t entrySize);
  int64_t Bytes() const { return bytes_; }

  /// Refuses, as an Io error, what the disk of the folder has no room for: each entry takes whole
  /// blocks and, where the file system counts them, one of its files. Room that the system cannot
  /// tell is no refusal, since a disk that fills up fails the writing, which rolls back.
  void CheckRoomIn(std::string_view folder) const;
  void CheckRoom(const files::DiskRoom& room, std::string_view folder) const;
  /// What the entries take on a disk of that block size, at most.
  int64_t AllocatedBytes(int64_t blockSize) const;

 private:
  UnpackLimits limits_;
  std::string what_;
  int64_t entries_ = 0;
  int64_t bytes_ = 0;
};

}  // namespace ostrel::base
