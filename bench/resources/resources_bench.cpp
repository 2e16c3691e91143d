#include "base/clock.h"
#include "engine/assets/instantiate.h"
#include "engine/device/web_request.h"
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
  /// A photograph's worth of detail: a gradient under noise, which PNG packs poorly.
  std::string Serve(int side) {
    const auto texture = New<Texture2D>(side, side);
    uint32_t noise = 12345;
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        noise = noise * 1664525 + 1013904223;
        const auto grain = static_cast<uint8_t>(noise >> 28);
        texture->EditPixels()[static_cast<size_t>(y) * side + x] = {
            static_cast<uint8_t>(x * 255 / side + grain), static_cast<uint8_t>(y * 255 / side),
            static_cast<uint8_t>(128 + grain), 255};
      }
    }
    const std::string path = "/" + std::to_string(side);
    server.Serve(path, texture->EncodeToPNG());
    return path;
  }

  /// Loads the picture as a new address each time, so that it never comes from its file, and
  /// gives the longest frame, the frame of the call included.
  double Load(const std::string& path) {
    bool answered = false;
    const NetworkTextureManager::Receiver receiver = [&](const Ref<Texture2D>&) {
      answered = true;
    };
    double start = MonotonicSeconds();
    const std::string name = NetworkTextureManager::LoadRemoteTexture(
        server.Url(path + "?" + std::to_string(++loads)), 0, 0, false, receiver);
    double longest = MonotonicSeconds() - start;
    while (!answered) {
      start = MonotonicSeconds();
      Step();
      longest = std::max(longest, MonotonicSeconds() - start);
    }
    NetworkTextureManager::UnLoadRemoteTexture(name, receiver);
    return longest;
  }

  /// What a picture needs before it can show: its bytes, and their decoding.
  void FetchAndDecode(const std::string& path) {
    const Ref<WebRequest> request = WebRequest::Get(server.Url(path));
    while (!request->IsDone()) Step();
    DoNotOptimize(PixelImage::Decode(request->GetData()));
  }

  /// The longest frame while a picture of that side arrives and is shown, the cache files of
  /// those before it written meanwhile.
  double LongestFrame(const std::string& path) {
    double longest = 0;
    for (int i = 0; i < 3; ++i) longest = std::max(longest, Load(path));
    return longest;
  }

  kit::HttpTestServer server;
  int loads = 0;
};

// A picture shows about as soon as its bytes are in and decoded: it waits for no cache file. A
// small one pays for a few more frames between the request, the worker and the showing.
TEST_F(RemotePictureBench, ShowsAsSoonAsItIsDecoded) {
  for (const auto& [side, bar] : {std::pair(4096, 2.0), std::pair(256, 3.0)}) {
    const std::string path = Serve(side);
    Compare(
        fmt::format("a remote picture of {0} x {0} from its request to its showing / its "
                    "download and decoding",
                    side),
        bar, [&] { Load(path); }, [&] { FetchAndDecode(path); }, bench::Clock::Wall);
  }
}

// No frame waits for the disk or for a copy of the picture.
TEST_F(RemotePictureBench, KeepsItsFramesShortWhateverThePicture) {
  const std::string path = Serve(4096);
  const double decoding = bench::Measure([&] { FetchAndDecode(path); }, bench::Clock::Wall);
  bench::Report("longest frame while a 4096 x 4096 remote picture is shown / its decoding",
                LongestFrame(path) / decoding, 0.1);
}

}  // namespace
}  // namespace ostrel::resources
