/*
 * Builds a few text bundles, serves them from a loopback HTTP server and drives the package
 * installer against them, both from Lua and from C++. The fixture's constructor prepares the
 * content and the server but launches nothing, so a test can still change replies or catalogue
 * before it launches. The installer reports through static callbacks: a test sets them, calls
 * StartInstall and steps frames until one fires. The results are then read from three places: the
 * callbacks that ran, the requests the server counted and the files in the cache folder.
 */
#include <gmock/gmock.h>

#include "base/files.h"
#include "base/stream.h"
#include "base/zip.h"
#include "kit/http_test_server.h"
#include "kit/launcher_test.h"
#include "pack/bundle_build.h"
#include "pack/content_build.h"
#include "packages/installer/remote_package_installer.h"
#include "packages/manager/package_manager.h"
#include "packages/types.h"
#include "resources/bundles/ab_manager.h"
#include "resources/resource_manager.h"

namespace ostrel::packages {
namespace {

using resources::AbManager;
using resources::ResourceManager;
using ::testing::ElementsAre;

// Goes both to the bundle builder and to AbManager::ASSETBUNDLE_OFFSET, which must agree. Being
// non-zero, it lets the tests notice a side that ignores it.
constexpr uint64_t kOffset = 7;

/// A game whose bundles are only on a content server on loopback: text bundles packed into one zip
/// package, the rest one package each, and a group "launch_preload" of the text.
class InstallTest : public kit::LauncherTest {
 protected:
  InstallTest() {
    RegisterTypes();
    // Three files give three bundles, because "Text/Sub" is passed to BuildBundles below and so is
    // built apart from the rest of "Text". That is why the text pack counts 2 bundles later on.
    const std::pair<std::string, std::string> assets[] = {
        {"Text/A.txt", "remote a"},
        {"Text/Sub/B.txt", "remote b"},
        {"Other/C.txt", "remote c"},
    };
    for (const auto& [path, bytes] : assets) dataFolder.Write("in/" + path, bytes);
    pack::BuildBundles({dataFolder.Path("in"), dataFolder.Path("built"), {"Text/Sub"}, kOffset});
    // The prefix "text" gathers both text bundles into packs/text.bytes. The group uses the same
    // prefix, yet lists one package, since both bundles live in that one pack.
    config = pack::BuildContent({.bundles = dataFolder.Path("built"),
                                 .output = dataFolder.Path("content"),
                                 .version = "1.0.0",
                                 .manifestName = std::string(pack::kManifestBundle),
                                 .packs = {{"packs/text.bytes", "text"}},
                                 .groups = {{"launch_preload", "text"}}});
    server.ServeFolder("/cdn", dataFolder.Path("content"));
    // These are static settings, not members of the fixture, so they have to be in place before a
    // test launches and starts to load bundles.
    ResourceManager::IS_BUNDLE = true;
    AbManager::MANIFEST_NAME = pack::kManifestBundle;
    AbManager::ASSETBUNDLE_OFFSET = kOffset;
  }

  // `extra` is pasted straight after the last field of the record, so text given here must begin
  // with a comma. The doubled braces are fmt's escapes for the single braces of the JSON.
  void LaunchWithRecord(std::string_view extra = "") {
    Launch(fmt::format(R"({{"type": "RemotePackageConfigration", "name": "remote",
        "Enable": true, "SaveToDisk": true, "UseRemoteConfig": true, "UseRemoteManifest": true,
        "_RemoteUrl": "{}", "_RemoteVersion": "1.0.0"{}}})",
                       server.Url("/cdn"), extra));
    // Set after the launch and before any StartInstall, so that downloads land inside the test's
    // own data folder, where the checks look for them.
    PackageManager::Instance()->CacheDir = dataFolder.Path("cache");
  }

  kit::HttpTestServer server;
  // The catalogue as objects in memory. The server answers from the files written by BuildContent,
  // so a change made here reaches the installer only if the test also serves config->ToBytes().
  Ref<RemoteResConfig> config;
};

// Checks the built content alone, without a launch. The order found here, with the pack at index
// 1, is relied on by the test of the incomplete pack.
TEST_F(InstallTest, TheContentFolderHoldsTheCatalogueManifestAndPackages) {
  const auto& list = *config->GetPackageList();
  std::vector<std::string> paths;
  for (const auto& package : list) paths.push_back(package->Path);
  EXPECT_THAT(paths, ElementsAre("other.stagehost3d", "packs/text.bytes"));
  EXPECT_TRUE(list[1]->Packed());
  EXPECT_EQ(list[1]->AbCount(), 2);
  EXPECT_EQ(config->GetGroup("launch_preload")->AbList.size(), 1u);
  // Size and checksum are those of the file as it is served, so for a pack they cover the zip and
  // not the bundles inside it.
  for (const auto& package : list) {
    const std::string file = dataFolder.Path("content/abs/" + package->Path);
    File stream(file, File::Mode::Read);
    EXPECT_EQ(PackageUtils::StreamCrc(stream), package->Crc);
    EXPECT_EQ(package->Size, files::Size(file));
  }
  EXPECT_TRUE(files::Exists(dataFolder.Path("content/1.0.0/ABConfig.bytes")));
  EXPECT_TRUE(
      files::Exists(dataFolder.Path("content/1.0.0/") + std::string(pack::kManifestBundle)));
}

// Runs the whole path from a script: install, load three assets by path, then install again. The
// loads answer through callbacks, so the script waits until all three texts are there. The second
// StartInstall is not waited for: `again` is checked on the next line, so an installer that is
// already installed must complete within the call, even when given a group name that does not
// exist.
TEST_F(InstallTest, LuaInstallsAndLoadsBundlesThatAreOnlyOnTheServer) {
  LaunchWithRecord();
  RunLua(R"(
    local Installer = Host.RemotePackageInstaller
    local done, started = false, false
    Installer.OnStartInstallRemotePackage = function() started = true end
    Installer.OnComplete = function() done = true end
    Installer.StartInstall()
    waitUntil(function() return done end)
    assertEqual(started, true)
    assertEqual(Installer.isInstall, true)

    local texts = {}
    local resources = Host.ResourceManager.Instance
    for _, path in ipairs({"Text/A", "Text/Sub/B", "Other/C"}) do
      resources:LoadObject(path, function(asset) texts[path] = asset and asset.text or "none" end, false)
    end
    waitUntil(function() return texts["Other/C"] and texts["Text/A"] and texts["Text/Sub/B"] end)
    assertEqual(texts["Text/A"], "remote a")
    assertEqual(texts["Text/Sub/B"], "remote b")
    assertEqual(texts["Other/C"], "remote c")

    local manager = Host.PackageManager.Instance
    assertEqual(manager:IsABDownloaed("other.stagehost3d"), true)
    assertEqual(manager.config:GetGroup("launch_preload").AbList[1].Path, "packs/text.bytes")

    local again = false
    Installer.OnComplete = function() again = true end
    Installer.StartInstall("ignored")
    assertEqual(again, true)
  )");
  // Two text bundles were loaded and the install was started twice, but the pack that holds both
  // is fetched once.
  EXPECT_EQ(server.Requests("/cdn/abs/packs/text.bytes").size(), 1u);
  EXPECT_TRUE(files::Exists(dataFolder.Path("cache/text.stagehost3d")));
  // No bytes of the pack are left once its bundles are unpacked beside it, so the same content is
  // not kept twice.
  EXPECT_EQ(files::Size(dataFolder.Path("cache/packs/text.bytes")), 0);
  EXPECT_EQ(files::ReadBytes(dataFolder.Path("cache/version.txt")), "1.0.0");
}

// A pack that holds only some of the bundles listed for it fails as a broken one does, and what it
// holds is not installed.
TEST_F(InstallTest, APackThatLacksAListedBundleIsBroken) {
  const Ref<PackageInfo> pack = config->GetPackageList()->at(1);
  // One real bundle from the build folder goes into the zip, so what it holds is sound and only
  // the second listed bundle is absent.
  const std::string held = pack->GetAbPathByIndex(0);
  ZipWriter zip;
  zip.AddFile(held, dataFolder.Path("built/" + held));
  const std::string bytes = zip.Finish();
  MemoryStream stream(bytes);
  // Size and checksum are worked out again for the short zip. With the old values the download
  // would fail on those checks, and the missing bundle would never be what is tested.
  pack->Size = static_cast<int32_t>(bytes.size());
  pack->Crc = PackageUtils::StreamCrc(stream);
  server.Serve("/cdn/abs/" + pack->Path, bytes);
  // The changed catalogue has to be served along with the pack, because the copy in the content
  // folder still carries the old size and checksum.
  server.Serve("/cdn/1.0.0/ABConfig.bytes", config->ToBytes());
  LaunchWithRecord();
  // Hands the bundle's name to the script, which asks for it below as the global `held`.
  Lua()->Globals()->Set("held", held);
  RunLua(R"(
    local Installer = Host.RemotePackageInstaller
    local code, succeeded
    Installer.OnDownloadPreloadResPrepared = function() Installer.SurePreDownload() end
    Installer.OnPreloadResDownloadError = function(c) code = c end
    Installer.OnPreloadResDownloadSuccess = function() succeeded = true end
    Installer.StartInstall("launch_preload")
    waitUntil(function() return code or succeeded end)
    assertEqual(code, 81)
    assertEqual(Host.PackageManager.Instance:IsABDownloaed(held), false)
  )");
  // One first try and three repeats, in line with the RetryTimes of 3 that the manager's own test
  // reads.
  EXPECT_EQ(server.Requests("/cdn/abs/" + pack->Path).size(), 4u);
  // The bundle in the zip was intact, but the pack counts as a whole: nothing from it may stay in
  // the cache.
  EXPECT_FALSE(files::Exists(dataFolder.Path("cache/" + held)));
  TakeErrors();
}

TEST_F(InstallTest, ACatalogueFailureOffersARetryThatGoesOn) {
  // Overrides the folder's answer for this one path, so the rest of the content stays reachable.
  server.Reply("/cdn/1.0.0/ABConfig.bytes", {.status = 500});
  LaunchWithRecord();
  int failures = 0;
  RemotePackageInstaller::Retry retry;
  bool done = false;
  RemotePackageInstaller::OnPackageManagerConfigNetError = [&](const auto& again) {
    ++failures;
    // Only keeps the retry for later. The test calls it from outside the callback, after the
    // server has been put right.
    retry = again;
  };
  RemotePackageInstaller::OnComplete = [&] { done = true; };
  RemotePackageInstaller::StartInstall();
  // ASSERT and not EXPECT, because without the callback `retry` would still be empty when it is
  // called below.
  ASSERT_TRUE(StepUntil([&] { return failures == 1; }));
  ExpectError("远程资源管理器初始化配置错误");
  // Serving the folder again replaces the 500 reply, so the same address now answers with the
  // catalogue.
  server.ServeFolder("/cdn", dataFolder.Path("content"));
  retry();
  ASSERT_TRUE(StepUntil([&] { return done; }));
  TakeErrors();
}

TEST_F(InstallTest, AMissingPackedCatalogueIsNamedInTheLog) {
  Launch(R"({"type": "RemotePackageConfigration", "name": "remote", "Enable": true,
      "UseRemoteConfig": false, "_RemoteUrl": "http://127.0.0.1:1/cdn", "_RemoteVersion": "1.0.0"})");
  // Nothing writes this file, so reading the local catalogue must fail. UseRemoteConfig is false
  // in the record, which makes the installer read localConfigPath instead of asking the address.
  const std::string missing = dataFolder.Path("packed/ABConfig.bytes");
  RemotePackageInstaller::localConfigPath = missing;
  int failures = 0;
  RemotePackageInstaller::OnPackageManagerConfigNetError = [&](const auto&) { ++failures; };
  RemotePackageInstaller::StartInstall();
  ASSERT_TRUE(StepUntil([&] { return failures == 1; }));
  // The expected text stops after the colon, which leaves open the reason that follows the path.
  ExpectError("InitFromLocalConfig Error\n" + missing + ": ");
  TakeErrors();
}

// A retry handed out before Uninstall may still be held by a caller, so calling it afterwards must
// neither send a request nor complete.
TEST_F(InstallTest, AfterUninstallARetryDoesNothing) {
  server.Reply("/cdn/1.0.0/ABConfig.bytes", {.status = 500});
  LaunchWithRecord();
  RemotePackageInstaller::Retry retry;
  bool done = false;
  RemotePackageInstaller::OnPackageManagerConfigNetError = [&](const auto& again) {
    retry = again;
  };
  RemotePackageInstaller::OnComplete = [&] { done = true; };
  RemotePackageInstaller::StartInstall();
  ASSERT_TRUE(StepUntil([&] { return static_cast<bool>(retry); }));
  RemotePackageInstaller::Uninstall();
  // Uninstall also takes back the load hook that the installer had set on AbManager.
  EXPECT_FALSE(AbManager::LoadImpl);
  // The server is made to work again on purpose: a retry that still ran would now get through, and
  // would show up in `done` or in the request count.
  server.ServeFolder("/cdn", dataFolder.Path("content"));
  const size_t asked = server.Requests().size();
  retry();
  // No event marks that nothing happened, so a fixed number of frames gives a late request or
  // completion the chance to appear.
  Step(20);
  EXPECT_FALSE(done);
  EXPECT_EQ(server.Requests().size(), asked);
  TakeErrors();
}

TEST_F(InstallTest, AHostileCatalogueWritesNothingOutsideTheCache) {
  // A catalogue whose single package has a path that climbs out of its folder. It is refused as a
  // whole: the error callback fires and the manager is left without a config.
  auto hostile = New<RemoteResConfig>();
  auto package = New<SingleABPackageInfo>();
  package->Path = "../../escaped.ab";
  hostile->AddRemotePackage(package);
  server.Serve("/cdn/1.0.0/ABConfig.bytes", hostile->ToBytes());
  LaunchWithRecord();
  int failures = 0;
  RemotePackageInstaller::OnPackageManagerConfigNetError = [&](const auto&) { ++failures; };
  RemotePackageInstaller::StartInstall();
  ASSERT_TRUE(StepUntil([&] { return failures == 1; }));
  EXPECT_FALSE(PackageManager::Instance()->GetConfig());
  EXPECT_FALSE(files::Exists(dataFolder.Path("escaped.ab")));
  // Every entry at the top of the data folder must be one the fixture made or the cache itself.
  // The check is per entry, so it does not demand that the cache folder exists.
  for (const std::string& file : files::List(dataFolder.Path(), files::Depth::TopOnly)) {
    EXPECT_THAT(file, testing::AnyOf(testing::EndsWith("/in"), testing::EndsWith("/built"),
                                     testing::EndsWith("/content"), testing::EndsWith("/cache")));
  }
  TakeErrors();
}

TEST_F(InstallTest, ThePreloadGroupIsOfferedAndDownloaded) {
  LaunchWithRecord();
  std::vector<std::string> events;
  RemotePackageInstaller::OnDownloadPreloadResPrepared = [&] { events.push_back("prepared"); };
  RemotePackageInstaller::OnStartDownloadPreloadRes = [&] { events.push_back("start"); };
  RemotePackageInstaller::OnPreloadResDownloadSuccess = [&] { events.push_back("success"); };
  RemotePackageInstaller::OnComplete = [&] { events.push_back("complete"); };
  RemotePackageInstaller::StartInstall("launch_preload");
  ASSERT_TRUE(StepUntil([&] { return !events.empty(); }));
  // Starts at -1 so that the 0 expected below shows that the call wrote it.
  int64_t downloaded = -1;
  EXPECT_EQ(RemotePackageInstaller::GetPreDownloadSize(downloaded),
            config->GetGroup("launch_preload")->AbList[0]->Size);
  EXPECT_EQ(downloaded, 0);
  // The download waits for this confirmation. Until then only "prepared" has been reported, which
  // is the moment to show the player the size.
  RemotePackageInstaller::SurePreDownload();
  ASSERT_TRUE(StepUntil([&] { return events.size() == 4; }));
  EXPECT_THAT(events, ElementsAre("prepared", "start", "success", "complete"));
  // Asked by the name of a bundle, although the group lists only the pack that contains it.
  EXPECT_TRUE(PackageManager::Instance()->IsABDownloaed("text.stagehost3d"));
}

TEST_F(InstallTest, WithoutARecordItOnlyCompletes) {
  Launch();
  bool done = false;
  RemotePackageInstaller::OnComplete = [&] { done = true; };
  RemotePackageInstaller::StartInstall();
  // Checked without stepping a frame: with no record to install from, OnComplete runs inside
  // StartInstall, and IsInstall stays false.
  EXPECT_TRUE(done);
  EXPECT_FALSE(RemotePackageInstaller::IsInstall());
  // The unit changes at powers of 1024: 1023 is still bytes, 1536 / 1024 gives 1.50K and 1048576
  // is exactly 1.00M.
  EXPECT_EQ(ShowDownloadSpeed::CountSize(1023), "1023.00Byte/s");
  EXPECT_EQ(ShowDownloadSpeed::CountSize(1536), "1.50K/s");
  EXPECT_EQ(ShowDownloadSpeed::CountSize(1048576), "1.00M/s");
  // The LL is needed because 3 << 30 does not fit a 32-bit int.
  EXPECT_EQ(ShowDownloadSpeed::CountSize(3LL << 30), "3.00G/s");
}

}  // namespace
}  // namespace ostrel::packages
