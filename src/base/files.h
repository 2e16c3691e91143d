#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/stream.h"

// Paths are plain text with "/" between the names. Failures are Io errors that name the path.
namespace ostrel::base {

namespace path {

/// Puts one "/" between the two unless there is one; an absolute `name` stands alone.
std::string Combine(std::string_view folder, std::string_view name);
std::string_view FileName(std::string_view path);
/// The file name up to its last ".".
std::string_view Stem(std::string_view path);
/// With its ".", or empty.
std::string_view Extension(std::string_view path);
std::string_view WithoutExtension(std::string_view path);
/// Everything before the last "/", or empty.
std::string_view Folder(std::string_view path);
std::string Absolute(std::string_view path);

}  // namespace path

/// Joins a name that came from a server or an archive to a folder. Gives nothing for a name that
/// would leave the folder (absolute, with a ".." segment or with a NUL) and accepts every other.
std::optional<std::string> ConfinedPath(std::string_view folder, std::string_view name);

namespace files {

bool Exists(std::string_view file);
bool FolderExists(std::string_view folder);
int64_t Size(std::string_view file);

std::string ReadBytes(std::string_view file);
/// Honours a UTF-8 or UTF-16 byte-order mark, and drops it.
std::string ReadText(std::string_view file);
void Write(std::string_view file, std::string_view bytes);
void Append(std::string_view file, std::string_view bytes);
/// Whenever the process dies, the file holds either its old bytes or all the new ones.
void ReplaceAtomically(std::string_view file, std::string_view bytes, int mode = 0644);

void Copy(std::string_view from, std::string_view to, bool overwrite = true);
/// Moves a file or a folder, replacing a file at `to`.
void Move(std::string_view from, std::string_view to);
/// Gives a file a second name, which must be free. False where the file system has no such links.
bool Link(std::string_view from, std::string_view to);
/// Gives each of two files the other's name in one step, so that neither name is ever free. False
/// where the file system cannot.
bool Exchange(std::string_view first, std::string_view second);
/// The number by which its disk knows the file of a name (a link itself, not what it leads to), the
/// same under each of its names; nothing where no file has the name. Most disks keep it for as
/// long as the file is there, but some give their files new ones whenever they are mounted.
std::optional<uint64_t> NumberOf(std::string_view file);
/// What is missing already is no error, here and in DeleteFolder.
void Delete(std::string_view file);
void DeleteFolder(std::string_view folder);

/// The bytes that this process may still write on the disk that holds the folder, or that would
/// hold it: a folder that is not there yet is asked of the nearest one above it that is.
int64_t FreeSpace(std::string_view folder);

/// What the disk of a folder has room for.
struct DiskRoom {
  /// As FreeSpace counts them.
  int64_t bytes = 0;
  /// The unit in which the file system hands out space: every file takes a whole number of them.
  int64_t blockSize = 1;
  /// Files and folders that may still be made, where the file system counts them.
  std::optional<int64_t> entries;
};

/// The room on the disk that holds the folder, or would hold it, as FreeSpace finds the disk.
/// Nothing when the system cannot say.
std::optional<DiskRoom> RoomOn(std::string_view folder);

/// Refuses, with an Io error, a download of `bytes` into `file` that the free space of its disk
/// cannot take. Free space that cannot be learnt refuses nothing.
void CheckRoomFor(std::string_view file, int64_t bytes);

/// Keeps a body that is written to `file` as it arrives within the free space of its disk, for a
/// length that nobody knew before (a known one CheckRoomFor refuses at once): Take refuses the
/// bytes that would not fit with CheckRoomFor's error, so that the download ends before the disk is
/// full. It asks the disk again only once 8 MiB, or half of what was free at its last question,
/// have been taken, so a body costs a few questions and not one a block.
class RoomForGrowth {
 public:
  explicit RoomForGrowth(std::string file) : file_(std::move(file)) {}

  /// Before `bytes` more are written to the file.
  void Take(int64_t bytes);

 private:
  static constexpr int64_t kAskAgainAfter = int64_t{8} << 20;

  void Ask();

  std::string file_;
  bool asked_ = false;
  std::optional<int64_t> free_;  ///< at the last question; nothing when it could not be learnt
  int64_t taken_ = 0;            ///< since then
};

/// While set, RoomOn asks this instead of the system, so that a test can give a folder a small
/// disk; a null one gives the system's answer again.
using RoomQuery = std::optional<DiskRoom> (*)(std::string_view folder);
void SetRoomQueryForTests(RoomQuery query);

/// Makes the changes to the folder's entries, such as a file renamed into it, last through a power
/// cut.
void SyncFolder(std::string_view folder);

/// With the folders above it.
void CreateFolder(std::string_view folder);
void CreateFolderOf(std::string_view file);

enum class Depth { TopOnly, Recursive };

/// Sorted paths, each starting with `folder`, of the entries whose names match a "*"/"?" pattern.
std::vector<std::string> List(std::string_view folder, Depth depth = Depth::TopOnly,
                              std::string_view pattern = "*");
std::vector<std::string> ListFolders(std::string_view folder, Depth depth = Depth::TopOnly,
                                     std::string_view pattern = "*");

}  // namespace files

/// An open file, unbuffered.
class File final : public Stream {
 public:
  enum class Mode {
    Read,
    Create,  ///< for writing and reading, emptied first
    Append,  ///< for writing at the end, created when missing
    Update,  ///< for reading and writing in place, created when missing
  };

  File(std::string_view path, Mode mode);
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  ~File() override;

  size_t Read(std::span<char> into) override;
  void Write(std::string_view bytes) override;
  void Seek(int64_t position) override;
  int64_t Position() const override;
  int64_t Length() const override;

  /// Exactly `count` bytes, without moving the position; safe from several threads.
  std::string ReadAt(int64_t position, size_t count) const;
  void Resize(int64_t length);

 private:
  std::string path_;
  int descriptor_ = -1;
};

}  // namespace ostrel::base
