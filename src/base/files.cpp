/*
 * Gives the runtime its file work on top of Linux calls and std::filesystem, and turns their
 * failures into Io errors through Fail. A path is checked for NULs on its way to the system,
 * mostly by SystemPath, which throws; the existence checks and RoomOn answer "not there" or
 * nothing instead. Whole-file reads and plain writes go through File, which owns one descriptor,
 * while ReplaceAtomically writes a held draft and renames it over the target. Free-space questions
 * all end in RoomOn, whose answer a process-wide test query can replace. The one other shared
 * state is the list of leftover drafts.
 */
#include "base/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "base/held_file.h"
#include "base/scope_exit.h"
#include "base/text.h"

namespace ostrel::base {
namespace {

namespace fs = std::filesystem;

std::error_code LastError() { return {errno, std::generic_category()}; }

// The default error is taken from errno at the call, before the formatting in here can change it.
// Callers that hold a std::error_code must pass it, since errno need not match it.
[[noreturn]] void Fail(std::string_view action, std::string_view path,
                       std::error_code error = LastError()) {
  Throw(ErrorKind::Io, fmt::format("cannot {} '{}': {}", action, path, error.message()));
}

/// The system would read a path only up to its first NUL, and so act on another file.
std::string SystemPath(std::string_view path) {
  if (path.find('\0') != path.npos) {
    // The length of 1 is needed: as a plain C string the NUL would be an empty text. The message
    // shows it as a visible backslash and zero.
    Fail("use", ReplaceAll(path, {"\0", 1}, "\\0"), make_error_code(std::errc::invalid_argument));
  }
  return std::string(path);
}

// Follows symbolic links. Errors are not reported: a path that cannot be examined merely has a
// type that is neither regular nor directory, so Exists and FolderExists say false.
fs::file_type TypeOf(std::string_view path) {
  if (path.find('\0') != path.npos) return fs::file_type::not_found;
  std::error_code ignored;
  return fs::status(path, ignored).type();
}

// One write may take only part of the bytes, on a nearly full disk for instance, so the rest is
// offered again until nothing is left. An interrupted call is repeated.
void WriteAll(int descriptor, std::string_view bytes, std::string_view path) {
  while (!bytes.empty()) {
    const ssize_t count = TEMP_FAILURE_RETRY(::write(descriptor, bytes.data(), bytes.size()));
    if (count < 0) Fail("write", path);
    bytes.remove_prefix(count);
  }
}

/// A draft of ReplaceAtomically is ".<target name>.draft-XXXXXX" beside its target: it is held
/// while it is written, and what a killed writer left goes at the next replace of the target in
/// the folder. Builds before named every draft ".draft-XXXXXX"; those go with any target's.
constexpr std::string_view kDraft = ".draft-";
constexpr size_t kDraftTail = 6;

/// The part of the target's name that names its drafts, so that they keep within a name's bound.
std::string_view DraftStem(std::string_view targetName) {
  // With NAME_MAX at 255 the stem keeps at most 255 - 1 - 7 - 6 = 241 bytes, so dot, stem, marker
  // and tail fill a name exactly. Long targets that agree in those bytes share their drafts' stem;
  // the hold on a live draft keeps a sweep for one from deleting the other's.
  return targetName.substr(0, NAME_MAX - 1 - kDraft.size() - kDraftTail);
}

// For the stem "save.json", ".save.json.draft-Ab12Cd" matches: the last marker is at 10, and 10 +
// 7 + 6 is the whole length of 23. An empty part before the marker is the old form, which fits any
// stem.
bool IsDraftOf(std::string_view name, std::string_view stem) {
  const size_t at = name.rfind(kDraft);
  if (at == name.npos || name.size() != at + kDraft.size() + kDraftTail) return false;
  const std::string_view of = name.substr(0, at);
  return of.empty() || (of.size() == stem.size() + 1 && of.starts_with('.') && of.ends_with(stem));
}

Leftovers& Drafts() {
  // Allocated once and never destroyed, so that a replace during the program's exit still finds
  // it.
  static auto& drafts = *new Leftovers(fmt::format("*{}*", kDraft));
  return drafts;
}

int OpenFlags(File::Mode mode) {
  switch (mode) {
    case File::Mode::Read:
      return O_RDONLY;
    case File::Mode::Create:
      return O_RDWR | O_CREAT | O_TRUNC;
    case File::Mode::Append:
      return O_WRONLY | O_CREAT | O_APPEND;
    case File::Mode::Update:
      return O_RDWR | O_CREAT;
  }
  Throw(ErrorKind::Argument, "unknown file mode");
}

// Takes the bytes without their mark. The casts to unsigned char keep a byte from 0x80 up from
// being sign-extended into the high half. Little-endian 41 00 gives 0x0041, "A"; an odd last byte
// is dropped.
std::string FromUtf16Bytes(std::string_view bytes, bool bigEndian) {
  std::u16string units;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto high = static_cast<unsigned char>(bytes[bigEndian ? i : i + 1]);
    const auto low = static_cast<unsigned char>(bytes[bigEndian ? i + 1 : i]);
    units += static_cast<char16_t>(high << 8 | low);
  }
  return ToUtf8(units);
}

// Greedy matching that goes back only to the latest "*". For "aab" and "*ab", the first "a"
// matches, "b" fails against the second "a", so the star swallows one unit and matching resumes at
// index 1, where "ab" fits. A "?" stands for one UTF-16 unit, so a character outside the basic
// plane needs two.
bool MatchesWildcards(std::u16string_view name, std::u16string_view pattern) {
  size_t at = 0;
  size_t star = pattern.npos;
  size_t resume = 0;
  for (size_t i = 0; i < name.size();) {
    if (at < pattern.size() && pattern[at] == '*') {
      star = at++;
      resume = i;
    } else if (at < pattern.size() && (pattern[at] == '?' || pattern[at] == name[i])) {
      ++at;
      ++i;
    } else if (star != pattern.npos) {
      at = star + 1;
      i = ++resume;
    } else {
      return false;
    }
  }
  // The name is used up, so what remains of the pattern may only be stars, which match nothing.
  return pattern.find_first_not_of('*', at) == pattern.npos;
}

template <class Filter>
std::vector<std::string> ListEntries(std::string_view folder, files::Depth depth, Filter wanted) {
  std::vector<std::string> paths;
  std::error_code error;
  for (fs::recursive_directory_iterator entry(SystemPath(folder), error), end;
       !error && entry != end; entry.increment(error)) {
    // Must come before the increment, which is what would step into the folder.
    if (depth == files::Depth::TopOnly) entry.disable_recursion_pending();
    if (wanted(*entry)) paths.push_back(entry->path().string());
  }
  // A failed construction or increment ends the loop, so the error is looked at here; a listing
  // that broke off is thrown away, not returned in part.
  if (error) Fail("list", folder, error);
  std::ranges::sort(paths);
  return paths;
}

}  // namespace

namespace path {

std::string Combine(std::string_view folder, std::string_view name) {
  if (folder.empty() || name.starts_with('/')) return std::string(name);
  if (name.empty()) return std::string(folder);
  return fmt::format("{}{}{}", folder, folder.ends_with('/') ? "" : "/", name);
}

// Without a "/", rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name. A path
// that ends in "/" has an empty name.
std::string_view FileName(std::string_view path) { return path.substr(path.rfind('/') + 1); }

std::string_view Stem(std::string_view path) { return WithoutExtension(FileName(path)); }

// Only the file name is searched, so a dot in a folder's name does not count: "v1.2/data" has no
// extension. The extension of "a.tar.gz" is ".gz", and that of ".profile" is the whole name, which
// leaves its Stem empty.
std::string_view Extension(std::string_view path) {
  const std::string_view name = FileName(path);
  return name.substr(std::min(name.rfind('.'), name.size()));
}

std::string_view WithoutExtension(std::string_view path) {
  return path.substr(0, path.size() - Extension(path).size());
}

std::string_view Folder(std::string_view path) {
  const size_t slash = path.rfind('/');
  return path.substr(0, slash == path.npos ? 0 : slash);
}

std::string Absolute(std::string_view path) {
  std::error_code error;
  const fs::path absolute = path.empty() ? fs::current_path(error) : fs::absolute(path, error);
  if (error) Fail("resolve", path, error);
  // Works on the text alone: "a/../b" becomes "b" even where "a" is a symbolic link to elsewhere.
  return absolute.lexically_normal().string();
}

}  // namespace path

std::optional<std::string> ConfinedPath(std::string_view folder, std::string_view name) {
  if (name.starts_with('/') || name.find('\0') != name.npos) return std::nullopt;
  // Whole segments are compared, so "a..b" passes, while "a/../b" is refused although it would end
  // inside the folder.
  for (const std::string_view segment : SplitViews(name, "/")) {
    if (segment == "..") return std::nullopt;
  }
  return path::Combine(folder, name);
}

namespace files {

bool Exists(std::string_view file) { return TypeOf(file) == fs::file_type::regular; }
bool FolderExists(std::string_view folder) { return TypeOf(folder) == fs::file_type::directory; }

int64_t Size(std::string_view file) {
  std::error_code error;
  const auto size = fs::file_size(SystemPath(file), error);
  if (error) Fail("measure", file, error);
  return static_cast<int64_t>(size);
}

std::string ReadBytes(std::string_view file) {
  File source(file, File::Mode::Read);
  // The spare byte shows whether there is more than the length says, as in the kernel's own files.
  std::string bytes(source.Length() + 1, '\0');
  const size_t count = source.ReadFully(bytes);
  // A full buffer means that the file held more than its length said. A kernel file that reports 0
  // gets a buffer of one byte, fills it, and the rest is read to the end; an ordinary file of 10
  // bytes leaves the eleventh unused and is cut to 10.
  if (count == bytes.size()) return bytes + source.ReadToEnd();
  bytes.resize(count);
  return bytes;
}

std::string ReadText(std::string_view file) {
  std::string bytes = ReadBytes(file);
  const bool bigEndian = bytes.starts_with("\xFE\xFF");
  if (bigEndian || bytes.starts_with("\xFF\xFE")) {
    return FromUtf16Bytes(std::string_view(bytes).substr(2), bigEndian);
  }
  bytes.erase(0, bytes.size() - WithoutBom(bytes).size());
  return bytes;
}

// The file is emptied on opening, so a failure part way leaves it short. ReplaceAtomically is for
// files whose old content must survive that.
void Write(std::string_view file, std::string_view bytes) {
  File(file, File::Mode::Create).Write(bytes);
}

void Append(std::string_view file, std::string_view bytes) {
  File(file, File::Mode::Append).Write(bytes);
}

// The draft lies in the target's own folder because rename works only within one file system. A
// target that is a symbolic link is itself replaced, not the file it leads to. The folder is not
// synced here: a caller that needs the new name to outlast a power cut calls SyncFolder
// afterwards.
void ReplaceAtomically(std::string_view file, std::string_view bytes, int mode) {
  const std::string target = SystemPath(file);
  const std::string folder = target.substr(0, target.rfind('/') + 1);
  const std::string_view stem = DraftStem(path::FileName(target));
  Drafts().Sweep(folder.empty() ? "." : folder,
                 [&](std::string_view name) { return IsDraftOf(name, stem); });
  HeldFile draft = HeldFile::HoldNew(fmt::format("{}.{}{}XXXXXX", folder, stem, kDraft));
  bool replaced = false;
  // Declared after the draft, so it runs while the draft is still held. After a successful rename
  // it must do nothing, since the draft's old name is free for another writer to take.
  const ScopeExit cleanUp([&] {
    if (!replaced) draft.DeleteAndRelease();
  });
  WriteAll(draft.Descriptor(), bytes, file);
  // The order matters: a draft starts out private to its owner, so its mode is set before it
  // becomes visible, and its bytes reach the disk before the rename, or a power cut could leave
  // the target's name on incomplete data. The first step that fails skips the others and leaves
  // its errno for Fail.
  replaced = ::fchmod(draft.Descriptor(), mode) == 0 && ::fdatasync(draft.Descriptor()) == 0 &&
             ::rename(draft.Path().c_str(), target.c_str()) == 0;
  if (!replaced) Fail("replace", file);
}

void Copy(std::string_view from, std::string_view to, bool overwrite) {
  std::error_code error;
  // Without overwrite, an existing target is an error and stays as it is.
  fs::copy_file(SystemPath(from), SystemPath(to),
                overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none, error);
  if (error) Fail(fmt::format("copy '{}' to", from), to, error);
}

void Move(std::string_view from, std::string_view to) {
  std::error_code error;
  fs::rename(SystemPath(from), SystemPath(to), error);
  // A rename cannot cross file systems, so the content is copied and the source removed only once
  // the copy succeeded. This way is not one step: a failure may leave a partial copy at the
  // target, or both copies.
  if (error == std::errc::cross_device_link) {
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
    if (!error) fs::remove_all(from, error);
  }
  if (error) Fail(fmt::format("move '{}' to", from), to, error);
}

void Delete(std::string_view file) {
  // ENOTDIR means that a folder in the path is really a file, so the file to delete cannot exist
  // either.
  if (::unlink(SystemPath(file).c_str()) != 0 && errno != ENOENT && errno != ENOTDIR) {
    Fail("delete", file);
  }
}

void DeleteFolder(std::string_view folder) {
  std::error_code error;
  fs::remove_all(SystemPath(folder), error);
  if (error) Fail("delete", folder, error);
}

bool Link(std::string_view from, std::string_view to) {
  if (::link(SystemPath(from).c_str(), SystemPath(to).c_str()) == 0) return true;
  // These errors say that a link cannot be made here, such as across disks or past the link limit,
  // and the caller may go another way. Others, a taken target name among them, throw.
  if (errno == EPERM || errno == EXDEV || errno == EMLINK || errno == ENOTSUP) return false;
  Fail(fmt::format("link '{}' to", from), to);
}

bool Exchange(std::string_view first, std::string_view second) {
  if (::renameat2(AT_FDCWD, SystemPath(first).c_str(), AT_FDCWD, SystemPath(second).c_str(),
                  RENAME_EXCHANGE) == 0) {
    return true;
  }
  // The kernel or the file system does not offer the exchange, and both names are unchanged. A
  // missing file is not among these and throws.
  if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP || errno == EOPNOTSUPP ||
      errno == EPERM || errno == EXDEV) {
    return false;
  }
  Fail(fmt::format("exchange '{}' with", first), second);
}

// Inode numbers are unique only within one file system, so equal numbers from different disks do
// not mean the same file.
std::optional<uint64_t> NumberOf(std::string_view file) {
  struct stat status{};
  if (::lstat(SystemPath(file).c_str(), &status) == 0) return status.st_ino;
  if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
  Fail("look at", file);
}

void SyncFolder(std::string_view folder) {
  const int descriptor = ::open(SystemPath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) Fail("sync", folder);
  const ScopeExit close([&] { ::close(descriptor); });
  if (::fsync(descriptor) != 0) Fail("sync", folder);
}

int64_t FreeSpace(std::string_view folder) {
  const std::optional<DiskRoom> room = RoomOn(folder);
  if (!room) Fail("ask the free space of", folder);
  return room->bytes;
}

namespace {
std::atomic<RoomQuery> roomQueryForTests = nullptr;
}  // namespace

void SetRoomQueryForTests(RoomQuery query) { roomQueryForTests = query; }

std::optional<DiskRoom> RoomOn(std::string_view folder) {
  if (folder.find('\0') != folder.npos) return std::nullopt;
  // Loaded once into a local, so that a test that clears the query meanwhile cannot turn the call
  // into one through null.
  if (const RoomQuery query = roomQueryForTests) return query(folder);
  std::error_code error;
  fs::path existing = fs::absolute(std::string(folder), error).lexically_normal();
  // With only "/data" there, "/data/new/sub" is asked of "/data". The climb ends at the root,
  // which has no relative part. A folder that cannot be examined for another reason ends it too,
  // and statvfs then decides.
  while (TypeOf(existing.native()) == fs::file_type::not_found && existing.has_relative_path()) {
    existing = existing.parent_path();
  }
  struct statvfs disk = {};
  if (error || ::statvfs(existing.c_str(), &disk) != 0) return std::nullopt;
  // Multiplies without overflow: 3 blocks of 4096 give 12288, and a product beyond INT64_MAX stays
  // at INT64_MAX instead of turning negative.
  const auto saturated = [](uintmax_t count, uintmax_t unit) {
    return static_cast<int64_t>(unit != 0 && count > INT64_MAX / unit ? INT64_MAX : count * unit);
  };
  DiskRoom room;
  // Free blocks are counted in f_frsize; f_bsize stands in where that is 0, and the floor of 1
  // keeps the unit usable as a divisor.
  room.blockSize = std::max<int64_t>(saturated(disk.f_frsize ? disk.f_frsize : disk.f_bsize, 1), 1);
  // f_bavail leaves out the blocks reserved for privileged processes, which f_bfree would include.
  room.bytes = saturated(disk.f_bavail, static_cast<uintmax_t>(room.blockSize));
  // Some file systems make inodes as they go, and say so with a total of 0.
  if (disk.f_files != 0) room.entries = saturated(disk.f_favail, 1);
  return room;
}

namespace {

std::optional<DiskRoom> RoomFor(std::string_view file) {
  const std::string_view folder = path::Folder(file);
  return RoomOn(folder.empty() ? "." : folder);
}

[[noreturn]] void RefuseRoom(std::string_view file, int64_t bytes, std::string_view more,
                             int64_t free) {
  Throw(ErrorKind::Io, fmt::format("{} needs {} bytes{}, and its disk has {} free",
                                   path::FileName(file), bytes, more, free));
}

}  // namespace

void CheckRoomFor(std::string_view file, int64_t bytes) {
  // Nothing to write, or a negative length, refuses nothing. A length equal to the free space
  // still fits.
  if (bytes <= 0) return;
  const std::optional<DiskRoom> room = RoomFor(file);
  if (room && bytes > room->bytes) RefuseRoom(file, bytes, "", room->bytes);
}

// The count restarts at each question, which relies on the bytes of earlier calls being written by
// then. With 10 MiB free and blocks of 2 MiB, the limit is 5 MiB: the third block would make 6, so
// the disk is asked again, finds about 6 MiB, and the count starts over with that block.
void RoomForGrowth::Take(int64_t bytes) {
  const int64_t due = free_ ? std::min(kAskAgainAfter, *free_ / 2) : kAskAgainAfter;
  if (!asked_ || taken_ + bytes > due) Ask();
  // Compared after a possible new question, so a refusal rests on the latest answer. Refused bytes
  // are not counted.
  if (free_ && taken_ + bytes > *free_) RefuseRoom(file_, taken_ + bytes, " more", *free_);
  taken_ += bytes;
}

void RoomForGrowth::Ask() {
  const std::optional<DiskRoom> room = RoomFor(file_);
  free_ = room ? std::optional(room->bytes) : std::nullopt;
  taken_ = 0;
  asked_ = true;
}

void CreateFolder(std::string_view folder) {
  std::error_code error;
  fs::create_directories(SystemPath(folder), error);
  if (error) Fail("create the folder", folder, error);
}

void CreateFolderOf(std::string_view file) {
  // A bare name has no folder to make, and an empty path would be an error.
  if (const auto folder = path::Folder(file); !folder.empty()) CreateFolder(folder);
}

// The pattern is matched against names alone, and folders that do not match are still entered in a
// recursive listing. Matching in UTF-16 lets "?" cover an accented letter that takes two bytes in
// UTF-8. A link to a regular file counts as a file.
std::vector<std::string> List(std::string_view folder, Depth depth, std::string_view pattern) {
  const std::u16string wildcards = ToUtf16(pattern);
  return ListEntries(folder, depth, [&](const fs::directory_entry& entry) {
    std::error_code ignored;
    return entry.is_regular_file(ignored) &&
           MatchesWildcards(ToUtf16(path::FileName(entry.path().native())), wildcards);
  });
}

std::vector<std::string> ListFolders(std::string_view folder, Depth depth,
                                     std::string_view pattern) {
  const std::u16string wildcards = ToUtf16(pattern);
  return ListEntries(folder, depth, [&](const fs::directory_entry& entry) {
    std::error_code ignored;
    return entry.is_directory(ignored) &&
           MatchesWildcards(ToUtf16(path::FileName(entry.path().native())), wildcards);
  });
}

}  // namespace files

File::File(std::string_view path, Mode mode)
    : path_(SystemPath(path)),
      descriptor_(::open(path_.c_str(), OpenFlags(mode) | O_CLOEXEC, 0666)) {
  if (descriptor_ < 0) Fail("open", path_);
  struct stat status = {};
  // Linux opens a folder for reading without complaint, and only a later read would fail. The
  // descriptor is closed by hand because the destructor does not run when a constructor throws.
  if (::fstat(descriptor_, &status) == 0 && S_ISDIR(status.st_mode)) {
    ::close(descriptor_);
    Fail("open", path_, make_error_code(std::errc::is_a_directory));
  }
  // O_APPEND moves to the end only at each write; without this, Position would say 0 until the
  // first one.
  if (mode == Mode::Append) ::lseek(descriptor_, 0, SEEK_END);
}

File::File(File&& other) noexcept
    : path_(std::move(other.path_)), descriptor_(std::exchange(other.descriptor_, -1)) {}

// The old descriptor ends up in the temporary, which closes it on return. Moving a file onto
// itself hands its own descriptor back.
File& File::operator=(File&& other) noexcept {
  File taken(std::move(other));
  path_.swap(taken.path_);
  std::swap(descriptor_, taken.descriptor_);
  return *this;
}

File::~File() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

// May give fewer bytes than asked for; 0 for a non-empty span means the end of the file.
size_t File::Read(std::span<char> into) {
  const ssize_t count = TEMP_FAILURE_RETRY(::read(descriptor_, into.data(), into.size()));
  if (count < 0) Fail("read", path_);
  return count;
}

void File::Write(std::string_view bytes) { WriteAll(descriptor_, bytes, path_); }

// A position past the end is allowed, and a later write there leaves a gap that reads as zeros; a
// negative one fails.
void File::Seek(int64_t position) {
  if (::lseek(descriptor_, position, SEEK_SET) < 0) Fail("seek in", path_);
}

int64_t File::Position() const {
  const int64_t position = ::lseek(descriptor_, 0, SEEK_CUR);
  if (position < 0) Fail("seek in", path_);
  return position;
}

int64_t File::Length() const {
  struct stat status = {};
  if (::fstat(descriptor_, &status) != 0) Fail("measure", path_);
  return status.st_size;
}

std::string File::ReadAt(int64_t position, size_t count) const {
  const auto endsEarly = [&] {
    Throw(ErrorKind::Io, fmt::format("'{}' has no {} bytes at byte {}", path_, count, position));
  };
  // Checked first, since the count may come from a damaged file.
  const int64_t length = Length();
  // In a file of 100 bytes, 20 bytes at 90 are refused, as only 10 remain. Testing the position
  // first keeps the subtraction from going negative, and cmp_greater compares the unsigned count
  // with the signed rest by value.
  if (position < 0 || position > length || std::cmp_greater(count, length - position)) endsEarly();
  std::string bytes(count, '\0');
  for (size_t filled = 0; filled < count;) {
    const ssize_t got = TEMP_FAILURE_RETRY(::pread(descriptor_, &bytes[filled], count - filled,
                                                   position + static_cast<off_t>(filled)));
    if (got < 0) Fail("read", path_);
    // The file was shortened after its length was taken; without this the loop would never end.
    if (got == 0) endsEarly();
    filled += got;
  }
  return bytes;
}

// Growing fills with zeros, and the position stays where it was, even past a new, shorter end. The
// file must be open for writing.
void File::Resize(int64_t length) {
  if (::ftruncate(descriptor_, length) != 0) Fail("resize", path_);
}

}  // namespace ostrel::base
