#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/unpack.h"
#include "sdk_infra/panels/single_ui.h"

namespace ostrel::sdk_infra {

/// Unpacks archives on the main thread, about 256 KiB or ENTRIES_PER_FRAME entries a frame, and
/// records the name of each that it has finished in the preference "decompressed_files".
class TovinZipHelper final : public TovinSingleUI<TovinZipHelper> {
  OSTREL_CLASS(TovinZipHelper, TovinSingleUI<TovinZipHelper>, "TovinSpace")

 public:
  using OnIng = Callback<void(int64_t decomSize, int64_t totalSize)>;
  using OnText = Callback<void(const std::string&)>;

  /// What one archive may unpack to unless its caller says otherwise: a resource archive.
  static inline UnpackLimits ARCHIVE_LIMITS = {.maxEntries = 100000, .maxBytes = int64_t{8} << 30};
  /// What the patch list archive may unpack to. A real one holds one list of a few MiB.
  static inline UnpackLimits LIST_LIMITS = {.maxEntries = 64, .maxBytes = int64_t{64} << 20};
  /// Entries that one frame writes or moves into place at most.
  static inline int64_t ENTRIES_PER_FRAME = 200;

  /// Each goes into its own folder, or with `unzipToTopDir` into one named after it. A small run
  /// ends inside this call. `onCompleted` gets the last folder; any fault, such as an entry that
  /// would leave the folder, ends the run in `onException`. An archive beyond the limits, or
  /// beyond the free space of its folder, is refused before anything of it is written. The
  /// entries of an archive move into their places only once all are written whole, and until then
  /// the files that they replace stay as they were: one that fails or is stopped midway, even among
  /// its moves, leaves nothing of itself and puts back what it had replaced. So does one that is
  /// killed, at the next run of the same archive or the next PutBackUnfinished of its folder.
  void UnZipFiles(std::vector<std::string> filePaths, bool unzipToTopDir, OnIng onIng,
                  OnText onCompleted, OnText onException,
                  const UnpackLimits& limits = ARCHIVE_LIMITS);

  /// Takes back the moves of every unpack into the folder that a killed process left unfinished,
  /// so that its files are again the whole version from before it.
  static void PutBackUnfinished(const std::string& folder);
};

}  // namespace ostrel::sdk_infra
