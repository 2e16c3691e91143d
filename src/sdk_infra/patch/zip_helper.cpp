#include "sdk_infra/patch/zip_helper.h"

#include "base/files.h"
#include "base/zip.h"
#include "engine/device/preferences.h"
#include "reflect/type_builder.h"
#include "sdk_infra/patch/patch_folder.h"
#include "sdk_infra/utils.h"

namespace ostrel::sdk_infra {
namespace {

constexpr size_t kBlockSize = 262144;
constexpr int64_t kBytesPerFrame = 260001;

void RecordAsUnpacked(std::string_view archive) {
  std::string record = Preferences::GetString(PatchFolder::DECOMPRESSED_FILES_TAG);
  if (!record.ends_with('|')) record += '|';
  record += path::FileName(archive);
  Preferences::SetString(PatchFolder::DECOMPRESSED_FILES_TAG, record);
  Preferences::Save();
}

int64_t UnpackedSizeOf(const std::vector<std::string>& archives) {
  uint64_t total = 0;
  for (const std::string& archive : archives) {
    const ZipReader reader = ZipReader::FromFile(archive);
    for (const ZipReader::Entry& entry : reader.Entries())
      total += static_cast<uint64_t>(entry.size);
  }
  return static_cast<int64_t>(total);
}

/// One run over a list of archives.
class Extraction {
 public:
  explicit Extraction(TovinZipHelper::OnIng onIng) : onIng(std::move(onIng)) {}

  Frameloop UnpackAll(std::vector<std::string> archives, bool unzipToTopDir) {
    totalSize = UnpackedSizeOf(archives);
    for (const std::string& archive : archives) {
      const std::string absolute = path::Absolute(archive);
      extractPath = unzipToTopDir ? path::WithoutExtension(absolute) : path::Folder(absolute);
      if (!extractPath.ends_with('/')) extractPath += '/';
      co_await Unpack(archive);
      RecordAsUnpacked(archive);
    }
  }

  std::string extractPath;

 private:
  Frameloop Unpack(std::string archive) {
    ZipReader reader = ZipReader::FromFile(archive);
    unreported_ = 0;
    // Every name is checked before anything is written, so that a refused archive writes nothing.
    std::vector<std::string> targets;
    for (const ZipReader::Entry& entry : reader.Entries()) targets.push_back(TargetOf(entry));
    files::CreateFolder(extractPath);
    for (size_t index = 0; index < reader.Entries().size(); ++index) {
      const ZipReader::Entry& entry = reader.Entries()[index];
      files::CreateFolderOf(targets[index]);
      if (!path::FileName(TovinUtils::DealPath(entry.name)).empty()) {
        co_await Copy(reader.Open(index), targets[index], entry.size);
      }
    }
  }

  std::string TargetOf(const ZipReader::Entry& entry) const {
    const std::string name = TovinUtils::DealPath(entry.name);
    const std::optional<std::string> target = ConfinedPath(extractPath, name);
    if (!target) Throw(ErrorKind::InvalidData, "the entry " + name + " would leave its folder");
    return *target;
  }

  Frameloop Copy(std::unique_ptr<Stream> source, std::string target, int64_t size) {
    File file(target, File::Mode::Create);
    while (const size_t count = source->ReadFully(block_)) {
      file.Write({block_.data(), count});
      if (file.Length() > size) break;
      unreported_ += static_cast<int64_t>(count);
      if (unreported_ < kBytesPerFrame) continue;
      ReportProgress();
      co_await NextFrame();
    }
    if (!files::Exists(target) || file.Length() != size) Throw(ErrorKind::Io, "解压文件出错！");
  }

  void ReportProgress() {
    decomSize += std::exchange(unreported_, 0);
    const float fraction = static_cast<float>(decomSize) / static_cast<float>(totalSize);
    if (fraction - percent <= 0.01f) return;
    percent = fraction;
    onIng(decomSize, totalSize);
  }

  const TovinZipHelper::OnIng onIng;
  int64_t totalSize = 0;
  int64_t decomSize = 0;
  float percent = 0;
  int64_t unreported_ = 0;
  std::string block_ = std::string(kBlockSize, '\0');
};

Frameloop Run(std::vector<std::string> archives, bool unzipToTopDir, TovinZipHelper::OnIng onIng,
              TovinZipHelper::OnText onCompleted, TovinZipHelper::OnText onException) {
  Extraction extraction(onIng);
  OptionalText fault;
  try {
    co_await extraction.UnpackAll(archives, unzipToTopDir);
  } catch (const std::exception& error) {
    fault = error.what();
  }
  fault ? onException(*fault) : onCompleted(extraction.extractPath);
}

}  // namespace

void TovinZipHelper::UnZipFiles(std::vector<std::string> filePaths, bool unzipToTopDir, OnIng onIng,
                                OnText onCompleted, OnText onException) {
  StartFrameloop(Run(std::move(filePaths), unzipToTopDir, onIng, onCompleted, onException));
}

void TovinZipHelper::Describe(TypeBuilder<TovinZipHelper>& type) {
  DescribeSingleUI(type, TovinResType::StageNode, "tovin_zipHelper");
}

}  // namespace ostrel::sdk_infra
