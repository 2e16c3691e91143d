#include "base/clock.h"
#include "engine/assets/instantiate.h"
#include "kit/engine_test.h"
#include "kit/figure.h"
#include "kit/http_test_server.h"
#include "kit/sample_blueprint.h"
#include "pack/bundle_build.h"
#include "resources/bundles/ab_manager.h"
#include "resources/caches/network_texture_manager.h"
#include "resources/resource_loader.h"
#include "resources/resource_manager.h"
#include "resources/types.h"

namespace ostrel::resources {
namespace {

using bench::Compare;
using bench::DoNotOptimize;

TEST(ManifestBench, Lookup) {
  const auto lookups = [](int size) {
    const auto bundle = New<CustomAssetBundleManifest>();
    std::vector<std::string> keys;
    for (int i = 0; i < size; ++i)
      bundle->Assets.push_back(fmt::format("ui/icons/item{:05}.png", i));
    for (int i = 0; i < 500; ++i)
      keys.push_back(fmt::format("UI/Icons/Item{:05}", i * 7919 % size));
    const auto manifest = New<CustomMainManifest>();
    manifest->AddABInfo(bundle);
    manifest->OptimizeDada("", false);
    manifest->Initialize();
    return [=] {
      for (const std::string& key : keys) DoNotOptimize(manifest->GetAssetData(key));
    };
  };
  Compare("a lookup among 50,000 keys / among 500", 3, lookups(50000), lookups(500));
}

class LoaderBench : public kit::EngineTest {
 protected:
  static constexpr int kScripts = 1000;

  LoaderBench() {
    RegisterTypes();
    script = "local M = {}\n";
    for (int i = 0; i < 30; ++i) {
      script += fmt::format(
          "function M.Step{0}(self, time)\n  if self.hp > {0} then self.x = self.x + time * {0} "
          "end\n"
          "  return self.name .. '{0}'\nend\n",
          i);
    }
    script += "return M\n";
    for (int i = 0; i < kScripts; ++i)
      dataFolder.Write(fmt::format("in/LuaScripts/S{}.lua", i), script);
    dataFolder.Write("in/UI/Screen.blueprint", bench::SampleBlueprint());
    pack::BuildBundles({dataFolder.Path("in"), gameFolder.Path("Packed/StreamingResources")});
    ResourceManager::IS_BUNDLE = true;
    AbManager::MANIFEST_NAME = pack::kManifestBundle;
  }

  std::string script;
};

TEST_F(LoaderBench, Require) {
  Lua()->AddLoader(&ResourceLoader::CustomLuaLoader);
  Lua()->Globals()->Set("source", script);
  const auto required =
      Lua()->Load("for i = 0, 999 do require('S' .. i) package.loaded['S' .. i] = nil end");
  const auto compiled = Lua()->Load("for i = 0, 999 do load(source, 'S' .. i)() end");
  const auto fromClosedBundle = [&] {
    required->Invoke();
    ResourceManager::Instance().getAbManager()->GetAbDict().begin()->second->ClearRefCount(true);
    Step();
  };
  Compare("require of 1,000 scripts / compiling them", 1.3, fromClosedBundle,
          [&] { compiled->Invoke(); });
}

TEST_F(LoaderBench, WarmBlueprint) {
  const Weak<StageNode> parent = StageNode::Create("Parent");
  Ref<StageNode> blueprint;
  const auto keep = [&](const Ref<StageObject>& asset, const std::string& path) {
    blueprint = Cast<StageNode>(asset);
    ResourceManager::Instance().AddRefCount(path, "");
  };
  ResourceLoader::LoadAsset("UI/Screen", keep, true);
  ResourceLoader::onLuaLoadBlueprintCompleted = [](int, const Weak<StageNode>& node) {
    StageObject::Destroy(node);
  };
  Compare(
      "LuaLoadBlueprint and destroy / copy and destroy", 1.2,
      [&] {
        ResourceLoader::LuaLoadBlueprint(1, parent, "UI/Screen");
        Step();
      },
      [&] {
        StageObject::Destroy(Instantiate(*blueprint, parent->GetTransform()));
        Step();
      });
}

// What the loader adds to the facade: nothing that counts where nothing is missing and nothing
// comes back from inside its own answer. The warm load once made 6 allocations.
TEST_F(LoaderBench, WarmAsset) {
  std::string bundle;
  ResourceLoader::LoadAsset(
      "LuaScripts/S0",
      [&](const Ref<StageObject>&, const std::string& path) {
        bundle = path;
        ResourceManager::Instance().AddRefCount(path, "");
      },
      true);
  const LoadCb ignore = [](const Ref<StageObject>& asset, const std::string&) {
    DoNotOptimize(asset.Get());
  };
  const auto loader = [&] { ResourceLoader::LoadAsset("LuaScripts/S0", ignore, false); };
  const auto facade = [&] {
    ResourceManager::Instance().LoadObject("LuaScripts/S0", ignore, false);
  };
  loader();
  bench::Report("allocations of a warm ResourceLoader.LoadAsset", bench::CountAllocations(loader),
                6);
  Compare("a warm ResourceLoader.LoadAsset / the facade's LoadObject", 1.1, loader, facade);
}

// 10,000 callbacks that wait for one asset, and are answered in one round.
TEST_F(LoaderBench, ManyWaitForOneColdAsset) {
  constexpr int kWaiting = 10000;
  int answered = 0;
  std::string bundle;
  const LoadCb count = [&](const Ref<StageObject>&, const std::string& path) {
    ++answered;
    bundle = path;
  };
  const auto round = [&](auto ask) {
    answered = 0;
    for (int i = 0; i < kWaiting; ++i) ask();
    while (answered < kWaiting) Step();
    ResourceManager::Instance().getAbManager()->GetAbDict().At(bundle)->ClearRefCount(true);
  };
  Compare(
      "10,000 ResourceLoader.LoadAsset on one cold asset / as many of the facade's LoadObject", 1.1,
      [&] { round([&] { ResourceLoader::LoadAsset("LuaScripts/S1", count, false); }); },
      [&] {
        round([&] { ResourceManager::Instance().LoadObject("LuaScripts/S1", count, false); });
      });
}

class RemotePictureBench : public kit::EngineTest {
 protected:
  /// Of a load of a remote picture of that many pixels a side, the frame of the call included.
  double LongestFrame(int side);

  kit::HttpTestServer server;
};

double RemotePictureBench::LongestFrame(int side) {
  const std::string path = "/" + std::to_string(side);
  server.Serve(path, New<Texture2D>(side, side)->EncodeToPNG());
  bool answered = false;
  const NetworkTextureManager::Receiver receiver = [&](const Ref<Texture2D>&) { answered = true; };
  double start = MonotonicSeconds();
  const std::string name =
      NetworkTextureManager::LoadRemoteTexture(server.Url(path), 0, 0, false, receiver);
  double longest = MonotonicSeconds() - start;
  while (!answered) {
    start = MonotonicSeconds();
    Step();
    longest = std::max(longest, MonotonicSeconds() - start);
  }
  NetworkTextureManager::UnLoadRemoteTexture(name, receiver);
  return longest;
}

TEST_F(RemotePictureBench, KeepsItsFramesShortWhateverThePicture) {
  const double small = LongestFrame(64);
  bench::Report("longest frame of a 4096 x 4096 remote picture over that of 64 x 64",
                LongestFrame(4096) / small, 20);
}

}  // namespace
}  // namespace ostrel::resources
