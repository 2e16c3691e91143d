/*
 * Runs one resource facade over two back ends: loose files in a folder, and bundles listed in a
 * manifest. Requests go in through the facade, `Note` writes each answer into `answers`, and
 * stepping the frames lets delayed and asynchronous loads finish. The bundle tests follow the
 * reference counts, the dependencies that open first, and the recycle bin that closes what nobody
 * holds. Later tests replace the opening of bundles by hooks, swap the manifest for a newer one,
 * and let handlers ask again from inside their own answers.
 */
#include "engine/assets/bundle_writer.h"
#include "engine/scene/game_time.h"
#include "resources/res_manager.h"
#include "resources/resource_loader.h"
#include "resources/resources_fixture.h"

namespace ostrel::resources {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

using FolderMode = ResourcesTest;

// Time scale 0 shows that the load delay runs on unscaled time. The names 0 to 24 match no asset,
// so each answer is "none".
TEST_F(FolderMode, RunsTwentyLoadsAtOnceAndLetsASynchronousOneOvertake) {
  ResourceManager::LOAD_DELAY = 0.5f;
  Time::SetTimeScale(0);
  for (int i = 0; i < 25; ++i) Facade().LoadObject(std::to_string(i), Note("late"), false);
  // Load 0 is among the twenty under way, so even a synchronous request for it waits with the
  // first. Load 24 is still queued, so a synchronous request loads it now and answers the earlier
  // request as well, in the order of asking.
  Facade().LoadObject("0", Note("joins"), true);
  Facade().LoadObject("24", Note("now"), true);
  EXPECT_THAT(answers, ElementsAre("late none 24", "now none 24"));
  // After 0.4 s nothing has passed the delay of 0.5 s. At 0.7 s the first twenty are done, and
  // with "joins" and the two earlier answers that makes 23. The four loads still queued bring it
  // to 27.
  StepSeconds(0.4);
  EXPECT_EQ(answers.size(), 2u);
  StepSeconds(0.3);
  EXPECT_EQ(answers.size(), 23u);
  StepUntilIdle();
  EXPECT_EQ(answers.size(), 27u);
}

TEST_F(FolderMode, KeepsARecordOnlyWhileItIsReferenced) {
  // The first answer takes no reference, so its record is dropped and the second, asynchronous
  // load has to wait. That one does take a reference, and a third request is then answered at once
  // although it is asynchronous.
  Facade().LoadObject("Text/A", Note("loose"), true);
  Facade().LoadObject("Text/A", Note("kept", true), false);
  EXPECT_EQ(answers.size(), 1u);
  StepUntilIdle();
  Facade().LoadObject("Text/A", Note("at once"), false);
  EXPECT_EQ(answers.back(), "at once A Text/A");

  // The count passes through 0 inside the dispatch, which must not leave an empty record loaded.
  const auto swap = [](const Ref<StageObject>&, const std::string& path) {
    Facade().ReduceRefCount(path, "");
    Facade().AddRefCount(path, "");
  };
  Facade().LoadObject("Text/A", swap, true);
  EXPECT_EQ(TextOf("Text/A"), "a");

  // The count is 1 here, from the answer that kept the asset. The first call takes it to 0 and the
  // second to -1, which is reported. A path never loaded gets a message of its own.
  Facade().ReduceRefCount("Text/A", "");
  Facade().ReduceRefCount("Text/A", "");
  ExpectError("[Text/A] invalid refCount: -1");
  Facade().ReduceRefCount("Never", "");
  ExpectError("Never not exist");
  // Neither bundles nor a manifest to work on exist in this mode, so these calls throw instead of
  // answering with nothing.
  EXPECT_THROW(Facade().LoadAssetBundle(kUi, nullptr, true), Error);
  EXPECT_THROW(New<CustomMainManifest>()->OptimizeDada("", false), Error);
}

TEST_F(FolderMode, ServesSpritesAtOnceByTheirExactNames) {
  // Only the first path answers: the second differs in case and the third has no folder. The other
  // two are logged and their callbacks are not called.
  for (const char* path : {"Art/Icons/Axe", "Art/Icons/axe", "Axe"}) {
    Facade().LoadSprite(path, Note("one"), false);
  }
  // The answers are there without a step, although the requests are asynchronous. "Same" is listed
  // twice because two assets under the folder have that name.
  Facade().LoadSprites("Art/Icons", Note("all"), false);
  Facade().LoadAllObject("Text", Note("folder"), false);
  EXPECT_THAT(answers, ElementsAre("one Axe Art/Icons", "all [Sword,Axe] Art/Icons",
                                   "folder [A,Same,Same] Text"));
  ExpectError("[Art/Icons] [axe] sprite not exist");
  ExpectError("Axe not exist in LoadSprite");
}

TEST_F(FolderMode, HoldsRequestsWhilePausedAndRewritesThemOnce) {
  ResourceManager::SHOW_LOG = true;
  // The hook puts "Text/" in front of a path. If it ran both when a request is queued and when it
  // is carried out, the first answer would name Text/Text/One/Same.
  Facade().GetAssetRawPath = [](const std::string& path) { return "Text/" + path; };
  Facade().pausedAndWaiting = true;
  Facade().LoadTexture("One/Same", Note("first"), true);
  // Folder mode cannot load a bundle, so this request fails when the queue runs. The failure is
  // logged, and the request queued after it is still answered.
  Facade().LoadAssetBundleByAssetPath("A", Note("fails"), true);
  Facade().LoadObject("A", Note("last"), true);
  // HasAsset does not wait in the queue. It rewrites the path and answers even while loads are
  // held.
  EXPECT_TRUE(Facade().HasAsset("A"));
  EXPECT_THAT(answers, IsEmpty());

  Facade().pausedAndWaiting = false;
  Facade().waitingQueue->ExecuteAll();
  EXPECT_THAT(answers, ElementsAre("first Same Text/One/Same", "last A Text/A"));
  EXPECT_THAT(
      ConsoleText(),
      HasSubstr("LoadAssetBundle: sync=True, path=A, rawPath=Text/A, pausedAndWaiting=True"));
  EXPECT_THAT(ConsoleText(), HasSubstr("WaitingLoadQueue.Execute Error,Text/A,True"));
}

class BundleMode : public ResourcesTest {
 protected:
  // Chosen in the constructor, so the mode is set before SetUp runs.
  BundleMode() { UseBundles(); }

  // Takes the resources down and starts them again within a test, so that the manifest is read
  // anew. Unloading logs errors, which are dropped here together with the old answers; after the
  // call, "ready" in `answers` means that the manifest was read.
  void RestartResources() {
    Facade().UnloadAll({}, true);
    Facade().ReleaseUnusedResources();
    Facade().Release();
    answers.clear();
    TakeErrors();
    Facade().InitAsync([&] { answers.emplace_back("ready"); });
  }
};

// Opening the panel's bundle first opens the items and the art it rests on, each with a count of 1
// held by the bundle above it.
TEST_F(BundleMode, OpensTheClosureFirstAndUnloadsItThroughTheBin) {
  // Case does not matter in a bundle path. The third request is synchronous but finds the record
  // loading already, so it waits like the others. The handler that throws is logged and does not
  // keep the next one from its answer.
  Facade().LoadObject("ui/PANEL", Note("first", true), false);
  Facade().LoadObject("UI/Panel", [](auto&, auto&) { Throw(ErrorKind::Argument, "oops"); }, false);
  Facade().LoadObject("UI/Panel", Note("second"), true);
  EXPECT_THAT(answers, IsEmpty());
  StepUntilIdle();
  ExpectError("oops");
  EXPECT_THAT(answers, ElementsAre("first Panel " + kUi, "second Panel " + kUi));
  EXPECT_EQ(Record(kItems).GetRefCount(), 1);
  EXPECT_EQ(Record(kArt).GetRefCount(), 1);

  // With immediate release off, the unreferenced bundle stays in the bin however long it waits.
  Facade().SetReleaseImmediate(false);
  Facade().ReduceRefCount(kUi, "");
  StepPastRecycleBin();
  Facade().SetReleaseImmediate(true);
  StepSeconds(2.2);
  // Coming back to the bin does not move its expiry.
  Facade().AddRefCount(kUi, "");
  // The bundle has been in the bin for 2.2 s when it is taken out and put back. It closes within
  // the next 1.2 s, which it would not do if its time started over here.
  Facade().ReduceRefCount(kUi, "");
  EXPECT_TRUE(IsOpen(kUi));
  StepSeconds(1.2);
  // Closing the panel's bundle only gives up its references to the others. They enter the bin at
  // that point and close in a later pass.
  EXPECT_TRUE(!IsOpen(kUi) && IsOpen(kArt));
  StepPastRecycleBin();
  EXPECT_FALSE(IsOpen(kItems) || IsOpen(kArt));
  Facade().ReduceRefCount(kUi, "");
  ExpectError("invalid refCount: -1");
}

TEST_F(BundleMode, LoadsWholeBundlesSpritesAndCycles) {
  // Each round makes six requests and gets five answers, since a sprite missing from its sheet is
  // logged and not answered. The synchronous round has them all when the calls return; the other
  // steps until they are in, in no fixed order. Ping and its partner depend on each other, so the
  // opening has to notice a bundle it has already begun.
  for (const bool sync : {true, false}) {
    answers.clear();
    Facade().LoadAllObject("TEXT.stagehost3d", Note("all"), sync);
    Facade().LoadSprite("Art/Icons/AXE", Note("by key"), sync);
    Facade().LoadSprite(kArt + "/sword", Note("by bundle"), sync);
    Facade().LoadSprite("Art/Icons/Bow", Note("never"), sync);
    Facade().LoadSprites("Art/Icons", Note("sprites"), sync);
    Facade().LoadObject("Ping/Ping", Note("cycle"), sync);
    ASSERT_TRUE(sync || StepUntil([&] { return answers.size() == 5; }));
    EXPECT_THAT(answers,
                testing::UnorderedElementsAre(
                    "all [A,Same,Same] " + kText, "by key Axe " + kArt, "by bundle Sword " + kArt,
                    "sprites [Sword,Axe] " + kArt, "cycle Ping ping.stagehost3d"));
    ExpectError("[bow] sprite not exist");
    // Nothing took a reference, so all records go and the second round starts from closed bundles.
    Facade().ReleaseUnusedResources();
    EXPECT_TRUE(Bundles().GetAbDict().empty());
  }

  // A load of the bundle itself holds it open: `Note` takes no reference here, and the bin still
  // leaves it alone.
  Facade().LoadAssetBundle(kText, Note("bundle"), true);
  StepPastRecycleBin();
  EXPECT_TRUE(IsOpen(kText));
}

TEST_F(BundleMode, AnswersMissesAndFailedOpensWithNothingAndTriesAgainLater) {
  // Something the manifest does not know is answered within the call, even when the request is
  // asynchronous.
  Facade().LoadObject("Gone", Note("key"), false);
  Facade().LoadAllObject("gone", Note("bundle"), false);
  EXPECT_THAT(answers, ElementsAre("key none Gone", "bundle none gone"));
  ExpectError("Can't find asset:Gone");
  ExpectError("Can't find ab:gone");

  answers.clear();
  const std::string file = packed + "/" + kText;
  const std::string whole = files::ReadBytes(file);
  // One byte short is enough for the open to fail. All three requests waiting on the bundle are
  // then answered with nothing: those for the whole bundle and the sprite first, the one for the
  // asset last, though it was asked first.
  files::Write(file, whole.substr(0, whole.size() - 1));
  Facade().LoadObject("Text/A", Note("asset"), false);
  Facade().LoadAllObject(kText, Note("all"), false);
  Facade().LoadSprite("Text/A/x", Note("sprite"), false);
  StepUntilIdle();
  EXPECT_THAT(answers,
              ElementsAre("all none " + kText, "sprite none " + kText, "asset none " + kText));
  ExpectError("truncated");
  ExpectError("load failed");

  files::Write(file, whole);
  // Once the bin has let the failed record go, the next request reads the file again and finds it
  // whole.
  StepPastRecycleBin();
  EXPECT_EQ(TextOf("Text/A"), "a");

  // A proper bundle with nothing in it, behind the kOffset bytes that come before the data in a
  // bundle file. The whole of it is an empty list, while an asset that the manifest promises but
  // the bundle lacks is logged and not answered.
  files::Write(packed + "/" + kArt, std::string(kOffset, ' ') + BundleWriter(kArt).Finish());
  Facade().LoadAllObject(kArt, Note("empty"), true);
  Facade().LoadObject("Art/Icons", Note("never"), true);
  EXPECT_EQ(answers.back(), "empty [] " + kArt);
  ExpectError("[icons] no such asset in bundle");
}

TEST_F(BundleMode, ServesTheRuntimesOwnAssetsThatTheBundlesLack) {
  const std::string sound = "Audio/Sound/SimpleButton";
  const std::string box = "UI/Sprites/Box";
  // The path is known to no bundle, so the answer carries the asset's own path instead of a bundle
  // name. The synchronous request is answered at once and the others one frame later.
  Facade().LoadObject(sound, Note("sound", true), true);
  Facade().LoadObject(sound, Note("later"), false);
  Facade().LoadSprite(box + "/box", Note("sprite", true), false);
  Facade().LoadSprites(box, Note("sprites"), false);
  EXPECT_THAT(answers, ElementsAre("sound SimpleButton " + sound));
  Step();
  EXPECT_THAT(answers, ElementsAre("sound SimpleButton " + sound, "later SimpleButton " + sound,
                                   "sprite Box " + box, "sprites [Box] " + box));
  EXPECT_TRUE(Facade().HasAsset(sound));
  // Their references are counted on no bundle, and quietly.
  Facade().ReduceRefCount(sound, "sound");
  // The answers with true took references, so a handler will give them back here too. That must
  // cause neither a warning nor an error, though no record exists to count them.
  Facade().ReduceRefCount(box, "sprite");
  EXPECT_THAT(TakeConsole(Console::Level::Warning), IsEmpty());
  EXPECT_THAT(TakeErrors(), IsEmpty());
  EXPECT_FALSE(Facade().HasAsset("Audio/Sound/Nothing"));
}

TEST_F(BundleMode, ServesNoFileOfTheGamesResourcesFolder) {
  // The file is there and would be found in folder mode. With bundles on, only the manifest and
  // the runtime's own assets count.
  gameFolder.Write("Resources/Text/Mine.txt", "mine");
  Facade().LoadObject("Text/Mine", Note("mine"), true);
  EXPECT_THAT(answers, ElementsAre("mine none Text/Mine"));
  ExpectError("Can't find asset:Text/Mine");
  EXPECT_FALSE(Facade().HasAsset("Text/Mine"));
}

TEST_F(BundleMode, UnloadsAllButTheKeptClosureAndWhatIsStillLoading) {
  // Three states meet UnloadAll: a bundle on the list of those to keep, one that is referenced but
  // not listed, and one whose load has not finished.
  Facade().LoadObject("Items/Row", Note("kept", true), true);
  Facade().LoadObject("Pong/Pong", Note("dropped", true), true);
  Facade().LoadObject("Text/A", Note("in flight"), false);
  Facade().UnloadAll({kItems}, true);
  Facade().ReleaseUnusedResources();
  // The log line names the bundle as unloaded, in spite of its reference. Art is not on the list
  // but stays, because the kept items need it.
  EXPECT_THAT(TakeErrors(), Contains("卸载:pong.stagehost3d"));
  EXPECT_THAT(Bundles().GetAbDict().Keys(), ElementsAre(kItems, kArt, kText));
  StepUntilIdle();
  EXPECT_EQ(answers.back(), "in flight A " + kText);

  // A callback may release and forget the very record that calls it.
  const auto unload = [](const auto&, const std::string&) {
    Facade().UnloadAll({}, true);
    Facade().ReleaseUnusedResources();
  };
  Facade().LoadAssetBundle(kText, unload, true);
  Facade().LoadAllObject(kText, unload, true);
  Facade().LoadSprites("Art/Icons", unload, true);
  Facade().LoadObject("UI/Panel", unload, false);
  StepUntilIdle();
  TakeErrors();
  EXPECT_EQ(TextOf("Text/A"), "a");
}

TEST_F(BundleMode, KeepsTheRecordsOfEveryKindOfLoadInFlight) {
  const auto forgetUnused = [] {
    Facade().ReleaseUnusedResources();
    return Bundles().GetAbDict().Keys();
  };
  AbManager::BundleReceiver openArt;
  AbManager::LoadImpl = [&](const std::string& name, bool, const AbManager::BundleReceiver& done) {
    // The hook holds back the answer for the art and gives the other bundles theirs at once. The
    // cast makes both arms of the conditional void, as the language requires.
    name == kArt ? void(openArt = done) : done(nullptr);
  };
  Facade().LoadObject("Items/Row", Note("waits"), false);
  // At this point the items are loaded but still wait for the art, and nothing holds a reference
  // to either. Only the waiting request can keep the two records.
  ASSERT_TRUE(StepUntil([] { return Record(kItems).GetAbState() == LoadState::Loaded; }));
  // A name in the bin for which no record exists must not upset the release.
  Bundles().AddToRecycleBin("without a record");
  EXPECT_THAT(forgetUnused(), ElementsAre(kItems, kArt));
  openArt(nullptr);
  StepUntilIdle();
  EXPECT_THAT(forgetUnused(), IsEmpty());

  // The hook is static and captures a local of this test, so it is taken out again here; bundles
  // then open in the usual way.
  AbManager::LoadImpl = nullptr;
  Facade().LoadAssetBundle(kText, nullptr, false);
  Facade().LoadAssetBundle(kArt, nullptr, false);
  StepUntilIdle();
  // Both bundles are open now and it is the asset and the sprite that are in flight. The third
  // answer awaited below is that of the row.
  Facade().LoadObject("Text/A", Note("asset"), false);
  Facade().LoadSprite("Art/Icons/Axe", Note("sprite"), false);
  EXPECT_THAT(forgetUnused(), ElementsAre(kText, kArt));
  ASSERT_TRUE(StepUntil([&] { return answers.size() == 3; }));
}

TEST_F(BundleMode, ADependencyThatIsCallingBackCountsAsOpen) {
  // Items depends on the art, whose own callback is running at this moment. If that did not count
  // as open, the synchronous request would wait and leave no answer when the call returns.
  const auto loadRow = [&](auto&, auto&) { Facade().LoadObject("Items/Row", Note("row"), true); };
  Facade().LoadAssetBundle(kArt, loadRow, true);
  EXPECT_THAT(answers, ElementsAre("row Row " + kItems));
}

TEST_F(BundleMode, RequestsForWhatAnOpenBundleCannotLoadKeepWaiting) {
  // A bundle without pictures is no failure: the answer is an empty list.
  Facade().LoadSprites("Text/A", Note("no pictures"), true);
  const std::string file = packed + "/" + kArt;
  std::string bytes = files::ReadBytes(file);
  // Changes one bit in the header of an image and leaves the length alone, so the bundle opens but
  // the picture cannot be read. If the marker were missing, `at` would throw and the test would
  // fail here.
  bytes.at(bytes.find("IHDR")) ^= 1;
  files::Write(file, bytes);

  Facade().LoadSprites("Art/Icons", Note("never"), true);
  Facade().LoadSprite("Art/Icons/Axe", Note("never"), true);
  Facade().LoadObject("Art/Icons", Note("never"), true);
  // The three requests get no answer, yet they still hold the bundle, so the bin does not close
  // it.
  StepPastRecycleBin();
  EXPECT_THAT(answers, ElementsAre("no pictures [] " + kText));
  EXPECT_TRUE(IsOpen(kArt));
  ExpectError("[" + kArt + "] sprites load failed");
  ExpectError("[icons] load asset failed");
  TakeErrors();
}

TEST_F(BundleMode, AHookThatFailsOrDiesWithoutAnAnswerBlocksNothing) {
  // A LoadImpl that raises an error still lets the row arrive. One that returns without calling
  // `done` leaves its requests open. An error in the manifest hook reaches the caller of
  // InitAsync, twice in a row, so the first failure does not leave the start marked as under way.
  RunLua(R"(
    local Ab, resources = Host.AbManager, Host.ResourceManager.Instance
    Ab.LoadImpl = function() error("hook fault") end
    local row
    resources:LoadObject("Items/Row", function(asset) row = asset end, false)
    waitUntil(function() return row end)

    Ab.LoadImpl = function() end
    resources:LoadObject("Text/A", nil, true)
    resources:LoadObject("UI/Panel", nil, false)
    Ab.LoadManifaestImpl = function() error("hook fault") end
    for _ = 1, 2 do assertError(function() resources:InitAsync(nil) end, "hook fault") end
    Ab.LoadManifaestImpl = function() end
    resources:InitAsync(nil)
  )");
  ExpectError("hook fault");
  // The hooks are Lua functions and go with their interpreter. The restart then works although two
  // bundle loads and a manifest load were never answered.
  Lua()->Dispose();
  RestartResources();
  EXPECT_THAT(answers, ElementsAre("ready"));
  EXPECT_EQ(TextOf("Text/A"), "a");
  StepUntilIdle();
}

TEST_F(BundleMode, TakesAHotfixAtTheNextReadUnlessItIsBrokenOrLeavesItsFolder) {
  Application::SetPlatform(RuntimePlatform::Android);
  EXPECT_EQ(TextOf("Text/A"), "a");
  WriteHotfix("7", "v7/text");
  WriteHotfix("8", "../text");
  dataFolder.Write("StreamingResources/database_9.stagehost3d", "rubbish that is no bundle at all");
  // A copy of the text bundle serves as a manifest file that opens well and holds no manifest.
  files::Copy(packed + "/" + kText, dataFolder.Path("StreamingResources/database_6.stagehost3d"));
  // Each row gives the version, the text that Text/A then has, and part of the error. Only version
  // 7 brings the changed text. For the others the start falls back to the packed manifest and
  // still reports ready, with "a" as the text. In the last row it is the version itself that would
  // lead out of the folder.
  const std::array<std::string, 3> cases[] = {{"7", "fixed", ""},
                                              {"6", "a", "it holds no manifest"},
                                              {"8", "a", "leaves its folder: ../text"},
                                              {"9", "a", "database_9"},
                                              {"/../x", "a", "leaves its folder"}};
  for (const auto& [version, text, error] : cases) {
    AbManager::MANIFEST_NAME_VERSION = version;
    RestartResources();
    EXPECT_THAT(answers, ElementsAre("ready"));
    EXPECT_EQ(TextOf("Text/A"), text) << version;
    if (!error.empty()) ExpectError(error);
  }

  const std::string manifest = packed + "/database.stagehost3d";
  AbManager::MANIFEST_NAME_VERSION = "";
  // Without the packed manifest there is nothing to fall back to: the start does not report ready,
  // and a load is answered with nothing.
  files::Move(manifest, manifest + ".away");
  RestartResources();
  ExpectError("database.stagehost3d");
  EXPECT_EQ(TextOf("Text/A"), "none");
  ExpectError("has no manifest");
  ExpectError("Can't find asset");
  EXPECT_THAT(answers, IsEmpty());
  files::Move(manifest + ".away", manifest);
  // The "ready" comes from the callback passed in RestartResources, which has been waiting since
  // the failed start; this call passes none.
  Facade().InitAsync(nullptr);
  EXPECT_THAT(answers, ElementsAre("ready"));
}

TEST_F(BundleMode, ScriptsCanOpenTheBundlesThemselves) {
  // The start may now wait for a manifest that comes later. Both callers of InitAsync are then
  // answered by the one manifest, in order, which gives the "12" at the head of the log.
  ResourceManager::ASYNC_INIT = true;
  // The hook opens only the art and answers nil for the rest, which leaves those bundles to the
  // manager; the row arrives that way. 250 added references give two reports, at 100 and at 200.
  // The row's name comes first in the log because the references are added inside its answer.
  RunLua(R"(
    local Ab, resources, log, later = Host.AbManager, Host.ResourceManager.Instance, ""
    local function open(name)
      return Host.Stagehost.AssetBundle.LoadFromFile(Ab.DEFAULT_AB_ROOT_DIR .. name, Ab.ASSETBUNDLE_OFFSET)
    end
    Ab.LoadManifaestImpl = function(name, done) later = function() done(open(name)) end end
    resources:InitAsync(function() log = log .. "1" end)
    resources:InitAsync(function() log = log .. "2" end)
    wait(1)
    later()

    Ab.LoadImpl = function(name, sync, done) done(name == "art.stagehost3d" and open(name) or nil) end
    Host.AbInfo.OnAssetBundleRef:Add(function(_, count) log = log .. " " .. count end)
    resources:LoadObject("Items/Row", function(row, path)
      log = log .. row.name
      for _ = 1, 250 do resources:AddRefCount(path, nil) end
    end, false)
    waitUntil(function() return resources:IsIdle() end)
    assertEqual(log, "12Row 100 200")
    local manager = resources:getAbManager()
    assertEqual(manager.AbDict["art.stagehost3d"].RefCount, 1)
    assertEqual(manager:GetFilePath("UI.stagehost3d"), Ab.DEFAULT_AB_ROOT_DIR .. "ui.stagehost3d")
    Ab.LoadImpl = function() end
  )");
  // The hook that never answers goes with its interpreter.
  Lua()->Dispose();
  // The last hook never calls `done`, so this load would hang if it were still in place.
  EXPECT_EQ(TextOf("Text/A"), "a");
}

// Each case is a handler that asks again for what it has just been given, for ever: it is
// answered at most once a frame (an asynchronous load between answers takes one more), and the
// frames go on. A loop or a recursion inside one frame would give a frame many answers, and the
// handler would cut it short.
constexpr std::string_view kRetriesForEver = R"(
  local Time, seen = Host.Stagehost.Time, {}
  for name, ask in pairs(cases) do
    local frames = {}
    seen[name] = frames
    local function answered()
      frames[#frames + 1] = Time.frameCount
      if #frames < 50 then ask(answered) end
    end
    ask(answered)
  end
  wait(8)
  for name, frames in pairs(seen) do
    local shown = name .. ": answers in frames " .. table.concat(frames, ",")
    assert(#frames >= 4 and #frames <= 9, shown)
    for i = 2, #frames do assert(frames[i] > frames[i - 1], shown) end
  end
)";

// The chunk is the table of cases followed by the shared loop. Over the 8 frames it waits, one
// answer a frame gives at most 9 with the one from the first call, and one every second frame
// gives at least 4.
TEST_F(FolderMode, AHandlerThatAsksAgainIsAnsweredOnceAFrame) {
  RunLua(R"(
    local resources = Host.ResourceManager.Instance
    cases = {
      missing = function(cb) resources:LoadTexture("Missing", cb, false) end,
      loaded = function(cb) resources:LoadObject("Text/A", cb, true) end,
      folder = function(cb) resources:LoadAllObject("Text", cb, false) end,
      sprite = function(cb) resources:LoadSprite("Art/Icons/Axe", cb, false) end,
      sprites = function(cb) resources:LoadSprites("Art/Icons", cb, false) end,
      cached = function(cb) Host.GlobalAssetCacher.GetOrLoadAsset("Text/One/Same", cb) end,
      preloaded = function(cb) Host.AssetPreloader.GetOrLoadAsset("Text/A", false, cb) end,
    })" + std::string(kRetriesForEver));
  ExpectError("Can't find asset:Missing (LoadTexture)");
}

TEST_F(BundleMode, AHandlerThatAsksAgainIsAnsweredOnceAFrame) {
  // Only the table goes through format, with doubled braces and the bundle name used twice. The
  // shared loop is joined on afterwards, because its single braces would be taken for
  // placeholders.
  RunLua(fmt::format(R"(
    local resources = Host.ResourceManager.Instance
    cases = {{
      missing = function(cb) resources:LoadObject("Missing", cb, false) end,
      asset = function(cb) resources:LoadObject("Text/A", cb, true) end,
      bundle = function(cb) resources:LoadAssetBundle("{0}", cb, false) end,
      nobundle = function(cb) resources:LoadAssetBundle("none", cb, false) end,
      whole = function(cb) resources:LoadAllObject("{0}", cb, false) end,
      sprite = function(cb) resources:LoadSprite("Art/Icons/Axe", cb, false) end,
      sprites = function(cb) resources:LoadSprites("Art/Icons", cb, false) end,
    }})",
                     kText) +
         std::string(kRetriesForEver));
  ExpectError("Can't find asset:Missing");
}

// A chain of loads whose every answer asks again: the bundle is kept by nothing, so between two
// answers it sits in the recycle bin, which must never release it under a request that waits for
// the next frame.
TEST_F(BundleMode, AChainOfLoadsOnABundleThatNothingKeepsAllComplete) {
  // Lets the bin close bundles as soon as their time is up, which is the condition the chain has
  // to survive.
  Facade().SetReleaseImmediate(true);
  for (const bool sync : {false, true}) {
    int done = 0;
    // `ask` is captured by reference so that it can call itself, and it outlives the chain, which
    // ends at 200.
    std::function<void()> ask = [&] {
      ResourceLoader::LoadAsset(
          "Text/A",
          [&](const Ref<StageObject>& asset, const std::string&) {
            // An answer without an asset asks no more, so one early release ends the chain, `done`
            // stays below 200 and the wait runs out.
            if (asset && ++done < 200) ask();
          },
          sync);
    };
    ask();
    EXPECT_TRUE(StepUntil([&] { return done == 200; }, 20)) << done << " of 200, sync " << sync;
  }
}

// A request held for the next frame keeps its bundle open: neither the recycle bin nor a release
// of what is unused takes the bundle from under it.
TEST_F(BundleMode, ARequestHeldForTheNextFrameKeepsItsBundleOpen) {
  Facade().SetReleaseImmediate(true);
  int answered = 0;
  LoadCb ask;
  // Asks once more from inside the first answer and then stops, so exactly one request is left
  // waiting after the call below returns.
  ask = [&](const Ref<StageObject>& asset, const std::string&) {
    if (asset && ++answered == 1) Facade().LoadObject("Text/A", ask, false);
  };
  Facade().LoadObject("Text/A", ask, true);
  ASSERT_EQ(answered, 1);
  // The second request is held at this point and has taken no reference. The release must still
  // leave its bundle open.
  Facade().ReleaseUnusedResources();
  EXPECT_TRUE(IsOpen(kText));
  EXPECT_TRUE(StepUntil([&] { return answered == 2; }, 5)) << answered << " answers";
}

// A handler that asks again from inside the answer to a bundle that failed to open is answered
// with nothing again in a later frame, and the chain goes on.
TEST_F(BundleMode, ARetryFromTheAnswerOfAFailedOpenIsAnsweredInALaterFrame) {
  const std::string file = packed + "/" + kText;
  // The first 40 bytes are not enough to open the bundle, so every try fails.
  files::Write(file, files::ReadBytes(file).substr(0, 40));
  std::vector<int> frames;
  std::function<void()> ask = [&] {
    Facade().LoadObject(
        "Text/A",
        [&](const Ref<StageObject>& asset, const std::string&) {
          EXPECT_FALSE(asset);
          frames.push_back(Time::FrameCount());
          if (frames.size() < 20) ask();
        },
        false);
  };
  ask();
  ASSERT_TRUE(StepUntil([&] { return frames.size() == 20; }, 10)) << frames.size() << " of 20";
  // Looks for a neighbouring pair where the first is not less than the second, such as 5, 5.
  // Finding none means that the frame numbers strictly rise and no frame gave two answers.
  EXPECT_TRUE(std::ranges::adjacent_find(frames, std::greater_equal<>()) == frames.end())
      << testing::PrintToString(frames);
  TakeErrors();
}

// A miss asked for again from its own answer waits for the next frame; a bundle manager gone by
// then still answers it, with nothing.
TEST_F(BundleMode, AMissAskedAgainAfterItsManagerWentIsAnsweredWithNothing) {
  int answered = 0;
  LoadCb ask;
  ask = [&](const Ref<StageObject>& asset, const std::string& path) {
    EXPECT_FALSE(asset);
    EXPECT_EQ(path, "Missing");
    // Asked from inside an answer, so this request is put off to the next frame, while the first
    // was answered within its call.
    if (++answered == 1) Facade().LoadObject("Missing", ask, false);
  };
  Facade().LoadObject("Missing", ask, false);
  ASSERT_EQ(answered, 1);
  // The manager goes while the second request is still waiting. The answer must come all the same,
  // with the path and without an asset.
  StageObject::DestroyImmediate(Bundles().GetNode());
  EXPECT_TRUE(StepUntil([&] { return answered == 2; }, 5)) << answered << " answers";
  ExpectError("Can't find asset:Missing");
}

// Writes each answer as label=value: nil, the length of a list, or the name of an asset. An empty
// list gives 0, which counts as true in Lua and so does not fall through to the name. The sort
// makes the order of arrival irrelevant.
constexpr std::string_view kScriptMisses = R"(
  local resources, Loader, got = Host.ResourceManager.Instance, Host.OstrelLua.ResourceLoader, {}
  local function note(label)
    return function(answer, path)
      got[#got + 1] = label .. "=" .. (answer == nil and "nil" or type(answer) == "table" and #answer or answer.name)
    end
  end
  resources:LoadObject("Gone/Object", note("object"), true)
  resources:LoadObject("Gone/Later", note("later"), false)
  resources:LoadTexture("Gone/Texture", note("texture"), false)
  resources:LoadAllObject("Gone/All", note("all"), false)
  resources:LoadSprites("Gone/Sprites", note("sprites"), false)
  resources:LoadObject("Text/A", note("found"), false)
  -- What the runtime looks up for itself may well be missing.
  Loader.LoadKeepAll("Gone/Kept")
  assertEqual(Loader.CustomLuaLoader("Gone/Module"), nil)
  wait(1)
  waitUntil(function() return resources:IsIdle() end)
  table.sort(got)
)";

TEST_F(FolderMode, AScriptsLoadThatFindsNothingNamesThePathOnceAndAnswersNil) {
  // The check is joined to the shared script because `got` is a local of that chunk and could not
  // be seen from a second run.
  RunLua(std::string(kScriptMisses) + R"(
    assertEqual(table.concat(got, " "), "all=0 found=A later=nil object=nil sprites=0 texture=nil")
  )");
  // Exactly five errors, one for each request that found nothing. The kept folder and the module
  // that the script looks up through the loader add none.
  EXPECT_THAT(TakeErrors(), testing::UnorderedElementsAre(
                                HasSubstr("Can't find asset:Gone/Object (LoadObject)"),
                                HasSubstr("Can't find asset:Gone/Later (LoadObject)"),
                                HasSubstr("Can't find asset:Gone/Texture (LoadTexture)"),
                                HasSubstr("Can't find asset:Gone/All (LoadAllObject)"),
                                HasSubstr("Can't find asset:Gone/Sprites (LoadSprites)")));
}

TEST_F(BundleMode, AScriptsLoadThatFindsNothingIsNamedByTheBundleManagerAlone) {
  RunLua(kScriptMisses);
  const std::vector<std::string> errors = TakeErrors();
  for (const char* path : {"Gone/Object", "Gone/Later", "Gone/Texture", "Gone/Sprites"}) {
    // Once for each path: the bundle manager reports the miss and the facade does not repeat it.
    EXPECT_THAT(errors, Contains(HasSubstr(std::string("Can't find asset:") + path)).Times(1));
  }
  // A request for everything names a bundle and not an asset, so its message differs.
  EXPECT_THAT(errors, Contains(HasSubstr("Can't find ab:Gone/All")));
}

}  // namespace
}  // namespace ostrel::resources
