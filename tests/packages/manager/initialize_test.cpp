/*
 * Covers how the manager gets its catalogue, over HTTP, from the cached copy or from an object,
 * and what it builds from it. The fixture sets cache folder, root address and version, and these
 * decide both the address asked and the name of the cached copy. Init starts the fetch and steps
 * frames until it answers, so that a test reads as one call. The last tests do the same from Lua,
 * where the optional arguments have to arrive in the right places.
 */
#include <gmock/gmock.h>

#include "base/clock.h"
#include "base/files.h"
#include "engine/assets/asset_bundle.h"
#include "engine/device/web_request.h"
#include "kit/engine_test.h"
#include "kit/http_test_server.h"
#include "packages/download/download_manager.h"
#include "packages/groups/package_group.h"
#include "packages/manager/package_manager.h"
#include "packages/queues/download_policy.h"
#include "packages/queues/download_queue_manager.h"

namespace ostrel::packages {
namespace {

using ::testing::HasSubstr;

// Ids follow the order of adding: a.ab is 0 and b.ab is 1. The group "root" holds the first and
// its child the second, so a path with two parts can be looked up. Each call builds a new object,
// and the tests compare its bytes.
Ref<RemoteResConfig> Catalogue() {
  auto config = New<RemoteResConfig>();
  for (const char* path : {"a.ab", "b.ab"}) {
    auto package = New<SingleABPackageInfo>();
    package->Path = path;
    config->AddRemotePackage(package);
  }
  const auto root = config->AddGroup("root");
  root->AbList = {config->GetRemotePackage(0)};
  root->AddGroup("child")->AbList = {config->GetRemotePackage(1)};
  return config;
}

class InitializeTest : public kit::EngineTest {
 protected:
  kit::HttpTestServer server;
  Weak<PackageManager> manager;

  void SetUp() override {
    EngineTest::SetUp();
    manager = PackageManager::Instance();
    manager->CacheDir = dataFolder.Path("cache");
    manager->SetRemoteURLRoot(server.Url("/cdn"));
    manager->Version = "1.2.0";
  }

  // An empty `cache` leaves the choice to the manager's default. The callback writes to a local
  // variable, so the wait must end before this returns. If no answer comes in time the result is
  // empty, which equals neither true nor false.
  std::optional<bool> Init(std::optional<bool> cache = std::nullopt) {
    std::optional<bool> result;
    manager->InitFromHttpConfig([&](bool ok) { result = ok; }, nullptr, cache);
    EXPECT_TRUE(StepUntil([&] { return result.has_value(); }));
    return result;
  }
};

TEST_F(InitializeTest, FetchesCachesAndBuildsTheGroups) {
  server.Serve("/cdn/1.2.0/ABConfig.bytes", Catalogue()->ToBytes());
  EXPECT_EQ(Init(), true);
  EXPECT_EQ(files::ReadBytes(dataFolder.Path("cache/ABConfig1_2_0.bytes")), Catalogue()->ToBytes());
  EXPECT_EQ(files::ReadBytes(dataFolder.Path("cache/version.txt")), "1.2.0");
  ASSERT_TRUE(manager->GetConfig());
  EXPECT_TRUE(manager->GetQueueManager());
  EXPECT_TRUE(manager->GetGroup("root"));
  EXPECT_TRUE(manager->GetGroup("root")->SortPriority);
  EXPECT_EQ(manager->GetGroupByPath("root/child"), manager->GetGroup("root")->GetGroup("child"));
  // A group path needs at least two parts, no slash at either end, and names that exist at each
  // level.
  for (const char* bad : {"", "root", "/root/child", "root/", "none/child", "root/none"}) {
    EXPECT_FALSE(manager->GetGroupByPath(bad)) << bad;
  }
  EXPECT_EQ(manager->GetPackageByPath("b.ab")->GetId(), 1);
  EXPECT_THAT(manager->GetDebugInfo(), testing::Not(testing::IsEmpty()));

  // The cached copy serves the next launch.
  server.Reply("/cdn/1.2.0/ABConfig.bytes", {.status = 500});
  manager->StopAll();
  EXPECT_EQ(Init(), true);
  TakeErrors();
}

TEST_F(InitializeTest, ACachedCopyThatDoesNotParseIsFetchedAgain) {
  // A single byte that is no catalogue. The manager has to drop it, ask the server once and write
  // the good copy over it.
  dataFolder.Write("cache/ABConfig1_2_0.bytes", "\x05");
  server.Serve("/cdn/1.2.0/ABConfig.bytes", Catalogue()->ToBytes());
  EXPECT_EQ(Init(), true);
  EXPECT_EQ(server.Requests("/cdn/1.2.0/ABConfig.bytes").size(), 1u);
  EXPECT_EQ(files::ReadBytes(dataFolder.Path("cache/ABConfig1_2_0.bytes")), Catalogue()->ToBytes());
  TakeErrors();
  TakeConsole(Console::Level::Warning);
}

TEST_F(InitializeTest, AFailedOrBadFetchAnswersFalse) {
  server.Reply("/cdn/1.2.0/ABConfig.bytes", {.status = 404});
  EXPECT_EQ(Init(), false);
  // The line names the address that answered, and how.
  ExpectError("访问远程配置失败:ABConfig.bytes\n" + server.Url("/cdn/1.2.0/ABConfig.bytes") +
              ": HTTP/1.1 404");
  EXPECT_FALSE(manager->GetConfig());

  // This time the server answers properly and the content is at fault. It ends in the same error
  // line as a failed request and leaves the caller with false.
  server.Serve("/cdn/1.2.0/ABConfig.bytes", "not a catalogue");
  EXPECT_EQ(Init(false), false);
  ExpectError("访问远程配置失败:ABConfig.bytes");
  TakeErrors();
}

// 1500 bytes a second pass a floor of 1000. A catalogue and a manifest of 100 kB that announce no
// length end at their deadline all the same; those that announce 1200 bytes have the 1.4 s that
// these take at the floor, longer than the deadline, and come whole.
TEST_F(InitializeTest, ACatalogueOrManifestJustOverTheFloorEndsAtTheDeadlineUnlessItIsSized) {
  for (const std::string path : {"/cdn/1.2.0/ABConfig.bytes", "/cdn/1.2.0/manifest"}) {
    // At 30 bytes every 0.02 s, 100,000 bytes would take about 67 s, so a result within 3 s shows
    // that the deadline ended it.
    server.Serve(path, std::string(100'000, 'x'));
    server.Inject(path, {.omitLength = true, .trickle = 0.02, .trickleBytes = 30},
                  kit::HttpTestServer::kAlways);
  }
  server.Serve("/cdn/1.2.0/sized", std::string(1200, 's'));
  // Allowed for two requests, since "sized" is asked for twice below: once as a bundle and once as
  // plain bytes. At 1500 bytes a second, its 1200 bytes take 0.8 s, which is past the deadline of
  // 0.5 s.
  server.Inject("/cdn/1.2.0/sized", {.trickle = 0.02, .trickleBytes = 30}, 2);
  engine::WebRequest::defaultBounds.Set({.response = 5, .stall = 5, .floor = 1000, .span = 0.2});
  PackageManager::ConfigDeadline = 0.5;
  double start = MonotonicSeconds();
  EXPECT_EQ(Init(), false);
  EXPECT_LT(MonotonicSeconds() - start, 3);
  ExpectError("timed out");
  TakeErrors();

  for (const char* name : {"manifest", "sized"}) {
    std::optional<std::string> failed;
    start = MonotonicSeconds();
    manager->RequestVersionConfigAb(
        name, [&](const Ref<engine::AssetBundle>&) {},
        [&](const std::string& error) { failed = error; }, false);
    ASSERT_TRUE(StepUntil([&] { return failed.has_value(); }));
    EXPECT_LT(MonotonicSeconds() - start, 3);
    // Compared through a string_view, as == on two char pointers would compare addresses. "not a
    // bundle" means that the sized body came whole and was then refused for its content, while the
    // other was cut off.
    EXPECT_THAT(*failed,
                HasSubstr(name == std::string_view("sized") ? "not a bundle" : "timed out"));
    TakeErrors();
  }
  // Bytes and error go to the same variable, so a failure shows its message in the comparison
  // below.
  std::optional<std::string> sized;
  manager->RequestVersionConfig(
      "sized", [&](const std::string& bytes) { sized = bytes; },
      [&](const std::string& error) { sized = error; }, false);
  ASSERT_TRUE(StepUntil([&] { return sized.has_value(); }));
  EXPECT_EQ(*sized, std::string(1200, 's'));
}

TEST_F(InitializeTest, AVersionChangeCleansUpBeforeInitialising) {
  // The version on disk differs from the manager's 1.2.0, which starts the clean-up. No old
  // catalogue lies beside it, so stale.ab belongs to nothing known and goes.
  dataFolder.Write("cache/version.txt", "1.1.0");
  dataFolder.Write("cache/stale.ab", "x");
  server.Serve("/cdn/1.2.0/ABConfig.bytes", Catalogue()->ToBytes());
  int changed = 0;
  manager->OnVersionChanged = [&] { ++changed; };
  EXPECT_EQ(Init(), true);
  EXPECT_EQ(changed, 1);
  EXPECT_FALSE(files::Exists(dataFolder.Path("cache/stale.ab")));
  EXPECT_EQ(files::ReadBytes(dataFolder.Path("cache/version.txt")), "1.2.0");
  // The answer comes after both steps: the clean-up is over and the groups are built from the new
  // catalogue.
  EXPECT_TRUE(manager->GetGroup("root"));
}

TEST_F(InitializeTest, TheManifestMustBeABundle) {
  server.Serve("/cdn/1.2.0/manifest", "plain bytes");
  std::optional<std::string> failed;
  bool succeeded = false;
  manager->RequestVersionConfigAb(
      "manifest", [&](const Ref<engine::AssetBundle>&) { succeeded = true; },
      [&](const std::string& error) { failed = error; }, false);
  // Waits for either outcome, so a wrong success is reported at once and not as a timeout.
  ASSERT_TRUE(StepUntil([&] { return failed || succeeded; }));
  EXPECT_FALSE(succeeded);
  TakeErrors();
}

TEST_F(InitializeTest, ClearCacheStopsAndEmptiesTheFolder) {
  manager->InitFromConfig(Catalogue(), nullptr);
  EXPECT_TRUE(manager->GetGroup("root"));
  // Marks the package as downloaded without a transfer, so that ClearCache has both a record and a
  // folder to remove.
  manager->OnDownloadSuccess(manager->GetPackageByPath("a.ab"));
  EXPECT_TRUE(manager->IsABDownloaed("a.ab"));
  manager->ClearCache();
  EXPECT_FALSE(files::FolderExists(dataFolder.Path("cache")));
  EXPECT_FALSE(manager->IsABDownloaed("a.ab"));
  // The manager can still be used after the cache is gone.
  manager->SetSpeedLimit(1000);
  EXPECT_EQ(manager->GetSpeedLimit(), 1000);
  EXPECT_THROW(manager->InitFromConfig(nullptr, nullptr), Error);
}

TEST_F(InitializeTest, ScriptsSetTheSpeedEventAndLimitThroughTheInstance) {
  manager->InitFromConfig(Catalogue(), nullptr);
  // Emptied first, so that finding it set after the script proves that the assignment through the
  // instance reached this static member.
  DownloadManager::OnSpeedChanged = nullptr;
  RunLua(R"(
    local manager = Host.PackageManager.Instance
    manager.OnSpeedChanged = function(speed) end
    assert(manager.OnSpeedChanged ~= nil)
    manager.SpeedLimit = 1000
    assertEqual(manager.SpeedLimit, 1000)
  )");
  EXPECT_TRUE(DownloadManager::OnSpeedChanged);
  // Cleared again because it is static and would otherwise keep a function of this test's Lua
  // state beyond the test.
  DownloadManager::OnSpeedChanged = nullptr;
}

// Each case gives the call as Lua source, the cached copy it should leave (null for none) and
// whether the script's policy should be in use. A nil cache flag means the default, which keeps a
// copy, while false keeps none. InitFromConfig takes no callback, so those cases call answer(true)
// themselves.
TEST_F(InitializeTest, ScriptsGiveBothInitialisationsTheirPolicyAndTheFetchItsCacheFlagAndName) {
  server.Serve("/cdn/1.2.0/ABConfig.bytes", Catalogue()->ToBytes());
  server.Serve("/cdn/1.2.0/Other.bytes", Catalogue()->ToBytes());
  Lua()->Globals()->Set("bytes", Catalogue()->ToBytes());
  struct Case {
    const char* call;
    const char* cachedCopy;
    bool givenPolicy;
  };
  for (const Case& c : {
           Case{"manager:InitFromHttpConfig(answer)", "ABConfig1_2_0.bytes", false},
           Case{"manager:InitFromHttpConfig(answer, policy, false, 'Other.bytes')", nullptr, true},
           Case{"manager:InitFromHttpConfig(answer, nil, nil, 'Other.bytes')", "Other1_2_0.bytes",
                false},
           Case{"manager:InitFromConfig(Host.RemoteResConfig.From(bytes), policy) answer(true)",
                nullptr, true},
           Case{"manager:InitFromConfig(Host.RemoteResConfig.From(bytes)) answer(true)", nullptr,
                false},
       }) {
    SCOPED_TRACE(c.call);
    // Removes the copies of the case before, which would otherwise be found by the checks or be
    // used in place of a fetch.
    files::DeleteFolder(dataFolder.Path("cache"));
    Lua()->Globals()->Set("call", c.call);
    // `manager`, `policy` and `answer` are globals on purpose: a chunk compiled with load sees
    // globals but not the locals of the script around it.
    RunLua(R"(
      manager, policy, answered = Host.PackageManager.Instance, Host.DefaultDownloadPolicy(), nil
      function answer(ok) answered = ok end
      assert(load(call))()
      waitUntil(function() return answered ~= nil end)
      assertEqual(answered, true)
      assertEqual(manager:GetGroup("root"):GetGroup("child").Name, "child")
    )");
    const auto policy = EvalLua("policy").As<Ref<DownloadPolicy>>();
    EXPECT_EQ(manager->GetQueueManager()->GetPolicy() == policy, c.givenPolicy);
    for (const char* copy : {"ABConfig1_2_0.bytes", "Other1_2_0.bytes"}) {
      const bool cached = c.cachedCopy && std::string_view(copy) == c.cachedCopy;
      EXPECT_EQ(files::Exists(dataFolder.Path("cache/") + copy), cached) << copy;
    }
    manager->StopAll();
  }
  // Uses the global `manager` left by the scripts above. A missing config or callback must raise
  // an error that names what is wrong.
  RunLua(R"(
    assertError(function() manager:InitFromConfig(nil) end, "config")
    assertError(function() manager:InitFromHttpConfig() end, "InitFromHttpConfig")
  )");
}

}  // namespace
}  // namespace ostrel::packages
