#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "base/files.h"
#include "base/number.h"
#include "base/zip.h"
#include "kit/child_process.h"
#include "sdk_infra/patch/patch_folder.h"
#include "sdk_infra/patch/zip_helper.h"
#include "sdk_infra/sdk_fixture.h"

// Every rename, exchange and link of this program goes through here, so that a child can die, or
// stop, at an exact one: the moves of an unpack and of its put-back are these and nothing else.
namespace {

std::atomic<int> callsUntilKill = 0;
std::atomic<int> calls = 0;
std::atomic<int> signalAtCall = SIGKILL;
/// Set in a child whose disk cannot exchange two names, or has no links either.
constexpr char kNoExchangeVariable[] = "OSTREL_UNPACK_NO_EXCHANGE";
constexpr char kNoLinksVariable[] = "OSTREL_UNPACK_NO_LINKS";
/// Set, to the patch folder, in a child whose disk can make no more files there.
constexpr char kNoRoomVariable[] = "OSTREL_UNPACK_NO_ROOM";

void Count() {
  ++calls;
  if (callsUntilKill <= 0 || --callsUntilKill != 0) return;
  if (signalAtCall == SIGSTOP) {
    std::printf("stopped\n");
    std::fflush(stdout);
  }
  raise(signalAtCall);
}

}  // namespace

extern "C" int rename(const char* from, const char* to) noexcept {
  Count();
  static const auto real =
      reinterpret_cast<int (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "rename"));
  return real(from, to);
}

// The exchange of two names, which a child may take for a disk that cannot make it.
extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to,
                         unsigned int flags) noexcept {
  if ((flags & RENAME_EXCHANGE) != 0 && std::getenv(kNoExchangeVariable)) {
    errno = EINVAL;
    return -1;
  }
  Count();
  static const auto real = reinterpret_cast<int (*)(int, const char*, int, const char*, unsigned)>(
      dlsym(RTLD_NEXT, "renameat2"));
  return real(fromFolder, from, toFolder, to, flags);
}

// A link, which a child may take for a disk without links, as one without exchanges.
extern "C" int link(const char* from, const char* to) noexcept {
  if (std::getenv(kNoLinksVariable)) {
    errno = EPERM;
    return -1;
  }
  Count();
  static const auto real =
      reinterpret_cast<int (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "link"));
  return real(from, to);
}

// The making of a file, which a child may refuse in its patch folder, as a disk whose count of
// files is used up does; files that are there already open as ever.
extern "C" int open(const char* file, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list arguments;
    va_start(arguments, flags);
    mode = va_arg(arguments, mode_t);
    va_end(arguments);
  }
  if ((flags & O_CREAT) != 0) {
    const char* full = std::getenv(kNoRoomVariable);
    if (full && std::string_view(file).starts_with(full) && ::access(file, F_OK) != 0) {
      errno = ENOSPC;
      return -1;
    }
  }
  static const auto real =
      reinterpret_cast<int (*)(const char*, int, ...)>(dlsym(RTLD_NEXT, "open"));
  return real(file, flags, mode);
}

// And so is the making of a folder there.
extern "C" int mkdir(const char* folder, mode_t mode) {
  const char* full = std::getenv(kNoRoomVariable);
  if (full && std::string_view(folder).starts_with(full) && ::access(folder, F_OK) != 0) {
    errno = ENOSPC;
    return -1;
  }
  static const auto real =
      reinterpret_cast<int (*)(const char*, mode_t)>(dlsym(RTLD_NEXT, "mkdir"));
  return real(folder, mode);
}

namespace ostrel::sdk_infra {
namespace {

constexpr char kDataVariable[] = "OSTREL_UNPACK_DATA";
constexpr char kKillVariable[] = "OSTREL_UNPACK_KILL_AT";
constexpr char kKillInStagingVariable[] = "OSTREL_UNPACK_KILL_IN_STAGING";
constexpr char kStopVariable[] = "OSTREL_UNPACK_STOP";

/// A record as the builds before wrote it, which give no checks of the entries.
std::string WithoutChecks(std::string_view line) {
  return line.starts_with('C') ? "" : std::string(line);
}

std::string Bytes(std::string_view name, int version) {
  return fmt::format("{} of version {}", name, version);
}

/// Version 2 replaces f0 ... f5 and adds new/g0 ... new/g3, each new file after a replaced one.
const std::vector<std::string>& Names() {
  static const std::vector<std::string> names = {"f0",     "new/", "new/g0", "f1", "new/g1", "f2",
                                                 "new/g2", "f3",   "new/g3", "f4", "f5"};
  return names;
}

/// A game that unpacks version 2 into its patch folder, dying at a given call, or only launches.
/// The data folder is its parent's.
class UnpackKill : public SdkFixture {
 protected:
  UnpackKill() {
    if (const char* data = std::getenv(kDataVariable)) settings.dataFolder = data;
  }

  /// A launch dies at call -killAt of its putting back.
  void UnpackOrLaunch() {
    const int killAt = std::atoi(std::getenv(kKillVariable));
    callsUntilKill = -killAt;
    const std::string folder = PatchFolder::GetCacheDir();
    if (killAt <= 0) return;
    TovinZipHelper::ENTRIES_PER_FRAME = 3;
    OptionalText ended;
    calls = 0;
    callsUntilKill = killAt;
    if (std::getenv(kStopVariable)) signalAtCall = SIGSTOP;
    TovinZipHelper::Instance()->UnZipFiles(
        {folder + "pack.zip"}, false, {}, [&](const std::string&) { ended = "done"; },
        [&](const std::string& fault) { ended = fault; });
    // The call returns at the end of the first frame's entries, among the writing of the rest.
    if (std::getenv(kKillInStagingVariable)) raise(SIGKILL);
    std::printf("unpacking\n");
    std::fflush(stdout);
    ASSERT_TRUE(StepUntil([&] { return ended.has_value(); }));
    std::printf("%s after %d calls\n", ended->c_str(), calls.load());
  }

  /// Version 1, and the archive of version 2 beside it.
  void Prepare() {
    files::DeleteFolder(PatchFolder::Path());
    files::CreateFolder(PatchFolder::Path());
    ZipWriter zip;
    for (const std::string& name : Names()) {
      zip.Add(name, name.ends_with('/') ? "" : Bytes(name, 2));
      if (name.starts_with('f')) files::Write(PatchFolder::Path() + name, Bytes(name, 1));
    }
    files::Write(PatchFolder::Path() + "pack.zip", zip.Finish());
  }

  /// "v1 v2 missing" over the names of version 2, and whether anything else is there but the
  /// archive and what a killed run staged and held.
  std::string Count() const {
    int counts[3] = {};
    for (const std::string& name : Names()) {
      if (name.ends_with('/')) continue;
      const std::string file = PatchFolder::Path() + name;
      const bool exists = files::Exists(file);
      const std::string bytes = exists ? files::ReadBytes(file) : "";
      ++counts[!exists ? 2 : bytes == Bytes(name, 1) ? 0 : 1];
    }
    std::vector<std::string> present = files::List(PatchFolder::Path(), files::Depth::Recursive);
    std::erase_if(present, [](const std::string& file) { return Contains(file, ".unpacking"); });
    const bool extra = std::ssize(present) != 1 + counts[0] + counts[1];
    return fmt::format("{} {} {}{}", counts[0], counts[1], counts[2], extra ? " and more" : "");
  }

  enum class At { Moves, Staging, StopInMoves };

  /// What the game's disk can do. One without room makes no more files, and renames and
  /// exchanges names as ever.
  enum class Disk { Full, NoExchange, NoLinks, NoLinksOrExchange, NoRoom };

  std::unique_ptr<kit::ChildProcess> Game(int killAt, At at = At::Moves,
                                          Disk disk = Disk::Full) const {
    std::vector<std::string> environment = {
        std::string(kDataVariable) + "=" + dataFolder.Path(),
        std::string(kKillVariable) + "=" + std::to_string(killAt)};
    if (disk == Disk::NoExchange || disk == Disk::NoLinksOrExchange) {
      environment.push_back(std::string(kNoExchangeVariable) + "=1");
    }
    if (disk == Disk::NoLinks || disk == Disk::NoLinksOrExchange) {
      environment.push_back(std::string(kNoLinksVariable) + "=1");
    }
    if (disk == Disk::NoRoom) {
      environment.push_back(std::string(kNoRoomVariable) + "=" + PatchFolder::Path());
    }
    if (at == At::Staging) environment.push_back(std::string(kKillInStagingVariable) + "=1");
    if (at == At::StopInMoves) environment.push_back(std::string(kStopVariable) + "=1");
    return std::make_unique<kit::ChildProcess>(
        std::vector<std::string>{kit::ThisProgram(),
                                 "--gtest_filter=UnpackKill.EveryPointOfTheMovesEndsInOneVersion"},
        environment);
  }

  /// Rewrites each record of the moves that a killed run left, or drops it where `edit` gives
  /// nothing.
  void EditRecord(const std::function<std::string(std::string_view)>& edit) const {
    const std::string record = PatchFolder::Path() + ".pack.zip.unpacking/moves";
    const std::string recorded = files::ReadBytes(record);
    std::string edited;
    for (const std::string_view line : SplitViews(recorded, std::string_view("\0", 1))) {
      if (const std::string kept = line.empty() ? "" : edit(line); !kept.empty()) {
        edited += kept + '\0';
      }
    }
    ASSERT_NE(edited, recorded);
    files::Write(record, edited);
  }
};

TEST_F(UnpackKill, EveryPointOfTheMovesEndsInOneVersion) {
  if (std::getenv(kKillVariable)) return UnpackOrLaunch();
  // The calls: 1 writes the journal; then f0 is linked aside (2) and replaced (3), new/g0 moved
  // into place (4), and so on to f5 (16, 17); 18 saves the record of the archive.
  Prepare();
  const auto whole = Game(1000);
  ASSERT_EQ(whole->Wait(), 0) << whole->Errors();
  ASSERT_THAT(whole->Output(), testing::HasSubstr("done after 18 calls"));
  ASSERT_EQ(Count(), "0 10 0");

  // Killed while the entries are written, before any move: some are staged, nothing is recorded.
  Prepare();
  ASSERT_EQ(Game(1000, At::Staging)->Wait(), 128 + SIGKILL);
  EXPECT_TRUE(files::Exists(PatchFolder::Path() + ".pack.zip.unpacking/0/2"));
  EXPECT_FALSE(files::Exists(PatchFolder::Path() + ".pack.zip.unpacking/0/3"));
  EXPECT_FALSE(files::Exists(PatchFolder::Path() + ".pack.zip.unpacking/moves"));
  EXPECT_EQ(Count(), "6 0 4");
  ASSERT_EQ(Game(0)->Wait(), 0);
  EXPECT_EQ(Count(), "6 0 4");
  EXPECT_TRUE(files::ListFolders(PatchFolder::Path(), files::Depth::TopOnly, ".*").empty());

  const struct {
    int killAt;
    const char* killed;    // v1 v2 missing, before the next launch
    const char* launched;  // and after it
  } points[] = {
      {1, "6 0 4", "6 0 4"},     // before the moves, as the journal is written
      {2, "6 0 4", "6 0 4"},     // with the journal, before the first move
      {3, "6 0 4", "6 0 4"},     // between the two moves of f0: it stays in place
      {9, "4 4 2", "6 0 4"},     // between the two moves of f2, in the middle
      {10, "3 5 2", "6 0 4"},    // in the middle, between two files
      {17, "1 9 0", "6 0 4"},    // between the two moves of the last file
      {18, "0 10 0", "0 10 0"},  // after the last move
  };
  for (const auto& point : points) {
    Prepare();
    const auto game = Game(point.killAt);
    ASSERT_EQ(game->Wait(), 128 + SIGKILL) << point.killAt << game->Output() << game->Errors();
    EXPECT_EQ(Count(), point.killed) << "killed at call " << point.killAt;
    if (point.killAt == 10) {
      // A launch killed as it puts back f1, after a trial exchange, f2 (one exchange) and new/g1,
      // leaves the rest to the next one, which takes f2 for put back.
      const auto launch = Game(-4);
      ASSERT_EQ(launch->Wait(), 128 + SIGKILL) << launch->Errors();
      EXPECT_EQ(Count(), "4 3 3");
    }
    const auto launch = Game(0);
    ASSERT_EQ(launch->Wait(), 0) << launch->Errors();
    EXPECT_EQ(Count(), point.launched) << "launched after the kill at call " << point.killAt;
    EXPECT_TRUE(files::ListFolders(PatchFolder::Path(), files::Depth::TopOnly, ".*").empty());
  }

  // A disk that cannot exchange two names takes a replaced file back by two renames: a launch
  // killed at the third is among those of f2 and new/g1.
  Prepare();
  ASSERT_EQ(Game(10)->Wait(), 128 + SIGKILL);
  ASSERT_EQ(Game(-3, At::Moves, Disk::NoExchange)->Wait(), 128 + SIGKILL);
  EXPECT_EQ(Count(), "4 4 2");
  ASSERT_EQ(Game(0, At::Moves, Disk::NoExchange)->Wait(), 0);
  EXPECT_EQ(Count(), "6 0 4");

  // A disk that has no room for another file, such as one whose count of files is used up, takes
  // the moves back all the same: by renames and exchanges, which need none.
  Prepare();
  ASSERT_EQ(Game(10)->Wait(), 128 + SIGKILL);
  const auto full = Game(0, At::Moves, Disk::NoRoom);
  EXPECT_EQ(full->Wait(), 0) << full->Errors();
  EXPECT_EQ(Count(), "6 0 4");

  // A record of an older build gives no checks of the entries.
  Prepare();
  ASSERT_EQ(Game(10)->Wait(), 128 + SIGKILL);
  EditRecord(WithoutChecks);
  ASSERT_EQ(Game(0)->Wait(), 0);
  EXPECT_EQ(Count(), "6 0 4");

  // A single file, such as a list, moves without a record on the disk: killed between its two
  // steps (call 2) it is the old one, and after them (call 3, the record of the archive) the new.
  const std::string list = PatchFolder::Path() + "listsetting";
  for (const auto& [killAt, version] : {std::pair{2, 1}, std::pair{3, 2}}) {
    Prepare();
    ZipWriter zip;
    zip.Add("listsetting", Bytes("listsetting", 2));
    files::Write(PatchFolder::Path() + "pack.zip", zip.Finish());
    files::Write(list, Bytes("listsetting", 1));
    ASSERT_EQ(Game(killAt)->Wait(), 128 + SIGKILL) << killAt;
    EXPECT_EQ(files::ReadBytes(list), Bytes("listsetting", version)) << killAt;
    ASSERT_EQ(Game(0)->Wait(), 0);
    EXPECT_EQ(files::ReadBytes(list), Bytes("listsetting", version)) << killAt;
    EXPECT_TRUE(files::ListFolders(PatchFolder::Path(), files::Depth::TopOnly, ".*").empty());
  }
}

// The states of a replaced file that the kill test above leaves out, each killed and then
// launched once more: the launch ends in the whole old version.
TEST_F(UnpackKill, EveryStateOfAReplacedFileEndsInTheOldVersion) {
  const struct {
    int killAt;          // of the unpack
    Disk disk;           // of every run
    int launchKillAt;    // of a first launch, killed among its put-back; or none
    bool isCopied;       // the data folder is copied away and back before the last launch
    const char* killed;  // v1 v2 missing before the last launch
  } cases[] = {
      // Without links, f2 is missing between the two moves of its unpack.
      {9, Disk::NoLinksOrExchange, 0, false, "3 4 3"},
      {9, Disk::NoLinks, 0, false, "3 4 3"},
      // Without exchanges, f2 is missing between the two renames of its put-back.
      {10, Disk::NoExchange, -2, false, "3 4 3"},
      // A copy of the data folder, as a restore makes, gives every file a new number, as some
      // disks do whenever they are mounted: before any put-back, and after one cut short among
      // its exchanges, when f2 is exchanged back already.
      {10, Disk::NoExchange, 0, true, "3 5 2"},
      {10, Disk::Full, 0, true, "3 5 2"},
      {10, Disk::Full, -4, true, "4 3 3"},
  };
  for (const auto& c : cases) {
    Prepare();
    ASSERT_EQ(Game(c.killAt, At::Moves, c.disk)->Wait(), 128 + SIGKILL) << c.killed;
    if (c.launchKillAt != 0) {
      ASSERT_EQ(Game(c.launchKillAt, At::Moves, c.disk)->Wait(), 128 + SIGKILL) << c.killed;
    }
    EXPECT_EQ(Count(), c.killed);
    if (c.isCopied) {
      const std::string copy = dataFolder.Path() + "/copied";
      std::filesystem::copy(PatchFolder::Path(), copy, std::filesystem::copy_options::recursive);
      files::DeleteFolder(PatchFolder::Path());
      files::Move(copy, PatchFolder::Path());
    }
    const auto launch = Game(0, At::Moves, c.disk);
    ASSERT_EQ(launch->Wait(), 0) << launch->Errors();
    EXPECT_EQ(Count(), "6 0 4") << c.killed << (c.isCopied ? " copied" : "");
    EXPECT_TRUE(files::ListFolders(PatchFolder::Path(), files::Depth::TopOnly, ".*").empty());
  }
}

// Entries that replace earlier ones of their names ("d\x" is "d/x"): the unpack killed between the
// link and the move of one of them, whose two names are then one file, the earlier entry; and the
// launch that puts back killed once that earlier entry is taken back. The name kept aside must not
// bring it back: the next launch ends in the old version.
TEST_F(UnpackKill, AnEarlierEntryOfTheSameNameStaysTakenBack) {
  const std::string folder = PatchFolder::Path();
  const auto state = [&] {
    std::string text;
    for (const char* name : {"a", "d/x", "d/y"}) {
      const std::string file = folder + name;
      text += fmt::format("{}={} ", name, files::Exists(file) ? files::ReadBytes(file) : "-");
    }
    return text;
  };
  // The calls of the unpack: 1 writes the journal, 2 moves a, 3 and 4 link aside d/x and replace
  // it, 5 moves d/y, 6 and 7 link aside and replace it, 8 and 9 link aside and replace d/x again.
  const struct {
    int killAt;        // of the unpack
    Disk disk;         // of every run
    int launchKillAt;  // of the first launch, after the earlier entry is taken back
  } cases[] = {
      // Between the two moves of the second "d/x", and once the first is taken back.
      {9, Disk::Full, -5},
      {9, Disk::NoExchange, -6},
      // Between the two moves of the second "d/y", once the first is out of its free place.
      {7, Disk::Full, -4},
      {7, Disk::NoExchange, -4},
  };
  for (const auto& c : cases) {
    files::DeleteFolder(folder);
    files::CreateFolder(folder + "d");
    files::Write(folder + "d/x", "x of version 1");
    ZipWriter zip;
    for (const auto& [name, bytes] : {std::pair{"a", "a"},
                                      {"d/x", "first x"},
                                      {"d/y", "first y"},
                                      {"d\\y", "second y"},
                                      {"d\\x", "second x"}}) {
      zip.Add(name, bytes);
    }
    files::Write(folder + "pack.zip", zip.Finish());
    ASSERT_EQ(Game(c.killAt, At::Moves, c.disk)->Wait(), 128 + SIGKILL) << c.killAt;
    ASSERT_EQ(Game(c.launchKillAt, At::Moves, c.disk)->Wait(), 128 + SIGKILL) << c.killAt;
    const std::string killed = state();
    const auto launch = Game(0, At::Moves, c.disk);
    ASSERT_EQ(launch->Wait(), 0) << launch->Errors();
    EXPECT_EQ(state(), "a=- d/x=x of version 1 d/y=- ")
        << "killed at " << c.killAt << ", then " << c.launchKillAt << ": " << killed;
    EXPECT_TRUE(files::ListFolders(folder, files::Depth::TopOnly, ".*").empty());
  }
}

// An archive of more than a thousand entries, whose first thousand take free places in a new
// folder, and which replaces f0 and f1 after them, is killed once f0 is replaced (call 1003 moves
// it). The next launch, on a disk that can make no more files or folders, ends in the old version:
// the folder of the staged new files went once they had all moved.
TEST_F(UnpackKill, ANewFilesShardIsPutBackOnADiskWithoutRoom) {
  const std::string folder = PatchFolder::Path();
  files::DeleteFolder(folder);
  files::CreateFolder(folder);
  ZipWriter zip;
  for (int entry = 0; entry < 1000; ++entry) zip.Add(fmt::format("n/{}", entry), "new");
  for (const char* name : {"f0", "f1"}) {
    zip.Add(name, Bytes(name, 2));
    files::Write(folder + name, Bytes(name, 1));
  }
  files::Write(folder + "pack.zip", zip.Finish());
  ASSERT_EQ(Game(1004)->Wait(), 128 + SIGKILL);
  ASSERT_EQ(files::ReadBytes(folder + "f0"), Bytes("f0", 2));
  const auto launch = Game(0, At::Moves, Disk::NoRoom);
  ASSERT_EQ(launch->Wait(), 0) << launch->Errors();
  EXPECT_EQ(files::ReadBytes(folder + "f0"), Bytes("f0", 1));
  EXPECT_EQ(files::ReadBytes(folder + "f1"), Bytes("f1", 1));
  EXPECT_FALSE(files::FolderExists(folder + "n"));
  EXPECT_TRUE(files::ListFolders(folder, files::Depth::TopOnly, ".*").empty());
}

// A second copy of the game launches on the same data folder, and unpacks the same archive, while
// the first is stopped among its moves: it waits for the first, whose unpack ends whole. Where the
// staging folder is lost under the first, as a copy of the builds before deleted it, the first
// fails and keeps every replaced file of one version or the other.
TEST_F(UnpackKill, ASecondCopyLeavesALiveUnpackWhole) {
  const struct {
    int stopAt;
    const char* stopped;  // v1 v2 missing while the first is stopped
    bool isStagingLost;
    const char* ended;  // once both have ended
  } points[] = {
      {3, "6 0 4", false, "0 10 0"},   // between the two moves of f0
      {10, "3 5 2", false, "0 10 0"},  // in the middle, between two files
      {17, "1 9 0", false, "0 10 0"},  // between the two moves of the last file
      {10, "3 5 2", true, "3 3 4"},    // f0, f1 and f2 replaced, f3 ... f5 not yet
  };
  for (const auto& point : points) {
    Prepare();
    const auto first = Game(point.stopAt, At::StopInMoves);
    ASSERT_TRUE(first->WaitForText("stopped")) << first->Errors();
    EXPECT_EQ(Count(), point.stopped) << point.stopAt;
    if (point.isStagingLost) {
      files::DeleteFolder(PatchFolder::Path() + ".pack.zip.unpacking");
      first->Signal(SIGCONT);
      ASSERT_EQ(first->Wait(), 0) << first->Errors();
      EXPECT_THAT(first->Output(), testing::HasSubstr("cannot move"));
      EXPECT_EQ(Count(), point.ended);
      continue;
    }
    const auto second = Game(1000);
    ASSERT_TRUE(second->WaitForText("unpacking")) << second->Errors();
    EXPECT_EQ(Count(), point.stopped) << point.stopAt;
    EXPECT_TRUE(second->IsRunning());
    first->Signal(SIGCONT);
    ASSERT_EQ(first->Wait(), 0) << first->Errors();
    EXPECT_THAT(first->Output(), testing::HasSubstr("done after 18 calls"));
    ASSERT_EQ(second->Wait(), 0) << second->Errors();
    EXPECT_THAT(second->Output(), testing::HasSubstr("done after"));
    EXPECT_EQ(Count(), point.ended) << point.stopAt;
    EXPECT_TRUE(files::ListFolders(PatchFolder::Path(), files::Depth::TopOnly, ".*").empty());
  }
}

}  // namespace
}  // namespace ostrel::sdk_infra
