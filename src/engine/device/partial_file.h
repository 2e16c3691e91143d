#pragma once

#include <string>

#include "base/held_file.h"

namespace ostrel::engine {

/// The name under which a download is written beside its target until it is whole, and moved onto
/// the target: "<target>.<pid>-<n>.part". The file is held while this object lives, so that no
/// other download sweeps it, of this process or of another on the same folder. A process that is
/// killed leaves the file behind, no longer held; the next download of the same target, by any
/// process, deletes every partial file of it that no live download holds, so that none stays for
/// good. Any thread.
class PartialFile {
 public:
  /// Makes the file, empty, and the folders above it.
  explicit PartialFile(std::string_view target);
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;
  /// Deletes the file unless it has been moved onto its target.
  ~PartialFile();

  const std::string& Path() const { return held_.Path(); }

 private:
  base::HeldFile held_;
};

}  // namespace ostrel::engine
