#include "base/held_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "base/error.h"
#include "base/files.h"

namespace ostrel::base {
namespace {

[[noreturn]] void Fail(std::string_view action, std::string_view path, int error = errno) {
  Throw(ErrorKind::Io, fmt::format("cannot {} '{}': {}", action, path, std::strerror(error)));
}

std::string SystemPath(std::string_view path) {
  if (path.find('\0') != path.npos) Fail("hold", "a path with a NUL", EINVAL);
  return std::string(path);
}

/// Whether the name still names the opened file: a sweep may have deleted it, and a new file
/// taken the name, between the opening and the hold.
bool IsNamedBy(int descriptor, const std::string& path) {
  struct stat opened = {};
  struct stat named = {};
  return ::fstat(descriptor, &opened) == 0 && ::stat(path.c_str(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

enum class Outcome {
  Held,
  Busy,
  /// A sweep deleted the file, or a new file took its name, between its opening and the hold.
  Gone,
  /// The system cannot lock the file: errno says why.
  Failed,
};

Outcome Lock(int descriptor, const std::string& path, bool wait) {
  if (TEMP_FAILURE_RETRY(::flock(descriptor, LOCK_EX | (wait ? 0 : LOCK_NB))) != 0) {
    return errno == EWOULDBLOCK ? Outcome::Busy : Outcome::Failed;
  }
  return IsNamedBy(descriptor, path) ? Outcome::Held : Outcome::Gone;
}

}  // namespace

HeldFile::HeldFile(std::string path, int descriptor)
    : path_(std::move(path)), descriptor_(descriptor), holder_(::getpid()) {}

HeldFile::HeldFile(HeldFile&& other) noexcept
    : path_(std::move(other.path_)),
      descriptor_(std::exchange(other.descriptor_, -1)),
      holder_(other.holder_) {}

HeldFile& HeldFile::operator=(HeldFile&& other) noexcept {
  if (this != &other) {
    Release();
    path_ = std::move(other.path_);
    descriptor_ = std::exchange(other.descriptor_, -1);
    holder_ = other.holder_;
  }
  return *this;
}

HeldFile::~HeldFile() { Release(); }

/// A forked child's copy of the descriptor keeps the lock after the closing, until the child
/// closes it too; the child's closing leaves the lock to this process.
void HeldFile::Release() {
  if (descriptor_ < 0) return;
  if (holder_ == ::getpid()) ::flock(descriptor_, LOCK_UN);
  ::close(std::exchange(descriptor_, -1));
}

std::optional<HeldFile> HeldFile::Take(std::string_view path, bool wait) {
  const std::string name = SystemPath(path);
  for (;;) {
    HeldFile opened(name, ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    if (opened.descriptor_ < 0) Fail("hold", name);
    switch (Lock(opened.descriptor_, name, wait)) {
      case Outcome::Held:
        return opened;
      case Outcome::Busy:
        return std::nullopt;
      case Outcome::Gone:
        continue;  // the next opening makes the file again
      case Outcome::Failed:
        Fail("hold", name);
    }
  }
}

HeldFile HeldFile::Hold(std::string_view path) { return *Take(path, true); }

std::optional<HeldFile> HeldFile::TryHold(std::string_view path) { return Take(path, false); }

HeldFile HeldFile::HoldNew(std::string_view pattern) {
  for (;;) {
    std::string name = SystemPath(pattern);
    const int descriptor = ::mkostemp(name.data(), O_CLOEXEC);
    if (descriptor < 0) Fail("create", pattern);
    HeldFile made(std::move(name), descriptor);
    // A sweep that lists the folder meanwhile may take the new file for a leftover.
    const Outcome outcome = Lock(descriptor, made.path_, true);
    if (outcome == Outcome::Held) return made;
    if (outcome == Outcome::Failed) {
      const int error = errno;
      ::unlink(made.path_.c_str());
      Fail("hold", made.path_, error);
    }
  }
}

bool HeldFile::DeleteUnlessHeld(std::string_view path) {
  const std::string name = SystemPath(path);
  const int descriptor = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (descriptor < 0) return errno == ENOENT;
  const HeldFile opened(name, descriptor);
  switch (Lock(descriptor, name, false)) {
    case Outcome::Held:
      return ::unlink(name.c_str()) == 0 || errno == ENOENT;
    case Outcome::Gone:
      return !files::Exists(name);  // a file that took the name meanwhile is another's
    case Outcome::Busy:
    case Outcome::Failed:
      return false;
  }
  return false;
}

void HeldFile::DeleteAndRelease() {
  if (descriptor_ < 0) return;
  ::unlink(path_.c_str());
  Release();
}

void Leftovers::Sweep(std::string_view folder,
                      const std::function<bool(std::string_view name)>& isOf) {
  const std::lock_guard guard(lock_);
  auto known = left_.find(folder);
  if (known == left_.end()) {
    std::vector<std::string> found;
    // At best: a folder that cannot be listed keeps what it holds.
    try {
      if (files::FolderExists(folder)) found = files::List(folder, files::Depth::TopOnly, pattern_);
    } catch (const std::exception&) {
    }
    known = left_.emplace(std::string(folder), std::move(found)).first;
  }
  std::erase_if(known->second, [&](const std::string& file) {
    return isOf(path::FileName(file)) && HeldFile::DeleteUnlessHeld(file);
  });
}

}  // namespace ostrel::base
