/*
 * Lists the cache folder into a table, marks the files of packages that are the same in the stored
 * and the new catalogue, deletes the rest, and then records the new catalogue, version and flags.
 * CompareVersionDiff drives these steps in that order. The table is the state they share, keyed by
 * relative path so that package paths can be looked up in it. The manager must be set and alive
 * when the run starts, and is held until it ends.
 */
#include "packages/manager/version_compare.h"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_set>

#include "base/files.h"
#include "engine/scene/console.h"
#include "packages/manager/package_manager.h"
#include "reflect/type_builder.h"

namespace ostrel::packages {
namespace {

using engine::Console;

bool HoldsAnyFile(const std::string& folder) {
  return !files::List(folder, files::Depth::Recursive).empty();
}

}  // namespace

// Ids are left out because they may differ between catalogues. RetainUnchanged asks this only for
// two packages with the same path, and a subclass may apply another rule.
bool VersionCompare::ComparePackage(const PackageInfo& remote, const PackageInfo& local) {
  return remote.Crc == local.Crc;
}

std::unordered_map<std::string, Ref<PackageInfo>> VersionCompare::GetPackageDict(
    const RemoteResConfig& config) {
  std::unordered_map<std::string, Ref<PackageInfo>> dict;
  if (const auto& list = config.GetPackageList()) {
    dict.reserve(list->size());
    // The first package of a path wins, since try_emplace leaves an existing entry alone.
    for (const auto& package : *list) dict.try_emplace(package->Path, package);
  }
  return dict;
}

VersionCompare::FileTable VersionCompare::ListCache(const std::string& cacheDir) const {
  FileTable table;
  if (!files::FolderExists(cacheDir)) return table;
  for (std::string& file : files::List(cacheDir, files::Depth::Recursive)) {
    if (files::FolderExists(file)) continue;
    // Cuts off the folder and its separator, so cacheDir must not end in one. With "/data/cache"
    // (11 characters), "/data/cache/ui/a.ab" is cut at 12 and gives "ui/a.ab". The min keeps
    // substr from throwing on a shorter path.
    std::string relative = file.substr(std::min(file.size(), cacheDir.size() + 1));
    std::ranges::replace(relative, '\\', '/');
    table.try_emplace(std::move(relative), CachedFile{std::move(file)});
  }
  return table;
}

Ref<RemoteResConfig> VersionCompare::ReadOldCatalogue(const std::string& file) const {
  try {
    return RemoteResConfig::From(files::ReadBytes(file));
  } catch (const Error&) {
    Console::LogWarning("本地RemoteResConfig解析失败,将会移除所有本地文件，可能版本代码发生变化了");
    // An empty catalogue matches no package, so nothing is retained and the cache is emptied.
    return New<RemoteResConfig>();
  }
}

OrderedMap<int32_t, bool> VersionCompare::RetainUnchanged(const RemoteResConfig& oldConfig,
                                                          const RemoteResConfig& newConfig,
                                                          FileTable& table) {
  OrderedMap<int32_t, bool> flags;
  const auto newPackages = GetPackageDict(newConfig);
  const auto oldIds = packageManager->DownloadedIds();
  const std::unordered_set<int32_t> flagged(oldIds.begin(), oldIds.end());
  const auto retain = [&](const std::string& path) {
    if (auto found = table.find(path); found != table.end()) found->second.retain = true;
  };
  if (!oldConfig.GetPackageList()) return flags;
  for (const auto& local : *oldConfig.GetPackageList()) {
    const auto found = newPackages.find(local->Path);
    if (found == newPackages.end() || !ComparePackage(*found->second, *local)) continue;
    // The flag moves from the old id to the new one: if "ui/main" was 7, flagged, and is now 12
    // with the same checksum, 12 is set.
    if (flagged.contains(local->GetId())) flags.Set(found->second->GetId(), true);
    // Files are kept whether or not the package was flagged as downloaded. Paths that are not in
    // the cache are passed over.
    if (local->Packed()) retain(local->Path);
    for (int32_t i = 0; i < local->AbCount(); ++i) retain(local->GetAbPathByIndex(i));
  }
  return flags;
}

int VersionCompare::DeleteUnretained(const FileTable& table, const std::string& flagFile) const {
  int count = 0;
  const auto remove = [&](const std::string& file) {
    if (!files::Exists(file)) return;
    ++count;
    try {
      files::Delete(file);
    } catch (const Error& error) {
      Console::LogError(fmt::format("删除文件失败:{}\n{}", file, error.what()));
    }
  };
  // The flags go first: a kill later in the run must not leave old ids for the new catalogue.
  for (const auto& [relative, file] : table) {
    if (!file.retain && file.fullPath == flagFile) remove(file.fullPath);
  }
  for (const auto& [relative, file] : table) {
    if (!file.retain && file.fullPath != flagFile) remove(file.fullPath);
  }
  return count;
}

void VersionCompare::DeleteEmptyFolders(const std::string& cacheDir) const {
  if (!files::FolderExists(cacheDir)) return;
  for (const std::string& folder : files::ListFolders(cacheDir, files::Depth::Recursive)) {
    // The list was made before the first deletion, so a folder may already have gone along with
    // its parent.
    if (files::FolderExists(folder) && !HoldsAnyFile(folder)) files::DeleteFolder(folder);
  }
}

void VersionCompare::CompareVersionDiff(const RemoteResConfig& newConfig) {
  const Ref<PackageManager> manager = packageManager.Lock();
  if (!manager) Throw(ErrorKind::InvalidOperation, "the version clean-up has no package manager");
  const std::string cacheDir = manager->CacheDir;
  const std::string configName(PackageManager::CONFIG_NAME);
  // Must be worked out before SetLocalVersion below, because the stored version leads to the old
  // catalogue.
  const std::string oldCopy =
      manager->GetVersionConfigDeskPath(configName, manager->GetLocalVersion());
  const std::string flagFile = manager->PathToDiskPath("downloaded_flags.bytes");

  FileTable table = ListCache(cacheDir);
  OrderedMap<int32_t, bool> flags;
  if (!manager->VersionChangeClearAll && files::Exists(oldCopy)) {
    flags = RetainUnchanged(*ReadOldCatalogue(oldCopy), newConfig, table);
  }
  // Closed before the flag file is deleted, as some platforms refuse to delete an open file.
  manager->CloseDownloadedFlagStream();
  const int deleted = DeleteUnretained(table, flagFile);
  manager->MainThreadDelayInvoke(
      [deleted] { Console::Log(fmt::format("版本变化，共计删除本地文件个数:{}", deleted)); });
  DeleteEmptyFolders(cacheDir);

  // The flags are written last, after the version: until then no old id can be read against the
  // new catalogue, and a kill in between only costs downloads.
  const std::string newCopy = manager->GetVersionConfigDeskPath(configName, manager->Version);
  files::CreateFolderOf(newCopy);
  // The catalogue is on disk before the version that names it, so the next version change can find
  // it as the old copy.
  files::ReplaceAtomically(newCopy, newConfig.ToBytes());
  manager->SetLocalVersion(manager->Version);
  manager->ReplaceDownloadedFlags(std::move(flags));
  manager->SaveDownloadedFlags();
}

void VersionCompare::Describe(TypeBuilder<VersionCompare>& type) {
  type.Constructor<>().Field("packageManager", &Self::packageManager);
}

}  // namespace ostrel::packages
