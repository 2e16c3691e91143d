#include "engine/device/partial_file.h"

#include <fmt/format.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "base/files.h"

namespace ostrel::engine {
namespace {

constexpr std::string_view kSuffix = ".part";

struct Partials {
  std::mutex lock;
  /// Absolute paths of the files that this process writes.
  std::set<std::string> live;
  /// By folder, the partial files that it held when this process first wrote there and that no
  /// download has swept since. Only killed processes leave them, so one look at a folder is
  /// enough, and a folder of many downloads is not read again for each.
  std::map<std::string, std::vector<std::string>> left;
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
std::vector<std::string> PartialFilesIn(const std::string& folder) {
  try {
    if (files::FolderExists(folder)) return files::List(folder, files::Depth::TopOnly, "*.part");
  } catch (const std::exception&) {
  }
  return {};
}

void SweepFor(const std::string& target, Partials& partials) {
  const std::string folder(path::Folder(target));
  const auto [known, isFirst] = partials.left.try_emplace(folder);
  if (isFirst) known->second = PartialFilesIn(folder);
  std::erase_if(known->second, [&](const std::string& file) {
    if (!IsPartialOf(file, path::FileName(target))) return false;
    if (!partials.live.contains(file)) ::unlink(file.c_str());
    return true;
  });
}

}  // namespace

PartialFile::PartialFile(std::string_view target) {
  static std::atomic<uint64_t> made = 0;
  const std::string absolute = path::Absolute(target);
  path_ = fmt::format("{}.{}-{}{}", absolute, getpid(), ++made, kSuffix);
  Partials& partials = Live();
  const std::lock_guard guard(partials.lock);
  SweepFor(absolute, partials);
  partials.live.insert(path_);
}

PartialFile::~PartialFile() {
  ::unlink(path_.c_str());
  Partials& partials = Live();
  const std::lock_guard guard(partials.lock);
  partials.live.erase(path_);
}

}  // namespace ostrel::engine
