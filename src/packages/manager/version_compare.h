#pragma once

#include <string>
#include <unordered_map>

#include "base/ordered_map.h"
#include "packages/catalog/remote_res_config.h"
#include "reflect/object.h"

namespace ostrel::packages {

class PackageManager;

/// Brings the cache folder in line with a new catalogue when the version changes: the files of
/// unchanged packages stay, and keep their download flags under their new ids; everything else
/// goes. It runs on the pool before the manager is initialised.
class VersionCompare : public Object {
  OSTREL_CLASS(VersionCompare, Object, "")

 public:
  /// Set by the manager before every run.
  Weak<PackageManager> packageManager;

  /// Whether a package may keep its files: the same checksum.
  virtual bool ComparePackage(const PackageInfo& remote, const PackageInfo& local);

  /// The whole run. A failure other than one file that cannot be deleted is thrown.
  void CompareVersionDiff(const RemoteResConfig& newConfig);

  static std::unordered_map<std::string, Ref<PackageInfo>> GetPackageDict(
      const RemoteResConfig& config);

 private:
  struct CachedFile {
    std::string fullPath;
    bool retain = false;
  };
  using FileTable = std::unordered_map<std::string, CachedFile>;

  FileTable ListCache(const std::string& cacheDir) const;
  Ref<RemoteResConfig> ReadOldCatalogue(const std::string& file) const;
  OrderedMap<int32_t, bool> RetainUnchanged(const RemoteResConfig& oldConfig,
                                            const RemoteResConfig& newConfig, FileTable& table);
  int DeleteUnretained(const FileTable& table, const std::string& flagFile) const;
  void DeleteEmptyFolders(const std::string& cacheDir) const;
};

}  // namespace ostrel::packages
