/*
 * Compares two ways of getting nodes, copying a blueprint and reading it from JSON, and then the
 * loading of one asset from a large bundle and from a small one.
 */
#include "engine/assets/asset_bundle.h"
#include "engine/assets/bundle_writer.h"
#include "engine/assets/instantiate.h"
#include "engine/assets/serialization.h"
#include "kit/engine_test.h"
#include "kit/figure.h"
#include "kit/sample_blueprint.h"

namespace ostrel::bench {
namespace {

using AssetsBench = kit::EngineTest;

TEST_F(AssetsBench, CopyOfABlueprint) {
  const std::string json = SampleBlueprint();
  const Ref<StageNode> blueprint = ReadBlueprint(Json::Parse(json));
  Compare(
      "copying 200 nodes / reading them from JSON", 1.0 / 3,
      [&] {
        // A new holder for each copy keeps the copies from piling up under one parent.
        const Ref<StageNode> holder = StageNode::CreateTemplate("Holder");
        Instantiate(*blueprint, holder->GetTransform());
      },
      [&] { DoNotOptimize(ReadBlueprint(Json::Parse(json))); });
}

TEST_F(AssetsBench, OneAssetOfALargeBundle) {
  const auto open = [&](int count) {
    // The count names both the bundle and its file, which keeps the two apart.
    BundleWriter writer(std::to_string(count));
    for (int i = 0; i < count; ++i)
      writer.Add(fmt::format("text/{}.txt", i), std::string(1000, 'x'));
    return AssetBundle::LoadFromFile(dataFolder.Write(std::to_string(count), writer.Finish()));
  };
  // Destroying the asset makes the next load read it again.
  const auto load = [&](const Ref<AssetBundle>& bundle) {
    // Both bundles have a "7", as the smaller one holds 0 to 9.
    for (int i = 0; i < 100; ++i) StageObject::DestroyImmediate(bundle->LoadAsset("7"));
    // The frame is part of the time on both sides, spread over 100 loads.
    Step();
  };
  const Ref<AssetBundle> large = open(10000), small = open(10);
  Compare("an asset of 10,000 / of 10", 2, [&] { load(large); }, [&] { load(small); });
}

}  // namespace
}  // namespace ostrel::bench
