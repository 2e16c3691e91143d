/*
 * Builds a small resources folder and packs it into bundles, so that tests can read the same
 * assets loose or packed. The constructor writes and packs the folder and keeps the manifest in
 * `built`; UseBundles then deletes the loose copy and points the loader at the packed side, while
 * WriteHotfix changes `built` and writes it out. The other helpers step or ask the facade and turn
 * what it gives into text that a test can compare.
 */
#include "resources/resources_fixture.h"

#include "engine/assets/bundle_writer.h"
#include "reflect/registry.h"
#include "reflect/type_builder.h"

namespace ostrel::resources {
namespace {

class Uses final : public Behaviour {
  OSTREL_CLASS(Uses, Behaviour, "Test")

 public:
  Ref<StageObject> asset;
};

void Uses::Describe(TypeBuilder<Uses>& type) { type.Field("asset", &Uses::asset); }

// The asset goes into the JSON unescaped, so it must hold no quote or backslash.
std::string Using(std::string_view asset, bool active = true) {
  return fmt::format(R"({{"active": {}, "components": [{{"type": "Uses", "asset": "{}"}}]}})",
                     active, asset);
}

}  // namespace

ResourcesTest::ResourcesTest() {
  RegisterTypes();
  Register<Uses>();
  // Ping and Pong each have a blueprint that uses a text of the other, which ties the two bundles
  // into a cycle without a cycle between single assets.
  const std::pair<std::string, std::string> assets[] = {
      {"Art/Icons.png", New<Texture2D>(2, 1)->EncodeToPNG()},
      {"Art/Icons.png.import",
       R"({"sprites": [{"name": "Sword", "rect": [0, 0, 1, 1]}, {"name": "Axe", "rect": [1, 0, 1, 1]}]})"},
      {"Items/Row.blueprint", Using("Art/Icons.png#Sword")},
      {"UI/Panel.blueprint", Using("Items/Row.blueprint")},
      {"UI/Asleep.blueprint", Using("Items/Row.blueprint", false)},
      {"Text/A.txt", "a"},
      {"Text/One/Same.txt", "one"},
      {"Text/Two/Same.bytes", "two"},
      {"Ping/Ping.blueprint", Using("Pong/Pong.txt")},
      {"Ping/Ping2.txt", ""},
      {"Pong/Pong.txt", ""},
      {"Pong/Pong2.blueprint", Using("Ping/Ping2.txt")},
      {"LuaScripts/Greeter.lua", "return 'hello'"},
      // A descriptor set with the message M { optional int32 n = 1; }
      {"ProtoBuffs/M.pb",
       "\x0a\x19\x0a\x07m.proto\x22\x0e\x0a\x01M\x12\x09\x0a\x01n\x18\x01\x20\x01\x28\x05"}};
  for (const auto& [path, bytes] : assets) gameFolder.Write("Resources/" + path, bytes);
  built =
      pack::BuildBundles({gameFolder.Path("Resources"), packed, {"Text"}, kOffset, true}).manifest;
}

void ResourcesTest::UseBundles() {
  // With the loose files gone, a load that bypasses the bundles cannot succeed unnoticed.
  files::DeleteFolder(gameFolder.Path("Resources"));
  ResourceManager::IS_BUNDLE = true;
  AbManager::MANIFEST_NAME = pack::kManifestBundle;
  AbManager::ASSETBUNDLE_OFFSET = kOffset;
  AbManager::SetRESROOT(dataFolder.Path());
}

void ResourcesTest::WriteHotfix(const std::string& version, const std::string& hotfixName) {
  BundleWriter text(kText);
  text.Add("Text/A.txt", "fixed");
  files::CreateFolder(dataFolder.Path("StreamingResources"));
  dataFolder.Write("StreamingResources/" + hotfixName, std::string(kOffset, ' ') + text.Finish());
  // The name must be set before ManifestBundleOf packs `built`. It stays set, so a later call
  // starts from this manifest.
  built->GetABInfo(kText)->HotfixName = hotfixName;
  dataFolder.Write("StreamingResources/database_" + version + ".stagehost3d",
                   pack::ManifestBundleOf(*built, kOffset));
}

bool ResourcesTest::IsOpen(const std::string& bundle) {
  return Bundles().GetAbDict().Contains(bundle) &&
         Record(bundle).GetAbState() != LoadState::Unloaded;
}

void ResourcesTest::StepUntilIdle() {
  ASSERT_TRUE(StepUntil([] { return Facade().IsIdle(); }));
}

std::string ResourcesTest::TextOf(const std::string& path) {
  // Stays "none" if the load gives null or has not called back by the time it returns.
  std::string text = "none";
  const auto read = [&](const Ref<StageObject>& asset, const std::string&) {
    if (asset) text = Cast<TextAsset>(asset)->GetBytes();
  };
  Facade().LoadObject(path, read, true);
  return text;
}

std::string ResourcesTest::NameOf(const Ref<StageObject>& asset) {
  return asset ? asset->GetName() : "none";
}

std::string ResourcesTest::NameOf(const AssetArray& assets) {
  // A null array gives "none", an empty one "[]".
  if (!assets) return "none";
  std::vector<std::string> names;
  for (const Ref<StageObject>& asset : *assets) names.push_back(NameOf(asset));
  return "[" + Join(names, ",") + "]";
}

}  // namespace ostrel::resources
