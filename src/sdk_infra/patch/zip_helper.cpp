#include "sdk_infra/patch/zip_helper.h"

#include <mutex>

#include "base/files.h"
#include "base/scope_exit.h"
#include "base/workers.h"
#include "base/zip.h"
#include "engine/device/preferences.h"
#include "engine/scene/console.h"
#include "reflect/type_builder.h"
#include "sdk_infra/patch/patch_folder.h"
#include "sdk_infra/utils.h"

namespace ostrel::sdk_infra {
namespace {

constexpr size_t kBlockSize = 262144;
constexpr int64_t kBytesPerFrame = 260001;
/// Archives of up to this many bytes in all hold too small a directory to cost a frame.
constexpr int64_t kOpenInTheFrame = int64_t{1} << 20;

void RecordAsUnpacked(std::string_view archive) {
  std::string record = Preferences::GetString(PatchFolder::DECOMPRESSED_FILES_TAG);
  if (!record.ends_with('|')) record += '|';
  record += path::FileName(archive);
  Preferences::SetString(PatchFolder::DECOMPRESSED_FILES_TAG, record);
  Preferences::Save();
}

/// The entries of one archive, written into a folder of their own beside their places and moved
/// there once all are whole. Unless it is told that all have moved, it undoes what it moved when it
/// dies, which it does when the run fails or is stopped: a file that an entry replaced is kept
/// aside until then and comes back, and the folders that the moves made go.
class Staging {
 public:
  Staging(std::string_view extractPath, std::string_view archive)
      : folder_(fmt::format("{}.{}.unpacking/", extractPath, path::FileName(archive))) {
    // What a killed run left.
    files::DeleteFolder(folder_);
    files::CreateFolder(folder_);
  }
  Staging(const Staging&) = delete;
  Staging& operator=(const Staging&) = delete;

  ~Staging() {
    if (!finished_) Undo();
    Guarded([&] { files::DeleteFolder(folder_); });
  }

  /// Where an entry is written, by its place in the archive: in folders of a thousand entries,
  /// since a folder that once held many costs much to delete even when empty. Entries come in
  /// archive order.
  std::string Stage(size_t index) {
    if (index % kShard == 0) files::CreateFolder(ShardOf(index));
    return PathOf(index);
  }

  /// The entry is written whole, unless it is a folder, which this makes.
  void MoveIntoPlace(size_t index, const std::string& target, bool isLast) {
    NoteNewFolders(path::Folder(target));
    files::CreateFolderOf(target);
    if (!target.ends_with('/')) {
      std::optional<std::string> replaced;
      if (files::Exists(target)) {
        files::CreateFolder(ShardOf(index, "old"));
        files::Move(target, PathOf(index, "old"));
        replaced = PathOf(index, "old");
      }
      Moved& moved = moved_.emplace_back(Moved{target, std::move(replaced)});
      files::Move(PathOf(index), target);
      moved.placed = true;
    }
    if (isLast || index % kShard == kShard - 1) files::DeleteFolder(ShardOf(index));
  }

  void Finish() { finished_ = true; }

 private:
  static constexpr size_t kShard = 1000;

  struct Moved {
    std::string target;
    /// Where the file that it replaced waits.
    std::optional<std::string> replaced;
    bool placed = false;
  };

  std::string ShardOf(size_t index, std::string_view kind = "") const {
    return fmt::format("{}{}{}", folder_, kind, index / kShard);
  }
  std::string PathOf(size_t index, std::string_view kind = "") const {
    return fmt::format("{}/{}", ShardOf(index, kind), index % kShard);
  }

  /// The outermost of the folders above a place that are not there yet.
  void NoteNewFolders(std::string_view folder) {
    std::string_view outermost;
    for (; !folder.empty() && !files::FolderExists(folder); folder = path::Folder(folder)) {
      outermost = folder;
    }
    if (!outermost.empty()) newFolders_.emplace_back(outermost);
  }

  void Undo() {
    for (auto moved = moved_.rbegin(); moved != moved_.rend(); ++moved) {
      Guarded([&] {
        if (moved->placed) files::Delete(moved->target);
        if (moved->replaced) files::Move(*moved->replaced, moved->target);
      });
    }
    for (auto made = newFolders_.rbegin(); made != newFolders_.rend(); ++made) {
      Guarded([&] { files::DeleteFolder(*made); });
    }
  }

  std::string folder_;
  std::vector<Moved> moved_;
  std::vector<std::string> newFolders_;
  bool finished_ = false;
};

/// One run over a list of archives.
class Extraction {
 public:
  Extraction(TovinZipHelper::OnIng onIng, const UnpackLimits& limits)
      : onIng(std::move(onIng)), limits_(limits) {}

  Frameloop UnpackAll(std::vector<std::string> archives, bool unzipToTopDir) {
    co_await OpenAll(archives);
    uint64_t total = 0;
    for (const ZipReader& reader : readers_)
      total += static_cast<uint64_t>(reader.Budget().Bytes());
    totalSize = static_cast<int64_t>(total);
    for (size_t index = 0; index < archives.size(); ++index) {
      const std::string absolute = path::Absolute(archives[index]);
      extractPath = unzipToTopDir ? path::WithoutExtension(absolute) : path::Folder(absolute);
      if (!extractPath.ends_with('/')) extractPath += '/';
      co_await Unpack(std::move(readers_[index]), archives[index]);
      RecordAsUnpacked(archives[index]);
    }
  }

  std::string extractPath;

 private:
  /// Every archive is opened, and so held to the limits, before anything is written. Reading a
  /// large directory costs more than a frame, so archives of some size are read on a worker.
  Frameloop OpenAll(std::vector<std::string> archives) {
    int64_t bytes = 0;
    for (const std::string& archive : archives) bytes += files::Size(archive);
    if (bytes <= kOpenInTheFrame) {
      readers_ = OpenEach(archives, limits_);
      co_return;
    }
    struct Opening {
      std::mutex lock;
      bool done = false;
      std::vector<ZipReader> readers;
      std::exception_ptr error;
    };
    const auto opening = std::make_shared<Opening>();
    Workers::Run([opening, archives, limits = limits_] {
      const ScopeExit done([&] {
        const std::lock_guard lock(opening->lock);
        opening->done = true;
      });
      try {
        std::vector<ZipReader> readers = OpenEach(archives, limits);
        const std::lock_guard lock(opening->lock);
        opening->readers = std::move(readers);
      } catch (const std::exception&) {
        const std::lock_guard lock(opening->lock);
        opening->error = std::current_exception();
      }
    });
    co_await WaitUntil([opening] {
      const std::lock_guard lock(opening->lock);
      return opening->done;
    });
    const std::lock_guard lock(opening->lock);
    if (opening->error) std::rethrow_exception(opening->error);
    if (opening->readers.size() != archives.size()) Throw(ErrorKind::Io, "解压文件出错！");
    readers_ = std::move(opening->readers);
  }

  static std::vector<ZipReader> OpenEach(const std::vector<std::string>& archives,
                                         const UnpackLimits& limits) {
    std::vector<ZipReader> readers;
    for (const std::string& archive : archives) {
      readers.push_back(ZipReader::FromFile(archive, limits));
    }
    return readers;
  }

  Frameloop Unpack(ZipReader reader, std::string archive) {
    unreported_ = 0;
    const auto& entries = reader.Entries();
    reader.Budget().CheckRoomIn(extractPath);
    files::CreateFolder(extractPath);
    Staging staging(extractPath, archive);
    // A name that would leave the folder fails the archive with the rest, and so moves nothing.
    std::vector<std::string> targets;
    for (size_t index = 0; index < entries.size(); ++index) {
      targets.push_back(TargetOf(TovinUtils::DealPath(entries[index].name)));
      const std::string staged = staging.Stage(index);
      if (!targets.back().ends_with('/')) {
        co_await Copy(reader.Open(index), staged, entries[index].size);
      }
      if (CountEntry()) co_await NextFrame();
    }
    for (size_t index = 0; index < entries.size(); ++index) {
      staging.MoveIntoPlace(index, targets[index], index + 1 == entries.size());
      if (CountEntry()) co_await NextFrame();
    }
    staging.Finish();
  }

  std::string TargetOf(const std::string& name) const {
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
      entriesSinceYield_ = 0;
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

  /// Whether the frame has done its share of entries. Empty entries cost their files too.
  bool CountEntry() {
    if (++entriesSinceYield_ < TovinZipHelper::ENTRIES_PER_FRAME) return false;
    entriesSinceYield_ = 0;
    return true;
  }

  const TovinZipHelper::OnIng onIng;
  const UnpackLimits limits_;
  std::vector<ZipReader> readers_;
  int64_t totalSize = 0;
  int64_t decomSize = 0;
  float percent = 0;
  int64_t unreported_ = 0;
  int64_t entriesSinceYield_ = 0;
  std::string block_ = std::string(kBlockSize, '\0');
};

Frameloop Run(std::vector<std::string> archives, bool unzipToTopDir, UnpackLimits limits,
              TovinZipHelper::OnIng onIng, TovinZipHelper::OnText onCompleted,
              TovinZipHelper::OnText onException) {
  Extraction extraction(onIng, limits);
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
                                OnText onCompleted, OnText onException,
                                const UnpackLimits& limits) {
  StartFrameloop(Run(std::move(filePaths), unzipToTopDir, limits, onIng, onCompleted, onException));
}

void TovinZipHelper::Describe(TypeBuilder<TovinZipHelper>& type) {
  DescribeSingleUI(type, TovinResType::StageNode, "tovin_zipHelper");
}

}  // namespace ostrel::sdk_infra
