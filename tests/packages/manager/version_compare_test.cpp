/*
 * Checks what survives in the cache when the version changes. The helper Change lays out a cache
 * for version 1, with its catalogue, flag file and package files, then gives the manager version 2
 * and a new catalogue and waits for the answer. The tests compare what is left with both
 * catalogues: packages are matched by path and checksum, and their flags move to the ids of the
 * new catalogue. Ids are positions in a catalogue, so the same package can have another id in each
 * version.
 */
#include "packages/manager/version_compare.h"

#include <gmock/gmock.h>

#include "base/files.h"
#include "kit/engine_test.h"
#include "packages/manager/package_manager.h"

namespace ostrel::packages {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::string Le32s(std::initializer_list<int32_t> values) {
  std::string bytes;
  for (int32_t value : values) bytes.append(reinterpret_cast<const char*>(&value), 4);
  return bytes;
}

// The checksums in these tests are made up. Only whether they are equal in the old and the new
// catalogue matters.
struct Record {
  std::string path;
  uint32_t crc;
  std::vector<std::string> bundles = {};  ///< a packed package when not empty
};

Ref<RemoteResConfig> Catalogue(std::initializer_list<Record> records) {
  auto config = New<RemoteResConfig>();
  for (const Record& record : records) {
    Ref<PackageInfo> package;
    if (record.bundles.empty()) {
      package = New<SingleABPackageInfo>();
    } else {
      auto multi = New<MultiABPackageInfo>();
      multi->SetAbList(record.bundles);
      package = multi;
    }
    package->Path = record.path;
    package->Crc = record.crc;
    config->AddRemotePackage(package);
  }
  // Written to bytes and read back, so the tests work with a catalogue as it would come from a
  // file.
  return RemoteResConfig::From(config->ToBytes());
}

class VersionCompareTest : public kit::EngineTest {
 protected:
  Weak<PackageManager> manager;

  void SetUp() override {
    EngineTest::SetUp();
    manager = PackageManager::Instance();
    manager->CacheDir = dataFolder.Path("cache");
  }

  std::string Cached(std::string_view relative) {
    return dataFolder.Path("cache/" + std::string(relative));
  }

  /// Installs `old` as version 1 with the given flags and files, then changes to version 2.
  bool Change(const Ref<RemoteResConfig>& old, std::initializer_list<int32_t> flags,
              std::initializer_list<std::string_view> cachedFiles,
              const Ref<RemoteResConfig>& next) {
    // The file name carries the version, so this is the copy the manager looks for once
    // version.txt says "1".
    dataFolder.Write("cache/ABConfig1.bytes", old->ToBytes());
    dataFolder.Write("cache/version.txt", "1");
    std::vector<int32_t> ids = flags;
    // The layout of the flag file: the number of ids, then the ids, here in terms of the old
    // catalogue.
    std::string flagBytes = Le32s({static_cast<int32_t>(ids.size())});
    for (int32_t id : ids) flagBytes += Le32s({id});
    dataFolder.Write("cache/downloaded_flags.bytes", flagBytes);
    for (std::string_view file : cachedFiles) dataFolder.Write("cache/" + std::string(file), "x");
    // Loaded once the file is in place and before the change, so the old ids are in memory when
    // they have to be moved.
    manager->LoadDownloadedFlags();
    manager->Version = "2";
    std::optional<bool> result;
    manager->HandleVersionChanged(next, [&](bool ok) { result = ok; });
    EXPECT_TRUE(StepUntil([&] { return result.has_value(); }));
    return result.value_or(false);
  }
};

// In the old catalogue A has id 0 and B id 1; in the new one B has id 0 and C id 1. Both old ids
// are flagged, but only B is kept, so the file becomes {1, 0}: one entry, id 0. C must not inherit
// the flag of the old id 1.
TEST_F(VersionCompareTest, KeepsUnchangedPackagesUnderTheirNewIds) {
  int changed = 0;
  manager->OnVersionChanged = [&] { ++changed; };
  ASSERT_TRUE(Change(Catalogue({{"a/A.ab", 1}, {"B.ab", 2}}), {0, 1},
                     {"a/A.ab", "B.ab", "partial.tmp"}, Catalogue({{"B.ab", 2}, {"C.ab", 3}})));
  EXPECT_EQ(changed, 1);
  EXPECT_TRUE(files::Exists(Cached("B.ab")));
  EXPECT_FALSE(files::Exists(Cached("a/A.ab")));
  // The folder goes too once its last file has been deleted.
  EXPECT_FALSE(files::FolderExists(Cached("a")));
  EXPECT_FALSE(files::Exists(Cached("partial.tmp")));
  EXPECT_FALSE(files::Exists(Cached("ABConfig1.bytes")));
  EXPECT_EQ(files::ReadBytes(Cached("downloaded_flags.bytes")), Le32s({1, 0}));
  EXPECT_EQ(files::ReadBytes(Cached("version.txt")), "2");
  EXPECT_EQ(RemoteResConfig::From(files::ReadBytes(Cached("ABConfig2.bytes")))->ToBytes(),
            Catalogue({{"B.ab", 2}, {"C.ab", 3}})->ToBytes());
  // version.txt, the flags, the old copy, A and the partial file
  EXPECT_THAT(TakeConsole(Console::Level::Plain),
              testing::Contains(HasSubstr("版本变化，共计删除本地文件个数:5")));
}

// B moves from checksum 2 to 9 and loses its file and flag. A keeps both but moves from id 0 to id
// 1, so the file {1, 1} means one entry with id 1.
TEST_F(VersionCompareTest, AChangedChecksumLosesFilesAndFlagWhateverTheOrder) {
  ASSERT_TRUE(Change(Catalogue({{"A.ab", 1}, {"B.ab", 2}}), {0, 1}, {"A.ab", "B.ab"},
                     Catalogue({{"B.ab", 9}, {"A.ab", 1}})));
  EXPECT_TRUE(files::Exists(Cached("A.ab")));
  EXPECT_FALSE(files::Exists(Cached("B.ab")));
  EXPECT_EQ(files::ReadBytes(Cached("downloaded_flags.bytes")), Le32s({1, 1}));
  EXPECT_THAT(manager->DownloadedIds(), ElementsAre(1));
}

TEST_F(VersionCompareTest, PackedPackagesKeepTheirPackAndBundles) {
  // No flags are given, so the files are kept because the catalogues agree and not because of the
  // record. Both the pack and the bundles unpacked from it count as files of the package.
  ASSERT_TRUE(Change(Catalogue({{"p.bytes", 1, {"d/x", "d/y"}}}), {}, {"p.bytes", "d/x", "d/y"},
                     Catalogue({{"p.bytes", 1, {"d/x", "d/y"}}})));
  for (const char* file : {"p.bytes", "d/x", "d/y"}) EXPECT_TRUE(files::Exists(Cached(file)));
  EXPECT_EQ(files::ReadBytes(Cached("downloaded_flags.bytes")), Le32s({0}));
}

TEST_F(VersionCompareTest, ClearAllOrABadOldCopyDeletesEverything) {
  // Overrides the comparison: A is the same in both catalogues and is deleted all the same.
  manager->VersionChangeClearAll = true;
  ASSERT_TRUE(Change(Catalogue({{"A.ab", 1}}), {0}, {"A.ab"}, Catalogue({{"A.ab", 1}})));
  EXPECT_FALSE(files::Exists(Cached("A.ab")));
  EXPECT_EQ(files::ReadBytes(Cached("downloaded_flags.bytes")), Le32s({0}));

  manager->VersionChangeClearAll = false;
  // The stream is closed before the cache is laid out again by hand. Change is of no use here, as
  // it would write an old catalogue that parses.
  manager->CloseDownloadedFlagStream();
  dataFolder.Write("cache/A.ab", "x");
  dataFolder.Write("cache/version.txt", "1");
  // With an old catalogue that cannot be read there is nothing to compare with, so A.ab is deleted
  // even though the new catalogue lists it. The change still gives an answer, and the cause is
  // logged as a warning.
  dataFolder.Write("cache/ABConfig1.bytes", "\x01");
  manager->LoadDownloadedFlags();
  std::optional<bool> result;
  manager->HandleVersionChanged(Catalogue({{"A.ab", 1}}), [&](bool ok) { result = ok; });
  ASSERT_TRUE(StepUntil([&] { return result.has_value(); }));
  EXPECT_FALSE(files::Exists(Cached("A.ab")));
  EXPECT_THAT(TakeConsole(Console::Level::Warning),
              testing::Contains(HasSubstr("本地RemoteResConfig解析失败")));
}

}  // namespace
}  // namespace ostrel::packages
