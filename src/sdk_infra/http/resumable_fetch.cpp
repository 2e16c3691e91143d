#include "sdk_infra/http/resumable_fetch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/crypto.h"
#include "base/files.h"
#include "base/held_file.h"
#include "base/scope_exit.h"
#include "base/text.h"
#include "engine/device/partial_file.h"
#include "engine/device/web_request.h"
#include "sdk_infra/log.h"

namespace ostrel::sdk_infra {
namespace {

constexpr std::string_view kSuffix = ".download";
/// Beside a partial file: the version of the file whose start it holds.
constexpr std::string_view kVersionSuffix = ".version";
/// Holders of one target at once, processes and fetches of one process together.
constexpr int kHolders = 8;

[[noreturn]] void FailOn(std::string_view what, std::string_view file) {
  Throw(ErrorKind::Io, fmt::format("cannot {} '{}': {}", what, file, std::strerror(errno)));
}

std::string KeyOf(std::string_view url) {
  const std::string_view address = url.substr(0, url.find_first_of("?#"));
  return Md5Hex(address).substr(0, 16);
}

/// The version of a reply's file that a range of it must come from: its strong entity tag, or
/// without one its date; empty when it has neither.
std::string VersionOf(const HttpResponse& response) {
  const std::optional<std::string> tag = FindHeader(response.Headers(), "ETag");
  if (tag && !tag->empty() && !tag->starts_with("W/")) return *tag;
  return FindHeader(response.Headers(), "Last-Modified").value_or("");
}

/// Deletes the partial files of the target but `own` that no live process holds: those of other
/// addresses, and those that a killed second copy of the game left of this one under another
/// number.
void SweepOthers(const std::string& target, const std::string& own) {
  const std::string folder(path::Folder(target));
  const std::string prefix = "." + std::string(path::FileName(target)) + ".";
  std::vector<std::string> found;
  try {
    found = files::List(folder, files::Depth::TopOnly, prefix + "*" + std::string(kSuffix));
  } catch (const std::exception&) {
    return;  // a folder that cannot be listed keeps what it holds
  }
  for (const std::string& file : found) {
    if (path::FileName(file) == path::FileName(own)) continue;
    try {
      // Held meanwhile, so that no fetch that takes the name afterwards loses its version.
      std::optional<base::HeldFile> left = base::HeldFile::TryHold(file);
      if (!left) continue;
      ::unlink((file + std::string(kVersionSuffix)).c_str());
      left->DeleteAndRelease();
    } catch (const std::exception&) {
    }
  }
}

}  // namespace

/// A partial file that this fetch holds locked.
class ResumableFetch::Held {
 public:
  Held(const std::string& target, const std::string& url) {
    for (int number = 0; number < kHolders && !held_; ++number) {
      held_ = base::HeldFile::TryHold(PartialPath(target, url, number));
    }
    if (!held_) {
      Throw(ErrorKind::Io, fmt::format("{} downloads of '{}' run already", kHolders, target));
    }
    SweepOthers(target, Path());
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

  const std::string& Path() const { return held_->Path(); }

  int64_t Length() const {
    struct stat status = {};
    if (::fstat(Descriptor(), &status) != 0) FailOn("read the length of", Path());
    return status.st_size;
  }

  void Resize(int64_t length) const {
    if (::ftruncate(Descriptor(), length) != 0) FailOn("resize", Path());
  }

  void WriteAt(int64_t offset, std::string_view bytes) const {
    while (!bytes.empty()) {
      const ssize_t written = ::pwrite(Descriptor(), bytes.data(), bytes.size(), offset);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) FailOn("write", Path());
      bytes.remove_prefix(static_cast<size_t>(written));
      offset += written;
    }
  }

  /// The version of the file whose start the partial file holds; empty when unknown.
  std::string Version() const {
    try {
      return files::Exists(VersionPath()) ? files::ReadBytes(VersionPath()) : std::string();
    } catch (const std::exception&) {
      return {};
    }
  }
  /// Written before the first byte of the body, so that no bytes are kept without their version.
  void SetVersion(const std::string& version) const {
    version.empty() ? files::Delete(VersionPath()) : files::Write(VersionPath(), version);
  }

  /// Moves the file onto the target while it is still held, so that no sweep meets it between.
  void MoveOnto(const std::string& target) const {
    // First, so that a kill between leaves no version without its partial file.
    ::unlink(VersionPath().c_str());
    files::Move(Path(), target);
  }
  void Delete() {
    ::unlink(VersionPath().c_str());
    held_->DeleteAndRelease();
  }

 private:
  std::string VersionPath() const { return Path() + std::string(kVersionSuffix); }
  int Descriptor() const { return held_->Descriptor(); }

  std::optional<base::HeldFile> held_;
};

ResumableFetch::ResumableFetch(std::string url, std::string target, Settings settings)
    : url_(std::move(url)), target_(std::move(target)), settings_(std::move(settings)) {}

std::string ResumableFetch::PartialPath(std::string_view target, std::string_view url, int number) {
  const std::string absolute = path::Absolute(target);
  return fmt::format("{}/.{}.{}{}{}", path::Folder(absolute), path::FileName(absolute), KeyOf(url),
                     number > 0 ? fmt::format("-{}", number) : "", kSuffix);
}

void ResumableFetch::Run() {
  try {
    files::CreateFolderOf(target_);
    // What killed downloads of another kind left of the target goes too.
    {
      const engine::PartialFile sweep(target_);
    }
    Held partial(target_, url_);
    int withoutBytes = 0;
    for (int tries = 1;; ++tries) {
      const int64_t before = partial.Length();
      const TryEnd end = Try(partial);
      if (end == TryEnd::Whole) return partial.MoveOnto(target_);
      // Only what a time bound or a lost connection cut short is worth resuming.
      if (end == TryEnd::Failed && !isResumable_) partial.Delete();
      if (end == TryEnd::Failed) return;
      withoutBytes = partial.Length() > before ? 0 : withoutBytes + 1;
      if (tries >= settings_.tries || withoutBytes >= settings_.triesWithoutBytes) return;
      SdkLog::i(fmt::format("{} is tried again from byte {}: {}", MaskSecrets(url_),
                            partial.Length(), *failure_));
      if (!stop_.Sleep(settings_.retryPause)) return;
    }
  } catch (const std::exception& error) {
    failure_ = error.what();
  }
}

ResumableFetch::TryEnd ResumableFetch::Try(Held& partial) {
  failure_.reset();
  isResumable_ = false;
  int64_t offset = partial.Length();
  received_ = offset;
  try {
    HttpRequest request{.url = url_, .bounds = settings_.bounds, .cancellation = stop_};
    // The rest only of the version whose start is held: of another, the server sends it whole.
    const std::string held = offset > 0 ? partial.Version() : std::string();
    if (offset > 0) request.headers = {{"Range", fmt::format("bytes={}-", offset)}};
    if (!held.empty()) request.headers.emplace_back("If-Range", held);
    HttpResponse response(std::move(request));
    // What the server no longer has in that range is fetched whole next time.
    if (response.Status() == 416 && offset > 0) {
      partial.Resize(0);
      failure_ = response.StatusLine();
      return TryEnd::Retry;
    }
    if (!response.IsSuccess()) {
      failure_ = response.StatusLine();
      return TryEnd::Failed;
    }
    // A server that ignores the range, or whose file has changed, sends the file from its start;
    // a range of another version than the start's is fetched whole next time.
    const std::string version = VersionOf(response);
    if (response.Status() == 206 && !held.empty() && version != held) {
      partial.Resize(0);
      failure_ = "the file changed while its start was held";
      return TryEnd::Retry;
    }
    if (response.Status() != 206 && offset > 0) partial.Resize(offset = 0);
    if (offset == 0) partial.SetVersion(version);
    const std::optional<int64_t> announced = response.ContentLength();
    if (announced) {
      total_ = offset + *announced;
      engine::WebRequest::RefuseBodyPast(settings_.bodyLimit, total_);
      base::files::CheckRoomFor(partial.Path(), *announced);
    }
    base::files::RoomForGrowth room(partial.Path());
    std::string buffer(64 * 1024, '\0');
    while (const size_t count = response.Read(buffer)) {
      const int64_t length = offset + static_cast<int64_t>(count);
      engine::WebRequest::RefuseBodyPast(settings_.bodyLimit, length);
      if (!announced) room.Take(static_cast<int64_t>(count));
      partial.WriteAt(offset, {buffer.data(), count});
      received_ = offset = length;
    }
    return TryEnd::Whole;
  } catch (const std::exception& error) {
    failure_ = error.what();
    const auto* ours = dynamic_cast<const Error*>(&error);
    const ErrorKind kind = ours ? ours->Kind() : ErrorKind::Application;
    isResumable_ = kind == ErrorKind::Network || kind == ErrorKind::Timeout ||
                   kind == ErrorKind::Cancelled || stop_.IsCancelled();
    const bool isDropped = kind == ErrorKind::Network && !stop_.IsCancelled();
    return isDropped ? TryEnd::Retry : TryEnd::Failed;
  }
}

}  // namespace ostrel::sdk_infra
