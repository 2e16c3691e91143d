#include "sdk_infra/patch/zip_helper.h"

#include <sys/resource.h>

#include <csignal>

#include "base/crypto.h"
#include "base/files.h"
#include "base/workers.h"
#include "base/zip.h"
#include "kit/archives.h"
#include "sdk_infra/sdk_fixture.h"

namespace ostrel::sdk_infra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

/// One run of the helper over one archive in a folder of its own, and what it reported.
class ZipHelper : public SdkFixture {
 protected:
  void Unzip(const std::string& bytes,
             const UnpackLimits& limits = TovinZipHelper::ARCHIVE_LIMITS) {
    folder.Write("pack.zip", bytes);
    UnzipAgain(limits);
  }
  void UnzipAgain(const UnpackLimits& limits = TovinZipHelper::ARCHIVE_LIMITS) {
    const std::string archive = folder.Path("pack.zip");
    TovinZipHelper::Instance()->UnZipFiles(
        {archive}, false, {}, [this](const std::string& path) { completed = path; },
        [this](const std::string& message) { fault = message; }, limits);
  }
  bool Ended() const { return completed || fault; }

  /// Every file and folder below the folder, by relative name.
  std::vector<std::string> Left() const {
    std::vector<std::string> left;
    for (const auto& listed : {files::List(folder.Path(), files::Depth::Recursive),
                               files::ListFolders(folder.Path(), files::Depth::Recursive)}) {
      for (const std::string& path : listed) left.push_back(path.substr(folder.Path().size() + 1));
    }
    std::ranges::sort(left);
    return left;
  }
  std::string Read(std::string_view name) const { return files::ReadBytes(folder.Path(name)); }

  kit::TempFolder folder;
  OptionalText completed;
  OptionalText fault;
};

TEST_F(ZipHelper, ManyEmptyEntriesAreSpreadOverFrames) {
  TovinZipHelper::ENTRIES_PER_FRAME = 100;
  ZipWriter zip;
  for (int entry = 0; entry < 1000; ++entry) zip.Add(fmt::format("d{}/{}", entry % 10, entry), "");
  // Enough bytes that the directory is read on a worker.
  const std::string large = RandomBytes(1100000);
  zip.Add("large", large, false);
  Unzip(zip.Finish());
  int frames = 0;
  ASSERT_TRUE(StepUntil([&] { return ++frames, Ended(); }));
  EXPECT_EQ(completed, folder.Path() + "/");
  // Each frame writes its share, and then moves its share into place.
  EXPECT_GE(frames, 2 * 1000 / 100 - 1);
  EXPECT_EQ(files::List(folder.Path(), files::Depth::Recursive).size(), 1002u);
  EXPECT_TRUE(files::Exists(folder.Path("d9/999")) && Read("large") == large);
}

// The directory of a large archive is read on a worker, not in the frame that starts the unpack:
// a fault in it comes in a later frame, where a small archive's comes at once.
TEST_F(ZipHelper, ALargeArchiveIsOpenedOffTheFrame) {
  for (const size_t size : {1000, 1100000}) {
    fault.reset();
    Unzip(RandomBytes(size));
    EXPECT_EQ(fault.has_value(), size == 1000) << size;
    ASSERT_TRUE(StepUntil([&] { return Ended(); }));
    EXPECT_TRUE(fault);
  }
}

TEST_F(ZipHelper, AnArchivePastItsLimitsOrTheDiskWritesNothing) {
  ZipWriter bomb, many, large;
  bomb.Add("listsetting", std::string(size_t{4} << 20, '\0'));
  for (int entry = 0; entry < 11; ++entry) many.Add(std::to_string(entry), "x");
  large.Add("listsetting", RandomBytes(1100000), false);
  const struct {
    std::string bytes;
    UnpackLimits limits;
    const char* fault;
  } cases[] = {
      {bomb.Finish(), {.maxEntries = 10, .maxBytes = 1 << 20}, "declares more than the 1048576"},
      {many.Finish(), {.maxEntries = 10, .maxBytes = 1 << 20}, "holds 11 entries"},
      {kit::ZipDeclaring("listsetting", uint64_t{1} << 62), {}, "free"},
      {large.Finish(), {.maxEntries = 10, .maxBytes = 1 << 20}, "declares more"},
  };
  folder.Write("listsetting", "the last list");
  for (const auto& c : cases) {
    fault.reset();
    Unzip(c.bytes, c.limits);
    ASSERT_TRUE(StepUntil([&] { return Ended(); }));
    ASSERT_TRUE(fault);
    EXPECT_THAT(*fault, HasSubstr(c.fault));
    EXPECT_THAT(Left(), ElementsAre("listsetting", "pack.zip"));
    EXPECT_EQ(Read("listsetting"), "the last list");
  }
  EXPECT_EQ(Preferences::GetString("decompressed_files"), "");
}

TEST_F(ZipHelper, AnUnpackThatFailsOrStopsMidwayLeavesNothing) {
  const std::string big = RandomBytes(600000);
  const std::string spoilt(1000, 'S');
  ZipWriter zip;
  zip.Add("a", big);
  zip.Add("sub/", "");
  zip.Add("sub/b", "b");
  zip.Add("spoilt", spoilt, false);
  std::string bytes = zip.Finish();
  const std::string whole = bytes;
  bytes[bytes.find(spoilt) + 500] = 'T';
  folder.Write("a", "old");
  // What a killed run left goes too.
  folder.Write(".pack.zip.unpacking/a", "from a killed run");

  Unzip(bytes);
  EXPECT_FALSE(Ended());
  ASSERT_TRUE(StepUntil([&] { return Ended(); }));
  EXPECT_THAT(fault.value_or(""), HasSubstr("CRC"));
  EXPECT_THAT(Left(), ElementsAre("a", "pack.zip"));
  EXPECT_EQ(Read("a"), "old");

  // A disk that fills up while the entries are written: a file may grow no further than 300 KB.
  fault.reset();
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit = {};
  getrlimit(RLIMIT_FSIZE, &limit);
  const rlimit before = limit;
  limit.rlim_cur = 300000;
  folder.Write("pack.zip", whole);
  setrlimit(RLIMIT_FSIZE, &limit);
  UnzipAgain();
  ASSERT_TRUE(StepUntil([&] { return Ended(); }));
  setrlimit(RLIMIT_FSIZE, &before);
  EXPECT_THAT(fault.value_or(""), HasSubstr("write"));
  EXPECT_THAT(Left(), ElementsAre("a", "pack.zip"));
  EXPECT_EQ(Read("a"), "old");

  // A run stopped between its frames leaves nothing either.
  fault.reset();
  Unzip(whole);
  Step();
  TovinZipHelper::Instance()->StopAllFrameloops();
  Step();
  EXPECT_FALSE(Ended());
  EXPECT_THAT(Left(), ElementsAre("a", "pack.zip"));

  Unzip(whole);
  ASSERT_TRUE(StepUntil([&] { return Ended(); }));
  EXPECT_TRUE(completed);
  EXPECT_THAT(Left(), ElementsAre("a", "pack.zip", "spoilt", "sub", "sub/b"));
  EXPECT_TRUE(Read("a") == big && Read("sub/b") == "b");
  EXPECT_EQ(Preferences::GetString("decompressed_files"), "|pack.zip");
}

// The entries move into place a share a frame. A run that fails or is stopped among the moves puts
// back the files that it replaced and takes away the folders that it made.
TEST_F(ZipHelper, AnUnpackThatFailsOrStopsAmongItsMovesPutsBackWhatItReplaced) {
  TovinZipHelper::ENTRIES_PER_FRAME = 2;
  ZipWriter zip;
  for (const char* name : {"a", "new/deep/b", "c", "d", "e", "f"}) zip.Add(name, name);
  const std::string bytes = zip.Finish();
  folder.Write("a", "old a");
  folder.Write("e", "old e");

  // Stopped once the first moves are made.
  Unzip(bytes);
  ASSERT_TRUE(StepUntil([&] { return Read("a") == "a"; }));
  ASSERT_FALSE(Ended());
  TovinZipHelper::Instance()->StopAllFrameloops();
  Step();
  EXPECT_THAT(Left(), ElementsAre("a", "e", "pack.zip"));
  EXPECT_EQ(Read("a"), "old a");
  EXPECT_EQ(Read("e"), "old e");

  // A folder in the place of the last entry fails its move.
  folder.Write("f/kept", "kept");
  Unzip(bytes);
  ASSERT_TRUE(StepUntil([&] { return Ended(); }));
  ASSERT_TRUE(fault);
  EXPECT_THAT(Left(), ElementsAre("a", "e", "f", "f/kept", "pack.zip"));
  EXPECT_EQ(Read("a"), "old a");
  EXPECT_EQ(Read("e"), "old e");
  EXPECT_EQ(Read("f/kept"), "kept");
  EXPECT_EQ(Preferences::GetString("decompressed_files"), "");

  // A second unpack of the archive while the first is among its moves fails, and takes nothing
  // that the first moved for what a killed run left.
  files::DeleteFolder(folder.Path("f"));
  fault.reset();
  Unzip(bytes);
  ASSERT_TRUE(StepUntil([&] { return Read("a") == "a"; }));
  OptionalText second;
  const auto end = [&](const std::string& text) { second = text; };
  TovinZipHelper::Instance()->UnZipFiles({folder.Path("pack.zip")}, false, {}, end, end);
  ASSERT_TRUE(StepUntil([&] { return Ended() && second; }));
  EXPECT_THAT(*second, HasSubstr("pack.zip is being unpacked already"));
  EXPECT_EQ(completed, folder.Path() + "/");
  EXPECT_THAT(Left(),
              ElementsAre("a", "c", "d", "e", "f", "new", "new/deep", "new/deep/b", "pack.zip"));
  EXPECT_EQ(Read("e"), "e");
}

// A place that was free when the moves were recorded, and is taken before its entry moves there,
// is put back as any other that the unpack replaced.
TEST_F(ZipHelper, APlaceTakenAmongTheMovesIsPutBack) {
  TovinZipHelper::ENTRIES_PER_FRAME = 2;
  ZipWriter zip;
  for (const char* name : {"a", "b", "c", "d", "e", "f"}) zip.Add(name, name);
  Unzip(zip.Finish());
  ASSERT_TRUE(StepUntil([&] { return files::Exists(folder.Path("a")); }));
  ASSERT_FALSE(files::Exists(folder.Path("d")));
  folder.Write("d", "another d");
  ASSERT_TRUE(StepUntil([&] { return Read("d") == "d"; }));
  ASSERT_FALSE(Ended());
  TovinZipHelper::Instance()->StopAllFrameloops();
  Step();
  EXPECT_THAT(Left(), ElementsAre("d", "pack.zip"));
  EXPECT_EQ(Read("d"), "another d");
}

// A place that held a file when the moves were recorded, and is freed before its entry moves there,
// is free again after the put-back: the entry goes as one that took a free place.
TEST_F(ZipHelper, APlaceFreedAmongTheMovesIsFreedAgain) {
  TovinZipHelper::ENTRIES_PER_FRAME = 2;
  ZipWriter zip;
  for (const char* name : {"a", "b", "c", "d", "e", "f"}) zip.Add(name, name);
  folder.Write("d", "old d");
  Unzip(zip.Finish());
  ASSERT_TRUE(StepUntil([&] { return files::Exists(folder.Path("a")); }));
  ASSERT_EQ(Read("d"), "old d");
  files::Delete(folder.Path("d"));
  ASSERT_TRUE(StepUntil([&] { return files::Exists(folder.Path("d")); }));
  ASSERT_FALSE(Ended());
  TovinZipHelper::Instance()->StopAllFrameloops();
  Step();
  EXPECT_THAT(Left(), ElementsAre("pack.zip"));
}

// The files that a large unpack replaced, and those that a run killed after its last move left,
// go on a worker, since freeing each costs the disk much more than its move: with no workers
// left, they wait in the temporary cache.
TEST_F(ZipHelper, TheFilesThatALargeUnpackReplacedGoOnAWorker) {
  Workers::Shutdown();
  const auto discarded = [] {
    return files::List(Application::GetTemporaryCachePath(), files::Depth::Recursive, "*.old")
        .size();
  };
  ZipWriter zip;
  for (int entry = 0; entry < 1500; ++entry) {
    folder.Write(fmt::format("d/{}", entry), "old");
    zip.Add(fmt::format("d/{}", entry), "new");
  }
  Unzip(zip.Finish());
  ASSERT_TRUE(StepUntil([&] { return Ended(); }));
  ASSERT_EQ(completed, folder.Path() + "/");
  EXPECT_EQ(Read("d/1499"), "new");
  EXPECT_EQ(discarded(), 1500u);
  EXPECT_TRUE(files::ListFolders(folder.Path(), files::Depth::TopOnly, ".*.unpacking").empty());

  for (int entry = 0; entry < 1500; ++entry) {
    folder.Write(fmt::format(".pack.zip.unpacking/{}/{}.old", entry / 1000, entry % 1000), "old");
  }
  TovinZipHelper::PutBackUnfinished(folder.Path());
  EXPECT_EQ(discarded(), 3000u);
  EXPECT_TRUE(files::ListFolders(folder.Path(), files::Depth::TopOnly, ".*.unpacking").empty());
}

}  // namespace
}  // namespace ostrel::sdk_infra
