#include "sdk_infra/patch/zip_helper.h"

#include <map>
#include <set>

#include "base/files.h"
#include "base/number.h"
#include "base/text.h"
#include "base/zip.h"
#include "engine/device/preferences.h"
#include "engine/scene/console.h"
#include "engine/scene/worker_job.h"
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

constexpr size_t kShard = 1000;
constexpr char kJournal[] = "moves";

/// The unfinished unpacks of this process, by staging folder, which no other run may take for
/// what a killed run left.
std::set<std::string>& LiveStagings() {
  static auto& folders = *new std::set<std::string>;
  return folders;
}

std::string StagingFolderOf(std::string_view extractPath, std::string_view archive) {
  return fmt::format("{}.{}.unpacking/", extractPath, path::FileName(archive));
}

/// Where an entry waits in a staging folder: in folders of a thousand entries, since a folder that
/// once held many costs much to delete even when empty. With `kind` ".old", where the file that it
/// replaces is kept.
std::string ShardOf(std::string_view staging, size_t index) {
  return fmt::format("{}{}", staging, index / kShard);
}
std::string PlaceOf(std::string_view staging, size_t index, std::string_view kind = "") {
  return fmt::format("{}/{}{}", ShardOf(staging, index), index % kShard, kind);
}

/// The moves of one archive, recorded before the first is made. Names are relative to the
/// extraction folder, which holds the staging folder, so that the record survives a moved one.
/// On the disk each is followed by a NUL, which no name holds: "F<index> <name>" for a file and
/// "D<name>" for a folder.
struct Journal {
  /// (index in the archive, name) of each file entry, in the order of the moves.
  std::vector<std::pair<size_t, std::string>> files;
  /// The outermost folders that the moves make, which were not there before them.
  std::vector<std::string> newFolders;

  std::string ToText() const {
    std::string text;
    for (const auto& [index, name] : files) {
      text += 'F' + std::to_string(index) + ' ' + name + '\0';
    }
    for (const std::string& folder : newFolders) text += 'D' + folder + '\0';
    return text;
  }

  static Journal FromText(std::string_view text) {
    Journal journal;
    for (const std::string_view record : SplitViews(text, std::string_view("\0", 1))) {
      if (record.starts_with('D')) journal.newFolders.emplace_back(record.substr(1));
      if (!record.starts_with('F')) continue;
      const size_t space = record.find(' ');
      const auto index = TryParse<size_t>(record.substr(1, space - 1));
      if (space == record.npos || !index) {
        Throw(ErrorKind::InvalidData, "a record of an unpack's moves is damaged");
      }
      journal.files.emplace_back(*index, record.substr(space + 1));
    }
    return journal;
  }
};

/// Gives the file `from` the name `to` as well where the disk can, so that `from` is never missing.
void KeepAside(const std::string& from, const std::string& to) {
  if (!files::Link(from, to)) files::Move(from, to);
}

/// Takes back one move, whatever point of it a kill stopped at. Each state is told by which of the
/// staged file and the one kept aside are there, and each step leads to another such state:
///   staged, no kept   the move has not begun, or is undone
///   staged, kept      the target was kept aside, and may be missing where the disk has no links
///   no staged, kept   the entry replaced the target
///   neither           the entry took a place that was free
void TakeBack(const std::string& target, const std::string& staged, const std::string& kept) {
  const bool isStaged = files::Exists(staged);
  const bool isKept = files::Exists(kept);
  if (!isStaged && files::Exists(target)) {
    files::CreateFolderOf(staged);
    isKept ? KeepAside(target, staged) : files::Move(target, staged);
  }
  if (!isKept) return;
  // Where both are one file, the move changes nothing and the second name goes.
  files::Move(kept, target);
  files::Delete(kept);
}

/// Puts back what the moves of a journal made, latest first, so that an entry that replaced an
/// earlier one of the same name is taken back before it.
void RollBack(const std::string& staging, const std::string& extractPath, const Journal& journal) {
  for (auto move = journal.files.rbegin(); move != journal.files.rend(); ++move) {
    const std::optional<std::string> target = ConfinedPath(extractPath, move->second);
    if (!target) continue;
    TakeBack(*target, PlaceOf(staging, move->first), PlaceOf(staging, move->first, ".old"));
  }
  for (auto made = journal.newFolders.rbegin(); made != journal.newFolders.rend(); ++made) {
    if (const std::optional<std::string> folder = ConfinedPath(extractPath, *made)) {
      files::DeleteFolder(*folder);
    }
  }
}

/// What a killed run left in a staging folder. Without a journal the files are one whole version
/// already: nothing has moved, or a single file, whose place is never empty.
void PutBack(const std::string& staging) {
  if (!files::FolderExists(staging)) return;
  const std::string journal = staging + kJournal;
  if (files::Exists(journal)) {
    const std::string extractPath(
        path::Folder(std::string_view(staging).substr(0, staging.size() - 1)));
    RollBack(staging, extractPath + "/", Journal::FromText(files::ReadBytes(journal)));
    files::Delete(journal);
  }
  files::DeleteFolder(staging);
}

/// The entries of one archive, written into a folder of their own beside their places and moved
/// there once all are whole. The moves are recorded before the first is made, so that whenever
/// the run ends before the last, by a failure, a stop or a kill, they are all taken back: a file
/// that an entry replaced comes back and the folders that the moves made go. A kill leaves that
/// to the next run in the folder, or to the next launch, which read the record from the disk.
class Staging {
 public:
  Staging(std::string_view extractPath, std::string_view archive)
      : extractPath_(extractPath), folder_(StagingFolderOf(extractPath, archive)) {
    if (LiveStagings().contains(folder_)) {
      Throw(ErrorKind::InvalidOperation, fmt::format("{} is being unpacked already", archive));
    }
    PutBack(folder_);
    files::CreateFolder(folder_);
    LiveStagings().insert(folder_);
  }
  Staging(const Staging&) = delete;
  Staging& operator=(const Staging&) = delete;

  ~Staging() {
    // What could not be put back stays, with its journal, for the next run or launch to retry.
    if (finished_ || !journal_ || Guarded([&] { RollBack(folder_, extractPath_, *journal_); })) {
      Guarded([&] {
        files::Delete(folder_ + kJournal);
        files::DeleteFolder(folder_);
      });
    }
    LiveStagings().erase(folder_);
  }

  /// Where an entry is written, by its place in the archive. Entries come in archive order.
  std::string Stage(size_t index) {
    if (index % kShard == 0) files::CreateFolder(ShardOf(folder_, index));
    return PlaceOf(folder_, index);
  }

  /// Once every entry is written whole. Targets are in archive order, and those of folders end in
  /// "/".
  void RecordMoves(const std::vector<std::string>& targets) {
    Journal journal;
    std::set<std::string, std::less<>> newFolders;
    for (size_t index = 0; index < targets.size(); ++index) {
      const std::string_view name = std::string_view(targets[index]).substr(extractPath_.size());
      if (const std::string outermost = OutermostNewFolder(path::Folder(name));
          !outermost.empty() && newFolders.insert(outermost).second) {
        journal.newFolders.push_back(outermost);
      }
      if (!name.ends_with('/')) journal.files.emplace_back(index, name);
    }
    journal_ = std::move(journal);
    // One file is one whole version at every point of its moves where it is never missing: only
    // more need their record on the disk, whose writing costs a small archive much of its time.
    if (journal_->files.size() > 1) WriteJournal();
  }

  /// The entry is written whole, unless it is a folder, which this makes. The target is never
  /// missing in between where the disk can give a file two names.
  void MoveIntoPlace(size_t index, const std::string& target) {
    files::CreateFolderOf(target);
    if (target.ends_with('/')) return;
    if (const std::string kept = PlaceOf(folder_, index, ".old"); files::Exists(target)) {
      keepingShards_.insert(index / kShard);
      if (!files::Link(target, kept)) {
        WriteJournal();
        files::Move(target, kept);
      }
    }
    files::Move(PlaceOf(folder_, index), target);
  }

  /// Once the moves of the shard of the entry are made.
  void EndShardOf(size_t index) {
    if (!keepingShards_.contains(index / kShard)) files::DeleteFolder(ShardOf(folder_, index));
  }

  /// Once all have moved: without its journal the staging folder holds nothing to put back.
  void Finish() {
    files::Delete(folder_ + kJournal);
    finished_ = true;
  }

 private:
  void WriteJournal() {
    if (isJournalWritten_) return;
    files::ReplaceAtomically(folder_ + kJournal, journal_->ToText());
    isJournalWritten_ = true;
  }

  /// The outermost of the folders above a place, by a name relative to the extraction folder,
  /// that are not there yet.
  std::string OutermostNewFolder(std::string_view folder) {
    std::string_view outermost;
    for (; !folder.empty() && !IsThere(folder); folder = path::Folder(folder)) outermost = folder;
    return std::string(outermost);
  }

  /// Asked once a folder, since a large archive holds many entries in each.
  bool IsThere(std::string_view folder) {
    const auto known = foldersThere_.find(folder);
    if (known != foldersThere_.end()) return known->second;
    return foldersThere_[std::string(folder)] =
               files::FolderExists(extractPath_ + std::string(folder));
  }

  std::string extractPath_;
  std::string folder_;
  std::optional<Journal> journal_;
  std::map<std::string, bool, std::less<>> foldersThere_;
  /// Shards whose files kept aside must stay until the end; the others go once their moves are
  /// made, which spreads the cost of deleting them over the frames.
  std::set<size_t> keepingShards_;
  bool isJournalWritten_ = false;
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
    const auto readers = std::make_shared<std::vector<ZipReader>>();
    const Ref<WorkerJob> opening = WorkerJob::Start(
        [readers, archives, limits = limits_] { *readers = OpenEach(archives, limits); });
    co_await Ref<AsyncOperation>(opening);
    opening->RethrowError();
    if (readers->size() != archives.size()) Throw(ErrorKind::Io, "解压文件出错！");
    readers_ = std::move(*readers);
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
    staging.RecordMoves(targets);
    for (size_t index = 0; index < entries.size(); ++index) {
      staging.MoveIntoPlace(index, targets[index]);
      if (index + 1 == entries.size() || index % kShard == kShard - 1) staging.EndShardOf(index);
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

void TovinZipHelper::PutBackUnfinished(const std::string& folder) {
  std::string extractPath = path::Absolute(folder);
  if (!extractPath.ends_with('/')) extractPath += '/';
  if (!files::FolderExists(extractPath)) return;
  for (const std::string& staging :
       files::ListFolders(extractPath, files::Depth::TopOnly, ".*.unpacking")) {
    const std::string name = staging + "/";
    if (LiveStagings().contains(name)) continue;
    Guarded([&] { PutBack(name); });
  }
}

void TovinZipHelper::Describe(TypeBuilder<TovinZipHelper>& type) {
  DescribeSingleUI(type, TovinResType::StageNode, "tovin_zipHelper");
}

}  // namespace ostrel::sdk_infra
