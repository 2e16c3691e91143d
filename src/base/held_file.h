#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::base {

/// A file that is held for as long as this object lives, so that no other holder, of this
/// process or of another, takes it and no sweep deletes it. The hold is the system's advisory lock
/// on this object's own opening of the file: it ends however the process ends, a reused pid holds
/// nothing, and two holds of one file in one process exclude each other as two processes do. Only
/// those that ask for a hold see it; reads and writes go on regardless. Not on a network disk.
/// A child forked without a new program shares the hold, which ends when this object lets it go,
/// not when the child's copy goes.
class HeldFile {
 public:
  /// Creates the file if it is missing and holds it, waiting while another holder has it.
  static HeldFile Hold(std::string_view path);
  /// Nothing while another holder has the file.
  static std::optional<HeldFile> TryHold(std::string_view path);
  /// Creates a file of a name of its own, `pattern` with its last six "X" replaced, and holds it.
  /// Only its owner may read and write it.
  static HeldFile HoldNew(std::string_view pattern);
  /// Deletes the file unless a live holder has it. False when it stays.
  static bool DeleteUnlessHeld(std::string_view path);

  HeldFile(HeldFile&& other) noexcept;
  HeldFile& operator=(HeldFile&& other) noexcept;
  ~HeldFile();

  /// The name under which the file was held. A file moved while held stays held.
  const std::string& Path() const { return path_; }
  /// Open for reading and writing.
  int Descriptor() const { return descriptor_; }

  /// Deletes the file, then lets it go, so that no other holder takes the file before it is gone.
  void DeleteAndRelease();

 private:
  HeldFile(std::string path, int descriptor);
  static std::optional<HeldFile> Take(std::string_view path, bool wait);
  void Release();

  std::string path_;
  int descriptor_ = -1;
  /// The process that took the hold.
  int holder_ = 0;
};

/// The files of one kind that processes hold while they write them and that killed processes
/// leave behind, such as partial downloads: a sweep deletes those of a target that no live process
/// holds. A folder is listed once, at the first sweep there, since only a kill leaves such files;
/// those that a live process held then are tried again at later sweeps. Any thread.
class Leftovers {
 public:
  /// The names of the kind match the "*"/"?" pattern.
  explicit Leftovers(std::string pattern) : pattern_(std::move(pattern)) {}

  /// Of the files of the kind in the folder, those that `isOf` takes by their names.
  void Sweep(std::string_view folder, const std::function<bool(std::string_view name)>& isOf);

 private:
  std::mutex lock_;
  std::string pattern_;
  std::map<std::string, std::vector<std::string>, std::less<>> left_;
};

}  // namespace ostrel::base
