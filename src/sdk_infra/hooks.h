#pragma once

#include <functional>
#include <string>

namespace ostrel::sdk_infra {

/// What this layer needs of the SDK's services, which fill it in.
struct SdkHooks {
  /// Whether the publisher's Java side is there; false while unset.
  static inline std::function<bool()> hasNative;
  /// Fetches and installs the package of a forced update.
  static inline std::function<void(const std::string& version, const std::string& url)>
      downloadAndInstallApk;
};

}  // namespace ostrel::sdk_infra
