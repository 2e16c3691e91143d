/*
 * Drives the timer service with a fake clock and checks at which step each callback fires. Each
 * Update asks the clock for one step, and callbacks note their name with the number of that step,
 * so "u3" means that u fired in the third. Further tests cover misuse, the system clock on its own
 * thread, and timers made by scripts, including sources that scripts supply and interpreters that
 * are closed.
 */
#include <future>

#include "base/workers.h"
#include "core/core_test.h"

namespace ostrel::core {
namespace {

// Hands out steps of a fixed length. A quarter of a second is exact in binary, so sums of steps
// carry no rounding error and the expected step numbers are exact.
struct FixedTime final : Object, IGetTime {
  void SetTime() override { ++steps; }
  float GetUnscaledTime() override { return length; }
  // A scale of 0 stops only the timers that run on scaled time.
  float GetTime() override { return length * scale; }

  float length = 0.25f;
  float scale = 1;
  int steps = 0;
};

class Timers : public testing::Test {
 protected:
  // Members are initialised before this body runs, so the clock exists and the log already records
  // when the service is set up.
  Timers() { TimerManager::Init(time); }

  void Run(int steps) {
    while (steps-- > 0) TimerManager::Update();
  }
  /// Notes its name and the step each time that it is called.
  auto Note(std::string name) {
    // The name is captured by value, as the callback outlives this call. The open parameter list
    // lets one callback serve both AddTimer, which passes the timer, and DelayTimer, which passes
    // nothing.
    return [this, name](auto&...) { fired.push_back(name + std::to_string(time->steps)); };
  }

  const Ref<FixedTime> time = New<FixedTime>();
  const Ref<RecordingLogger> log = RecordingLogger::Install();
  Lines fired;
};

TEST_F(Timers, FireOncePerStepUnscaledFirstAndDropTheOvershoot) {
  // 0.6 s is passed at step 3, with 0.75 s counted. The 0.15 s left over is dropped, so the next
  // firing is at step 6; if it were kept, step 5 would do. The third argument selects scaled time.
  TimerManager::AddTimer("s", 0.6f, true, Note("s"));
  TimerManager::AddTimer(1, 0.6f, false, Note("u"));
  Run(6);
  time->scale = 0;
  // One step of 100 s spans many periods of 0.6 s and still fires u only once.
  time->length = 100;
  Run(1);
  EXPECT_THAT(fired, ElementsAre("u3", "s3", "u6", "s6", "u7"));
}

TEST_F(Timers, LongOnesDescendThroughTheBucketsAndLoseAStepOnLeavingThem) {
  Run(28);  // the ten-second bucket has counted 7 s, which the timer is not credited
  float credited = 0;
  TimerManager::AddTimer(1, 30, false, [&](OstrelTimer& timer) {
    credited = timer.GetDeltaTime();
    Note("t")();
  });
  // 30 s are 120 steps, so a timer added at step 28 would be due at 148, and the lost step makes
  // it 149. Crediting the 7 s already counted would fire it 28 steps early.
  Run(130);
  EXPECT_THAT(fired, ElementsAre("t149"));
  EXPECT_EQ(credited, 30);
}

TEST_F(Timers, OneAddedDuringItsBucketsPassIsNotAPeriodLate) {
  time->length = 7;  // the minute bucket passes at 63 s, so that 62 s end inside the pass
  // The first timer ends at step 9, at 63 s, and adds the second from its callback. 126 s are 18
  // steps, which gives step 27. One period of the bucket late would be step 36, still within the
  // run.
  TimerManager::DelayTimer(62, [&] { TimerManager::DelayTimer(126, Note("t"), false); }, false);
  Run(40);
  EXPECT_THAT(fired, ElementsAre("t27"));
}

TEST_F(Timers, CallbacksMayFailAndChangeTheService) {
  // An interval of 0 fires at every step, so the whole callback runs in step 1. Timer 2 is removed
  // before its turn, and id 1 is free again as soon as it is removed.
  TimerManager::AddTimer(1, 0, false, [&](OstrelTimer&) {
    TimerManager::RemoveTimer(2);
    TimerManager::RemoveTimer(1);
    TimerManager::AddTimer(1, 0.25f, false, Note("again"));
    // Applies to the timer just added under the same id: two steps from step 1 give "again3".
    TimerManager::SetDelta(1, 0.5f);
    // The error is logged and the pass goes on, so timer 3 still fires in this step.
    Throw(ErrorKind::Application, "broken");
  });
  TimerManager::AddTimer(2, 0, false, Note("removed"));
  TimerManager::DelayTimer(3, 0, Note("once"), false);
  Run(3);
  EXPECT_THAT(std::exchange(fired, {}), ElementsAre("once1", "again3"));
  EXPECT_THAT(log->Take(), ElementsAre(StartsWith("Error:\nbroken")));

  TimerManager::Clear();
  TimerManager::AddTimer(1, 0, false, [&](OstrelTimer&) {
    Note("clears")();
    // Clearing during the pass also drops timer 2, whose turn had not come. The timer added
    // afterwards waits for the next step, even with an interval of 0.
    TimerManager::Clear();
    TimerManager::AddTimer(1, 0, false, Note("new"));
  });
  TimerManager::AddTimer(2, 0, false, Note("cleared"));
  Run(2);
  EXPECT_THAT(fired, ElementsAre("clears4", "new5"));
}

TEST_F(Timers, MisuseIsAWarning) {
  // Without a name one is generated and returned. It counts as taken, so the next line is refused.
  EXPECT_EQ(TimerManager::DelayTimer(0, nullptr, false), "TimerManage1");
  EXPECT_FALSE(TimerManager::AddTimer("TimerManage1", 1, false, nullptr));
  EXPECT_FALSE(TimerManager::AddTimer(0, 1, false, nullptr));
  EXPECT_TRUE(TimerManager::AddTimer(4, 1, false, nullptr));
  EXPECT_FALSE(TimerManager::DelayTimer(4, 1, nullptr, false));
  // The nameless timer fires here and is gone, which is why removing it by name warns. Its missing
  // callback does no harm.
  Run(1);
  TimerManager::RemoveTimer("TimerManage1");
  TimerManager::SetDelta(5, 1);
  // A missing time source is refused, and the one installed goes on stepping.
  TimerManager::Init(nullptr);
  EXPECT_EQ(TimerManager::DelayTimer(1, nullptr, false), "TimerManage2");
  Run(1);
  EXPECT_THAT(log->Take(),
              ElementsAre("Waining:timerName重复:TimerManage1", "Waining:uuid需大于0:0",
                          "Waining:uuid重复:4", "Waining:找不到timerName:TimerManage1",
                          "Waining:找不到uuid:5", "Waining:TimerManage时间源不能为空"));
}

TEST(TimersWithoutSource, RefuseEveryAddUntilOneIsInstalled) {
  const Ref<RecordingLogger> log = RecordingLogger::Install();
  TimerManager::Init(nullptr);
  EXPECT_FALSE(TimerManager::AddTimer("a", 1, false, nullptr));
  TimerManager::Init(New<FixedTime>());
  EXPECT_TRUE(TimerManager::AddTimer("a", 1, false, nullptr));
  EXPECT_THAT(log->Take(),
              ElementsAre("Waining:TimerManage时间源不能为空", "Waining:TimerManage没有初始化"));
}

TEST_F(Timers, TheSystemClockStepsThemOnAThreadOfItsOwn) {
  std::promise<bool> onMainThread;
  // Set before the clock is exchanged, so it also shows that pending timers survive a new Init.
  TimerManager::DelayTimer(0.01f, [&] { onMainThread.set_value(MainThread::IsCurrent()); }, false);
  TimerManager::Init(New<SystemGetTime>());
  // Blocks until the callback has run, and yields false because it ran off the main thread.
  EXPECT_FALSE(onMainThread.get_future().get());
  Workers::Shutdown();
}

TEST_F(CoreTest, ScriptsRunTimersByNameAndById) {
  // Number 7 and text "7" are separate keys, so both timers can exist. Each firing reports the
  // time really counted, 0.05, and not the 0.04 asked for. A timer may remove itself from its
  // callback.
  RunLua(R"(
    local Timers = Host.Ostrel.Timer.TimerManager
    assert(Host.Ostrel.Timer.SystemGetTime == nil)
    local seen = {}
    assert(Timers.AddTimer(7, 0.04, true, function(timer)
      seen[#seen + 1] = timer.Uuid
      assertNear(timer.DeltaTime, 0.05, 1e-4)
      if #seen == 2 then Timers.RemoveTimer(7) end
    end))
    assert(Timers.DelayTimer("7", 0.2, function() seen[#seen + 1] = "named" end, false))
    assertEqual(Timers.DelayTimer(0.3, function() error("late") end, false), "TimerManage1")
    wait(30)
    assertEqual(table.concat(seen, " "), "7 7 named")
  )");
  ExpectError("late");
}

// A source that would fail at each step is refused, and the one installed goes on stepping. One
// whose functions come from its class is taken.
TEST_F(CoreTest, AScriptCannotTakeTheTimeSourceAway) {
  const Ref<RecordingLogger> log = RecordingLogger::Install();
  // Each round first passes nil and then an incomplete source, and ticks must keep coming after
  // both. The last line puts the normal source back after the script's clock.
  RunLua(R"(
    local Timers = Host.Ostrel.Timer.TimerManager
    local function one() return 1 end
    local fired = 0
    assert(Timers.AddTimer("tick", 0, false, function() fired = fired + 1 end))
    for _, source in ipairs{{}, {GetUnscaledTime = one, GetTime = one},
                            {SetTime = print, GetUnscaledTime = 1, GetTime = one}} do
      Timers.Init(nil)
      Timers.Init(source)
      fired = 0
      wait(5)
      assert(fired >= 4, fired)
    end

    local Clock = {SetTime = function() end, GetUnscaledTime = function() return 2 end}
    Clock.__index = Clock
    Clock.GetTime = Clock.GetUnscaledTime
    Timers.Init(setmetatable({}, Clock))
    local delta
    assert(Timers.AddTimer(1, 0, false, function(timer) delta = timer.DeltaTime end))
    waitUntil(function() return delta end)
    assertEqual(delta, 2)
    Timers.Init(Host.Ostrel.Timer.StagehostGetTime())
  )");
  Lines warnings;
  // The first function found missing is the one named. In the third source GetUnscaledTime is a
  // number, which counts as missing.
  for (const char* missing : {"SetTime", "SetTime", "GetUnscaledTime"}) {
    warnings.push_back("Waining:TimerManage时间源不能为空");
    warnings.push_back(std::string("Waining:TimerManage时间源缺少函数,") + missing);
  }
  EXPECT_EQ(log->Take(), warnings);
}

TEST_F(CoreTest, AClosedInterpretersTimersFreeTheirNames) {
  const auto lua = New<lua::Interpreter>();
  // Both timers are far from due, so only the closing of the interpreter can free their names.
  // Otherwise the assertions would fail on the second run.
  const char* script = R"(
    local Timers = Host.Ostrel.Timer.TimerManager
    assert(Timers.AddTimer("hourly", 3600, false, print))
    assert(Timers.DelayTimer("soon", 0.5, print, false))
    Timers.SetDelta("soon", 7200)
  )";
  lua->Run(script);
  lua->Dispose();
  RunLua(script);
}

}  // namespace
}  // namespace ostrel::core
