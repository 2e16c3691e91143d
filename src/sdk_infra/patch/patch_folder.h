#pragma once

#include <string>

namespace ostrel::sdk_infra {

/// The folder that the three update flows share, and the preferences that describe it.
struct PatchFolder {
  /// The hot version of the last patch that was downloaded whole.
  static constexpr const char* kHotVersionKey = "tovin-local-hot-version";
  /// The app version under which the first or the zip flow last fetched its list.
  static constexpr const char* kAppVersionKey = "tovin-local-version";
  static constexpr const char* LIST_FILE_MD5_TAG = "LIST_FILE_MD5_TAG";
  static constexpr const char* kZipListMd5Key = "zip_list_md5";
  static constexpr const char* DECOMPRESSED_FILES_TAG = "decompressed_files";

  /// Ends in "/".
  static std::string Path();
  /// The same, and creates it when it is missing. The first call of a process puts back what
  /// unpacks killed among their moves left.
  static std::string GetCacheDir();
};

}  // namespace ostrel::sdk_infra
