#include "engine/device/partial_file.h"

#include <fmt/format.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <set>

#include "base/files.h"

namespace ostrel::engine {
namespace {

constexpr std::string_view kSuffix = ".part";

struct Partials {
  std::mutex lock;
  /// Absolute paths of the files that this process writes.
  std::set<std::string> live;
  /// What this process leaves it deletes itself, so one sweep of a target is enough.
  std::set<std::string> swept;
};

Partials& Live() {
  static auto& partials = *new Partials;
  return partials;
}

/// Whether the file is a partial file of the target: "<target>.<anything>.part".
bool IsPartialOf(std::string_view file, std::string_view targetName) {
  const std::string_view name = path::FileName(file);
  return name.size() > targetName.size() + 1 + kSuffix.size() && name.starts_with(targetName) &&
         name[targetName.size()] == '.' && name.ends_with(kSuffix);
}

/// At best: a folder that cannot be listed keeps what it holds.
void SweepFor(const std::string& target, const std::set<std::string>& live) {
  const std::string folder(path::Folder(target));
  const std::string_view targetName = path::FileName(target);
  try {
    if (!files::FolderExists(folder)) return;
    for (const std::string& file : files::List(folder, files::Depth::TopOnly, "*.part")) {
      if (IsPartialOf(file, targetName) && !live.contains(file)) ::unlink(file.c_str());
    }
  } catch (const std::exception&) {
  }
}

}  // namespace

PartialFile::PartialFile(std::string_view target) {
  static std::atomic<uint64_t> made = 0;
  const std::string absolute = path::Absolute(target);
  path_ = fmt::format("{}.{}-{}{}", absolute, getpid(), ++made, kSuffix);
  Partials& partials = Live();
  const std::lock_guard guard(partials.lock);
  if (partials.swept.insert(absolute).second) SweepFor(absolute, partials.live);
  partials.live.insert(path_);
}

PartialFile::~PartialFile() {
  ::unlink(path_.c_str());
  Partials& partials = Live();
  const std::lock_guard guard(partials.lock);
  partials.live.erase(path_);
}

}  // namespace ostrel::engine
