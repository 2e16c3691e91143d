#include "sdk_infra/patch/zip_helper.h"

#include <stdlib.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "base/crypto.h"
#include "base/files.h"
#include "base/held_file.h"
#include "base/number.h"
#include "base/text.h"
#include "base/workers.h"
#include "base/zip.h"
#include "engine/device/application.h"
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
/// Made in a staging folder before its put-back's first exchange of two names.
constexpr char kExchanges[] = "exchanges";
/// Staging folders that are done with, while a worker deletes them.
constexpr char kDiscarded[] = ".unpacked-";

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

/// What the place of an entry held before its move, as the record of the moves says.
enum class Place {
  Free,
  /// By a file, which the move keeps aside, or by an earlier entry of the same name.
  Taken,
  /// Records of the builds before say nothing of it.
  Unknown,
};

/// What tells an entry's file from the file that it replaced, whatever their names.
struct Check {
  int64_t size = 0;
  uint32_t crc = 0;

  /// Reads the file only where its size is the entry's.
  bool IsOf(const std::string& file) const {
    if (files::Size(file) != size) return false;
    File source(file, File::Mode::Read);
    std::string block(static_cast<size_t>(std::min<int64_t>(size, kBlockSize)), '\0');
    uint32_t running = 0;
    while (const size_t count = source.ReadFully(block)) {
      running = Crc32({block.data(), count}, running);
    }
    return running == crc;
  }
};

struct Move {
  size_t index = 0;
  std::string name;
  Place place = Place::Unknown;
  /// Of the entry, for a place that was taken, where the record says it.
  std::optional<Check> check;
};

/// The moves of one archive, recorded before the first is made. Names are relative to the
/// extraction folder, which holds the staging folder, so that the record survives a moved one.
/// On the disk each is followed by a NUL, which no name holds: "N<index> <name>" for a file that
/// takes a free place, "R<index> <name>" for one that replaces a file ("F<index> <name>" before,
/// which said neither), each "R" followed by "C<index> <size> <crc>", the size and the CRC-32 of
/// the entry where the archive gives it (the builds before wrote none, and skip it), and
/// "D<name>" for a folder.
struct Journal {
  /// Of each file entry, in the order of the moves.
  std::vector<Move> files;
  /// The outermost folders that the moves make, which were not there before them.
  std::vector<std::string> newFolders;

  std::string ToText() const {
    std::string text;
    for (const Move& move : files) {
      const std::string index = std::to_string(move.index);
      text += kTags[static_cast<size_t>(move.place)] + index + ' ' + move.name + '\0';
      if (move.check)
        text += fmt::format("C{} {} {}", index, move.check->size, move.check->crc) + '\0';
    }
    for (const std::string& folder : newFolders) text += 'D' + folder + '\0';
    return text;
  }

  static Journal FromText(std::string_view text) {
    Journal journal;
    for (const std::string_view record : SplitViews(text, std::string_view("\0", 1))) {
      if (record.starts_with('D')) journal.newFolders.emplace_back(record.substr(1));
      const size_t tag = record.empty() ? kTags.npos : kTags.find(record[0]);
      const bool isCheck = record.starts_with('C');
      if (tag == kTags.npos && !isCheck) continue;
      const size_t space = record.find(' ');
      const auto index = TryParse<size_t>(record.substr(1, space - 1));
      const std::string_view rest = space == record.npos ? "" : record.substr(space + 1);
      const std::optional<Check> check = isCheck ? CheckFrom(rest) : std::nullopt;
      if (space == record.npos || !index || (isCheck && !check)) {
        Throw(ErrorKind::InvalidData, "a record of an unpack's moves is damaged");
      }
      if (!isCheck) {
        journal.files.push_back({*index, std::string(rest), static_cast<Place>(tag), std::nullopt});
      } else if (!journal.files.empty() && journal.files.back().index == *index) {
        journal.files.back().check = check;
      }
    }
    return journal;
  }

  static std::optional<Check> CheckFrom(std::string_view text) {
    const size_t space = text.find(' ');
    const auto size = TryParse<int64_t>(text.substr(0, space));
    const auto crc = space == text.npos ? std::nullopt : TryParse<uint32_t>(text.substr(space + 1));
    if (!size || !crc) return std::nullopt;
    return Check{*size, *crc};
  }

  /// The tag of each Place.
  static constexpr std::string_view kTags = "NRF";
};

/// Gives the file `from` the name `to` as well where the disk can, so that `from` is never missing.
void KeepAside(const std::string& from, const std::string& to) {
  if (!files::Link(from, to)) files::Move(from, to);
}

/// Takes back one move of a record of the builds before, which does not say whether the place
/// was free. Each state is told by which of the staged file and the one kept aside are there, and
/// each step leads to another such state:
///   staged, no kept   the move has not begun, or is undone
///   staged, kept      the target was kept aside, and may be missing where the disk has no links
///   no staged, kept   the entry replaced the target
///   neither           the entry took a place that was free
void TakeBackUnrecorded(const std::string& target, const std::string& staged,
                        const std::string& kept) {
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

/// How a put-back takes back the entries that replaced files.
struct Way {
  /// By exchanges of two names, which the disk can make.
  bool exchanges = false;
  /// A put-back by exchanges was cut short, and may have taken back any of the moves already.
  bool isResumed = false;
};

/// Takes back the move of an entry into a place that held a file, which its move kept aside: in
/// one exchange of the two names where the disk can, and else by two renames. Either way the
/// entry is left in the staging folder, and deleted with that. Two names are told to be one file
/// by the disk's numbers, which it keeps for as long as both are there.
void TakeBackReplaced(const std::string& target, const std::string& staged, const std::string& kept,
                      const std::optional<Check>& entry, Way way,
                      const std::function<void(bool)>& stage) {
  // Nothing kept aside: the move has not begun, or is taken back by renames.
  const std::optional<uint64_t> aside = files::NumberOf(kept);
  if (!aside) return;
  // A free place waits for the file kept aside where the disk has no links, or where a put-back
  // by renames was cut short between its two: the entry is staged then. Where it is not, an
  // exchange took the move back, and an earlier entry of the same name has left the place since.
  const std::optional<uint64_t> inPlace = files::NumberOf(target);
  if (!inPlace) {
    if (!way.isResumed || files::Exists(staged)) files::Move(kept, target);
    return;
  }
  // Between the link and the move both names are one file, in its place, and the name kept aside
  // goes, since an earlier entry of the same name may be that file, and be taken back next.
  if (*inPlace == *aside) return files::Delete(kept);
  // After an exchange the entry is the file kept aside, and the old one is in its place. Where the
  // two are alike, either way leaves the old bytes.
  if (way.isResumed && !(entry && entry->IsOf(target))) return;
  if (way.exchanges && files::Exchange(kept, target)) return;
  stage(true);
  files::Move(kept, target);
}

/// Takes back one move, whatever point of it a kill stopped at, by renames and exchanges of names
/// alone: what it takes out of its place goes back into the staging folder, and is deleted with
/// that, so that no file is freed on the way. `shards` holds the shard folders that are there.
void TakeBack(const std::string& target, const std::string& staged, const std::string& kept,
              const Move& move, Way way, std::set<std::string>& shards) {
  // Moves the entry out of its place; unless `isInPlace` only once it is no longer staged. The
  // shard of entries that all took free places went once they had moved, and a disk without room
  // for it again frees such an entry instead.
  const auto stage = [&](bool isInPlace) {
    if (!isInPlace && (files::Exists(staged) || !files::Exists(target))) return;
    if (const std::string shard(path::Folder(staged)); !shards.contains(shard)) {
      try {
        files::CreateFolder(shard);
      } catch (const std::exception&) {
        if (isInPlace) throw;
        return files::Delete(target);
      }
      shards.insert(shard);
    }
    files::Move(target, staged);
  };
  switch (move.place) {
    case Place::Taken:
      return TakeBackReplaced(target, staged, kept, move.check, way, stage);
    case Place::Free:
      // The entry is in the place once it is no longer staged.
      return stage(false);
    case Place::Unknown:
      return TakeBackUnrecorded(target, staged, kept);
  }
}

/// How a put-back in the staging folder takes back replaced files. By exchanges where the disk
/// makes them and the record tells each entry from the file that it replaced, so that a put-back
/// cut short among its exchanges is resumed; the staging folder says so on the disk before the
/// first. A disk without room for the trial's files takes them back by renames.
Way WayIn(const std::string& staging, const Journal& journal) {
  const std::string mark = staging + kExchanges;
  if (files::Exists(mark)) return {.exchanges = true, .isResumed = true};
  const auto isChecked = [](const Move& move) {
    return move.place != Place::Taken || move.check.has_value();
  };
  if (!files::FolderExists(staging) || !std::ranges::all_of(journal.files, isChecked)) return {};
  const std::string first = staging + kExchanges + ".a", second = staging + kExchanges + ".b";
  try {
    files::Write(first, "");
    files::Write(second, "");
    const bool exchanges = files::Exchange(first, second);
    files::Delete(first);
    files::Delete(second);
    if (!exchanges) return {};
    files::Write(mark, "");
    files::SyncFolder(staging);
  } catch (const std::exception&) {
    // No exchange is made without the mark on the disk; one left without them costs a resumed
    // put-back's reading of the files.
    return {};
  }
  return {.exchanges = true};
}

/// Puts back what the moves of a journal made, latest first, so that an entry that replaced an
/// earlier one of the same name is taken back before it, and makes that last through a power cut
/// before its record goes with the staging folder: once each folder that the moves changed.
void RollBack(const std::string& staging, const std::string& extractPath, const Journal& journal) {
  const Way way = WayIn(staging, journal);
  std::set<std::string> shards;
  std::set<std::string, std::less<>> changed = {extractPath.substr(0, extractPath.size() - 1)};
  for (auto move = journal.files.rbegin(); move != journal.files.rend(); ++move) {
    const std::optional<std::string> target = ConfinedPath(extractPath, move->name);
    if (!target) continue;
    TakeBack(*target, PlaceOf(staging, move->index), PlaceOf(staging, move->index, ".old"), *move,
             way, shards);
    if (const std::string_view folder = path::Folder(*target); !changed.contains(folder)) {
      changed.emplace(folder);
    }
  }
  for (auto made = journal.newFolders.rbegin(); made != journal.newFolders.rend(); ++made) {
    if (const std::optional<std::string> folder = ConfinedPath(extractPath, *made)) {
      files::DeleteFolder(*folder);
    }
  }
  for (const std::string& folder : changed) {
    if (files::FolderExists(folder)) files::SyncFolder(folder);
  }
}

/// At best: what is left of it goes with the next put-back in its folder.
void DeleteOnAWorker(std::string folder) {
  Workers::RunService([folder = std::move(folder)] {
    try {
      files::DeleteFolder(folder);
    } catch (const std::exception&) {
    }
  });
}

/// Where staging folders that are done with wait while a worker deletes them: out of every folder
/// that a game or a flow lists, on the disk of the data folder.
std::string DiscardedFolder() {
  return path::Combine(Application::GetTemporaryCachePath(), kDiscarded) + "XXXXXX";
}

/// A staging folder that a put-back has emptied of its moves goes: one of up to a shard of entries
/// at once, a larger one under another name on a worker, since each file that it frees costs the
/// disk much more than a rename. What a killed process left of that goes with the next put-back.
void Discard(const std::string& staging, size_t entries) {
  std::string discarded = DiscardedFolder();
  if (entries <= kShard || !::mkdtemp(discarded.data())) return files::DeleteFolder(staging);
  if (::rename(staging.c_str(), discarded.c_str()) != 0) {
    files::DeleteFolder(discarded);
    return files::DeleteFolder(staging);
  }
  DeleteOnAWorker(discarded);
}

/// What a killed run left in a staging folder. Without a journal the files are one whole version
/// already: nothing has moved, or a single file, whose place is never empty, or every move is made.
void PutBack(const std::string& staging) {
  if (!files::FolderExists(staging)) return;
  const std::string journal = staging + kJournal;
  size_t entries = 0;
  if (files::Exists(journal)) {
    const std::string extractPath(
        path::Folder(std::string_view(staging).substr(0, staging.size() - 1)));
    const Journal moves = Journal::FromText(files::ReadBytes(journal));
    RollBack(staging, extractPath + "/", moves);
    files::Delete(journal);
    entries = moves.files.size();
  } else {
    // A run killed after its last move left the files that the entries replaced, a shard's worth
    // in each folder.
    entries = files::ListFolders(staging, files::Depth::TopOnly).size() * kShard;
  }
  Discard(staging, entries);
}

/// The hold of this process on an extraction folder: one process at a time unpacks into a folder
/// or puts back what was left there, and the runs of this process there share it. The hold's file
/// goes with it; one that a killed process left goes with the next hold.
class FolderHold {
 public:
  /// Nothing while another process holds the folder.
  static std::shared_ptr<FolderHold> TryTake(const std::string& extractPath) {
    static auto& holds = *new std::map<std::string, std::weak_ptr<FolderHold>>;
    static std::mutex lock;
    const std::lock_guard guard(lock);
    std::weak_ptr<FolderHold>& known = holds[extractPath];
    if (std::shared_ptr<FolderHold> shared = known.lock()) return shared;
    std::optional<HeldFile> held = HeldFile::TryHold(extractPath + kHoldName);
    if (!held) return nullptr;
    auto shared = std::make_shared<FolderHold>(std::move(*held));
    known = shared;
    return shared;
  }

  explicit FolderHold(HeldFile held) : held_(std::move(held)) {}
  FolderHold(const FolderHold&) = delete;
  FolderHold& operator=(const FolderHold&) = delete;
  ~FolderHold() { held_.DeleteAndRelease(); }

 private:
  static constexpr char kHoldName[] = ".unpacking.lock";
  HeldFile held_;
};

/// The entries of one archive, written into a folder of their own beside their places and moved
/// there once all are whole. The moves are recorded before the first is made, so that whenever
/// the run ends before the last, by a failure, a stop or a kill, they are all taken back: a file
/// that an entry replaced comes back and the folders that the moves made go. A kill leaves that
/// to the next run in the folder, or to the next launch, which read the record from the disk.
/// The folder is held meanwhile, so that no other process takes the moves for a killed run's.
class Staging {
 public:
  Staging(std::string_view extractPath, std::string_view archive, std::shared_ptr<FolderHold> hold)
      : extractPath_(extractPath),
        folder_(StagingFolderOf(extractPath, archive)),
        hold_(std::move(hold)) {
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
    if (finished_) {
      // The files that the entries replaced go as a put-back's staging folder does, since each
      // costs the disk much more than its move did.
      Guarded([&] { Discard(folder_, keptFiles_); });
      // What could not be put back stays, with its journal, for the next run or launch to retry.
    } else if (!journal_ || Guarded([&] { RollBack(folder_, extractPath_, *journal_); })) {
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
  /// "/"; `checks` are of the entries, in the same order.
  void RecordMoves(const std::vector<std::string>& targets,
                   std::vector<std::optional<Check>> checks) {
    checks_ = std::move(checks);
    Journal journal;
    std::set<std::string, std::less<>> newFolders;
    std::set<std::string_view> names;
    for (size_t index = 0; index < targets.size(); ++index) {
      const std::string_view name = std::string_view(targets[index]).substr(extractPath_.size());
      const std::string outermost = OutermostNewFolder(path::Folder(name));
      if (!outermost.empty() && newFolders.insert(outermost).second) {
        journal.newFolders.push_back(outermost);
      }
      if (name.ends_with('/')) continue;
      // A place in a folder that the moves make is free, unless an earlier entry takes it.
      const bool isTaken =
          !names.insert(name).second || (outermost.empty() && files::Exists(targets[index]));
      journal.files.push_back({index, std::string(name), isTaken ? Place::Taken : Place::Free,
                               isTaken ? checks_[index] : std::nullopt});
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
      RecordAsTaken(index);
      keepingShards_.insert(index / kShard);
      ++keptFiles_;
      if (!files::Link(target, kept)) {
        WriteJournal();
        files::Move(target, kept);
      }
    } else {
      RecordAsFree(index);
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
  /// The record, and the staging folder in its own folder, last through a power cut before any
  /// move does.
  void WriteJournal() {
    if (isJournalWritten_) return;
    files::ReplaceAtomically(folder_ + kJournal, journal_->ToText());
    files::SyncFolder(folder_);
    files::SyncFolder(extractPath_);
    isJournalWritten_ = true;
  }

  /// A place that was free when the moves were recorded may have been taken since: its file is
  /// then kept aside as any other's, and the record says so before it is.
  void RecordAsTaken(size_t index) { Record(index, Place::Free, Place::Taken, checks_[index]); }
  /// And one that held a file may have been freed since: a put-back would take nothing out of it.
  void RecordAsFree(size_t index) { Record(index, Place::Taken, Place::Free, std::nullopt); }

  void Record(size_t index, Place was, Place is, const std::optional<Check>& check) {
    const auto move = std::ranges::lower_bound(journal_->files, index, {}, &Move::index);
    if (move == journal_->files.end() || move->index != index || move->place != was) return;
    move->place = is;
    move->check = check;
    if (std::exchange(isJournalWritten_, false)) WriteJournal();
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
  std::shared_ptr<FolderHold> hold_;
  std::optional<Journal> journal_;
  std::vector<std::optional<Check>> checks_;
  std::map<std::string, bool, std::less<>> foldersThere_;
  /// Shards whose files kept aside must stay until the end; the others go once their moves are
  /// made, which spreads the cost of deleting them over the frames.
  std::set<size_t> keepingShards_;
  size_t keptFiles_ = 0;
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
    // Another process that unpacks into the folder ends first.
    std::shared_ptr<FolderHold> hold;
    while (!(hold = FolderHold::TryTake(extractPath))) co_await NextFrame();
    Staging staging(extractPath, archive, std::move(hold));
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
    std::vector<std::optional<Check>> checks;
    for (const ZipReader::Entry& entry : entries) {
      checks.push_back(entry.crc ? std::optional(Check{entry.size, *entry.crc}) : std::nullopt);
    }
    staging.RecordMoves(targets, std::move(checks));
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
  // What another process unpacks there is its own to finish or put back.
  const std::shared_ptr<FolderHold> hold = FolderHold::TryTake(extractPath);
  if (!hold) return;
  for (const std::string& staging :
       files::ListFolders(extractPath, files::Depth::TopOnly, ".*.unpacking")) {
    const std::string name = staging + "/";
    if (LiveStagings().contains(name)) continue;
    Guarded([&] { PutBack(name); });
  }
  for (const std::string& discarded :
       files::ListFolders(Application::GetTemporaryCachePath(), files::Depth::TopOnly,
                          std::string(kDiscarded) + "*")) {
    DeleteOnAWorker(discarded);
  }
}

void TovinZipHelper::Describe(TypeBuilder<TovinZipHelper>& type) {
  DescribeSingleUI(type, TovinResType::StageNode, "tovin_zipHelper");
}

}  // namespace ostrel::sdk_infra
