/*
 * Drives SilentDownloader over a small catalogue that a loopback server delivers. One TryDownload
 * starts at most one package, and the index of the last one taken is kept in "download_index.txt",
 * so the tests write that file to choose a place and read it to check one. The downloader is used
 * through static members, and the fixture's callbacks record starts, finished packages and
 * finished passes. The last two tests leave it aside and check how CreatePreloadFile walks a group
 * tree.
 */
#include <gmock/gmock.h>

#include "base/crypto.h"
#include "base/files.h"
#include "engine/device/application.h"
#include "kit/http_test_server.h"
#include "kit/launcher_test.h"
#include "packages/manager/package_manager.h"
#include "packages/silent/silent_downloader.h"
#include "packages/types.h"
#include "resources/resource_manager.h"

namespace ostrel::packages {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::ThrowsMessage;
using State = SilentDownloader::SilentDownloadState;

Ref<PackageInfo> Package(std::string path, int priority, std::string_view bytes) {
  auto package = New<SingleABPackageInfo>();
  package->Path = std::move(path);
  package->Priority = priority;
  package->Size = static_cast<int32_t>(bytes.size());
  // Size and checksum come from the bytes that the server delivers; the field holds the checksum
  // with its bytes reversed.
  const uint32_t crc = Crc32(bytes);
  package->Crc = __builtin_bswap32(crc);
  return package;
}

/// Five packages under "root_group" in two children, served on loopback; their priorities put
/// them in the order p0 ... p4.
class SilentTest : public kit::LauncherTest {
 protected:
  SilentTest() { RegisterTypes(); }

  void SetUp() override {
    LauncherTest::SetUp();
    resources::ResourceManager::IS_BUNDLE = true;
    Launch(R"({"type": "RemotePackageConfigration", "name": "remote", "Enable": true})");
    auto config = New<RemoteResConfig>();
    const auto root = config->AddGroup("root_group");
    const auto first = root->AddGroup("a"), second = root->AddGroup("b");
    // A walk in group order would start with p3, so p0 ... p4 shows that the list is sorted. The
    // bodies carry both numbers: i = 0 gives p3 with "bytes of 03", i = 3 gives p0 with "bytes of
    // 30".
    const int priorities[] = {3, 1, 4, 0, 2};
    for (int i = 0; i < 5; ++i) {
      const std::string body = "bytes of " + std::to_string(i);
      const int order = priorities[i];
      const auto package = config->AddRemotePackage(
          Package(fmt::format("p{}.ab", order), order, body + std::to_string(order)));
      server.Serve(fmt::format("/cdn/abs/p{}.ab", order), body + std::to_string(order));
      (i < 3 ? first : second)->AbList.push_back(package);
    }
    root->AddGroup("deeper")->AbList.clear();
    manager = PackageManager::Instance();
    manager->CacheDir = dataFolder.Path("cache");
    manager->SetRemoteURLRoot(server.Url("/cdn"));
    manager->Version = "1";
    manager->InitFromConfig(RemoteResConfig::From(config->ToBytes()), nullptr);
    SilentDownloader::OnTempStartAction = [this](int64_t, const std::string& path) {
      started.push_back(path);
    };
    SilentDownloader::OnTempCompletedAction = [this] { ++completed; };
    SilentDownloader::OnCompletedAction = [this] { ++passes; };
  }

  std::string ResumeFile() {
    return files::ReadText(
        path::Combine(engine::Application::GetPersistentDataPath(), "download_index.txt"));
  }
  void WriteResumeFile(std::string_view text) {
    files::Write(path::Combine(engine::Application::GetPersistentDataPath(), "download_index.txt"),
                 text);
  }
  /// One TryDownload, then frames until it has settled.
  void Take() {
    SilentDownloader::TryDownload();
    // Any state but Loading ends the wait, a failure as well as a success. A timeout fails the
    // test but returns only from Take, not from its caller.
    ASSERT_TRUE(StepUntil([] { return SilentDownloader::GetState() != State::Loading; }));
  }

  kit::HttpTestServer server;
  Weak<PackageManager> manager;
  std::vector<std::string> started;
  int completed = 0;
  int passes = 0;
};

TEST_F(SilentTest, TakesThePackagesLowestPriorityFirstAndRemembersWhereItIs) {
  std::vector<float> progress;
  SilentDownloader::OnTotalProgressChangedAction = [&](float value) { progress.push_back(value); };
  for (int i = 0; i < 5; ++i) {
    Take();
    EXPECT_EQ(ResumeFile(), std::to_string(i));
  }
  EXPECT_THAT(started, ElementsAre("p0.ab", "p1.ab", "p2.ab", "p3.ab", "p4.ab"));
  // The index counts against the last index, 4, and not against the five packages: 1 / 4 = 0.25.
  EXPECT_THAT(progress, ElementsAre(0.f, 0.25f, 0.5f, 0.75f, 1.f));
  EXPECT_EQ(completed, 5);
  EXPECT_EQ(passes, 1);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(manager->IsABDownloaed(fmt::format("p{}.ab", i)));

  SilentDownloader::TryDownload();  // the end of the pass, and every call after it
  SilentDownloader::TryDownload();
  // The fifth take has already ended the pass once, and the two further calls report an end each:
  // 1 + 2 = 3.
  EXPECT_EQ(passes, 3);
  EXPECT_TRUE(SilentDownloader::GetAbList().empty());
}

TEST_F(SilentTest, GoesOnFromTheResumeFile) {
  // 2 names the last package taken, so p3 is next; the line break does no harm.
  WriteResumeFile("2\n");
  Take();
  EXPECT_THAT(started, ElementsAre("p3.ab"));
}

TEST_F(SilentTest, AFinishedPassStartsOverAndPassesCachedPackagesQuietly) {
  // 4 is the last index of five, so that pass is over. The first take then starts no download,
  // since p0 is flagged as present, and leaves -1 in the file; the download of p1 comes with the
  // second take.
  WriteResumeFile("4");
  manager->OnDownloadSuccess(manager->GetPackageByPath("p0.ab"));
  Take();
  EXPECT_EQ(ResumeFile(), "-1");
  EXPECT_EQ(SilentDownloader::GetState(), State::Complete);
  EXPECT_TRUE(started.empty());
  EXPECT_EQ(completed, 0);
  Take();
  EXPECT_THAT(started, ElementsAre("p1.ab"));
}

TEST_F(SilentTest, AnIndexBelowTheListCountsAsNone) {
  WriteResumeFile("-7");
  Take();
  EXPECT_THAT(started, ElementsAre("p0.ab"));
}

TEST_F(SilentTest, StopWhileLoadingTakesThePackageAgainAfterStart) {
  const kit::Gate gate = server.NewGate();
  server.Inject("/cdn/abs/p0.ab", {.stall = gate});
  SilentDownloader::TryDownload();
  // The request has to be at the server before Stop is called, or the test would not stop a
  // running download.
  ASSERT_TRUE(StepUntil([&] { return gate.Arrivals() == 1; }));
  SilentDownloader::TryDownload();  // loading: nothing
  SilentDownloader::Stop();
  EXPECT_EQ(SilentDownloader::GetState(), State::None);
  SilentDownloader::TryDownload();  // stopped: nothing
  gate.Open();
  SilentDownloader::Start();
  Take();
  // The calls while loading and while stopped added nothing; the two entries are the interrupted
  // start and the one after Start.
  EXPECT_THAT(started, ElementsAre("p0.ab", "p0.ab"));
  EXPECT_EQ(ResumeFile(), "0");
}

TEST_F(SilentTest, MoveToEndPutsAFailingPackageBehindTheOthers) {
  server.Reply("/cdn/abs/p0.ab", {.status = 404});
  std::vector<int32_t> errors;
  SilentDownloader::OnErrorAction = [&](int32_t code, const std::string&, const std::string&,
                                        const std::string&) { errors.push_back(code); };
  SilentDownloader::TryDownload();
  ASSERT_TRUE(StepUntil([&] { return !errors.empty(); }));
  // Has to wait for the error above, since it is the failed p0 that moves.
  SilentDownloader::MoveToEnd();
  EXPECT_EQ(SilentDownloader::GetAbList().back()->Path, "p0.ab");
  Take();
  EXPECT_THAT(started, ElementsAre("p0.ab", "p1.ab"));
  TakeErrors();
  TakeConsole(Console::Level::Warning);
}

TEST_F(SilentTest, AListOfOneIsWholeOnceItsPackageIs) {
  auto config = New<RemoteResConfig>();
  config->AddGroup("root_group")->AddGroup("only")->AbList = {
      // "bytes of 30" is the body that SetUp serves for p0, so size and checksum fit.
      config->AddRemotePackage(Package("p0.ab", 0, "bytes of 30"))};
  manager->InitFromConfig(RemoteResConfig::From(config->ToBytes()), nullptr);
  std::vector<float> progress;
  SilentDownloader::OnTotalProgressChangedAction = [&](float value) { progress.push_back(value); };
  Take();
  EXPECT_THAT(started, ElementsAre("p0.ab"));
  // The last index is 0 here, and 0 / 0 would be no usable progress, so a full 1 is expected.
  EXPECT_THAT(progress, ElementsAre(1.f));
  EXPECT_EQ(passes, 1);
}

TEST_F(SilentTest, LuaDrivesItToTheEndOfThePass) {
  // A call while paused starts nothing, so the count stays at 1. The loop may call TryDownload at
  // every turn because a call during a load does nothing.
  RunLua(R"(
    local Silent = Host.SilentDownloader
    local started, finished = {}, 0
    Silent.OnTempStartAction = function(length, path) started[#started + 1] = path end
    Silent.OnCompletedAction = function() finished = finished + 1 end
    Silent.TryDownload()
    waitUntil(function() return Silent.state ~= Silent.SilentDownloadState.Loading end)
    Silent.Pause()
    Silent.TryDownload()
    assertEqual(#started, 1)
    Silent.Resume()
    while finished == 0 do
      Silent.TryDownload()
      wait(1)
    end
    assertEqual(#started, 5)
    assertEqual(started[1], "p0.ab")
    assertEqual(started[5], "p4.ab")
  )");
}

TEST_F(SilentTest, WritesAPreloadList) {
  auto config = New<RemoteResConfig>();
  const auto group = config->AddGroup("g");
  group->AbList = {config->AddRemotePackage(Package("two", 2, "")),
                   config->AddRemotePackage(Package("one", 1, ""))};
  group->AddGroup("child")->AbList = {config->AddRemotePackage(Package("zero", 0, ""))};
  const std::string out = dataFolder.Path("list.json");
  // The packages of the group and of its child are sorted together, so the child's "zero" comes
  // first.
  EXPECT_TRUE(CreatePreloadFile::Create("g", config, out, "res"));
  EXPECT_EQ(files::ReadBytes(out), R"({"list":["res/zero","res/one","res/two"]})");
  // An unknown group is no failure and gives an empty list, while a path that cannot be written
  // gives false.
  EXPECT_TRUE(CreatePreloadFile::Create("none", config, out, "res"));
  EXPECT_EQ(files::ReadBytes(out), R"({"list":[]})");
  EXPECT_FALSE(CreatePreloadFile::Create("g", config, dataFolder.Path("no/such/folder/x"), "r"));
  TakeErrors();
}

TEST_F(SilentTest, APreloadListOfAGroupTreeThatAScriptTangledIsRefused) {
  auto config = New<RemoteResConfig>();
  const auto looped = config->AddGroup("looped");
  looped->Children = {looped};
  // Each level holds the next twice, so that a walk as a tree would never end.
  const auto doubled = config->AddGroup("doubled");
  // The names grow from 7 to 40 characters, which makes 33 levels; a walk as a tree would meet the
  // last group 2^33 times.
  for (auto level = doubled; level->Name.size() < 40;) {
    const auto next = level->AddGroup(level->Name + "+");
    level->Children = {next, next};
    level = next;
  }
  const std::string out = dataFolder.Path("list.json");
  for (const auto& [group, message] :
       {std::pair{"looped", "contains itself"}, {"doubled", "in the tree more than once"}}) {
    // A tangled tree throws instead of returning false, and no file may be left behind.
    EXPECT_THAT([&] { CreatePreloadFile::Create(group, config, out, "res"); },
                ThrowsMessage<Error>(HasSubstr(message)))
        << group;
  }
  EXPECT_FALSE(files::Exists(out));
  // Cuts the loop, so that the group no longer holds itself.
  looped->Children.clear();
}

}  // namespace
}  // namespace ostrel::packages
