#include "kit/small_disk.h"

#include <atomic>
#include <mutex>

#include "base/files.h"

namespace ostrel::kit {
namespace {

struct Disk {
  std::mutex lock;
  std::string folder;
  int64_t capacity = 0;
  std::atomic<int> questions = 0;
};

Disk& TheDisk() {
  static auto& disk = *new Disk;
  return disk;
}

int64_t FreeOn(Disk& disk) {
  const std::lock_guard lock(disk.lock);
  int64_t used = 0;
  if (!files::FolderExists(disk.folder)) return disk.capacity;
  for (const std::string& file : files::List(disk.folder, files::Depth::Recursive)) {
    used += files::Size(file);
  }
  return std::max<int64_t>(disk.capacity - used, 0);
}

std::optional<files::DiskRoom> Answer(std::string_view folder) {
  Disk& disk = TheDisk();
  const std::string absolute = path::Absolute(folder);
  if (absolute != disk.folder && !absolute.starts_with(disk.folder + "/")) return std::nullopt;
  ++disk.questions;
  return files::DiskRoom{.bytes = FreeOn(disk), .blockSize = 4096, .entries = std::nullopt};
}

}  // namespace

SmallDisk::SmallDisk(std::string folder, int64_t capacity) {
  Disk& disk = TheDisk();
  {
    const std::lock_guard lock(disk.lock);
    disk.folder = path::Absolute(folder);
    disk.capacity = capacity;
    disk.questions = 0;
  }
  files::SetRoomQueryForTests(&Answer);
}

SmallDisk::~SmallDisk() { files::SetRoomQueryForTests(nullptr); }

int64_t SmallDisk::Free() const { return FreeOn(TheDisk()); }
int SmallDisk::Questions() const { return TheDisk().questions; }

}  // namespace ostrel::kit
