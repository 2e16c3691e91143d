#include "engine/device/partial_file.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <optional>

#include "base/files.h"

namespace ostrel::engine {
namespace {

constexpr std::string_view kSuffix = ".part";

bool IsNumber(std::string_view text, bool isHex = false) {
  return !text.empty() && std::ranges::all_of(text, [&](char c) {
    return (c >= '0' && c <= '9') || (isHex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
  });
}

/// Whether a file is a partial file of the target: "<target>.<pid>-<n>.part", or of the builds
/// before, "<target>.0x<hex>.part". Never one of another target whose name starts with this one's,
/// such as "<target>.b.<pid>-<n>.part".
bool IsPartialOf(std::string_view name, std::string_view targetName) {
  if (name.size() <= targetName.size() + 1 + kSuffix.size() || !name.starts_with(targetName) ||
      name[targetName.size()] != '.' || !name.ends_with(kSuffix)) {
    return false;
  }
  const std::string_view tag = name.substr(targetName.size() + 1)
                                   .substr(0, name.size() - targetName.size() - 1 - kSuffix.size());
  if (tag.starts_with("0x")) return IsNumber(tag.substr(2), true);
  const size_t dash = tag.find('-');
  return dash != tag.npos && IsNumber(tag.substr(0, dash)) && IsNumber(tag.substr(dash + 1));
}

base::Leftovers& Partials() {
  static auto& partials = *new base::Leftovers(fmt::format("*{}", kSuffix));
  return partials;
}

base::HeldFile HoldNewPartialOf(std::string_view target) {
  static std::atomic<uint64_t> made = 0;
  const std::string absolute = path::Absolute(target);
  const std::string_view targetName = path::FileName(absolute);
  const std::string_view folder = path::Folder(absolute);
  Partials().Sweep(folder, [&](std::string_view name) { return IsPartialOf(name, targetName); });
  files::CreateFolder(folder);
  // A live process of the same pid, in another pid namespace, may hold a name: the next is free.
  std::optional<base::HeldFile> held;
  while (!held) {
    held = base::HeldFile::TryHold(fmt::format("{}.{}-{}{}", absolute, getpid(), ++made, kSuffix));
  }
  // What a killed process of the same pid left under this name is no part of this download.
  if (::ftruncate(held->Descriptor(), 0) != 0) {
    Throw(ErrorKind::Io, fmt::format("cannot empty '{}'", held->Path()));
  }
  return std::move(*held);
}

}  // namespace

PartialFile::PartialFile(std::string_view target) : held_(HoldNewPartialOf(target)) {}

PartialFile::~PartialFile() { held_.DeleteAndRelease(); }

}  // namespace ostrel::engine
