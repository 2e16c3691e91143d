/*
 * Follows single packages from a proxy's Start to the receiver's "stop" and checks the events, the
 * requests that reached the server, the files in the cache and the downloaded flags. The cases
 * cover shared transfers, packages already flagged, bad checksums, unpacking and a receiver
 * written in Lua. Most tests step the engine until "stop" is heard and only then look at the
 * results, as that event closes a run after success and after failure alike.
 */
#include "base/files.h"
#include "base/zip.h"
#include "flow_fixture.h"
#include "packages/queues/download_queue.h"
#include "packages/queues/download_queue_manager.h"

namespace ostrel::packages {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST_F(FlowTest, TwoRequestersShareOneTransferAndOneFlag) {
  const auto package = AddPackage("a.ab", Bytes(5000));
  Initialize();
  auto first = Proxy(package);
  // The first proxy names no queue and the second asks for the silent one. Different queues must
  // not lead to a second transfer of the same package.
  auto second = Proxy(package, SilentQueue());
  auto one = New<RecordingReceiver>();
  auto two = New<RecordingReceiver>();
  first->AddReceiver(one);
  second->AddReceiver(two);
  first->Start();
  second->Start();
  ASSERT_TRUE(StepUntil([&] { return one->Has("stop") && two->Has("stop"); }));

  EXPECT_EQ(server.Requests("/cdn/a.ab").size(), 1u);
  EXPECT_THAT(one->Events(), ElementsAre("start", "success", "stop"));
  // The second joined a transfer that had started already.
  EXPECT_THAT(two->Events(), ElementsAre("success", "stop"));
  EXPECT_EQ(files::ReadBytes(CachePath("a.ab")), Bytes(5000));
  EXPECT_THAT(manager->DownloadedIds(), ElementsAre(package->GetId()));
  EXPECT_EQ(first->GetProgress(), 1.0f);

  // A success is not downloaded again by the same requester.
  first->Start();
  // A few steps give an unwanted request the time to show up before the count is checked.
  Step(3);
  EXPECT_EQ(server.Requests("/cdn/a.ab").size(), 1u);
  Step();
  // The handler is dropped once its work is over, even though both proxies are still alive.
  EXPECT_EQ(manager->GetQueueManager()->DownloadHandlerCount(), 0u);
}

TEST_F(FlowTest, ACachedPackageCompletesInsideItsStart) {
  const auto package = AddPackage("a.ab", Bytes(10));
  Initialize();
  // The flag alone counts as proof that the package is cached; the test puts no file there. Start
  // then gives all three events before it returns, so no step is needed.
  manager->TryAddDownloadedFlag(package->GetId());
  auto proxy = Proxy(package);
  auto receiver = New<RecordingReceiver>();
  proxy->AddReceiver(receiver);
  proxy->Start();
  EXPECT_THAT(receiver->Events(), ElementsAre("start", "success", "stop"));
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_FALSE(manager->GetQueueManager()->HasFileDownloading());
}

TEST_F(FlowTest, ABadChecksumIsDownloadedFourTimesAndThenFails) {
  // Flipping the lowest bit makes the catalogue's checksum differ from that of the served bytes.
  // Flipping it again further down restores it.
  const auto package = AddPackage("a.ab", Bytes(100));
  package->Crc ^= 1;
  Initialize();
  auto proxy = Proxy(package);
  auto receiver = New<RecordingReceiver>();
  proxy->AddReceiver(receiver);
  proxy->Start();
  ASSERT_TRUE(StepUntil([&] { return receiver->Has("stop"); }));
  // One download and three repeats, although the fixture sets RetryTimes to 0: a checksum failure
  // is repeated regardless of that setting.
  EXPECT_EQ(server.Requests("/cdn/a.ab").size(), 4u);
  EXPECT_EQ(receiver->code, 90);
  EXPECT_EQ(receiver->message, "crc validate failed");
  // The rejected bytes must not stay under the final name, and no flag may claim that they are
  // there.
  EXPECT_FALSE(files::Exists(CachePath("a.ab")));
  EXPECT_TRUE(manager->DownloadedIds().empty());

  // A failed requester may start again.
  package->Crc ^= 1;
  proxy->Start();
  ASSERT_TRUE(StepUntil([&] { return receiver->Has("success"); }));
}

/// Unpacks as the default packer does, and notes where.
class NotingPacker final : public Object, public IPackagePacker {
  OSTREL_CLASS(NotingPacker, Object, "")

 public:
  void Pack(const std::vector<PackFile>& files, Stream& output) override {
    inner->Pack(files, output);
  }
  void Unpack(std::unique_ptr<Stream> input, const std::string& outputDir,
              std::vector<std::string>& outputFiles) override {
    // Noted before the inner packer runs, so a folder is recorded even when unpacking throws.
    folders.push_back(outputDir);
    inner->Unpack(std::move(input), outputDir, outputFiles);
  }

  Ref<PackageDefaultPacker> inner = New<PackageDefaultPacker>();
  std::vector<std::string> folders;
};

void NotingPacker::Describe(TypeBuilder<NotingPacker>& /*type*/) {}

// Each ".bytes" of the path becomes "_temp", and a package named without one unpacks beside its
// file, not into it.
TEST_F(FlowTest, APackedPackageUnpacksThroughATemporaryFolder) {
  const std::pair<std::string, std::string> names[] = {{"a/b.bytes", "a/b_temp"},
                                                       {"a/c.pack", "a/c.pack_temp"},
                                                       {"d.bytes/e.bytes", "d_temp/e_temp"}};
  std::vector<Ref<PackageInfo>> packages;
  for (const auto& [name, temp] : names) {
    // The folder name is part of both entry names, so no two packages write the same cache file.
    // The first case yields "x/onea/b_temp.ab" and "a/b_temp.ab"; the latter sits right beside the
    // temporary folder "a/b_temp" and must survive its removal.
    packages.push_back(AddPacked(name, {{"x/one" + temp + ".ab", "one"}, {temp + ".ab", "2"}}));
  }
  Initialize();
  const auto packer = New<NotingPacker>();
  manager->PackagePacker = packer;
  for (size_t i = 0; i < packages.size(); ++i) {
    const auto& [name, temp] = names[i];
    SCOPED_TRACE(name);
    auto proxy = Proxy(packages[i]);
    auto receiver = New<RecordingReceiver>();
    proxy->AddReceiver(receiver);
    proxy->Start();
    ASSERT_TRUE(StepUntil([&] { return receiver->Has("stop"); }));
    EXPECT_THAT(receiver->Events(), ElementsAre("start", "success", "stop"));
    EXPECT_EQ(files::ReadBytes(CachePath("x/one" + temp + ".ab")), "one");
    EXPECT_EQ(files::ReadBytes(CachePath(temp + ".ab")), "2");
    // The packed file itself leaves no bytes behind under the package's own path.
    EXPECT_EQ(files::ReadBytes(CachePath(name)), "");
    EXPECT_FALSE(files::FolderExists(CachePath(temp)));
    // Each package is unpacked once and in turn, so the index of the package is also that of its
    // folder.
    EXPECT_EQ(packer->folders.at(i), CachePath(temp));
  }
  EXPECT_EQ(server.Requests("/cdn/a/c.pack").size(), 1u);
}

TEST_F(FlowTest, UnpackingFailsWithoutAPackerOrWithAnEntryThatLeavesTheCache) {
  struct Case {
    const char* entry;
    bool packer;
    int32_t code;
  };
  // Without a packer the code is 120. The second entry climbs two levels, from "cache/p81_temp" to
  // the data folder, and is refused with 81.
  for (const Case& c : {Case{"one.ab", false, 120}, Case{"../../outside.ab", true, 81}}) {
    SCOPED_TRACE(c.entry);
    // A fresh catalogue for each case leaves the previous package out, and ids start at 0 again.
    config = New<RemoteResConfig>();
    const auto package = AddPacked(std::string("p") + std::to_string(c.code) + ".bytes",
                                   {{"fine.ab", "fine"}, {c.entry, "evil"}});
    manager->InitFromConfig(config, nullptr);
    manager->PackagePacker = c.packer ? Ref<IPackagePacker>(New<PackageDefaultPacker>()) : nullptr;
    auto proxy = Proxy(package);
    auto receiver = New<RecordingReceiver>();
    proxy->AddReceiver(receiver);
    proxy->Start();
    ASSERT_TRUE(StepUntil([&] { return receiver->Has("stop"); }));
    EXPECT_EQ(receiver->code, c.code);
    // Failures to unpack are repeated just like checksum failures, with a full download each time.
    EXPECT_EQ(server.Requests("/cdn/" + package->Path).size(), 4u);
    EXPECT_FALSE(files::Exists(dataFolder.Path("outside.ab")));
    // This entry comes first in the pack and is valid by itself, yet it is not kept: a package
    // reaches the cache whole or not at all.
    EXPECT_FALSE(files::Exists(CachePath("fine.ab")));
    EXPECT_TRUE(manager->DownloadedIds().empty());
  }
}

// The packer writes into the temporary folder; what it wrote goes with the folder.
TEST_F(FlowTest, AZipPackThatFailsMidwayOrIsPastTheLimitsLeavesNothing) {
  // The limit is static and thus shared by the packers. Two entries let the midway pack through to
  // its spoilt data, while the crowded one, with three, is over the limit.
  IPackagePacker::LIMITS.maxEntries = 2;
  const std::string spoilt(1000, 'S');
  ZipWriter zip;
  zip.Add("fine.ab", Bytes(300000), false);
  zip.Add("spoilt.ab", spoilt, false);
  std::string bytes = zip.Finish();
  // The text can be found because the entry lies in the archive as it is. Changing one byte inside
  // it keeps all lengths and offsets right, but the data no longer fits the CRC that the zip
  // recorded for it, after the first entry has been read in full.
  bytes[bytes.find(spoilt) + 500] = 'T';
  // This call only makes the catalogue entry. Served bytes, size and checksum are then replaced by
  // those of the spoilt archive, so the download passes its own check and the failure comes from
  // unpacking: code 81, not 90.
  const auto midway = AddPacked("midway.bytes", {{"fine.ab", ""}, {"spoilt.ab", ""}});
  server.Serve("/cdn/midway.bytes", bytes);
  midway->Size = static_cast<int32_t>(bytes.size());
  midway->Crc = Crc(bytes);
  const auto crowded = AddPacked("crowded.bytes", {{"a.ab", "a"}, {"b.ab", "b"}, {"c.ab", "c"}},
                                 New<PackageZIPPacker>());
  Initialize();
  manager->PackagePacker = New<PackageZIPPacker>();
  // Taken after Initialize, so files already in the cache at that point count in both lists.
  const std::vector<std::string> before = files::List(CachePath(""), files::Depth::Recursive);
  for (const auto& package : {midway, crowded}) {
    SCOPED_TRACE(package->Path);
    auto proxy = Proxy(package);
    auto receiver = New<RecordingReceiver>();
    proxy->AddReceiver(receiver);
    proxy->Start();
    ASSERT_TRUE(StepUntil([&] { return receiver->Has("stop"); }));
    EXPECT_EQ(receiver->code, 81);
    EXPECT_EQ(server.Requests("/cdn/" + package->Path).size(), 4u);
  }
  EXPECT_EQ(files::List(CachePath(""), files::Depth::Recursive), before);
  EXPECT_TRUE(files::ListFolders(CachePath(""), files::Depth::Recursive).empty());
}

TEST_F(FlowTest, AFlagThatCannotBeWrittenStillReachesTheRequesters) {
  const auto package = AddPackage("a.ab", Bytes(10));
  Initialize();
  // The open stream has to go first. A folder under the file's name then makes it impossible to
  // open the flag file for writing again.
  manager->CloseDownloadedFlagStream();
  files::Delete(CachePath("downloaded_flags.bytes"));
  files::CreateFolder(CachePath("downloaded_flags.bytes"));
  auto proxy = Proxy(package);
  auto receiver = New<RecordingReceiver>();
  proxy->AddReceiver(receiver);
  proxy->Start();
  ASSERT_TRUE(StepUntil([&] { return receiver->Has("stop"); }));
  EXPECT_THAT(receiver->Events(), ElementsAre("start", "success", "stop"));
  // The failed write is reported as an error in the log, not as a failed download.
  EXPECT_FALSE(TakeErrors().empty());
}

}  // namespace
}  // namespace ostrel::packages

namespace ostrel::packages {
namespace {

TEST_F(FlowTest, AScriptsTableHearsOfADownloadOnTheMainThread) {
  AddPackage("a.ab", Bytes(3000));
  Initialize();
  // A plain Lua table stands in for the receiver, with a function for each of its calls. The
  // progress and data functions do nothing, since those calls are not part of the expected order.
  // The state is read straight after Start, before a frame has passed.
  RunLua(R"(
    local manager = Host.PackageManager.Instance
    local proxy = Host.PackageDownloadHandlerProxy(manager:GetPackageByPath("a.ab"))
    local seen = {}
    local function note(word) return function() seen[#seen + 1] = word end end
    proxy:AddReceiver({OnStart = note("start"), OnStop = note("stop"), OnPause = note("pause"),
      OnResume = note("resume"), OnFailed = note("failed"), OnSuccess = note("success"),
      OnProgressChanged = function() end, OnReceiveData = function() end})
    proxy:Start()
    assertEqual(proxy.State, Host.DownloadState.Downloading)
    waitUntil(function() return seen[#seen] == "stop" end)
    assertEqual(table.concat(seen, ","), "start,success,stop")
    assertEqual(proxy.Progress, 1.0)
    assertEqual(proxy.DownloadedLength, 3000)
  )");
}

}  // namespace
}  // namespace ostrel::packages
