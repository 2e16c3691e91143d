#include <filesystem>

#include "app/lua_sources/custom_lua_loader.h"
#include "app/lua_sources/remote_lua_loader.h"
#include "app/lua_sources/unencrypted_lua_code_loader.h"
#include "base/clock.h"
#include "base/zip.h"
#include "engine/device/web_request.h"
#include "kit/engine_test.h"
#include "kit/http_test_server.h"
#include "pack/bundle_build.h"
#include "resources/resource_loader.h"
#include "resources/resource_manager.h"

namespace ostrel::app {
namespace {

using resources::ResourceLoader;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class LuaSourcesTest : public kit::EngineTest {
 protected:
  void TearDown() override {
    ResourceLoader::customLoadLuaFunc = nullptr;
    ResourceLoader::customLoadPbFunc = nullptr;
    EngineTest::TearDown();
  }

  static std::string Loaded(std::string name) {
    return ResourceLoader::CustomLuaLoader(name).value_or("<none>");
  }

  kit::HttpTestServer server;
};

TEST_F(LuaSourcesTest, TheCodeServerIsAskedByFileNameAlone) {
  server.Handle("/code/", [](const kit::ServedRequest& request) {
    return kit::HttpReply{.body = "-- " + request.Field("fileName").value_or("?")};
  });
  int completions = 0;
  New<RemoteLuaLoader>()->Initialize(server.Url("/code//"), [&] { ++completions; });
  EXPECT_EQ(completions, 1);

  struct Case {
    const char* module;
    const char* requested;
  };
  for (const Case& c : {Case{"Main", "Main"},
                        {"Configs/ItemConfig", "Configs/ItemConfig"},
                        {"UI/Login/LoginView", "LoginView"},
                        {"UI/configs/Thing", "Thing"},
                        {"Battle/Configs/Skill", "Configs/Skill"},
                        {"/Main", "Main"}}) {
    EXPECT_EQ(Loaded(c.module), std::string("-- ") + c.requested) << c.module;
    EXPECT_EQ(server.Requests().back().target, std::string("/code/?fileName=") + c.requested);
  }
}

TEST_F(LuaSourcesTest, TheCodeServerHasFiveBoundedTriesAndABodyMustBeWhole) {
  server.Serve("/", "print('hi')");
  New<RemoteLuaLoader>()->Initialize(server.Url(), nullptr);
  server.Inject("/", {.truncateAfter = 4});
  server.Inject("/", {.omitLength = true});
  server.Inject("/", {.status = 500});
  // A trickle fails its try at the speed floor.
  HttpBounds bounds = RemoteLuaLoader::Bounds.Get();
  bounds.floor = 1000;
  bounds.span = 0.2;
  RemoteLuaLoader::Bounds.Set(bounds);
  server.Inject("/", {.trickle = 0.05});
  EXPECT_EQ(Loaded("Main"), "print('hi')");
  EXPECT_EQ(server.Requests().size(), 5u);

  // A silent server fails its try at the bound of an attempt.
  RemoteLuaLoader::SetAttemptTimeout(0.3);
  server.Inject("/", {.stall = server.NewGate()});
  const double start = MonotonicSeconds();
  EXPECT_EQ(Loaded("Main"), "print('hi')");
  EXPECT_LT(MonotonicSeconds() - start, 3);
  EXPECT_EQ(server.Requests().size(), 7u);

  server.Inject("/", {.status = 404}, kit::HttpTestServer::kAlways);
  EXPECT_EQ(Loaded("Main"), "<none>");
  EXPECT_EQ(server.Requests().size(), 12u);
  const auto errors = TakeErrors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_THAT(errors[0], HasSubstr("remote lua load failed:" + server.Url("/?fileName=Main")));
  EXPECT_THAT(errors[1], HasSubstr("404"));

  // A declared length is not taken on trust.
  server.Reply("/big/", {.body = "x", .headers = {{"Content-Length", "1000000000000000"}}});
  New<RemoteLuaLoader>()->Initialize(server.Url("/big"), nullptr);
  EXPECT_EQ(Loaded("Main"), "<none>");
  EXPECT_THAT(TakeErrors().at(1), HasSubstr("the body is longer than"));

  // 1200 bytes at 1500 a second outlast the attempt, but not the 1.4 s that they take at the floor.
  server.Serve("/sized/", "--" + std::string(1198, 's'));
  server.Inject("/sized/", {.trickle = 0.02, .trickleBytes = 30});
  New<RemoteLuaLoader>()->Initialize(server.Url("/sized"), nullptr);
  EXPECT_EQ(Loaded("Main"), "--" + std::string(1198, 's'));
  EXPECT_EQ(server.Requests("/sized/").size(), 1u);
}

class ArchiveTest : public LuaSourcesTest {
 protected:
  ArchiveTest() { WriteResource("LuaScripts/Res_crc.txt", "8f3a"); }

  /// Fetches from the content server at `base` and waits for the completion.
  void Fetch(const std::string& base) {
    bool completed = false;
    New<UnencryptedLuaCodeLoader>()->Initialize(base, [&] { completed = true; });
    ASSERT_TRUE(StepUntil([&] { return completed; }));
  }

  static std::string Archive() {
    base::ZipWriter zip;
    zip.Add("luascripts/", "");
    zip.Add("LuaScripts/Main.lua", "main");
    zip.Add("configs/ItemConfig.lua", "items");
    zip.Add("luascripts/loginview.lua", "old login");
    zip.Add("LuaScripts/LoginView.lua", "login");
    zip.Add("configs/thing.lua", "thing");
    return zip.Finish();
  }
};

TEST_F(ArchiveTest, TheArchiveIsFetchedOnceAndServesEveryModuleAnyNumberOfTimes) {
  server.Serve("/cdn//api/Upload/DownloadFile", Archive());
  Fetch(server.Url("/cdn/"));
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].target, "/cdn//api/Upload/DownloadFile?crc=8f3a");
  EXPECT_THAT(ConsoleText(), HasSubstr("下载未加密代码:" + server.Url("/cdn//api")));
  EXPECT_THAT(ConsoleText(), HasSubstr("未加密代码下载成功"));

  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(Loaded("Main"), "main");
    EXPECT_EQ(Loaded("Configs/ItemConfig"), "items");
    EXPECT_EQ(Loaded("UI/Login/LoginView"), "login");
    EXPECT_EQ(Loaded("UI/configs/Thing"), "thing");
    EXPECT_EQ(Loaded("Thing"), "<none>");
  }
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(ArchiveTest, AFailedFetchOrABodyThatIsNoArchiveOrPastItsLimitsLeavesTheStoreEmpty) {
  server.Serve("/good/api/Upload/DownloadFile", "PK\3\4 not really");
  UnencryptedLuaCodeLoader::LIMITS.maxBytes = 1 << 20;
  base::ZipWriter bomb;
  bomb.Add("luascripts/main.lua", std::string(size_t{4} << 20, ' '));
  server.Serve("/bomb/api/Upload/DownloadFile", bomb.Finish());
  for (const std::string base : {"/bad", "/good", "/bomb"}) {
    ResourceLoader::customLoadLuaFunc = nullptr;
    Fetch(server.Url(base));
    const auto errors = TakeErrors();
    ASSERT_EQ(errors.size(), 1u) << base;
    EXPECT_THAT(errors[0], HasSubstr("请求未加密代码资源失败:" + server.Url(base) +
                                     "/api/Upload/DownloadFile?crc=8f3a\n"));
    EXPECT_TRUE(ResourceLoader::customLoadLuaFunc);
    EXPECT_EQ(Loaded("Main"), "<none>");
  }
}

TEST_F(LuaSourcesTest, WithoutItsCrcTheArchiveSourceInstallsNothingAndTheLaunchGoesOn) {
  bool completed = false;
  New<UnencryptedLuaCodeLoader>()->Initialize(server.Url(), [&] { completed = true; });
  EXPECT_TRUE(completed);
  ExpectError("不存在资源:LuaScripts/Res_crc");
  EXPECT_FALSE(ResourceLoader::customLoadLuaFunc);
  EXPECT_TRUE(server.Requests().empty());
}

/// Scripts, config scripts and schemas, each kind in a bundle of its own.
class PreheatTest : public LuaSourcesTest {
 protected:
  PreheatTest() {
    const kit::TempFolder source;
    source.Write("Lua/Main.lua", "main");
    source.Write("Lua/Login/LoginView.lua", "login");
    source.Write("Configs/ItemConfig.lua", "items");
    source.Write("Protos/Hero.bytes", "schema");
    pack::BuildBundles({.source = source.Path(),
                        .output = dataFolder.Path("bundles"),
                        .groups = {"Lua", "Configs", "Protos"}});
  }

  Ref<AssetBundle> Open(std::string_view name) const {
    return AssetBundle::LoadFromFile(dataFolder.Path(fmt::format("bundles/{}.stagehost3d", name)));
  }
};

TEST_F(PreheatTest, EachEntryIsServedOnceAndOnlyInBundleMode) {
  CustomLuaLoader::Init();
  EXPECT_FALSE(ResourceLoader::customLoadLuaFunc);
  EXPECT_EQ(CustomLuaLoader::LuaLoader("Main"), std::nullopt);

  resources::ResourceManager::IS_BUNDLE = true;
  CustomLuaLoader::Init();
  CustomLuaLoader::PreheatLuaScript(*Open("lua"));
  CustomLuaLoader::PreheatLuaConfig(*Open("configs"));
  CustomLuaLoader::PreheatProto(*Open("protos"));
  EXPECT_THAT(TakeConsole(Console::Level::Plain),
              ElementsAre(HasSubstr("PreheatLuaScript:"), HasSubstr("PreheatLuaConfig:"),
                          HasSubstr("PreheatProto:")));

  EXPECT_EQ(Loaded("Main"), "main");
  EXPECT_EQ(Loaded("Main"), "<none>");
  EXPECT_EQ(Loaded("LoginView"), "login");
  EXPECT_EQ(Loaded("ItemConfig"), "<none>");
  EXPECT_EQ(Loaded("Configs/ItemConfig"), "items");
  EXPECT_EQ(Loaded("Configs/ItemConfig"), "<none>");
  EXPECT_EQ(ResourceLoader::customLoadPbFunc("Hero"), "schema");
  EXPECT_EQ(ResourceLoader::customLoadPbFunc("Hero"), std::nullopt);

  // A second preheat of a kind replaces its store whole.
  CustomLuaLoader::PreheatLuaScript(*Open("lua"));
  EXPECT_EQ(Loaded("Main"), "main");
  EXPECT_EQ(CustomLuaLoader::luaDic->size(), 1u);
}

}  // namespace
}  // namespace ostrel::app
