#pragma once

#include <cstdint>
#include <string>

namespace ostrel::kit {

/// Gives a folder a disk of its own of `capacity` bytes, as files::RoomOn sees it, while the object
/// lives: what the files below the folder hold is taken from that, and other folders have no known
/// room. One at a time.
class SmallDisk {
 public:
  SmallDisk(std::string folder, int64_t capacity);
  SmallDisk(const SmallDisk&) = delete;
  ~SmallDisk();

  /// What the files below the folder leave free now.
  int64_t Free() const;
  /// How often RoomOn has been asked about the folder.
  int Questions() const;
};

}  // namespace ostrel::kit
