#pragma once

#include <string>
#include <string_view>

namespace ostrel::kit {

/// A new, empty folder that is removed with all it holds when the object dies.
class TempFolder {
 public:
  TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();

  /// Absolute, without a final "/".
  const std::string& Path() const { return path_; }
  std::string Path(std::string_view relative) const;

  /// Creates the folders above the file too, and returns its path.
  std::string Write(std::string_view relative, std::string_view bytes) const;

 private:
  std::string path_;
};

/// Puts the temporary files of this process, and of every process that it starts, in one new folder
/// that is removed when this process ends, however it ends: killed, aborted, or gone without its
/// destructors. Call it first thing in main. The program goes on in a child process, which is the
/// only one that returns from here; the first process waits for it, removes the folder and ends as
/// the child did. Where OSTREL_TEST_TEMP is set, as it is below such a process (or by hand, under a
/// debugger), this returns at once.
void KeepTemporaryFilesInOneFolder();

}  // namespace ostrel::kit
