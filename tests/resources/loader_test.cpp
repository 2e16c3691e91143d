/*
 * Exercises the resource loader, the UI manager and their Lua side, once over a plain folder and
 * once over bundles, and checks the answers, the logged errors and the reference counts. Scripts
 * run in the Lua state that the fixture prepares, and C++ then reads the counts they leave behind.
 * Where loads may still be running, a script calls settle and C++ calls StepUntilIdle before
 * results are compared. The counts are the state that ties the tests together: a refused, failed
 * or destroyed load has to give back what it took.
 */
#include <random>

#include "engine/assets/instantiate.h"
#include "host/lua_manager.h"
#include "resources/res_manager.h"
#include "resources/resource_loader.h"
#include "resources/resources_fixture.h"
#include "resources/ui_manager.h"

namespace ostrel::resources {
namespace {

using testing::HasSubstr;

/// Runs in folder mode and in bundle mode.
class Loader : public ResourcesTest, public testing::WithParamInterface<bool> {
 protected:
  Loader() {
    if (GetParam()) UseBundles();
  }

  // Adding CustomLuaLoader to the Lua state is what lets a plain require find scripts among the
  // resources. The names set by the script are globals, so the later RunLua calls of a test can
  // use Loader, Stagehost, resources and settle.
  void SetUp() override {
    ResourcesTest::SetUp();
    Lua()->AddLoader(&ResourceLoader::CustomLuaLoader);
    host::LuaManager::SetLuaEnv(Lua());
    RunLua(R"(
      Loader, Stagehost, resources = Host.OstrelLua.ResourceLoader, Host.Stagehost, Host.ResourceManager.Instance
      function settle() wait(1) waitUntil(function() return resources:IsIdle() end) wait(1) end
    )");
  }

  // With bundles the count belongs to the whole bundle and the asset argument is ignored, so an
  // asset outside kUi needs its bundle passed in. In folder mode the asset has its own count and
  // the bundle argument is ignored.
  static int CountOf(const std::string& asset, const std::string& bundle = kUi) {
    if (GetParam()) return Record(bundle).GetRefCount();
    return ResManager::Instance()->GetResInfo(asset, false)->GetRefCount();
  }

  // The callback writes to a local by reference, so it has to run before LoadBlueprint returns.
  // That is why the last argument is fixed to true here.
  Weak<StageNode> Load(const Weak<StageNode>& parent, const std::string& path) {
    Weak<StageNode> loaded;
    const auto keep = [&](const Weak<StageNode>& node, const std::string&) { loaded = node; };
    ResourceLoader::LoadBlueprint(parent ? parent->GetTransform() : nullptr, path, keep, true);
    return loaded;
  }

  // Instantiating alone does not record the use of the resource for the copy, so AddRefFile is
  // called with the bundle path and asset name of the original. The node passed in must carry an
  // ObjectRef.
  static Weak<StageNode> Copy(const StageNode& node) {
    const Weak<StageNode> copy = Instantiate(node, node.GetTransform()->GetParent());
    const Weak<ObjectRef> holder = node.GetComponent<ObjectRef>();
    Facade().AddRefFile<ObjectRef>(*copy, holder->GetAbPath(), holder->GetAssetName());
    return copy;
  }
};

INSTANTIATE_TEST_SUITE_P(Modes, Loader, testing::Bool(),
                         [](const auto& mode) { return mode.param ? "Bundles" : "Folder"; });

// Callbacks store "nothing" in place of nil, which tells an answer of nil from no answer: got[6]
// stays nil only if the callback never ran. Loads 2, 3 and 4 are answered with nil because of a
// destroyed parent, an inactive parent and an asset of the wrong type. The bytes "\8\1" are
// protobuf for n = 1: field 1 as a varint has the tag 1 * 8 + 0 = 8, followed by the value 1.
TEST_P(Loader, ServesTheSameGame) {
  RunLua(R"(
    assertEqual(require "Greeter", "hello")
    assertEqual(Loader.CustomLuaLoader("Text/A"), "a")
    assertEqual(Loader.CustomLuaLoader("emmy_core"), nil)
    Loader.LoadPb("M")
    assertEqual(require("pb").encode("M", {n = 1}), "\8\1")
    Loader.LoadPb("Gone")

    local got = {}
    Loader.onLuaLoadBlueprintCompleted = function(id, node) got[id] = node or "nothing" end
    local parent, doomed, off = Stagehost.StageNode("P"), Stagehost.StageNode("D"), Stagehost.StageNode("Off")
    off:SetActive(false)
    Loader.LuaLoadBlueprintAsync(1, parent, "UI/Panel")
    Loader.LuaLoadBlueprintAsync(2, doomed.transform, "UI/Panel")
    Loader.LoadBlueprint(doomed, "UI/Panel", function() error("not to be called") end, false)
    Stagehost.StageObject.DestroyImmediate(doomed)
    Loader.LuaLoadBlueprint(3, off, "UI/Panel")
    Loader.LuaLoadBlueprint(4, nil, "Text/A")
    Loader.LoadBlueprint(nil, "Text/A", function(node, path) got[5] = node or path end, true)
    Loader.LuaLoadBlueprintAsync(6, nil, "UI/Asleep")
    settle()
    assertEqual(got[1].transform.parent, parent.transform)
    assertEqual(table.concat(got, " ", 2, 5), "nothing nothing nothing Text/A")
    assertEqual(got[6], nil)

    local cache = {
      AddAsset = function(self, path, bundle, asset) self[path] = asset resources:AddRefCount(bundle, nil) end,
      CreateInstance = function(self, path, under) return Stagehost.StageObject.Instantiate(self[path], under) end,
      DelBattleCacheAsset = function(self, path) self[path] = nil end}
    assertError(function() Loader.InstanceBattleBlueprint("Items/Row", parent) end, "CustomerDefinedCache")
    resources:SetCustomerDefinedCache(cache)
    Loader.onLuaLoadAssetCompleted = function(id, asset, bundle) got[id] = bundle end
    Loader.LuaLoadBlueprintAsyncNotInstance(7, nil, "Items/Row", true)
    assertEqual(Loader.InstanceBattleBlueprint("Items/Row", parent).name, "Row")
    Loader.DelBattleCacheAsset("Items/Row", got[7])
    assertEqual(cache["Items/Row"], nil)
  )");
  // Only the bundle run also reports the failed lookup of the missing file; the next error is
  // expected in both modes.
  if (GetParam()) ExpectError("Can't find asset:ProtoBuffs/Gone");
  ExpectError("ProtoBuff文件没有编译");
  ExpectError("parent Off must be active before load blueprint UI/Panel");
  ExpectError("资源类型不是StageNode:Text/A");
  EXPECT_THAT(ConsoleText(), HasSubstr("blueprint without parent must be active: UI/Asleep"));
  // The one count left belongs to load 1, whose panel still hangs under a living parent. The loads
  // refused for their parent must have returned theirs.
  EXPECT_EQ(CountOf("UI/Panel"), 1);
}

// table.concat raises an error on a missing entry, so the final comparison also proves that all
// five callbacks ran, through the synchronous and the asynchronous calls alike.
TEST_P(Loader, APathThatNamesNothingIsAnsweredWithNilAndNamedInTheLog) {
  RunLua(R"(
    local got, parent = {}, Stagehost.StageNode("P")
    Loader.onLuaLoadBlueprintCompleted = function(id, node) got[id] = node or "nil" end
    Loader.onLuaLoadAssetCompleted = function(id, asset, bundle) got[id] = (asset or "nil") .. bundle end
    Loader.LuaLoadBlueprint(1, parent, "UI/Nowhere1")
    Loader.LuaLoadBlueprintAsync(2, parent, "UI/Nowhere2")
    Loader.LuaLoadBlueprintAsyncNotInstance(3, nil, "UI/Nowhere3", false)
    Loader.LoadBlueprint(parent, "UI/Nowhere4", function(node, path) got[4] = (node or "nil") .. path end, false)
    Loader.LoadAsset("UI/Nowhere5", function(asset) got[5] = asset or "nil" end, false)
    settle()
    assertEqual(table.concat(got, " ", 1, 5), "nil nil nil nilUI/Nowhere4 nil")
  )");
  // The five paths differ so that each error can be matched to its own call.
  for (int i = 1; i <= 5; ++i) ExpectError("Can't find asset:UI/Nowhere" + std::to_string(i));
}

// UI/Panel exists but is no script, so the loader answers nil and must hand back the count it took
// to look. Each successful call keeps one of its own, so loading Text/A twice gives 2 rather than
// 1.
TEST_P(Loader, OnlyAScriptThatIsFoundKeepsItsBundle) {
  RunLua("assertEqual(Loader.CustomLuaLoader('UI/Panel'), nil)");
  EXPECT_EQ(CountOf("UI/Panel"), 0);
  RunLua("Loader.CustomLuaLoader('Text/A'); Loader.CustomLuaLoader('Text/A')");
  EXPECT_EQ(CountOf("Text/A", kText), 2);
}

TEST_P(Loader, AParentReleasesTheInstancesThatNeverWoke) {
  const Weak<StageNode> parent = StageNode::Create("Parent");
  const Weak<StageNode> asleep = Load(parent, "UI/Asleep");
  const Weak<StageNode> woken = Copy(*asleep);
  woken->SetActive(true);
  // Moving the copy out from under the parent keeps it alive when the parent is destroyed below.
  woken->GetTransform()->SetParent(nullptr);
  StageObject::DestroyImmediate(asleep);
  Step();
  // One count is for the copy and one for the original. The original was destroyed without ever
  // being active, so its own destruction released nothing, and its count waits for the parent: 2
  // before the parent goes, 1 after.
  EXPECT_EQ(CountOf("UI/Asleep"), 2);
  StageObject::DestroyImmediate(parent);
  EXPECT_EQ(CountOf("UI/Asleep"), 1);
  woken->GetComponent<ObjectRef>()->ReplaceResource("", "");
  StageObject::DestroyImmediate(woken);
  EXPECT_EQ(CountOf("UI/Asleep"), 0);
}

TEST_P(Loader, CountsComeBackToZeroAfterAnySequence) {
  const std::string paths[] = {"UI/Panel", "UI/Asleep", "Items/Row"};
  // The seed is fixed and the numbers are used only through a remainder, so a failing sequence
  // repeats exactly on the next run.
  std::mt19937 random(5);
  std::vector<Weak<StageNode>> parents, nodes;
  // Dead entries are removed before the draw, so the result is a living node, or null when none is
  // left.
  const auto any = [&](std::vector<Weak<StageNode>>& from) -> Weak<StageNode> {
    std::erase_if(from, [](const Weak<StageNode>& node) { return !node; });
    return from.empty() ? nullptr : from[random() % from.size()];
  };
  // Nodes are loaded under one of these parents and copies share the parent of their original, so
  // destroying the parents takes the nodes with them.
  const auto destroyAll = [&] {
    for (const Weak<StageNode>& parent : parents) StageObject::DestroyImmediate(parent);
  };
  const auto keep = [&](const Weak<StageNode>& node, const std::string&) { nodes.push_back(node); };

  for (int turn = 0; turn < 1500; ++turn) {
    // Guarantees a living parent for this turn, which the dereference in the first action relies
    // on.
    if (!any(parents) || random() % 30 == 0) parents.push_back(StageNode::Create("Parent"));
    const std::string& path = paths[random() % 3];
    const bool flag = random() % 2;
    const Weak<StageNode> node = any(nodes);
    // The bounds are running totals in percent: 25 load a blueprint, 10 load an asset, 10 copy, 10
    // switch a node on or off, 25 destroy (20 a node, 5 a parent), 18 step, and 2 restart, or
    // about 30 restarts in 1500 turns.
    const unsigned action = random() % 100;
    if (action < 25) {
      ResourceLoader::LoadBlueprint(*any(parents), path, keep, flag);
    } else if (action < 35) {
      ResourceLoader::LoadAsset(path, nullptr, flag);
    } else if (action < 45) {
      if (node) nodes.push_back(Copy(*node));
    } else if (action < 55) {
      if (node) node->SetActive(flag);
    } else if (action < 80) {
      StageObject::Destroy(action < 75 ? node : any(parents));
    } else if (action < 98) {
      Step(flag ? 1 : 100);
    } else {
      // What a Lua restart does to the resources. It does not wait for loads in flight.
      ASSERT_THAT(TakeErrors(), testing::IsEmpty());
      destroyAll();
      if (flag) StepUntilIdle();
      Facade().UnloadAll({}, true);
      Facade().ReleaseUnusedResources();
      Facade().Release();
      Facade().InitAsync(nullptr);
      // Errors logged during the restart are dropped, while those from the turns before it were
      // required to be none.
      TakeErrors();
    }
  }

  destroyAll();
  StepUntilIdle();
  for (int level = 0; level < 3; ++level) StepPastRecycleBin();
  // CountOf would look at kUi for all three paths in bundle mode, so the records are walked
  // instead, which also shows that every bundle has been closed.
  if (GetParam()) {
    for (const auto& [name, record] : Bundles().GetAbDict()) {
      EXPECT_TRUE(record->GetRefCount() == 0 && !IsOpen(name)) << name;
    }
  } else {
    for (const std::string& path : paths) EXPECT_EQ(CountOf(path), 0) << path;
  }
}

// Keeping does not add up: two LoadKeepAll calls hold one count, and a second DropAll does not
// push it below 0. The first pair drops the path before StepUntilIdle, so a load still under way
// must not leave a count behind.
TEST_P(Loader, KeepsABundleFromLoadKeepAllToDropAll) {
  if (!GetParam()) Facade().LoadObject("UI", nullptr, true);
  const std::string path = GetParam() ? kUi : "UI";
  ResourceLoader::LoadKeepAll(path);
  ResourceLoader::DropAll(path);
  StepUntilIdle();
  EXPECT_EQ(CountOf(path), 0);
  ResourceLoader::LoadKeepAll(path);
  ResourceLoader::LoadKeepAll(path);
  EXPECT_EQ(CountOf(path), 1);
  ResourceLoader::DropAll(path);
  ResourceLoader::DropAll(path);
  EXPECT_EQ(CountOf(path), 0);
}

// The variable shown collects a name for each LoadCompleted, and the number after it counts the
// nodes under root. "C2" means that only C was reported although two nodes exist: A was hidden and
// B closed before their loads finished. "CDEE1" has E twice because its node was destroyed while
// shown and had to be loaded again.
TEST_P(Loader, PanelsEndInTheLastStateAskedOfThem) {
  RunLua(R"(
    local Ui, root, shown, nodes = Host.OstrelLua.UiProxy, Stagehost.StageNode("Root"), "", {}
    local function show(name) Ui.Show(name, "Panel", "UI/", nil, 0) end
    local function children() return root.transform.childCount end
    Ui.Init(nil)
    Ui.Init(root)
    show("TooEarly")
    Ui.Start()
    UIProxy = {LoadCompleted = function(node, name) shown = shown .. name nodes[name] = node end}

    show("A") show("A") Ui.Hide("A")
    show("B") Ui.Close("B")
    show("C") Ui.Close("C") show("C")
    settle()
    assertEqual(shown .. children(), "C2")

    Ui.Close("A")
    show("D")
    assertEqual(shown .. children(), "CD2")
    assert(nodes.D.activeSelf and nodes.D ~= nodes.C)
    Ui.Hide("C") Ui.Hide("D")
    wait(2)
    assertEqual(children(), 1)

    -- Nodes that die behind the manager's back, hidden or shown, are loaded anew.
    Stagehost.StageObject.DestroyImmediate(nodes.D)
    show("E") settle()
    Stagehost.StageObject.DestroyImmediate(nodes.E)
    show("E") settle()
    assertEqual(shown .. children(), "CDEE1")
    Ui.Close("E")

    local extra = Stagehost.StageNode("Extra")
    assert(Ui.AddToRoot(extra) and extra.transform.parent == Ui.UiRoot.transform)
  )");
  // After Destroy, Show has no Lua callback to report to, and the console must say so.
  UiManager::Instance().Destroy();
  UiProxy::Show("F", "Panel", "UI/", nullptr, 0);
  StepUntilIdle();
  EXPECT_THAT(ConsoleText(), HasSubstr("[UIManager.OnShow] luaLoadComplete is null!"));
}

}  // namespace
}  // namespace ostrel::resources
