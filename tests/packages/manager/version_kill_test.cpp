/*
 * Starts its own program as a child that switches a package cache between two versions, kills it
 * after a random pause, and checks what is left on disk. The environment variable picks the role:
 * with it the test body loops until SIGKILL, without it the body is the parent. Both work on the
 * same cache folder, so the parent closes its flag stream before a child starts.
 */
#include <gmock/gmock.h>

#include <csignal>
#include <cstdlib>
#include <random>
#include <thread>

#include "base/crypto.h"
#include "base/files.h"
#include "kit/child_process.h"
#include "kit/engine_test.h"
#include "packages/manager/package_manager.h"

namespace ostrel::packages {
namespace {

constexpr char kCacheVariable[] = "OSTREL_VERSION_KILLED_CACHE";

// Both editions of a package have the same length, so only the checksum tells them apart: p10 is
// 2970 bytes of 't' in edition 1 and of 'u' in edition 2.
std::string Content(int package, int edition) {
  return std::string(2000 + package * 97, static_cast<char>('a' + (package * 7 + edition) % 26));
}

/// Version 1 has p0 ... p19; version 2 lists p0 ... p9 unchanged in the reverse order, p10 ... p19
/// changed and p20 ... p29 new. An id read against the wrong catalogue names other bytes.
Ref<RemoteResConfig> Catalogue(std::string_view version) {
  auto config = New<RemoteResConfig>();
  const auto add = [&](int package, int edition) {
    auto info = New<SingleABPackageInfo>();
    info->Path = fmt::format("d{}/p{}.ab", package % 3, package);
    const std::string bytes = Content(package, edition);
    info->Size = static_cast<int32_t>(bytes.size());
    info->Crc = __builtin_bswap32(Crc32(bytes));
    config->AddRemotePackage(info);
  };
  if (version == "1") {
    for (int i = 0; i < 20; ++i) add(i, 1);
  } else {
    // p9 now stands where p0 stood, while p10 ... p19 keep their places but not their bytes.
    for (int i = 9; i >= 0; --i) add(i, 1);
    for (int i = 10; i < 30; ++i) add(i, 2);
  }
  return RemoteResConfig::From(config->ToBytes());
}

// Must agree with Catalogue, or ChangeTo would write bytes that fail the checksum: ("2", 9) gives
// 1, ("2", 10) gives 2.
int EditionOf(std::string_view version, int package) {
  return version == "1" || package < 10 ? 1 : 2;
}

class VersionKillTest : public kit::EngineTest {
 protected:
  Weak<PackageManager> manager;

  void SetUp() override {
    EngineTest::SetUp();
    manager = PackageManager::Instance();
  }

  /// What a launch does: the clean-up when the version changed, then every missing package is
  /// "downloaded", its whole bytes written before its flag.
  bool ChangeTo(const std::string& version) {
    manager->Version = version;
    manager->LoadDownloadedFlags();
    const auto config = Catalogue(version);
    std::optional<bool> result;
    manager->InitFromConfig(config, nullptr, [&](bool ok) { result = ok; });
    // The optional stays empty until the callback runs, so a timeout and a refusal both give
    // false.
    if (!StepUntil([&] { return result.has_value(); }) || !*result) return false;
    for (const auto& package : *config->GetPackageList()) {
      if (manager->IsDownloaded(package)) continue;
      // "d1/p10.ab" has the stem "p10", which gives 10.
      const int number = std::stoi(std::string(path::Stem(package->Path)).substr(1));
      const std::string file = manager->PathToDiskPath(package->Path);
      files::CreateFolderOf(file);
      files::ReplaceAtomically(file, Content(number, EditionOf(version, number)));
      // A kill between the write and this call leaves a whole file without a flag, which a later
      // change just writes again; the other order could leave a flag without its file.
      manager->OnDownloadSuccess(package);
    }
    return true;
  }

  /// What the test below starts: it changes versions back and forth until it is killed.
  void ChangeVersionsUntilKilled(const char* cache) {
    manager->CacheDir = cache;
    for (;;) {
      const std::string local = manager->GetLocalVersion();
      // A failed assertion returns from the function, so the child ends by itself and the parent's
      // check of the exit code fails.
      ASSERT_TRUE(ChangeTo(local == "1" ? "2" : "1"));
      manager->StopAll();
    }
  }
};

TEST_F(VersionKillTest, AKilledVersionChangeFlagsNoWrongBytesAndTheNextLaunchFinishes) {
  if (const char* cache = std::getenv(kCacheVariable)) return ChangeVersionsUntilKilled(cache);
  const std::string cache = dataFolder.Path("cache");
  manager->CacheDir = cache;
  ASSERT_TRUE(ChangeTo("1"));
  manager->StopAll();
  manager->CloseDownloadedFlagStream();

  std::mt19937 random(20261229);
  for (int round = 0; round < 25; ++round) {
    kit::ChildProcess child({kit::ThisProgram(),
                             "--gtest_filter=VersionKillTest."
                             "AKilledVersionChangeFlagsNoWrongBytesAndTheNextLaunchFinishes"},
                            {std::string(kCacheVariable) + "=" + cache});
    // From 40 to 439 ms. The seed is fixed, so the pauses are the same in each run.
    const int pause = 40 + static_cast<int>(random() % 400);
    std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    const bool running = child.IsRunning();
    child.Signal(SIGKILL);
    // SIGKILL is 9, so 137 is expected: the child must still have been in its loop.
    ASSERT_EQ(child.Wait(), 128 + SIGKILL)
        << "round " << round << " after " << pause << " ms, running " << running << "\n"
        << child.Output() << child.Errors();

    // Every flag names a package of the catalogue of "version.txt" whose file is whole.
    manager->LoadDownloadedFlags();
    const std::string version = manager->GetLocalVersion();
    const auto ids = manager->DownloadedIds();
    // A kill may leave no flag at all; then there is nothing to hold against a catalogue, and the
    // version is not checked.
    if (!ids.empty()) {
      ASSERT_THAT(version, testing::AnyOf("1", "2")) << "round " << round;
      const auto config = Catalogue(version);
      for (const int32_t id : ids) {
        const auto package = config->GetRemotePackage(static_cast<uint16_t>(id));
        ASSERT_TRUE(package) << "round " << round << ", id " << id;
        const std::string file = manager->PathToDiskPath(package->Path);
        ASSERT_TRUE(files::Exists(file)) << "round " << round << ", " << package->Path;
        EXPECT_EQ(__builtin_bswap32(Crc32(files::ReadBytes(file))), package->Crc)
            << "round " << round << ", " << package->Path;
      }
    }
    manager->CloseDownloadedFlagStream();
  }

  // And the next launch goes through, to whole files.
  const std::string next = manager->GetLocalVersion() == "1" ? "2" : "1";
  ASSERT_TRUE(ChangeTo(next));
  const auto config = Catalogue(next);
  for (const auto& package : *config->GetPackageList()) {
    EXPECT_TRUE(manager->IsDownloaded(package));
    EXPECT_EQ(__builtin_bswap32(Crc32(files::ReadBytes(manager->PathToDiskPath(package->Path)))),
              package->Crc);
  }
  TakeConsole(Console::Level::Warning);
}

}  // namespace
}  // namespace ostrel::packages
