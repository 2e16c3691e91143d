/*
 * Packs a small game into bundles, launches it with a record of its languages, and checks how a
 * change of language redirects paths and textures. The fixture's constructor builds the bundles,
 * then SetUp turns bundle loading on and spawns the launcher that holds the record.
 * Localization::Init sets or clears the redirection on the shared ResourceManager and AbManager,
 * so what is loaded afterwards depends on the last Init. Loads finish over later frames, which is
 * why tests call FinishLoads before they look at results.
 */
#include "ui/localization/localization.h"

#include "engine/render/material.h"
#include "host/launcher.h"
#include "kit/engine_test.h"
#include "pack/bundle_build.h"
#include "resources/bundles/ab_manager.h"
#include "resources/resource_manager.h"
#include "ui/localization/material_tool.h"
#include "ui/types.h"

namespace ostrel::ui {
namespace {

using resources::AbManager;
using resources::ResourceManager;

/// A packed game whose English flag is two pixels wide.
class Languages : public kit::EngineTest {
 protected:
  Languages() {
    ui::RegisterTypes();
    gameFolder.Write("Resources/Art/Flag.png", New<Texture2D>(1, 1)->EncodeToPNG());
    gameFolder.Write("Resources/English/Flag_en.png", New<Texture2D>(2, 1)->EncodeToPNG());
    // The two keys differ only in case and so name the same picture; the later entry wins, and
    // "art/flag" must resolve to "English/Flag_en", not "loses".
    gameFolder.Write("Resources/Langs/en-US/LocalizationData.asset", R"({"type": "LocalizationData",
        "assets": [{"k": "ART/FLAG", "v": "loses"}, {"k": "Art/Flag", "v": "English/Flag_en"}]})");
    pack::BuildBundles(
        {gameFolder.Path("Resources"), gameFolder.Path("Packed/StreamingResources"), {}, 0, true});
  }

  void SetUp() override {
    EngineTest::SetUp();
    ResourceManager::IS_BUNDLE = true;
    AbManager::MANIFEST_NAME = pack::kManifestBundle;
    AbManager::ASSETBUNDLE_OFFSET = 0;
    AbManager::SetRESROOT(dataFolder.Path());

    // Without an app the launcher only holds its records.
    Spawn(R"({"components": [{"type": "Launcher", "appName": "", "logLevel": "Off",
        "configPackage": {"configrations": [{"type": "LocalizationConfigration",
            "name": "Localization", "langs": ["zh-CN", "en-US", "zh-CN"]}]}}]})");
  }

  void FinishLoads() {
    ASSERT_TRUE(StepUntil([] { return ResourceManager::Instance().IsIdle(); }));
  }

  // Also asked after a release, so the bundle's entry has to stay in the dictionary with a count
  // of 0.
  static int References(const std::string& bundle) {
    return ResourceManager::Instance().getAbManager()->GetAbDict().At(bundle)->GetRefCount();
  }
};

// The first language is the default, and LangsNoDefault leaves out that one entry only: "zh-CN
// en-US zh-CN" gives "en-US zh-CN". IsSupport ignores case while IsDefaultLang does not, and
// assigning LangsStr drops empty pieces between commas.
TEST_F(Languages, TheRecordAnswersScripts) {
  RunLua(R"(
    local conf = Host.Localization.Conf
    assert(conf:IsSupport("EN-us") and not conf:IsIncludedInApp("en-US"))
    assertEqual(table.concat(conf:LangsNoDefault(), " "), "en-US zh-CN")
    assertEqual(Host.LocalizationConfigration.IsDefaultLang("ZH-CN"), false)
    conf.LangsStr = "zh-CN,,en-US,"
    assertEqual(conf.LangsStr, "zh-CN,en-US")
    assertEqual(tostring(conf),
      "LocalizationConfigration{usedLang='zh-CN', langs size=2, appInternalLangs size=1}")
  )");
}

// Init writes usedLang, spelled as it was passed, to whichever record is the current INSTANCE.
// Assigning nil does not empty the cache for good: the next read finds the launcher's record
// again.
TEST_F(Languages, ScriptsReadTheCachedRecordAndPutTheirOwnInItsPlace) {
  RunLua(R"(
    local Record = Host.LocalizationConfigration
    local launched = Record.INSTANCE
    assert(launched ~= nil)
    assertEqual(launched, Record.GetInstance())
    assertEqual(launched, Host.Localization.Conf)
    local mine = Record()
    Record.INSTANCE = mine
    assertEqual(Record.GetInstance(), mine)
    Host.Localization.Init("zh-cn")
    assertEqual(mine.usedLang, "zh-cn")
    assertEqual(launched.usedLang, "zh-CN")
    Record.INSTANCE = nil
    assertEqual(Record.INSTANCE, launched)
  )");
}

TEST_F(Languages, TheHooksFollowTheLastInit) {
  int calls = 0;
  const auto init = [&](std::string_view lang) { Localization::Init(lang, [&] { ++calls; }); };
  ResourceManager& manager = ResourceManager::Instance();
  Localization::LANG_RESROOT = "/langs";

  init("en-US");
  EXPECT_EQ(calls, 0);
  FinishLoads();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(manager.GetRawPath("art/flag"), "English/Flag_en");
  EXPECT_EQ(manager.GetRawPath("Art/Other"), "Art/Other");
  EXPECT_EQ(AbManager::GetFileHotfixPath("ui_main"), "/langs/StreamingResources/ui_main");

  // Going back to the default language needs no load, so the callback has run by the time Init
  // returns and both hooks are back to their plain answers.
  init("zh-cn");
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(manager.GetAssetRawPath);
  EXPECT_EQ(AbManager::GetFileHotfixPath("a"), AbManager::GetRESROOT() + "/StreamingResources/a");

  // The second Init overtakes the English load, whose late arrival must not install the hook
  // again. Both callbacks still run, so two rounds of two add 4 to the 2 calls so far.
  for (const char* last : {"zh-CN", "fr-FR"}) {
    init("en-US");
    init(last);
    FinishLoads();
    EXPECT_FALSE(manager.GetAssetRawPath);
  }
  EXPECT_EQ(calls, 6);
  TakeErrors();
}

TEST_F(Languages, AMaterialHoldsOneReferenceOnItsTexture) {
  const auto material = New<MaterialProxy>(New<Material>());
  const auto slot = material->textures.emplace_back(New<TextureProxy>("_MainTex", nullptr));
  const auto tool = StageNode::Create("Tool")->AddComponent<LocalizationMaterialTool>();
  tool->materials = {material};
  // The three requests overlap. The last one decides the picture, and although "Art/Flag" is asked
  // for twice, its bundle is counted once.
  for (const char* path : {"Art/Flag", "English/Flag_en", "Art/Flag"}) {
    tool->SetTexture(*material, *slot, path);
  }
  FinishLoads();
  EXPECT_EQ(material->source->GetMainTexture()->GetWidth(), 1);
  const std::string art = slot->lastAbPath;
  EXPECT_EQ(References(art), 1);

  Localization::Init("en-US", nullptr);
  FinishLoads();
  // The same path now resolves to the English picture, two pixels wide. Reloading twice must give
  // back the old bundle's reference and take just one on the new bundle.
  tool->ReloadTexture();
  tool->ReloadTexture();
  FinishLoads();
  EXPECT_EQ(material->source->GetMainTexture()->GetWidth(), 2);
  const std::string english = slot->lastAbPath;
  EXPECT_EQ(References(art), 0);
  EXPECT_EQ(References(english), 1);

  StageObject::DestroyImmediate(tool);
  EXPECT_EQ(References(english), 0);
}

}  // namespace
}  // namespace ostrel::ui
