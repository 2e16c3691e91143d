/*
 * Loads pictures from bundles through OstrelRawImage and OstrelImage and checks the reference
 * counts of those bundles. The constructor packs the pictures before SetUp switches
 * ResourceManager to bundles, and the test waits for the manager to be idle before it counts.
 */
#include "engine/canvas/canvas.h"
#include "kit/engine_test.h"
#include "pack/bundle_build.h"
#include "resources/bundles/ab_manager.h"
#include "resources/resource_manager.h"
#include "ui/pictures/pictures.h"
#include "ui/types.h"

namespace ostrel::ui {
namespace {

using resources::AbManager;
using resources::ResourceManager;

/// A packed game with two pictures in bundles of their own.
class BundledPictures : public kit::EngineTest {
 protected:
  BundledPictures() {
    ui::RegisterTypes();
    gameFolder.Write("Resources/Red/Red.png", New<Texture2D>(1, 1)->EncodeToPNG());
    gameFolder.Write("Resources/Blue/Blue.png", New<Texture2D>(2, 1)->EncodeToPNG());
    pack::BuildBundles(
        {gameFolder.Path("Resources"), gameFolder.Path("Packed/StreamingResources"), {}, 0, true});
  }

  void SetUp() override {
    EngineTest::SetUp();
    ResourceManager::IS_BUNDLE = true;
    AbManager::MANIFEST_NAME = pack::kManifestBundle;
    AbManager::ASSETBUNDLE_OFFSET = 0;
    AbManager::SetRESROOT(dataFolder.Path());
  }

  void FinishLoads() {
    // ASSERT_TRUE can only stand in a function that returns void, hence a helper without a result.
    ASSERT_TRUE(StepUntil([] { return ResourceManager::Instance().IsIdle(); }));
  }

  static int References(const std::string& bundle) {
    return ResourceManager::Instance().getAbManager()->GetAbDict().At(bundle)->GetRefCount();
  }
};

TEST_F(BundledPictures, APictureHoldsOneReferenceHoweverOftenItsPathIsAskedFor) {
  const auto canvas = Spawn(R"({"components": [{"type": "Canvas"}]})");
  const auto raw = Spawn(R"({"components": [{"type": "OstrelRawImage"}]})", canvas->GetTransform())
                       ->GetComponent<OstrelRawImage>();
  const auto image = Spawn(R"({"components": [{"type": "OstrelImage"}]})", canvas->GetTransform())
                         ->GetComponent<OstrelImage>();
  std::vector<std::string> bundles;
  // Called when a load is taken up; it keeps the bundle's name, which the test needs to look up
  // the count.
  const auto heard = [&](const auto&, const std::string& bundle) { bundles.push_back(bundle); };
  for (const std::string& path : {"Red/Red", "Blue/Blue", "Red/Red"}) {
    raw->SetTexture(path, false, heard, false);
    // A sprite is named after its picture.
    image->SetSprite(path + path.substr(path.find('/')), false, heard, false);
  }
  FinishLoads();
  // Each component asks three times, but the overtaken Blue load is dropped without a callback,
  // which leaves two calls for each of the two. The check must stop the test here, since back() on
  // an empty vector is undefined.
  ASSERT_EQ(bundles.size(), 4u);
  const std::string red = bundles.back();
  // One reference for the raw image and one for the image, not one for each request.
  EXPECT_EQ(References(red), 2);
  EXPECT_EQ(raw->GetTexture()->GetWidth(), 1);

  // Reloading the path already shown must not add to the count.
  raw->ReloadTexture();
  raw->ReloadTexture();
  FinishLoads();
  EXPECT_EQ(References(red), 2);

  StageObject::DestroyImmediate(raw->GetNode());
  StageObject::DestroyImmediate(image->GetNode());
  EXPECT_EQ(References(red), 0);
}

}  // namespace
}  // namespace ostrel::ui
