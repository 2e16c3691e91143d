// The check and unpack of a finished package file, which a package download runs on the pool.

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/files.h"
#include "base/text.h"
#include "engine/scene/console.h"
#include "packages/catalog/package_utils.h"
#include "packages/download/download_result.h"
#include "packages/manager/package_manager.h"

namespace ostrel::packages {
namespace {

using engine::Console;

std::string Confined(std::string_view folder, std::string_view name) {
  auto path = ConfinedPath(folder, name);
  if (!path) throw std::runtime_error("refused entry name: " + std::string(name));
  return *path;
}

/// The path with ".bytes" made "_temp", and never the package file itself: a name without
/// ".bytes" unpacks beside it.
std::string TempFolderOf(const std::string& packagePath) {
  std::string folder = ReplaceAll(packagePath, ".bytes", "_temp");
  if (folder == packagePath) folder += "_temp";
  return folder;
}

/// A pack that lacks a bundle that the catalogue lists for it is broken, whatever else it holds.
void RequireListedBundles(const PackageInfo& package, const std::vector<std::string>& outputs) {
  const std::unordered_set<std::string_view> unpacked(outputs.begin(), outputs.end());
  for (int32_t index = 0; index < package.AbCount(); ++index) {
    const std::string& bundle = package.GetAbPathByIndex(index);
    if (!unpacked.contains(bundle)) throw std::runtime_error("资源包中缺少资源:" + bundle);
  }
}

/// Takes away what a failed unpack left; a failure here is only logged.
void CleanUp(const std::string& cacheDir, const std::string& tempFolder,
             const std::vector<std::string>& outputs) {
  for (const auto& name : outputs) {
    engine::Guarded([&] {
      if (const auto target = ConfinedPath(cacheDir, name); target && files::Exists(*target)) {
        files::Delete(*target);
      }
    });
  }
  engine::Guarded([&] {
    if (files::FolderExists(tempFolder)) files::DeleteFolder(tempFolder);
  });
}

}  // namespace

bool PackageManager::HandleSeparatPackage(const Ref<PackageInfo>& package, int32_t& code,
                                          std::string& message) {
  code = 0;
  message.clear();
  const auto confined = ConfinedDiskPath(package->Path);
  const std::string path = confined ? *confined : PathToDiskPath(package->Path);
  if (!confined || !files::Exists(path)) {
    code = DownloadErrorCode::LocalPackageNotExist;
    message = "远程包下载成功但是本地资源不存在:" + path;
    return false;
  }
  std::unique_ptr<File> file;
  try {
    file = std::make_unique<File>(path, File::Mode::Read);
  } catch (const std::exception& error) {
    Console::LogException(error);
    code = DownloadErrorCode::IOException;
    message = error.what();
    return false;
  }
  // A read that fails midway ends the check like a file that cannot be opened: the download
  // must hear a result, or it waits for ever.
  std::optional<uint32_t> crc;
  if (CRCValidate) {
    try {
      crc = PackageUtils::StreamCrc(*file);
    } catch (const std::exception& error) {
      Console::LogException(error);
      code = DownloadErrorCode::IOException;
      message = error.what();
      return false;
    }
  }
  if (crc && *crc != package->Crc) {
    file.reset();
    code = DownloadErrorCode::CRCFaield;
    message = "crc validate failed";
    engine::Guarded([&] { files::Delete(path); });
    return false;
  }
  if (!package->Packed()) return true;
  if (!PackagePacker) {
    code = DownloadErrorCode::UnsetPackagePacker;
    message = "资源不能被解包，请设置PackageManager.PackagePacker来解包该资源:" + path;
    return false;
  }
  std::vector<std::string> outputs;
  std::string tempFolder;
  try {
    tempFolder = Confined(CacheDir, TempFolderOf(package->Path));
    file->Seek(0);
    PackagePacker->Unpack(std::move(file), tempFolder, outputs);
    RequireListedBundles(*package, outputs);
    for (const auto& name : outputs) {
      // Every name is checked before anything is moved, so a refused one moves nothing.
      Confined(CacheDir, name);
      Confined(tempFolder, name);
    }
    for (const auto& name : outputs) {
      const auto target = Confined(CacheDir, name);
      if (files::Exists(target)) {
        files::Delete(target);
      } else {
        files::CreateFolderOf(target);
      }
      files::Move(Confined(tempFolder, name), target);
    }
    files::DeleteFolder(tempFolder);
    files::Delete(path);
    // An unpacked package stays as an empty file; only the flag says that it is downloaded.
    files::Write(path, "");
    return true;
  } catch (const std::exception& error) {
    file.reset();
    CleanUp(CacheDir, tempFolder, outputs);
    code = DownloadErrorCode::UnpackPackageFailed;
    message = error.what();
    engine::Guarded([&] { files::Delete(path); });
    return false;
  }
}

}  // namespace ostrel::packages
