/*
 * Gives tests a running engine with temporary folders, a fixed frame time and a recorded console.
 * Everything advances through engine frames, either a fixed number or until a condition holds, and
 * Lua scripts run as coroutines that are resumed between frames. Console messages collect in a
 * locked list from which the tests take those they expect. What remains at error level fails the
 * test when it is torn down.
 */
#include <thread>

#include "base/clock.h"
#include "base/files.h"
#include "base/workers.h"
#include "engine/assets/instantiate.h"
#include "engine/assets/resources.h"
#include "engine/assets/serialization.h"
#include "engine/input/replay.h"
#include "kit/engine_test.h"

namespace ostrel::kit {
namespace {

// A yield hands control back to RunLua, which runs a frame before it resumes the script. Level 2
// in error blames the line that called the assertion. assertNear negates "<=" so that NaN fails,
// and assertError searches for plain text, not a pattern.
constexpr std::string_view kPrelude = R"(
function wait(frames)
  for _ = 1, frames or 1 do coroutine.yield() end
end

function waitUntil(condition)
  while not condition() do coroutine.yield() end
end

function assertEqual(actual, expected)
  if actual ~= expected then
    error(("expected %s, got %s"):format(tostring(expected), tostring(actual)), 2)
  end
end

function assertNear(actual, expected, tolerance)
  if not (math.abs(actual - expected) <= (tolerance or 1e-4)) then
    error(("expected about %s, got %s"):format(expected, actual), 2)
  end
end

function assertError(action, part)
  local ok, message = pcall(action)
  if ok then error("expected an error", 2) end
  if part and not tostring(message):find(part, 1, true) then
    error(("expected an error with '%s', got: %s"):format(part, tostring(message)), 2)
  end
end
)";

}  // namespace

std::string SourcePath(std::string_view relative) {
  // Relative paths start at the folder that holds CMakePresets.json.
  return path::Combine(path::Folder(FindBesideProgram("CMakePresets.json")), relative);
}

EngineTest::EngineTest() {
  settings.gameFolder = gameFolder.Path();
  settings.dataFolder = dataFolder.Path();
  settings.builtInFolder = SourcePath("assets");
  settings.frameTime = 1.0 / 60;
}

void EngineTest::SetUp() {
  // The listener is added before the engine starts, so errors of the start count too. The lock is
  // there because messages may come from other threads.
  listener_ = Console::AddListener([this](Console::Level level, std::string_view message) {
    const std::lock_guard lock(consoleLock_);
    console_.emplace_back(level, message);
  });
  Engine::Start(settings);
}

void EngineTest::TearDown() {
  // The listener stays until the engine and the interpreter are gone, so that errors during their
  // end are still caught by the check below.
  Engine::Shutdown();
  if (lua_) lua_->Dispose();
  Console::RemoveListener(listener_);
  EXPECT_THAT(TakeErrors(), ::testing::IsEmpty()) << "The console has errors that no one expected.";
}

void EngineTest::WriteResource(std::string_view path, std::string_view bytes) {
  gameFolder.Write(path::Combine("Resources", path), bytes);
}

Weak<StageNode> EngineTest::Spawn(std::string_view blueprint, const Weak<Transform>& parent) {
  return Instantiate(*ReadBlueprint(Json::Parse(blueprint)), parent);
}

void EngineTest::Step(int frames) {
  while (frames-- > 0) Engine::Step();
}

void EngineTest::StepSeconds(double seconds) {
  // Rounding can put the quotient a hair above a whole number; without the 1e-6, one second could
  // become 61 frames. A real fraction still rounds up: 0.02 s is 1.2 frames and runs 2.
  Step(static_cast<int>(std::ceil(seconds / settings.frameTime.value() - 1e-6)));
}

void EngineTest::StepPaced() {
  Engine::Step();
  // While work is pending, a frame takes at least its real length, so that workers get time to
  // finish. Otherwise frames follow one another without delay.
  if (PendingWork::Any()) {
    std::this_thread::sleep_for(std::chrono::duration<double>(settings.frameTime.value_or(0)));
  } else {
    std::this_thread::yield();
  }
}

bool EngineTest::StepUntil(const std::function<bool()>& condition, double limit) {
  // The condition is tested before the first frame, so no frame runs if it already holds. The
  // limit counts real seconds, not game time.
  for (const double end = MonotonicSeconds() + limit; !condition(); StepPaced()) {
    if (MonotonicSeconds() > end) return false;
  }
  return true;
}

void EngineTest::Replay(std::string_view script) {
  // The input of a step is set before the frame that is to see it.
  for (InputReplay replay(script, "replay"); !replay.IsDone(); StepPaced()) replay.Step();
}

Ref<lua::Interpreter> EngineTest::Lua() {
  if (!lua_) lua_ = New<lua::Interpreter>();
  return lua_;
}

void EngineTest::RunLua(std::string_view script) {
  try {
    Lua()->Run(kPrelude, "prelude");
    // The first resume happens at once and each later one after a frame. The script is done when
    // Resume gives false; an error it raises becomes a test failure and does not leave this
    // method.
    const Ref<lua::LuaCoroutine> running = lua::LuaCoroutine::Of(*Lua()->Load(script, "test"));
    EXPECT_TRUE(StepUntil([&] { return !running || !running->Resume(); }))
        << "The script is still waiting.";
  } catch (const std::exception& error) {
    ADD_FAILURE() << FullText(error);
  }
}

Value EngineTest::EvalLua(std::string_view expression) {
  // The added "return" means that only an expression works here, not a statement.
  return Lua()->Load("return " + std::string(expression), "expression")->Invoke<Value>();
}

std::string EngineTest::ConsoleText() const {
  const std::lock_guard lock(consoleLock_);
  std::string text;
  for (const auto& [level, message] : console_) text += message + "\n";
  return text;
}

std::vector<std::string> EngineTest::TakeConsole(Console::Level level) {
  const std::lock_guard lock(consoleLock_);
  std::vector<std::string> taken;
  // Taken messages keep their order, and those of other levels stay for later checks.
  std::erase_if(console_, [&](const auto& entry) {
    if (entry.first == level) taken.push_back(entry.second);
    return entry.first == level;
  });
  return taken;
}

void EngineTest::ExpectError(std::string_view part) {
  const std::lock_guard lock(consoleLock_);
  // All matching errors go at once, so one call covers repeats, and a second call with the same
  // text needs a new error.
  const size_t taken = std::erase_if(console_, [&](const auto& entry) {
    return entry.first == Console::Level::Error && Contains(entry.second, part);
  });
  EXPECT_GT(taken, 0u) << "The console has no error with: " << part;
}

}  // namespace ostrel::kit
