/*
 * Exercises the package manager without any server: the addresses it builds, the version file, the
 * record of downloaded ids, the hooks that answer when that record does not, and the work it runs
 * each frame. The fixture points the manager at a cache folder in the test's data folder before a
 * test touches it. The record is opened by LoadDownloadedFlags, which has to come before
 * OnDownloadSuccess can add to it. Most checks on it compare the raw bytes of the file, so they
 * fix its layout as a count followed by that many ids.
 */
#include <gmock/gmock.h>

#include <thread>

#include "base/files.h"
#include "kit/engine_test.h"
#include "packages/manager/package_manager.h"
#include "reflect/type_builder.h"

namespace ostrel::packages {
namespace {

using ::testing::ElementsAre;

// Copies each value as it lies in memory, which is little-endian on a little-endian host.
// Le32s({1, 5}) gives eight bytes: a count of 1, then the id 5.
std::string Le32s(std::initializer_list<int32_t> values) {
  std::string bytes;
  for (int32_t value : values) bytes.append(reinterpret_cast<const char*>(&value), 4);
  return bytes;
}

// The id is set by hand as there is no catalogue to give one. The path follows from it, so id 2
// has the path "p2", which the hooks below compare with.
Ref<PackageInfo> PackageWithId(int32_t id) {
  auto package = New<SingleABPackageInfo>();
  package->Path = "p" + std::to_string(id);
  package->SetId(id);
  return package;
}

class CountingTick final : public Object, public ITick {
  OSTREL_CLASS(CountingTick, Object, "")

 public:
  int count = 0;
  std::function<void()> onTick;
  void Tick() override {
    // Counted before the callback runs, so a tick that removes itself is still counted for that
    // frame.
    ++count;
    if (onTick) onTick();
  }
};

void CountingTick::Describe(TypeBuilder<CountingTick>& type) { type.Implements<ITick>(); }

class CoreTest : public kit::EngineTest {
 protected:
  Weak<PackageManager> manager;
  std::string flagFile;

  void SetUp() override {
    EngineTest::SetUp();
    manager = PackageManager::Instance();
    manager->CacheDir = dataFolder.Path("cache");
    flagFile = dataFolder.Path("cache/downloaded_flags.bytes");
  }
};

TEST_F(CoreTest, IsOneComponentOnAPersistentNode) {
  EXPECT_EQ(manager->GetNode()->GetName(), "RemoteBundleManager");
  EXPECT_EQ(PackageManager::Instance(), manager);
  // Existing() finds the instance that SetUp has already asked for.
  EXPECT_EQ(PackageManager::Existing(), manager);
  EXPECT_EQ(EvalLua("Host.PackageManager.Instance.RetryTimes").As<int>(), 3);
}

TEST_F(CoreTest, BuildsAddressesAndCachePaths) {
  // A root is stored with exactly one slash at its end, whether or not it was given with one.
  manager->SetRemoteURLRoot("http://cdn/root/");
  EXPECT_EQ(manager->GetRemoteURLRoot(), "http://cdn/root/");
  manager->SetRemoteURLRoot("http://cdn/root");
  EXPECT_EQ(manager->GetRemoteURLRoot(), "http://cdn/root/");

  // With no version set, neither the version nor the "abs" folder appears in an address or a cache
  // path.
  EXPECT_EQ(manager->GetVersionRequestUrl("ABConfig.bytes"), "http://cdn/root/ABConfig.bytes");
  EXPECT_EQ(manager->GetPackageRequestUrl("a/b.ab"), "http://cdn/root/a/b.ab");
  EXPECT_EQ(manager->GetVersionConfigDeskPath("ABConfig.bytes"),
            dataFolder.Path("cache/ABConfig.bytes"));

  // A version becomes a folder in the address but a part of the file name in the cache, with dots
  // turned into underscores: 1.2.0 makes ABConfig.bytes into ABConfig1_2_0.bytes. Package
  // addresses get the "abs" folder and not the version.
  manager->Version = "1.2.0";
  EXPECT_EQ(manager->GetVersionRequestUrl("ABConfig.bytes"),
            "http://cdn/root/1.2.0/ABConfig.bytes");
  EXPECT_EQ(manager->GetVersionConfigDeskPath("ABConfig.bytes"),
            dataFolder.Path("cache/ABConfig1_2_0.bytes"));
  EXPECT_EQ(manager->GetPackageRequestUrl("a/b.ab"), "http://cdn/root/abs/a/b.ab");

  // The package address is kept until the root changes, whatever the folder becomes.
  PackageManager::ABDirectorName = "StreamingAssets";
  EXPECT_EQ(manager->GetPackageRequestUrl("x"), "http://cdn/root/abs/x");
  manager->SetRemoteURLRoot("http://other");
  EXPECT_EQ(manager->GetPackageRequestUrl("x"), "http://other/StreamingAssets/x");
  // The folder name is static, so it is put back for whatever runs after this test.
  PackageManager::ABDirectorName = "abs";

  // An empty root stays empty and does not turn into a lone slash.
  manager->SetRemoteURLRoot("");
  EXPECT_EQ(manager->GetRemoteURLRoot(), "");
  EXPECT_EQ(manager->GetRemoteAbsUrl(), "");
}

TEST_F(CoreTest, KeepsTheLocalVersionInItsFile) {
  EXPECT_EQ(manager->GetLocalVersion(), "");
  manager->SetLocalVersion("1.0.3");
  EXPECT_EQ(files::ReadBytes(dataFolder.Path("cache/version.txt")), "1.0.3");
  EXPECT_EQ(manager->GetLocalVersion(), "1.0.3");
  // The file is still there, but with saving to disk turned off it is no longer read.
  manager->SaveToLocalDisk = false;
  EXPECT_EQ(manager->GetLocalVersion(), "");
}

TEST_F(CoreTest, TheFlagFileCountsInPlaceAndAppendsIds) {
  manager->LoadDownloadedFlags();
  // Id 2 is reported twice and recorded once. The file therefore holds a count of 3 and then 7, 2,
  // 9 in order of arrival. It is read while the manager still has it open, so each addition must
  // already have reached the disk.
  for (int id : {7, 2, 9, 2}) manager->OnDownloadSuccess(PackageWithId(id));
  EXPECT_EQ(files::ReadBytes(flagFile), Le32s({3, 7, 2, 9}));
  EXPECT_TRUE(manager->IsDownloaded(PackageWithId(9)));
  EXPECT_FALSE(manager->IsDownloaded(PackageWithId(1)));
  EXPECT_FALSE(manager->IsDownloaded(nullptr));

  // A retry opens the file again, without a close in between.
  manager->LoadDownloadedFlags();
  EXPECT_THAT(manager->DownloadedIds(), ElementsAre(7, 2, 9));
  manager->OnDownloadSuccess(PackageWithId(4));
  EXPECT_EQ(files::ReadBytes(flagFile), Le32s({4, 7, 2, 9, 4}));

  // Saving what is already recorded leaves the same bytes: nothing is doubled or reordered.
  manager->SaveDownloadedFlags();
  EXPECT_EQ(files::ReadBytes(flagFile), Le32s({4, 7, 2, 9, 4}));
  manager->CloseDownloadedFlagStream();
  // The new record is shorter than the old one, 8 bytes against 20, so saving must also cut off
  // the old tail.
  manager->ReplaceDownloadedFlags({{5, true}});
  manager->SaveDownloadedFlags();  // over a file that is still there
  EXPECT_EQ(files::ReadBytes(flagFile), Le32s({1, 5}));
}

// The count is not trusted over the length of the file: whole ids that are present are kept and a
// broken end is dropped. Adding an id afterwards shows that both the count and the write position
// were repaired. In the first case the file {3, 7, 2} becomes {3, 7, 2, 100}, where the count of 3
// is now true.
TEST_F(CoreTest, ATornFlagFileKeepsItsWholeIdsAndIsRepaired) {
  const struct {
    const char* what;
    // The partial values are built with an explicit length of 2, since a plain C string would end
    // at the zero byte.
    std::string bytes;
    std::vector<int32_t> kept;
  } cases[] = {
      {"count ahead of its id", Le32s({3, 7, 2}), {7, 2}},
      {"half an id", Le32s({3, 7, 2}) + std::string("\x09\x00", 2), {7, 2}},
      {"half a count", std::string("\x01\x00", 2), {}},
      {"a negative count", Le32s({-5, 1}), {}},
  };
  for (const auto& c : cases) {
    files::CreateFolderOf(flagFile);
    files::Write(flagFile, c.bytes);
    manager->LoadDownloadedFlags();
    EXPECT_EQ(manager->DownloadedIds(), c.kept) << c.what;
    manager->OnDownloadSuccess(PackageWithId(100));
    std::vector<int32_t> expected = c.kept;
    expected.push_back(100);
    // Put together in a loop because Le32s takes only a literal list and the kept ids differ from
    // case to case.
    std::vector<int32_t> record = {static_cast<int32_t>(expected.size())};
    record.insert(record.end(), expected.begin(), expected.end());
    std::string bytes;
    for (int32_t value : record) bytes.append(reinterpret_cast<const char*>(&value), 4);
    EXPECT_EQ(files::ReadBytes(flagFile), bytes) << c.what;
    // Closed before the next case writes its own bytes to the same path.
    manager->CloseDownloadedFlagStream();
  }
  TakeConsole(Console::Level::Warning);
}

TEST_F(CoreTest, AsksItsHooksWhenNoFlagSays) {
  manager->LoadDownloadedFlags();
  manager->OnDownloadSuccess(PackageWithId(1));
  // Asked only for a package that has no flag. Id 1 is answered by its flag, which the hook for
  // "p2" would deny.
  manager->CheckDownloadedImpl = [](const std::string& path) { return path == "p2"; };
  EXPECT_TRUE(manager->IsDownloaded(PackageWithId(2)));
  EXPECT_FALSE(manager->IsDownloaded(PackageWithId(3)));

  std::vector<std::string> answers;
  const auto record = [&](bool yes) { answers.push_back(yes ? "yes" : "no"); };
  // Nothing is stepped in between, so each answer comes within its call. In order: id 1 by its
  // flag, null as no, id 2 by the synchronous hook while no asynchronous one is set, and id 3 by
  // the asynchronous hook.
  manager->IsDownloadedAsync(PackageWithId(1), record);
  manager->IsDownloadedAsync(nullptr, record);
  manager->IsDownloadedAsync(PackageWithId(2), record);
  manager->CheckDownloadedAsyncImpl =
      [](const std::string& path, const Callback<void(bool)>& answer) { answer(path == "p3"); };
  manager->IsDownloadedAsync(PackageWithId(3), record);
  EXPECT_THAT(answers, ElementsAre("yes", "no", "yes", "yes"));

  // With saving to disk off, even the recorded id 1 counts as not downloaded.
  manager->SaveToLocalDisk = false;
  EXPECT_FALSE(manager->IsDownloaded(PackageWithId(1)));
  EXPECT_FALSE(manager->IsABDownloaed("p1"));
}

TEST_F(CoreTest, RunsTicksAndQueuedActionsOnTheMainThread) {
  auto first = New<CountingTick>(), second = New<CountingTick>();
  manager->AddTick(first);
  manager->AddTick(second);
  EXPECT_THROW(manager->AddTick(nullptr), Error);
  std::vector<std::string> order;
  // Already on the main thread, so this runs at once. The delayed variant below waits for the next
  // frame even from here.
  manager->MainThreadInvoke([&] { order.push_back("now"); });
  manager->MainThreadDelayInvoke([&] {
    order.push_back("later");
    // Queued while the queue is being emptied. It goes to the end and still runs in this frame,
    // after the worker's action.
    manager->MainThreadDelayInvoke([&] { order.push_back("same drain"); });
    // The exception is logged and does not keep the actions queued behind it from running.
    throw Error(ErrorKind::Application, "logged");
  });
  // Joined before the frame is stepped, which makes the order certain: the worker's action is
  // queued after "later" and runs on the main thread.
  std::thread([&] {
    manager->MainThreadInvoke([&] { order.push_back("from a worker"); });
    EXPECT_THROW(manager->MainThreadGuard(), Error);
  }).join();
  EXPECT_THAT(order, ElementsAre("now"));
  Step();
  EXPECT_THAT(order, ElementsAre("now", "later", "from a worker", "same drain"));
  ExpectError("logged");
  EXPECT_EQ(first->count, 1);

  // A tick that removes itself makes the next one wait for the next frame.
  first->onTick = [&] { manager->RemoveTick(first); };
  Step();
  EXPECT_EQ(second->count, 1);
  Step();
  // Three frames in all: the first tick ran in frames 1 and 2, the second in frames 1 and 3.
  EXPECT_EQ(first->count, 2);
  EXPECT_EQ(second->count, 2);
  manager->MainThreadGuard();
}

}  // namespace
}  // namespace ostrel::packages
