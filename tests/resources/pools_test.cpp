/*
 * Drives the blueprint pools, the auto loader and the asset caches from Lua, and checks from C++
 * that they keep the items bundle open exactly as long as they should. Each test first brings its
 * owner into a state where it should hold one last reference, then names the Lua line that gives
 * it up. Lua globals carry objects from one chunk to the next, while locals end with their chunk.
 * Expected error logs are claimed after the chunk that causes them.
 */
#include "resources/auto_load_blueprint.h"
#include "resources/resources_fixture.h"

namespace ostrel::resources {
namespace {

class PoolsTest : public ResourcesTest {
 protected:
  void SetUp() override {
    ResourcesTest::SetUp();
    UseBundles();
    // Both stay global because the tests and the release chunks use them later.
    RunLua("S = Host.Stagehost; home = S.StageNode('Home')");
  }

  // Call this when nothing but the owner under test should still hold the bundle. The first pass
  // through the bin shows that it is really held and not merely waiting to be closed; `release`
  // must then drop the last reference.
  void ExpectHeldUntil(std::string_view release) {
    StepPastRecycleBin();
    EXPECT_TRUE(IsOpen(kItems));
    RunLua(release);
    // A bundle enters the bin when the one that depends on it has left it.
    StepPastRecycleBin();
    StepPastRecycleBin();
    EXPECT_FALSE(IsOpen(kItems));
  }
};

TEST_F(PoolsTest, TheSynchronousPoolReusesTheLastReturnedInstance) {
  // With a and b returned, the free list hands out b, the last in. `home` did not come from the
  // pool, so its return is refused. ClearFree then destroys a, which leaves b and c as the two
  // children; the wait() lets the destruction take effect before they are counted.
  RunLua(R"(
    local pool = home:AddComponent(Host.OstrelLua.BlueprintPool)
    assertEqual(pool:Get(), nil)
    pool:SetBlueprintPath("Items/Row")
    local a, b, c = pool:Get(), pool:Get(), pool:Get()
    pool:Return(a); pool:Return(b); pool:Return(home)
    assertEqual(pool:Get(), b)
    pool:ClearFree()
    wait()
    assertEqual(home.transform.childCount, 2)
  )");
  ExpectError("Set strBlueprintPath before Call Get: Home");
  ExpectError("Return Failed");
  ExpectHeldUntil("S.StageObject.Destroy(home)");
}

TEST_F(PoolsTest, TheAsynchronousPoolSpreadsItsInstancesOverFrames) {
  // The second path is refused, so every instance is still named "Row". At two instances a frame,
  // five requests are answered at frame offsets 0, 0, 1, 1 and 2. The sixth is made just before
  // the node is switched off and must have its answer one frame after the node is back on.
  RunLua(R"(
    local pool = home:AddComponent(Host.OstrelLua.AsyncBlueprintPool)
    pool:SetBlueprintPath("Items/Row")
    pool:SetBlueprintPath("UI/Panel")
    pool:SetInstanceCountOneFrame(2)
    local frames = {}
    local function note(node) frames[#frames + 1] = S.Time.frameCount; assertEqual(node.name, "Row") end
    for _ = 1, 5 do pool:Get(note) end
    waitUntil(function() return #frames == 5 end)
    for i, later in ipairs{0, 0, 1, 1, 2} do assertEqual(frames[i] - frames[1], later) end

    pool:Get(note)
    home:SetActive(false)
    wait(3)
    home:SetActive(true)
    wait(1)
    assertEqual(#frames, 6)
  )");
  ExpectError("重复设置预制体路径");
  ExpectHeldUntil("S.StageObject.Destroy(home)");
}

// A callback that gives its instance back and asks again is served from the free list once a
// frame, and the frames go on.
TEST_F(PoolsTest, TheAsynchronousPoolServesACallbackThatAsksAgainOnceAFrame) {
  // The first answer plus four waited frames makes five. The limit of 50 ends the chain if a pool
  // answers within Get itself, so that the test fails on the count instead of recursing without
  // end.
  RunLua(R"(
    local pool = home:AddComponent(Host.OstrelLua.AsyncBlueprintPool)
    pool:SetBlueprintPath("Items/Row")
    local frames, first = {}, nil
    local function again(node)
      frames[#frames + 1] = S.Time.frameCount
      first = first or node
      assertEqual(node, first)
      pool:Return(node)
      if #frames < 50 then pool:Get(again) end
    end
    pool:Get(again)
    waitUntil(function() return #frames > 0 end)
    wait(4)
    assertEqual(#frames, 5)
    for i = 2, #frames do assertEqual(frames[i], frames[i - 1] + 1) end
    S.StageObject.Destroy(home)
  )");
}

// A request held for the next frame by a pool that is destroyed meanwhile is answered with no
// instance rather than dropped.
TEST_F(PoolsTest, ARequestHeldByAPoolThatIsDestroyedMeanwhileIsAnsweredWithNothing) {
  // The first call sets `last` to a real node, so a nil at the end can only come from the second
  // call.
  RunLua(R"(
    local pool = home:AddComponent(Host.OstrelLua.AsyncBlueprintPool)
    pool:SetBlueprintPath("Items/Row")
    local count, last = 0, nil
    local function again(node)
      count, last = count + 1, node
      if count > 1 then return end
      pool:Return(node)
      pool:Get(again)
      S.StageObject.DestroyImmediate(home)
    end
    pool:Get(again)
    waitUntil(function() return count == 2 end)
    assertEqual(last, nil)
  )");
}

TEST_F(PoolsTest, ATemplateThatArrivesForADestroyedPoolTakesNoReference) {
  RunLua(R"(
    home:AddComponent(Host.OstrelLua.AsyncBlueprintPool):SetBlueprintPath("Items/Row")
    S.StageObject.DestroyImmediate(home)
  )");
  // Lets the load that was under way finish after its pool is gone; a reference taken on arrival
  // would keep the bundle open past the bin.
  StepUntilIdle();
  StepPastRecycleBin();
  EXPECT_FALSE(IsOpen(kItems));
}

TEST_F(PoolsTest, TheLoadPoolServesItsBudgetAndOneMoreAndReusesTheFirstReturned) {
  // Returning request 5 before it is served withdraws it, so 30 of the 31 remain: 21 come in the
  // first update and 9 in the second. `first` is returned before request 1 and is the one reused,
  // switched off in between. A failed load answers with nil, stored as false because a nil would
  // not lengthen `served`.
  RunLua(R"(
    pool = Host.BlueprintLoadPool("Home")
    local served = {}
    pool:SetBack(function(id, node) served[#served + 1] = node or false end)
    local first = pool:Get("Items/Row", 0)
    waitUntil(function() pool:OnUpdate(); return #served == 1 end)

    local requests = {}
    for id = 1, 31 do requests[id] = pool:Get("Items/Row", id) end
    pool:Return(requests[5])
    pool:OnUpdate()
    assertEqual(#served, 1 + 21)
    pool:OnUpdate()
    assertEqual(#served, 1 + 30)

    pool:Return(first); pool:Return(requests[1])
    assert(not served[1].activeSelf)
    pool:Get("Items/Row", 40); pool:Get("Items/Missing", 41)
    waitUntil(function() pool:OnUpdate(); return #served == 33 end)
    assert(served[32] == served[1] and served[1].activeSelf and not served[33])
  )");
  ExpectError("加载错误，没有mAsset Items/Missing");
  ExpectError("实例化错误，没有mAsset Items/Missing");
  TakeErrors();
  ExpectHeldUntil("pool:Dispose(); wait(); assertEqual(home.transform.childCount, 0)");
}

TEST_F(PoolsTest, AnAutoLoaderShowsOnlyItsLatestPathAndWaitsWhileInactive) {
  // The node starts with UI/Panel and is given Items/Row at once. The ten frames after the answer
  // give the replaced path time to arrive, and it must not add a second child. While the slot is
  // inactive, a new path removes the old child but shows nothing until the slot is active again.
  const Weak<StageNode> node = Spawn(R"({"name": "Slot", "components": [
    {"type": "AutoLoadBlueprint", "blueprintPath": "UI/Panel"}]})");
  RunLua(R"(
    slot = S.StageNode.Find("Slot")
    local loader, answers = slot:GetComponent(Host.AutoLoadBlueprint), 0
    loader:SetBlueprintPath("Items/Row", function() answers = answers + 1 end)
    waitUntil(function() return answers == 1 end)
    wait(10)
    assertEqual(slot.transform.childCount, 1)
    assertEqual(loader:GetBlueprintStageNode().name, "Row")

    slot:SetActive(false)
    loader:SetBlueprintPath("UI/Panel")
    wait(10)
    assertEqual(slot.transform.childCount, 0)
    slot:SetActive(true)
    waitUntil(function() return loader:GetBlueprintStageNode() end)
  )");
  ExpectHeldUntil("S.StageObject.Destroy(slot)");
}

TEST_F(PoolsTest, TheGlobalCacheHoldsOneReferenceAndRemembersFailures) {
  // A list with one missing asset reports false as a whole. The later request for that asset is
  // answered within the call, with ok true and no asset, since the assert follows without a wait.
  RunLua(R"(
    local Cache, results = Host.GlobalAssetCacher, {}
    local function note(ok) results[#results + 1] = ok end
    Cache.AddCacheAsset("Items/Row", note)
    Cache.AddCacheAsset({"Items/Row", "Items/Missing"}, note)
    waitUntil(function() return #results == 2 end)
    Cache.GetOrLoadAsset("Items/Missing", function(ok, asset) note(ok and asset == nil) end)
    assert(results[1] and not results[2] and results[3])
    assertEqual(Cache.InstantiateBlueprint("Items/Row", home.transform).transform.parent, home.transform)
    assertEqual(Cache.InstantiateBlueprint("UI/Panel", nil), nil)
  )");
  ExpectError("资源加载失败:Items/Missing");
  TakeErrors();
  EXPECT_THAT(ConsoleText(), ::testing::HasSubstr("未缓存资源：UI/Panel"));
  // Items/Row was added twice, yet one release is enough, and the instance still under `home` does
  // not keep the bundle open.
  ExpectHeldUntil("Host.GlobalAssetCacher.ReleaseCache('Items/Row')");
}

TEST_F(PoolsTest, ThePreloaderCountsUsesAndHandsEntriesToTheGlobalCache) {
  // Two adds and one release leave one use, which the next release ends.
  RunLua(R"(
    Preloader = Host.AssetPreloader
    function add(global)
      local done
      Preloader.AddCacheAsset("Items/Row", global, function() done = true end)
      waitUntil(function() return done end)
    end
    add(false); add(false)
    Preloader.ReleaseCache("Items/Row")
  )");
  ExpectHeldUntil("Preloader.ReleaseCache('Items/Row')");
  // After Release the asset is still found, because the global add passed it on; from then on it
  // is the global cache that has to let go.
  RunLua("add(false); add(true); Preloader.Release(); assert(Preloader.TryGetAsset('Items/Row'))");
  ExpectHeldUntil("Host.GlobalAssetCacher.Release()");
}

TEST_F(ResourcesTest, TheGlobalCacheStartsWithItsListOrWithout) {
  // Releasing first makes each Init start from an empty cache. The callback must come even when
  // the list cannot be read, or the wait would not end.
  constexpr std::string_view kInit = R"(
    local done
    Host.GlobalAssetCacher.Release()
    Host.GlobalAssetCacher.Init(function() done = true end)
    waitUntil(function() return done end)
  )";
  RunLua(kInit);
  ExpectError("MiscConfigs/GlobalCacheConfig");
  // Mixed line ends and a blank line: Text/A is found afterwards only if its carriage return was
  // stripped.
  WriteResource("MiscConfigs/GlobalCacheConfig.txt", "Text/A\r\nItems/Row\n\n");
  RunLua(kInit);
  RunLua("assertEqual(select(2, Host.GlobalAssetCacher.TryGetAsset('Text/A')).text, 'a')");
}

}  // namespace
}  // namespace ostrel::resources
