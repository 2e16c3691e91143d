/*
 * Checks how asset names are hashed, shortened and looked up in a manifest, and how a source
 * folder is packed into bundles with such a manifest. The manifest tests build theirs in memory
 * through ManifestOf, while the pack tests write small files to a temporary folder and inspect the
 * result, its warnings and the output. Unsound input has to end in an error with a telling
 * message, and a failed build must leave no output folder.
 */
#include <gmock/gmock.h>

#include "base/files.h"
#include "engine/assets/texture.h"
#include "kit/temp_folder.h"
#include "pack/bundle_build.h"
#include "resources/types.h"

namespace ostrel::resources {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::ThrowsMessage;

// Puts all assets into a single bundle. Dependencies are given by name, and one that names no
// known bundle makes this helper throw.
Ref<CustomMainManifest> ManifestOf(std::vector<std::string> assets, bool hashMode,
                                   std::vector<std::string> depends = {}) {
  const auto bundle = New<CustomAssetBundleManifest>();
  bundle->Name = "ui_common";
  bundle->Assets = std::move(assets);
  bundle->Depends = std::move(depends);
  const auto manifest = New<CustomMainManifest>();
  manifest->AddABInfo(bundle);
  manifest->OptimizeDada("Res/", hashMode);
  manifest->Initialize();
  return manifest;
}

// "ABC" is folded to "abc", and each step multiplies by 31 and adds the next unit: 97 * 31 + 98 =
// 3105, then 3105 * 31 + 99 = 96354. É keeps its own value, an emoji counts as two surrogates, and
// the last string shows that the sum wraps at 32 bits.
TEST(Manifest, HashesUtf16UnitsAndFoldsOnlyAscii) {
  EXPECT_EQ(CustomMainManifest::IHashCode("ABC"), 96354);
  EXPECT_EQ(CustomMainManifest::IHashCode("É"), 0xC9);
  EXPECT_EQ(CustomMainManifest::IHashCode("😀"), 0xD83D * 31 + 0xDE00);
  EXPECT_EQ(CustomMainManifest::IHashCode("polygenelubricants"), INT32_MIN);
}

TEST(Manifest, GivesEachAssetItsShortestNames) {
  // Each row holds the path, the key used for lookup and the expected load path. A unique stem is
  // enough for solo, the two icons need their extension, and the twins need their folder too. The
  // login files share folder and stem, so even their keys keep the extension. Only a whole leading
  // "res/" is cut, so "result/s.txt" stays as it is, and the dot in "v1.2" starts no extension.
  const std::array<std::string, 3> cases[] = {
      {"res/UI/Solo.txt", "ui/solo", "solo"},
      {"res/ui/login.bytes", "ui/login.bytes", "ui/login.bytes"},
      {"res/ui/login.png", "ui/login.png", "ui/login.png"},
      {"res/a/icon.png", "a/icon", "icon.png"},
      {"res/b/icon.jpg", "b/icon", "icon.jpg"},
      {"res/a/twin.png", "a/twin", "a/twin.png"},
      {"res/b/twin.png", "b/twin", "b/twin.png"},
      {"res/result/r.txt", "result/r", "r"},
      {"result/s.txt", "result/s", "s"},
      {"res/v1.2/bare", "v1.2/bare", "bare"},
      {"res/f5a5a608.txt", "f5a5a608", "f5a5a608"}};  // its hash is 0
  std::vector<std::string> paths;
  for (const auto& entry : cases) paths.push_back(entry[0]);
  for (const bool hashMode : {false, true}) {
    const Ref<CustomMainManifest> manifest = ManifestOf(paths, hashMode);
    for (const auto& [path, key, loadPath] : cases) {
      // The key is passed in upper case to show that lookup ignores case.
      const Ref<CustomAssetManifest> asset = manifest->GetAssetData(ToUpper(key));
      EXPECT_EQ(asset ? asset->LoadPath : "missing", loadPath) << path;
    }
    // Hash mode still files one asset by name, the one whose hash is 0; otherwise all eleven are
    // filed that way.
    EXPECT_EQ(manifest->assetNameCount, hashMode ? 1 : 11);
    EXPECT_TRUE(manifest->GetABInfo("Ui_Common"));
  }
}

// Both hash to 3117: 97 * 31 + 110 and 99 * 31 + 48. With "an" alone, asking for "c0" finds it
// because only the hash is compared. Once both are present, names must decide.
TEST(Manifest, FilesCollidingKeysByNameAndRefusesWhatIsUnsound) {
  // "an" and "c0" share a hash.
  EXPECT_EQ(ManifestOf({"an.txt"}, true)->GetAssetData("c0")->LoadPath, "an");
  EXPECT_EQ(ManifestOf({"an.txt", "c0.txt"}, true)->GetAssetData("c0")->LoadPath, "c0");

  EXPECT_THAT([] { ManifestOf({}, false, {"gone"}); }, ThrowsMessage<Error>("未找到包:gone"));
  const Ref<CustomMainManifest> manifest = ManifestOf({"a.txt"}, false);
  // There is just one bundle, so 0 is the only valid index and 1 is the first beyond the end.
  manifest->abInfos[0]->DependIndexs = {1};
  EXPECT_THAT([&] { manifest->Initialize(); }, ThrowsMessage<Error>(HasSubstr("out of range")));
}

TEST(Pack, WritesTheSameBytesAgainAndNothingAfterAFault) {
  RegisterTypes();
  const kit::TempFolder folder;
  folder.Write("in/Top.txt", "top");
  folder.Write("in/UI/Big.txt", "big");
  folder.Write("in/UI/.hidden", "");
  folder.Write("in/UI/A.asset", R"({"type": "Sprite", "texture": "Art/Deep/Dot.png"})");
  folder.Write("in/UI/B.asset", R"({"type": "Sprite", "texture": "Elsewhere.png"})");
  folder.Write("in/Art/Deep/Dot.png", New<Texture2D>(1, 1)->EncodeToPNG());
  const auto build = [&](std::string_view output) {
    return pack::BuildBundles({folder.Path("in"), folder.Path(output), {"art/", "UI/Big.txt"}, 3});
  };

  const pack::BuildResult result = build("one");
  EXPECT_THAT(result.warnings, ElementsAre(HasSubstr("Elsewhere.png")));
  // The sprite in A.asset uses a texture from the art bundle, which makes ui depend on art. The
  // texture that does not exist gives a warning and no dependency.
  EXPECT_THAT(result.manifest->GetABInfo("ui.stagehost3d")->Depends,
              ElementsAre("art.stagehost3d"));
  // Six files were written, but the one whose name starts with a dot is not packed.
  EXPECT_EQ(result.manifest->assets.size(), 5u);
  build("two");
  for (const std::string name : {"art", "database", "root", "ui", "ui/big"}) {
    EXPECT_EQ(files::ReadBytes(folder.Path("one/" + name + ".stagehost3d")),
              files::ReadBytes(folder.Path("two/" + name + ".stagehost3d")));
  }

  // Keys leave out the extension, so Big.bytes clashes with Big.txt.
  folder.Write("in/UI/Big.bytes", "");
  EXPECT_THAT([&] { build("three"); }, ThrowsMessage<Error>("two assets have the key ui/big"));
  // Big.bytes is still in place, so this also shows that the unknown field is reported ahead of
  // the key clash.
  folder.Write("in/UI/Bad.blueprint", R"({"nmae": 1})");
  EXPECT_THAT([&] { build("three"); }, ThrowsMessage<Error>(HasSubstr("UI/Bad.blueprint: nmae")));
  EXPECT_FALSE(files::FolderExists(folder.Path("three")));
}

// Glow includes only Lib/A.glsl itself; the dependency on deep comes through the include inside
// that file. An include that is not in the source folder ends in a warning, and the build goes on.
TEST(Pack, FollowsTheIncludesOfAShader) {
  RegisterTypes();
  const kit::TempFolder folder;
  folder.Write("in/Fx/Glow.shader",
               "{}\n#stage vertex\n#include \"Lib/A.glsl\"\n#stage fragment\n//");
  folder.Write("in/Lib/A.glsl", "#include \"Deep/B.glsl\"\n#include \"Shader/Blit.glsl\"");
  folder.Write("in/Deep/B.glsl", "//");
  const pack::BuildResult result = pack::BuildBundles({folder.Path("in"), folder.Path("out")});
  EXPECT_THAT(result.manifest->GetABInfo("fx.stagehost3d")->Depends,
              ElementsAre("deep.stagehost3d", "lib.stagehost3d"));
  EXPECT_THAT(result.warnings, ElementsAre(HasSubstr("Shader/Blit.glsl")));
}

}  // namespace
}  // namespace ostrel::resources
