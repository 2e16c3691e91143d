/*
 * Runs PackageGroup, from C++ and from Lua scripts, against a local HTTP server and checks the
 * order of its requests, its states and what its handlers hear. A test registers packages and
 * injects faults, builds and starts groups, then steps frames until a condition holds. Stalled
 * responses share a gate with the test, which can look at a group in mid-download before it opens
 * the gate. The later tests turn to scripts: handlers that start their group again, groups nobody
 * keeps, packers, and trees of groups or records that are cyclic or too deep. Results are read
 * from the server's request log, the group's own counters and the files under the cache path.
 */
#include <cstdint>

#include "base/files.h"
#include "engine/scene/game_time.h"
#include "flow_fixture.h"
#include "packages/groups/package_group.h"
#include "packages/queues/download_queue_manager.h"

namespace ostrel::packages {
namespace {

using ::testing::ElementsAre;

// Keeps the order in which the server logged the requests, and a retried package appears once for
// each request, so whole start orders can be compared in one expectation.
std::vector<std::string> RequestedPaths(const kit::HttpTestServer& server) {
  std::vector<std::string> paths;
  for (const auto& request : server.Requests()) paths.push_back(request.path);
  return paths;
}

// The priorities 1, 5, 3, 4 are added out of order, so neither the order of adding nor its reverse
// gives the expected 5, 4, 3 and then 1.
TEST_F(FlowTest, ASortedGroupStartsTheHighestPriorityFirstOnePerFrame) {
  const auto gate = server.NewGate();
  std::vector<Ref<PackageInfo>> packages;
  for (int priority : {1, 5, 3, 4}) {
    const auto path = "p" + std::to_string(priority) + ".ab";
    packages.push_back(AddPackage(path, Bytes(50), priority));
    // All four paths stall on the same gate, so its arrival count is the number of downloads in
    // flight, and none can finish and free a place before the gate opens.
    server.Inject("/cdn/" + path, {.stall = gate});
  }
  Initialize();
  auto group = New<PackageGroup>("sorted");
  group->SortPriority = true;
  group->AddDownloadFiles(packages);
  std::vector<DownloadState> states;
  group->OnStateChanged = [&](DownloadState state) { states.push_back(state); };
  int completed = 0;
  group->OnCompleted = [&] { ++completed; };
  group->Start();
  // Waiting for each arrival before the next frame keeps the server's log in start order; two
  // requests sent back to back could reach the server swapped.
  for (int started = 1; started <= 3; ++started) {
    Step();
    ASSERT_TRUE(gate.AwaitArrivals(started));
  }
  // At most three in flight.
  Step(3);
  // The three extra frames give a fourth download the chance to start, so a count still at 3 shows
  // that p1.ab is being held back.
  EXPECT_EQ(gate.Arrivals(), 3);
  EXPECT_THAT(RequestedPaths(server), ElementsAre("/cdn/p5.ab", "/cdn/p4.ab", "/cdn/p3.ab"));
  EXPECT_FLOAT_EQ(group->GetProgress(), 0.0f);
  gate.Open();
  ASSERT_TRUE(StepUntil([&] { return completed == 1; }));
  EXPECT_EQ(RequestedPaths(server).back(), "/cdn/p1.ab");
  // A group that ends well also passes through Stoped, just before Completed, so a handler must
  // not take Stoped alone as a sign of failure.
  EXPECT_THAT(states, ElementsAre(DownloadState::Downloading, DownloadState::Stoped,
                                  DownloadState::Completed));
  EXPECT_EQ(group->GetDownloadedCount(), 4);
  EXPECT_FLOAT_EQ(group->GetProgress(), 1.0f);
}

// Priorities of any sign and size, and ties, which start last-added first as the list is taken
// from its end.
TEST_F(FlowTest, ASortedGroupOrdersPrioritiesOfAnySizeAndKeepsTheOrderOfTies) {
  std::vector<Ref<PackageInfo>> packages;
  // INT32_MIN and INT32_MAX would overflow a comparison that subtracts, and 300 and 70000 do not
  // fit in 8 and 16 signed bits, so a narrowed sort key would misplace them. The two ties are a
  // with d at 300 and c with g at 5.
  const std::pair<const char*, int32_t> entries[] = {
      {"a", 300}, {"b", -1},        {"c", 5}, {"d", 300},       {"e", -70000},  {"f", 70000},
      {"g", 5},   {"h", INT32_MIN}, {"i", 0}, {"j", INT32_MAX}, {"k", 1 << 24}, {"l", -(1 << 24)}};
  for (const auto& [name, priority] : entries)
    packages.push_back(AddPackage(std::string(name) + ".ab", Bytes(10), priority));
  Initialize();
  auto group = New<PackageGroup>("sorted");
  group->SortPriority = true;
  // With one download at a time the request log is exactly the sorted order; with several in
  // flight, neighbours could arrive swapped.
  group->ConcurrentCount = 1;
  group->AddDownloadFiles(packages);
  int completed = 0;
  group->OnCompleted = [&] { ++completed; };
  group->Start();
  ASSERT_TRUE(StepUntil([&] { return completed == 1; }));
  // At 300, d was added after a and goes first; at 5, g goes before c for the same reason. After i
  // at 0 come the negatives, nearest to zero first: b at -1, e at -70000, l at -(1 << 24) and h at
  // INT32_MIN.
  EXPECT_THAT(
      RequestedPaths(server),
      ElementsAre("/cdn/j.ab", "/cdn/k.ab", "/cdn/f.ab", "/cdn/d.ab", "/cdn/a.ab", "/cdn/g.ab",
                  "/cdn/c.ab", "/cdn/i.ab", "/cdn/b.ab", "/cdn/e.ab", "/cdn/l.ab", "/cdn/h.ab"));
}

// The test sets the downloaded flags itself and fetches nothing, so the group has to complete on
// the flags alone, without a single request.
TEST_F(FlowTest, AGroupInTheCacheCompletesAtOnceAndSoDoItsChildren) {
  const auto a = AddPackage("a.ab", Bytes(10));
  const auto b = AddPackage("b.ab", Bytes(20));
  Initialize();
  manager->TryAddDownloadedFlag(a->GetId());
  manager->TryAddDownloadedFlag(b->GetId());
  auto root = New<PackageGroup>("root");
  auto child = New<PackageGroup>("child");
  root->AddDownloadFile(a);
  child->AddDownloadFile(b);
  root->AddGroup(child);
  // A direct child's bare name finds nothing even though the child is there, and neither does a
  // path with a leading slash; "child/leaf", relative to the root, finds the grandchild.
  EXPECT_FALSE(root->GetGroupByPath("child"));
  auto grandchild = New<PackageGroup>("leaf");
  child->AddGroup(grandchild);
  EXPECT_EQ(root->GetGroupByPath("child/leaf"), grandchild);
  EXPECT_FALSE(root->GetGroupByPath("/child/leaf"));

  std::vector<std::string> calls;
  root->OnSpeedChanged = [&](int32_t speed) { calls.push_back("speed " + std::to_string(speed)); };
  root->OnCompleted = [&] { calls.push_back("root"); };
  child->OnCompleted = [&] { calls.push_back("child"); };
  root->Start();
  // No frame is stepped after Start, so all three calls come from inside it: the speed first, then
  // the root's completion, then the child's. Code that needs the children's handlers to have run
  // cannot rely on the root's completion.
  EXPECT_THAT(calls, ElementsAre("speed 0", "root", "child"));
  EXPECT_TRUE(server.Requests().empty());
  // The root counts its children's packages with its own: 10 bytes from a.ab and 20 from b.ab give
  // 30.
  EXPECT_EQ(root->GetTotalLength(), 30);
  EXPECT_EQ(root->GetDownloadedLength(), 30);
}

TEST_F(FlowTest, AFailingPackageIsRetriedBehindTheOthersOrStopsTheGroup) {
  const auto bad = AddPackage("bad.ab", Bytes(10));
  const auto good = AddPackage("good.ab", Bytes(10));
  // The fault is used up after two requests: the first try and the first retry fail and the third
  // request succeeds, which gives the two errors expected below.
  server.Inject("/cdn/bad.ab", {.status = 500}, 2);
  Initialize();

  auto group = New<PackageGroup>("retrying");
  group->AddDownloadFiles(std::vector<std::string>{"bad.ab", "good.ab"});
  // A path with no known package logs an error and does not keep the group from completing later.
  group->AddDownloadFile("missing.ab");
  ExpectError("未找到package信息:missing.ab");
  std::vector<std::string> errors;
  group->OnError = [&](int32_t code, const std::string& message, const std::string& path,
                       const std::string& url) {
    // A url that ends with the path is shortened to "url", so the expected strings need not hold
    // the server's address; any other url is kept whole and shows in the mismatch.
    errors.push_back(std::to_string(code) + " " + path + " " + (url.ends_with(path) ? "url" : url));
    // Scripts compare this text; the status is in the log.
    EXPECT_EQ(message, "网络异常:" + url + "\n");
  };
  bool completed = false;
  group->OnCompleted = [&] { completed = true; };
  group->Start();
  ASSERT_TRUE(StepUntil([&] { return completed; }));
  EXPECT_THAT(errors, ElementsAre("10 bad.ab url", "10 bad.ab url"));

  // Confirm stops at the first failure; a new start goes on with what is left.
  const auto worse = AddPackage("worse.ab", Bytes(10));
  // With no count given, the fault serves one request only, so the second start finds a server
  // that answers normally.
  server.Inject("/cdn/worse.ab", {.status = 500});
  auto strict = New<PackageGroup>("strict");
  strict->ErrorHandMethod = PackageGroup::DownloadFileErrorHandMethod::Confirm;
  strict->AddDownloadFile(worse);
  strict->Start();
  ASSERT_TRUE(StepUntil([&] { return strict->GetDownloadState() == DownloadState::Stoped; }));
  bool again = false;
  // Set only after the first run has stopped, so the flag can come from nothing but the second
  // start. That start works without adding the package again: a stopped group keeps what it has
  // not downloaded.
  strict->OnCompleted = [&] { again = true; };
  strict->Start();
  ASSERT_TRUE(StepUntil([&] { return again; }));
}

TEST_F(FlowTest, APackageThatKeepsFailingIsRetriedLessAndLessOftenUntilAScriptMendsIt) {
  // A pack without an unpacker fails after every whole download, at once and for ever.
  AddPacked("packed.bytes", {{"packed/one.ab", "one"}});
  Initialize();
  // The first failure comes almost at once, and with pauses of 1, 2 and 4 seconds the others fall
  // at about 1, 3 and 7 seconds. The next is due at about 15, beyond the 10 second window, so
  // about four are heard and three to five are accepted. In the loop, i = 2 compares the first
  // pause with 2 ^ 0 = 1. Once a packer is set, the next retry completes the group without another
  // Start.
  RunLua(R"(
    local Time = Host.Stagehost.Time
    local group = Host.PackageGroup("retrying")
    group:AddDownloadFile("packed/one.ab")
    local failures, done = {}, false
    group.OnError = function(code)
      assertEqual(code, 120)
      failures[#failures + 1] = Time.unscaledTime
    end
    group.OnCompleted = function() done = true end
    local started = Time.unscaledTime
    group:Start()
    waitUntil(function() return Time.unscaledTime - started >= 10 end)
    -- Retried all along, after pauses of 1, 2, 4 ... seconds.
    assert(#failures >= 3 and #failures <= 5, #failures .. " failures")
    for i = 2, #failures do
      local pause = failures[i] - failures[i - 1]
      assert(pause >= 2 ^ (i - 2), ("pause %s after failure %d"):format(pause, i - 1))
    end
    assertEqual(done, false)
    failureCount = #failures
    Host.PackageManager.Instance.PackagePacker = Host.PackageDefaultPacker()
    waitUntil(function() return done end)
  )");
  EXPECT_EQ(files::ReadBytes(CachePath("packed/one.ab")), "one");
  // The log has each failure too, with what failed, from where, and when it is tried again.
  const auto failures = EvalLua("failureCount").As<int>();
  const auto warnings = TakeConsole(Console::Level::Warning);
  // The log names packed.bytes, the pack that was downloaded, and not packed/one.ab, the file the
  // script asked for. A line counts only if it holds the name, the code, the packer hint, the url
  // and the retry time together.
  const auto logged = std::ranges::count_if(warnings, [&](const std::string& line) {
    return line.starts_with("package group \"retrying\": packed.bytes failed with 120 (") &&
           line.find("PackageManager.PackagePacker") != std::string::npos &&
           line.find(" from " + server.Url("/cdn/packed.bytes") + "; tried again in ") !=
               std::string::npos;
  });
  EXPECT_EQ(logged, failures) << testing::PrintToString(warnings);
}

// A group whose waiting packages all pause sleeps until the first pause ends; a package that fails
// meanwhile, with a shorter pause, wakes it sooner.
TEST_F(FlowTest, APackageThatFailsWhileTheOthersPauseLongerIsTriedAtTheEndOfItsOwnPause) {
  AddPackage("slow.ab", Bytes(10));
  AddPackage("quick.ab", Bytes(10));
  server.Inject("/cdn/slow.ab", {.status = 500}, kit::HttpTestServer::kAlways);
  const auto gate = server.NewGate();
  // quick.ab hangs at the gate and fails only when it opens, which lets the test place this
  // failure inside the long pause of slow.ab.
  server.Inject("/cdn/quick.ab", {.status = 500, .stall = gate});
  Initialize();
  auto group = New<PackageGroup>("waking");
  // Both packages need a place at the same time: slow.ab has to go through its failures while
  // quick.ab still occupies one at the gate.
  group->ConcurrentCount = 2;
  group->AddDownloadFiles(std::vector<std::string>{"slow.ab", "quick.ab"});
  int failures = 0;
  group->OnError = [&](int32_t, const std::string&, const std::string&, const std::string&) {
    ++failures;
  };
  group->Start();
  // The third failure of slow.ab sets its pause to 4 s.
  ASSERT_TRUE(StepUntil([&] { return failures == 3; }));
  const float slowPaused = Time::UnscaledTime();
  Step(3);
  gate.Open();
  ASSERT_TRUE(StepUntil([&] { return failures == 4; }));
  const float quickFailed = Time::UnscaledTime();
  ASSERT_TRUE(StepUntil([&] { return server.Requests("/cdn/quick.ab").size() == 2; }));
  // quick.ab has failed once, so its pause is 1 second and 1.5 leaves room for frames and the
  // request. A group that slept through the 4 second pause of slow.ab would miss both this bound
  // and the next.
  EXPECT_LT(Time::UnscaledTime() - quickFailed, 1.5f);
  EXPECT_LT(Time::UnscaledTime() - slowPaused, 3.5f);
  // Still three requests for slow.ab: the group woke for quick.ab alone and did not cut the other
  // pause short.
  EXPECT_EQ(server.Requests("/cdn/slow.ab").size(), 3u);
}

TEST_F(FlowTest, APausedGroupPausesItsDownloadsAndResumesThem) {
  const auto package = AddPackage("a.ab", Bytes(2000));
  const auto gate = server.NewGate();
  server.Inject("/cdn/a.ab", {.stall = gate});
  Initialize();
  auto group = New<PackageGroup>("pausing");
  group->AddDownloadFile(package);
  // Resume on a group that was never started does nothing; the state stays None instead of turning
  // to Downloading.
  group->Resume();
  EXPECT_EQ(group->GetDownloadState(), DownloadState::None);
  bool completed = false;
  group->OnCompleted = [&] { completed = true; };
  group->Start();
  Step();
  ASSERT_TRUE(gate.AwaitArrivals());
  group->Pause();
  EXPECT_EQ(group->GetDownloadState(), DownloadState::Paused);
  const auto handler = manager->GetQueueManager()->FindDownloadHandler(*package);
  ASSERT_TRUE(handler);
  // The pause goes down from the group to the handler that the queue manager keeps for the
  // package, so other requesters of this package would see it paused too.
  EXPECT_TRUE(handler->IsPuased);
  gate.Open();
  // With the gate open the server no longer holds anything back, so only the pause can keep the
  // group from completing in these five frames.
  Step(5);
  EXPECT_FALSE(completed);
  group->Resume();
  ASSERT_TRUE(StepUntil([&] { return completed; }));
  EXPECT_EQ(files::ReadBytes(CachePath("a.ab")), Bytes(2000));
}

TEST_F(FlowTest, StoppingEverythingMidwayDropsTheRunAndALaterStartBeginsAgain) {
  const auto package = AddPackage("a.ab", Bytes(2000));
  const auto gate = server.NewGate();
  server.Inject("/cdn/a.ab", {.stall = gate});
  Initialize();
  auto group = New<PackageGroup>("stopped");
  group->AddDownloadFile(package);
  manager->AddGroup(group);
  bool completed = false;
  group->OnCompleted = [&] { completed = true; };
  group->Start();
  Step();
  ASSERT_TRUE(gate.AwaitArrivals());
  manager->StopAll();
  EXPECT_EQ(group->GetDownloadState(), DownloadState::Stoped);
  EXPECT_FALSE(manager->GetQueueManager()->HasFileDownloading());
  gate.Open();
  // Ten frames with the response released would let a run that had survived StopAll complete; the
  // flag has to stay false.
  Step(10);
  EXPECT_FALSE(completed);
  // Stopping leaves the package in the group, so Start alone is enough to download it from the
  // stopped state.
  group->Start();
  ASSERT_TRUE(StepUntil([&] { return completed; }));
}

// A completion handler that starts its group again, for ever, is answered once a frame, whether the
// group completes inside its start (all in the cache) or in a tick (after a download), and the
// frames go on: a recursion would end in a stack overflow, a loop on the tick list never.
TEST_F(FlowTest, ACompletionHandlerThatStartsItsGroupAgainIsAnsweredOnceAFrame) {
  const auto cached = AddPackage("cached.ab", Bytes(10));
  AddPackage("fetched.ab", Bytes(10));
  Initialize();
  manager->TryAddDownloadedFlag(cached->GetId());
  // The cached group completes inside Start, and its handler calls Start again at once; that
  // second completion has to wait for a later frame, which is why exactly one is recorded right
  // after the loop. The cap of 50 makes a recursion end in a failed assertion and not in a crash.
  // The fetched group takes an unknown number of frames, so the last check asks only for four
  // completions or more, each in a later frame than the one before.
  RunLua(R"(
    local Time, seen = Host.Stagehost.Time, {}
    for _, path in ipairs({"cached.ab", "fetched.ab"}) do
      local group, frames = Host.PackageGroup(path), {}
      seen[path] = frames
      group:AddDownloadFile(path)
      group.OnCompleted = function()
        frames[#frames + 1] = Time.frameCount
        if #frames < 50 then group:Start() end
      end
      group:Start()
    end
    assertEqual(#seen["cached.ab"], 1)
    waitUntil(function() return #seen["fetched.ab"] > 0 end)
    wait(8)
    for path, frames in pairs(seen) do
      local shown = path .. ": completions in frames " .. table.concat(frames, ",")
      -- However long the download takes in frames, each completion has a frame of its own.
      assert(#frames >= 4, shown)
      for i = 2, #frames do assert(frames[i] > frames[i - 1], shown) end
    end
  )");
}

// A handler that asks its query again from inside its answer, as a poll until the group is
// complete does, is answered once a frame.
TEST_F(FlowTest, AQueryAskedAgainFromItsAnswerIsAnsweredOnceAFrame) {
  const auto cached = AddPackage("cached.ab", Bytes(10));
  Initialize();
  manager->TryAddDownloadedFlag(cached->GetId());
  // Each query is answered once inside the first ask, say in frame n, and the question asked from
  // that answer waits for the next frame. Waiting 5 frames therefore adds answers in n + 1 to n +
  // 5: six in all, in consecutive frames. The last two cases ask an empty group that was never
  // started, which has to answer at the same pace.
  RunLua(R"(
    local Time, seen = Host.Stagehost.Time, {}
    local started, empty = Host.PackageGroup("started"), Host.PackageGroup("empty")
    started:AddDownloadFile("cached.ab")
    started:Start()
    local cases = {
      complete = function(cb) started:IsCompleteAsync(cb) end,
      current = function(cb) started:IsCurrentCompleteAsync(cb) end,
      progress = function(cb) started:GetProgressAsync(cb) end,
      none = function(cb) empty:GetCurrentProgressAsync(cb) end,
      never = function(cb) empty:IsCompleteAsync(cb) end,
    }
    for name, ask in pairs(cases) do
      local frames = {}
      seen[name] = frames
      local function answered()
        frames[#frames + 1] = Time.frameCount
        if #frames < 50 then ask(answered) end
      end
      ask(answered)
      assertEqual(#frames, 1)
    end
    wait(5)
    for name, frames in pairs(seen) do
      local shown = name .. ": answers in frames " .. table.concat(frames, ",")
      assert(#frames == 6, shown)
      for i = 2, #frames do assert(frames[i] == frames[i - 1] + 1, shown) end
    end
  )");
}

// A script may start a group and keep no reference to it: the group lives until it ends, and
// tells its handlers how.
TEST_F(FlowTest, AGroupThatAScriptStartedAndDroppedStillEndsAndReports) {
  AddPackage("bad.ab", Bytes(10));
  AddPackage("good.ab", Bytes(10));
  // A thousand failures outlast the test, so none of the three groups that ask for bad.ab can
  // complete by a late success.
  server.Inject("/cdn/bad.ab", {.status = 500}, 1000);
  Initialize();
  // Each group is a local of startAndDrop, and its handlers capture only heard and name. A handler
  // that used the group would keep it reachable and the two collections would prove nothing.
  // OnError keeps the first error it hears, so the retrying group can go on failing without
  // changing the result.
  RunLua(R"(
    local Method, heard = Host.PackageGroup.DownloadFileErrorHandMethod, {}
    local function startAndDrop(name, path, method)
      local group = Host.PackageGroup(name)
      group.ErrorHandMethod = method
      group:AddDownloadFile(path)
      group.OnError = function(code, _, failed) heard[name] = heard[name] or code .. " " .. failed end
      group.OnCompleted = function() heard[name] = "completed" end
      group:Start()
    end
    startAndDrop("stops", "bad.ab", Method.StopAll)
    startAndDrop("confirms", "bad.ab", Method.Confirm)
    startAndDrop("retries", "bad.ab", Method.None)
    startAndDrop("fetches", "good.ab", Method.None)
    collectgarbage()
    collectgarbage()
    local names = {"stops", "confirms", "retries", "fetches"}
    waitUntil(function()
      for _, name in ipairs(names) do if not heard[name] then return false end end
      return true
    end)
    assertEqual(heard.stops .. ", " .. heard.confirms .. ", " .. heard.retries .. ", " .. heard.fetches,
                "10 bad.ab, 10 bad.ab, 10 bad.ab, completed")
  )");
}

TEST_F(FlowTest, ScriptsDriveAGroup) {
  AddPackage("a.ab", Bytes(64));
  AddPackage("b.ab", Bytes(64));
  Initialize();
  // The state is Downloading as soon as Start returns, before any frame. Two packages of 64 bytes
  // give a downloaded length of 128, and after Clear(true) nothing is left to count.
  RunLua(R"(
    local group = Host.PackageGroup("lua")
    group:AddDownloadFile("a.ab")
    group:AddDownloadFile("b.ab")
    local done = false
    group.OnCompleted = function() done = true end
    group:Start()
    assertEqual(group.DownloadState, Host.DownloadState.Downloading)
    waitUntil(function() return done end)
    assertEqual(group.TotalCount, 2)
    assertEqual(group.DownloadedLength, 128)
    assertEqual(group.Progress, 1.0)
    group:Clear(true)
    assertEqual(group.TotalLength, 0)
  )");
}

TEST_F(FlowTest, AScriptInstallsPacksWithEitherPackerThroughARootGroupOfItsOwn) {
  AddPacked("default.bytes", {{"default/one.ab", "one"}}, New<PackageDefaultPacker>());
  AddPacked("zip.bytes", {{"zip/one.ab", "one"}}, New<PackageZIPPacker>());
  Initialize();
  // The order of pairs is not fixed, so each round brings its own pack, packer and group and
  // depends on nothing from the other. The manager hands back the same packer and group objects
  // that it was given, and it refuses a second group under a name already taken.
  RunLua(R"(
    local manager = Host.PackageManager.Instance
    assertEqual(manager.PackagePacker, nil)
    for name, Packer in pairs{default = Host.PackageDefaultPacker, zip = Host.PackageZIPPacker} do
      local packer = Packer()
      manager.PackagePacker = packer
      assertEqual(manager.PackagePacker, packer)
      local group = Host.PackageGroup(name)
      group:AddDownloadFile(name .. "/one.ab")
      manager:AddGroup(group)
      assertEqual(manager:GetGroup(name), group)
      assertError(function() manager:AddGroup(Host.PackageGroup(name)) end, "already")
      local done = false
      group.OnCompleted = function() done = true end
      group:Start()
      waitUntil(function() return done end)
    end
    manager.PackagePacker = nil
  )");
  for (const char* name : {"default", "zip"}) {
    EXPECT_EQ(files::ReadBytes(CachePath(std::string(name) + "/one.ab")), "one") << name;
    // A pack that could not be unpacked would be downloaded again by the retries, so one request
    // means that the first unpacking worked.
    EXPECT_EQ(server.Requests("/cdn/" + std::string(name) + ".bytes").size(), 1u) << name;
  }
  // Assigning nil in the script empties the C++ reference as well.
  EXPECT_FALSE(manager->PackagePacker);
}

/// Walking a tree holds the lock of every level on its way down, and the thread checker cannot
/// follow more than 64 locks held at once.
void SkipDeepTreesUnderTheThreadChecker() {
#if __has_feature(thread_sanitizer)
  GTEST_SKIP() << "the thread checker follows at most 64 locks held at once";
#endif
}

// Depth has to be counted from both ends. Building downward adds a single group under a deep
// parent, while building upward puts a deep subtree under a fresh parent, so looking only at the
// parent's ancestors or only at the child's subtree would let one of the two through.
TEST_F(FlowTest, ScriptsCannotMakeGroupsCyclicOrDeeperThanCatalogueFiles) {
  SkipDeepTreesUnderTheThreadChecker();
  // GTEST_SKIP returns only from the helper that holds it, so the test has to leave by itself or
  // it would go on to build the deep trees.
  if (IsSkipped()) return;
  AddPackage("a.ab", Bytes(8));
  Initialize();
  // A chain of 65 groups, the top and 64 levels below it, is the deepest allowed; one more at
  // either end is refused and leaves the tree as it was, with TotalCount still 1. Each top is
  // renamed because both chains call theirs "g1", and the manager takes a name once. A group has
  // one parent at a time: b can move to c only after a has been cleared.
  RunLua(R"(
    local G, manager = Host.PackageGroup, Host.PackageManager.Instance
    -- A chain of `count` groups, the first at the top, built downward or upward.
    local function chain(count, upward)
      local groups = {}
      for i = 1, count do groups[i] = G("g" .. i) end
      for i = 1, count - 1 do
        local at = upward and count - i or i
        groups[at]:AddGroup(groups[at + 1])
      end
      return groups[1], groups[count]
    end
    for _, upward in ipairs{false, true} do
      local top, bottom = chain(65, upward)
      top.Name = tostring(upward)
      bottom:AddDownloadFile("a.ab")
      assertEqual(top.TotalCount, 1)
      manager:AddGroup(top)
      assertError(function() bottom:AddGroup(G("deeper")) end, "nest more than 64 deep")
      assertError(function() G("above"):AddGroup(top) end, "nest more than 64 deep")
      assertEqual(top.TotalCount, 1)
    end

    -- A group under itself, under its child and under its leaf.
    local cycles = {
      function() local g = G("g"); g:AddGroup(g) end,
      function()
        local a, b = G("a"), G("b")
        a:AddGroup(b)
        b:AddGroup(a)
      end,
      function()
        local top, bottom = chain(10)
        bottom:AddGroup(top)
      end,
    }
    for _, cycle in ipairs(cycles) do assertError(cycle, "contains itself") end
    local a, b, c = G("a"), G("b"), G("c")
    a:AddGroup(b)
    b.Name = "renamed"
    assertError(function() c:AddGroup(b) end, 'the package group "renamed" is a child of "a"')
    a:Clear(true)
    c:AddGroup(b)
    assertEqual(b.Parent, c)
  )");
}

TEST_F(FlowTest, AGroupRecordThatContainsItselfOrNestsTooDeeplyIsRefused) {
  SkipDeepTreesUnderTheThreadChecker();
  if (IsSkipped()) return;
  AddPackage("a.ab", Bytes(8));
  Initialize();
  // Records accept any Children, so a bad tree can be built and is refused only when used, by each
  // of the three uses. 65 levels pass and 66 fail; 400000 would exhaust the stack of a recursive
  // walk that did not check its depth. The doubled tree stays within the depth limit. Going down
  // first, the walk meets its first repeat at the bottom, where d49 holds d50 twice, so d50 is the
  // name reported. Each case leaves its tree as the last child, where the uses pick it up.
  RunLua(R"(
    local config = Host.RemoteResConfig()
    config:AddRemotePackage(Host.PackageManager.Instance:GetPackageByPath("a.ab"))
    -- Each use of the tree: the group built from it, the bytes and the dump.
    local uses = {
      function(info) return Host.PackageGroup(info).TotalCount end,
      function() return config:ToBytes() end,
      function() return tostring(config) end,
    }
    local function deep(count)
      local info = config:AddGroup("deep")
      for i = 2, count do info = info:AddGroup("d" .. i) end
      info.AbList = {config:GetRemotePackage(0)}
      return config.Children[#config.Children]
    end

    local fine = deep(65)
    assertEqual(uses[1](fine), 1)
    assertEqual(Host.RemoteResConfig.From(uses[2]()):GetGroup("deep").Name, "deep")
    config:RemoveGroup("deep")
    local looped = config:AddGroup("loop")
    local inner = looped:AddGroup("inner")
    local bad = {
      {function() looped.Children = {looped} end, 'the package group "loop" contains itself'},
      {function()
        looped.Children = {inner}
        inner.Children = {looped}
      end, 'the package group "loop" contains itself'},
      {function() config:RemoveGroup("loop"); deep(66) end, "nest more than 64 deep"},
      {function() config:RemoveGroup("deep"); deep(400000) end, "nest more than 64 deep"},
      -- Each level holds the next twice: walked as a tree, it would take 2^50 visits.
      {function()
        config:RemoveGroup("deep")
        local level = config:AddGroup("doubled")
        for i = 1, 50 do
          local next = level:AddGroup("d" .. i)
          level.Children = {next, next}
          level = next
        end
      end, 'the package group "d50" is in the tree more than once'},
    }
    for _, case in ipairs(bad) do
      case[1]()
      for _, use in ipairs(uses) do
        assertError(function() use(config.Children[#config.Children]) end, case[2])
      end
    end
    -- Records hold their children, so a loop of them lasts until it is broken.
    looped.Children, inner.Children = {}, {}
  )");
}

}  // namespace
}  // namespace ostrel::packages
