/*
 * Keeps the running totals of one archive and holds them against its limits and the room on a
 * disk. Add takes in one entry at a time, while the room checks judge only what has been added so
 * far, so they belong after the last Add.
 */
#include "base/unpack.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/error.h"
#include "base/files.h"

namespace ostrel::base {

UnpackBudget::UnpackBudget(const UnpackLimits& limits, std::string what)
    : limits_(limits), what_(std::move(what)) {}

void UnpackBudget::CheckCount(int64_t entries) const {
  if (entries > limits_.maxEntries) {
    Throw(ErrorKind::InvalidData, fmt::format("{} holds {} entries, more than the {} allowed",
                                              what_, entries, limits_.maxEntries));
  }
}

void UnpackBudget::Add(int64_t entrySize) {
  CheckCount(++entries_);
  // Comparing with what remains avoids a sum that could overflow: with 90 of 100 bytes used, an
  // entry of 20 exceeds the 10 left. A negative size would lower the total, so it is refused too.
  if (entrySize < 0 || entrySize > limits_.maxBytes - bytes_) {
    Throw(ErrorKind::InvalidData,
          fmt::format("{} declares more than the {} bytes allowed", what_, limits_.maxBytes));
  }
  bytes_ += entrySize;
}

void UnpackBudget::CheckRoomIn(std::string_view folder) const {
  if (const std::optional<files::DiskRoom> room = files::RoomOn(folder)) CheckRoom(*room, folder);
}

void UnpackBudget::CheckRoom(const files::DiskRoom& room, std::string_view folder) const {
  const int64_t needed = AllocatedBytes(room.blockSize);
  if (needed > room.bytes) {
    Throw(ErrorKind::Io,
          fmt::format("{} needs {} bytes, {} in whole blocks, and the disk of '{}' has {} free",
                      what_, bytes_, needed, folder, room.bytes));
  }
  if (room.entries && entries_ > *room.entries) {
    Throw(ErrorKind::Io, fmt::format("{} holds {} entries, and the disk of '{}' has room for {}",
                                     what_, entries_, folder, *room.entries));
  }
}

int64_t UnpackBudget::AllocatedBytes(int64_t blockSize) const {
  // An entry's last block is partly empty, and an empty one or a folder takes a block as well.
  const int64_t unit = std::max<int64_t>(blockSize, 1);
  // A product too large for the type becomes the maximum, which CheckRoom then refuses for any
  // smaller room.
  if (entries_ > (std::numeric_limits<int64_t>::max() - bytes_) / unit) {
    return std::numeric_limits<int64_t>::max();
  }
  // Rounding up adds less than a block per entry: three entries of 5000 bytes together, in blocks
  // of 4096, count as 17288.
  return bytes_ + entries_ * unit;
}

}  // namespace ostrel::base
