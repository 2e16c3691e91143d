#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sdk_infra/panels/single_ui.h"

namespace ostrel::sdk_infra {

/// Unpacks archives on the main thread, about 256 KiB a frame, and records the name of each that it
/// has finished in the preference "decompressed_files".
class TovinZipHelper final : public TovinSingleUI<TovinZipHelper> {
  OSTREL_CLASS(TovinZipHelper, TovinSingleUI<TovinZipHelper>, "TovinSpace")

 public:
  using OnIng = Callback<void(int64_t decomSize, int64_t totalSize)>;
  using OnText = Callback<void(const std::string&)>;

  /// Each goes into its own folder, or with `unzipToTopDir` into one named after it. A small run
  /// ends inside this call. `onCompleted` gets the last folder; any fault, such as an entry that
  /// would leave the folder, ends the run in `onException`.
  void UnZipFiles(std::vector<std::string> filePaths, bool unzipToTopDir, OnIng onIng,
                  OnText onCompleted, OnText onException);
};

}  // namespace ostrel::sdk_infra
