#include "base/unpack.h"

#include <fmt/format.h>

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
  if (entrySize < 0 || entrySize > limits_.maxBytes - bytes_) {
    Throw(ErrorKind::InvalidData,
          fmt::format("{} declares more than the {} bytes allowed", what_, limits_.maxBytes));
  }
  bytes_ += entrySize;
}

void UnpackBudget::CheckRoomIn(std::string_view folder) const {
  const int64_t free = files::FreeSpace(folder);
  if (bytes_ > free) {
    Throw(ErrorKind::Io, fmt::format("{} needs {} bytes, and the disk of '{}' has {} free", what_,
                                     bytes_, folder, free));
  }
}

}  // namespace ostrel::base
