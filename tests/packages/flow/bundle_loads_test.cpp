/*
 * Loads asset bundles through the package manager by bundle path and checks which callbacks are
 * answered, with what, and after how many requests to the server. A load goes from
 * TryLoadAssetBundle through a download to the callback, which receives either a bundle or null.
 * Gates keep a transfer open for the withdrawal and timeout cases, and injected statuses make one
 * fail. Answers arrive while the test steps the engine, so the tests wait on the list of answers
 * before they compare it.
 */
#include <algorithm>

#include "engine/assets/asset_bundle.h"
#include "engine/assets/bundle_writer.h"
#include "flow_fixture.h"
#include "packages/downloads/batch_download_package_listener.h"

namespace ostrel::packages {
namespace {

using engine::AssetBundle;
using engine::BundleWriter;

// Returns the finished bundle as plain bytes, fit to be served as a package of its own or packed
// as an entry of a larger one.
std::string Bundle(const std::string& name) {
  BundleWriter writer(name);
  writer.Add(name + "/note.txt", "hello");
  return writer.Finish();
}

class BundleLoadsTest : public FlowTest {
 protected:
  std::vector<std::string> answers;

  // The callback keeps its own copy of the label but points back to the fixture, so it must not be
  // called after the test object is gone. Null is recorded too: label "first" gives "first bundle"
  // or "first none".
  PackageManager::BundleReceiver Record(const std::string& label) {
    return [this, label](const Ref<AssetBundle>& bundle) {
      answers.push_back(label + (bundle ? " bundle" : " none"));
    };
  }
};

TEST_F(BundleLoadsTest, BundlesOfOnePackageShareOneDownload) {
  const auto package = AddPacked("ui.bytes", {{"ui/a", Bundle("ui/a")}, {"ui/b", Bundle("ui/b")}});
  Initialize();
  manager->PackagePacker = New<PackageDefaultPacker>();
  // A path outside the catalogue is refused at once with false, and its callback is never
  // answered: the three answers below all belong to the other requests.
  EXPECT_FALSE(manager->TryLoadAssetBundle("other", Record("other")));
  EXPECT_TRUE(manager->TryLoadAssetBundle("ui/b", Record("b1")));
  EXPECT_TRUE(manager->TryLoadAssetBundle("ui/a", Record("a")));
  EXPECT_TRUE(manager->TryLoadAssetBundle("ui/b", Record("b2")));
  ASSERT_TRUE(StepUntil([&] { return answers.size() == 3; }));
  // The loads of the two bundles run side by side and may finish in either order; the callbacks
  // of one bundle are answered in the order of their requests.
  EXPECT_THAT(answers, ::testing::UnorderedElementsAre("b1 bundle", "b2 bundle", "a bundle"));
  EXPECT_LT(std::ranges::find(answers, "b1 bundle"), std::ranges::find(answers, "b2 bundle"));
  EXPECT_EQ(server.Requests("/cdn/ui.bytes").size(), 1u);
  EXPECT_TRUE(manager->IsABDownloaed("ui/a"));

  // Now it comes from the cache, without a download.
  answers.clear();
  // The total over all paths stays at the one request made earlier, so this load reached the
  // server for nothing.
  EXPECT_TRUE(manager->TryLoadAssetBundle("ui/a", Record("again")));
  ASSERT_TRUE(StepUntil([&] { return answers.size() == 1; }));
  EXPECT_EQ(answers[0], "again bundle");
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(BundleLoadsTest, AWithdrawnRequestEndsItsWaveAndItsBatch) {
  AddPackage("slow", Bundle("slow"));
  const auto gate = server.NewGate();
  server.Inject("/cdn/slow", {.stall = gate});
  Initialize();
  manager->LoadABTimeoutTime = 0.5f;
  int timeouts = 0;
  manager->LoadABTimeout = [&] { ++timeouts; };
  const auto sampler = manager->BeginSampleLoadAbs("sample");
  int sampled = 0;
  sampler->OnCompleted = [&] { ++sampled; };

  manager->TryLoadAssetBundle("slow", Record("slow"));
  // Waiting for the request to reach the server makes the withdrawal hit a transfer that is under
  // way, not one still queued.
  ASSERT_TRUE(gate.AwaitArrivals());
  manager->TryCancleLoadAssetBundle("slow");
  EXPECT_EQ(manager->GetLoadingAssetBundlesListener()->GetTotalCount(), 0);
  EXPECT_EQ(sampler->GetTotalCount(), 0);
  // One second is twice the limit of 0.5, so a wave left open by the withdrawal would have raised
  // the timeout by now.
  StepSeconds(1);
  EXPECT_EQ(timeouts, 0);
  EXPECT_TRUE(answers.empty());
  gate.Open();

  // A later request starts afresh.
  manager->TryLoadAssetBundle("slow", Record("later"));
  ASSERT_TRUE(StepUntil([&] { return answers.size() == 1; }));
  EXPECT_EQ(answers[0], "later bundle");
  // The sampler completes once over both the withdrawn and the later request.
  EXPECT_EQ(sampled, 1);
  manager->EndSampleLoadAbs("sample");
}

TEST_F(BundleLoadsTest, AFailureAnswersWithNoBundleOrWaitsForTheRetry) {
  AddPackage("gone", Bundle("gone"));
  // The two failures are used up by the first load and by the first attempt of the second load.
  // The third request, made by the retry, gets the real bytes.
  server.Inject("/cdn/gone", {.status = 404}, 2);
  Initialize();
  manager->TryLoadAssetBundle("gone", Record("first"));
  ASSERT_TRUE(StepUntil([&] { return answers.size() == 1; }));
  EXPECT_EQ(answers[0], "first none");
  ExpectError("请求加载资源失败:gone\nErroCode:10");

  Callback<void()> retry;
  std::string failedPath;
  // With this handler set, a failure no longer answers the callback with null. The request stays
  // open until the handler's last argument is called.
  manager->OnDownloadABPackageFailed = [&](const std::string& path, int32_t, const std::string&,
                                           const Callback<void()>& again) {
    failedPath = path;
    retry = again;
  };
  manager->TryLoadAssetBundle("gone", Record("second"));
  ASSERT_TRUE(StepUntil([&] { return bool(retry); }));
  EXPECT_EQ(failedPath, "gone");
  EXPECT_EQ(answers.size(), 1u);
  retry();
  // The second call has no effect: the server sees 1 + 1 + 1 = 3 requests, and the callback is
  // answered once.
  retry();
  ASSERT_TRUE(StepUntil([&] { return answers.size() == 2; }));
  EXPECT_EQ(answers[1], "second bundle");
  EXPECT_EQ(server.Requests("/cdn/gone").size(), 3u);
}

TEST_F(BundleLoadsTest, AWaveThatDoesNotEndTimesOutOnce) {
  AddPackage("slow", Bundle("slow"));
  const auto gate = server.NewGate();
  server.Inject("/cdn/slow", {.stall = gate});
  Initialize();
  manager->LoadABTimeoutTime = 0.5f;
  int timeouts = 0;
  manager->LoadABTimeout = [&] { ++timeouts; };
  manager->TryLoadAssetBundle("slow", Record("slow"));
  // The wait covers the limit of 0.5 seconds three times over, yet the wave reports its timeout
  // only once.
  StepSeconds(1.5);
  EXPECT_EQ(timeouts, 1);
  gate.Open();
  // A timeout is only a notice. The load goes on and still answers when the server does.
  ASSERT_TRUE(StepUntil([&] { return answers.size() == 1; }));
}

TEST_F(BundleLoadsTest, ScriptsLoadBundlesSampleThemAndRetryFailures) {
  AddPackage("art", Bundle("art"));
  // Only the first request fails, so the script sees one failure, retries from inside the handler
  // and then gets its bundle. The sampler counts the package once, with its size taken once, in
  // spite of the second request.
  server.Inject("/cdn/art", {.status = 500});
  Initialize();
  RunLua(R"(
    local manager = Host.PackageManager.Instance
    local sampler = manager:BeginSampleLoadAbs("lua")
    local failures, loaded = 0, nil
    manager.OnDownloadABPackageFailed = function(path, code, message, retry)
      failures = failures + 1
      assertEqual(path, "art")
      assertEqual(code, 10)
      -- The message names the address, as scripts compare it; the status is in the log.
      local prefix, suffix = "网络异常:http://", "/cdn/art\n"
      assert(message:sub(1, #prefix) == prefix and message:sub(-#suffix) == suffix, message)
      assert(not message:find("HTTP 500", 1, true), message)
      retry()
    end
    assertEqual(manager:TryLoadAssetBundle("art", function(bundle) loaded = bundle end), true)
    assertEqual(manager:TryLoadAssetBundle("nowhere", function() end), false)
    waitUntil(function() return loaded ~= nil end)
    assertEqual(failures, 1)
    assertEqual(sampler.DownloadedCount, 1)
    assertEqual(sampler.TotalDonwloadLength, manager:GetPackageByPath("art").Size)
    assertEqual(manager:IsABDownloaed("art"), true)
    manager:EndSampleLoadAbs("lua")
  )");
}

}  // namespace
}  // namespace ostrel::packages
