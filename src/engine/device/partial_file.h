#pragma once

#include <string>

namespace ostrel::engine {

/// The name under which a download is written beside its target until it is whole, and moved onto
/// the target. A process that is killed leaves the file behind; the next download of the same
/// target deletes every partial file of it that no download of this process is writing, so that
/// none stays for good. The name is free while it lives; any thread.
class PartialFile {
 public:
  explicit PartialFile(std::string_view target);
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;
  /// Deletes the file unless it has been moved onto its target.
  ~PartialFile();

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace ostrel::engine
