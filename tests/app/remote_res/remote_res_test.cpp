/*
 * Runs the launcher's remote resource step against a local HTTP server that serves freshly built
 * bundles. The fixture builds the content and points the server at it; a test then launches with a
 * record that names the server, enters the step and steps frames until the completion callback
 * sets a flag. Faults are put on the server before the launch, and a recording loading screen lets
 * a test press the retry button. The resource settings are static members, so they have to be set
 * before a step runs.
 */
#include <gmock/gmock.h>

#include "app/lua_sources/custom_lua_loader.h"
#include "app/remote_res_loading_processer.h"
#include "app/types.h"
#include "base/clock.h"
#include "base/files.h"
#include "engine/device/web_request.h"
#include "kit/http_test_server.h"
#include "kit/launcher_test.h"
#include "pack/bundle_build.h"
#include "pack/content_build.h"
#include "packages/installer/remote_package_installer.h"
#include "packages/manager/package_manager.h"
#include "resources/bundles/ab_manager.h"
#include "resources/resource_loader.h"
#include "resources/resource_manager.h"

namespace ostrel::app {
namespace {

using packages::PackageManager;
using resources::AbManager;
using resources::ResourceManager;
using ::testing::HasSubstr;

// The bundle build and AbManager both get this value; they must agree for the built bundles to
// load.
constexpr uint64_t kOffset = 3;

/// A loading screen that keeps its dialogs, so that the test can press the button.
class RecordingUi final : public Object, public host::ILauncherLoadingUi {
  OSTREL_CLASS(RecordingUi, Object, "")

 public:
  void SetProgress(float) override {}
  void ShowDialog(std::string_view, std::string_view text, const OptionalText&,
                  const Action& button1Callback, const OptionalText&, const Action&) override {
    // Each dialog adds one text, so the size of `texts` counts the dialogs, while `retry` keeps
    // just the latest callback. Both are set in one call: once a text is there, `retry` can be
    // pressed.
    texts.emplace_back(text);
    retry = button1Callback;
  }
  void SetDownloadSpeed(int64_t) override {}
  void SetTip(std::string_view) override {}
  Weak<StageNode> GetStageNode() const override { return nullptr; }

  std::vector<std::string> texts;
  Action retry;
};

void RecordingUi::Describe(TypeBuilder<RecordingUi>& type) {
  type.Implements<host::ILauncherLoadingUi>();
}

/// The preload group holds the scripts and an ordinary bundle; the packages lie in the folder that
/// the step names after installing.
class RemoteResTest : public kit::LauncherTest {
 protected:
  RemoteResTest() {
    RegisterTypes();
    Register<RecordingUi>();
    dataFolder.Write("in/LuaScripts/Greeter.lua", "return 'hello from the server'");
    dataFolder.Write("in/Art/Note.txt", "kept");
    // The folders LuaScripts and Art come out as luascripts.stagehost3d and art.stagehost3d, the
    // names that the tests ask for.
    pack::BuildBundles({dataFolder.Path("in"), dataFolder.Path("built"), {}, kOffset});
    // The version must equal `_RemoteVersion` in LaunchWithRecord. The catalogue and the manifest
    // are then fetched below /cdn/2.0/, the packages below /cdn/StreamingAssets/.
    pack::BuildContent({.bundles = dataFolder.Path("built"),
                        .output = dataFolder.Path("content"),
                        .version = "2.0",
                        .packagesFolder = "StreamingAssets",
                        .manifestName = std::string(pack::kManifestBundle),
                        .groups = {{"launch_preload", ""}}});
    server.ServeFolder("/cdn", dataFolder.Path("content"));
    ResourceManager::IS_BUNDLE = true;
    AbManager::MANIFEST_NAME = pack::kManifestBundle;
    AbManager::ASSETBUNDLE_OFFSET = kOffset;
  }

  void TearDown() override {
    // These hooks are static, so a loader left in them would still be there for the next test.
    resources::ResourceLoader::customLoadLuaFunc = nullptr;
    resources::ResourceLoader::customLoadPbFunc = nullptr;
    LauncherTest::TearDown();
  }

  /// Enters the step, which sets `completed` once it completes.
  static void Start(const Ref<RemoteResLoadingProcesser>& step, bool& completed) {
    // The callback is in place before Enter, so a step that completes inside Enter is noticed as
    // well. It holds `completed` by reference, so the caller's flag must live until the step is
    // done.
    step->launcher = host::Launcher::Instance();
    step->completed = [&completed] { completed = true; };
    step->Enter();
  }

  /// Enters the step and steps frames until it completes.
  bool RunStep(const Ref<RemoteResLoadingProcesser>& step) {
    bool completed = false;
    Start(step, completed);
    const bool ok = StepUntil([&] { return completed; });
    // The step is left even when the wait ran out; the caller learns of that from the returned
    // value.
    step->Exist();
    return ok;
  }

  // The doubled braces are fmt's escapes for single ones. The address is filled in at run time
  // because it comes from the running server.
  void LaunchWithRecord() {
    Launch(fmt::format(R"({{"type": "RemotePackageConfigration", "name": "remote",
        "Enable": true, "SaveToDisk": true, "UseRemoteConfig": true, "UseRemoteManifest": true,
        "_RemoteUrl": "{}", "_RemoteVersion": "2.0"}})",
                       server.Url("/cdn")));
    PackageManager::Instance()->CacheDir = dataFolder.Path("cache");
  }

  kit::HttpTestServer server;
};

TEST_F(RemoteResTest, InstallsPreloadsAndServesTheScriptsFromMemory) {
  LaunchWithRecord();
  ASSERT_TRUE(RunStep(New<RemoteResLoadingProcesser>()));
  EXPECT_EQ(PackageManager::ABDirectorName, "StreamingAssets");
  EXPECT_EQ(PackageManager::Instance()->RetryTimes, 3);
  // One request in all: serving the script afterwards must not download its bundle again.
  EXPECT_THAT(server.Requests("/cdn/StreamingAssets/luascripts.stagehost3d"), testing::SizeIs(1));
  std::string name = "Greeter";
  EXPECT_EQ(resources::ResourceLoader::CustomLuaLoader(name).value_or("<none>"),
            "return 'hello from the server'");
  // The ordinary bundle stays loaded for the run.
  EXPECT_TRUE(AbManager::Instance()->GetAbDict().Contains("art.stagehost3d"));
}

TEST_F(RemoteResTest, FailedDownloadsWaitBehindOneDialog) {
  // This covers the packages alone. The catalogue and the manifest still arrive from /cdn/2.0/, so
  // it is the downloads that fail.
  server.Reply("/cdn/StreamingAssets/*", {.status = 500});
  LaunchWithRecord();
  const auto ui = New<RecordingUi>();
  const auto step = New<RemoteResLoadingProcesser>(ui);
  bool completed = false;
  Start(step, completed);
  ASSERT_TRUE(StepUntil([&] { return !ui->texts.empty(); }));
  // More frames give the other failed downloads time to open dialogs of their own; the count must
  // stay at one.
  Step(30);
  EXPECT_EQ(ui->texts.size(), 1u);
  EXPECT_EQ(ui->texts[0], "资源加载失败，请重新尝试");
  EXPECT_FALSE(completed);

  // Serving the folder again takes the place of the failing reply, so the retry can succeed.
  server.ServeFolder("/cdn", dataFolder.Path("content"));
  ui->retry();
  ASSERT_TRUE(StepUntil([&] { return completed; }));
  step->Exist();
  // The callback came from the step, and the step was given `ui`; clearing it breaks any cycle of
  // references between the two.
  ui->retry = nullptr;
  EXPECT_THAT(TakeErrors(), testing::Contains(HasSubstr("资源下载失败:")));
  TakeConsole(Console::Level::Warning);
}

// A catalogue or manifest that never comes, or comes a byte at a time, ends in the step's dialog
// in bounded time; its retry then goes on.
struct SlowReply {
  // Relative to /cdn/2.0/, where the test injects the fault.
  std::string path;
  bool trickles;

  // GoogleTest finds this by argument-dependent lookup and uses it to show the parameter in its
  // messages.
  friend void PrintTo(const SlowReply& reply, std::ostream* out) {
    *out << reply.path << (reply.trickles ? ", trickling" : ", silent");
  }
};

class RemoteResSlowTest : public RemoteResTest, public testing::WithParamInterface<SlowReply> {};

TEST_P(RemoteResSlowTest, EndsInTheRetryDialog) {
  const auto& [path, trickles] = GetParam();
  server.Inject("/cdn/2.0/" + path, trickles ? kit::HttpFault{.trickle = 0.05}
                                             : kit::HttpFault{.stall = server.NewGate()});
  // The stall bound of 30 lies far beyond the 5 seconds asserted below, so it cannot be what ends
  // the request. A silent reply has to run into the response bound, a trickling one into the floor
  // over its span.
  engine::WebRequest::defaultBounds.Set({.response = 0.3, .stall = 30, .floor = 1000, .span = 0.3});
  LaunchWithRecord();
  const auto ui = New<RecordingUi>();
  const auto step = New<RemoteResLoadingProcesser>(ui);
  bool completed = false;
  const double start = MonotonicSeconds();
  Start(step, completed);
  // The wait may last longer than the 5 seconds allowed, so a step that is merely late fails on
  // the measured time below.
  ASSERT_TRUE(StepUntil([&] { return !ui->texts.empty(); }, 10));
  EXPECT_LT(MonotonicSeconds() - start, 5);
  EXPECT_EQ(ui->texts[0], "资源加载失败，请重新尝试");
  EXPECT_FALSE(completed);

  // Unlike in the test with status 500, the server is not changed before this press.
  ui->retry();
  ASSERT_TRUE(StepUntil([&] { return completed; }));
  step->Exist();
  ui->retry = nullptr;
  EXPECT_THAT(TakeErrors(), testing::Contains(HasSubstr("OnPackageManagerConfig")));
}

INSTANTIATE_TEST_SUITE_P(Replies, RemoteResSlowTest,
                         testing::Values(SlowReply{"ABConfig.bytes", false},
                                         SlowReply{"ABConfig.bytes", true},
                                         SlowReply{std::string(pack::kManifestBundle), false},
                                         SlowReply{std::string(pack::kManifestBundle), true}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so the path
                           // is mapped to a word: ABConfig.bytes with `trickles` set gives
                           // CatalogueTrickles.
                           return std::string(info.param.path == "ABConfig.bytes" ? "Catalogue"
                                                                                  : "Manifest") +
                                  (info.param.trickles ? "Trickles" : "IsSilent");
                         });

// Without a record there is nothing to fetch, and a step that waited all the same would hold up
// the launch.
TEST_F(RemoteResTest, WithoutAnEnabledRecordItCompletesAtOnce) {
  Launch();
  ASSERT_TRUE(RunStep(New<RemoteResLoadingProcesser>()));
  EXPECT_FALSE(packages::RemotePackageInstaller::IsInstall());
}

}  // namespace
}  // namespace ostrel::app
