/*
 * Checks the text that Log builds from its parts, the level filter, error chains, traces and the
 * sinks that receive the lines. Host tests install a RecordingLogger and compare whole lines;
 * script tests read the engine's console or a sink written in Lua. LEVEL, IS_TRACE and
 * IS_ASSERT_EXCEPTION are static settings of Log, so a test sets them before the calls that depend
 * on them.
 */
#include <thread>

#include "core/core_test.h"

namespace ostrel::core {
namespace {

TEST(Log, JoinsPartsBehindTheLevelsPrefixAndFilters) {
  const auto log = RecordingLogger::Install();
  Log::Init(New<RecordingLogger>());  // of the same class, so it is ignored
  Log::Debug();
  // A null part leaves an empty place between its commas, and "{0}" is plain text, not a
  // placeholder.
  Log::Info("a", nullptr, "{0}", 15.0f, true);
  Log::LEVEL = Log::LogLevel::Warning;
  Log::Info("dropped");
  Log::Warning("w");
  Log::Assert(true, "holds");
  Log::Assert(false);
  EXPECT_THAT(log->Take(), ElementsAre("Debug:", "Info:a,,{0},15,True", "Waining:w", "Error:"));

  // A message has to pass both LEVEL, now Warning, and the level given here. All therefore does
  // not let an info through, and Error holds back a warning.
  EXPECT_FALSE(Log::IsInfo(Log::LogLevel::All));
  EXPECT_FALSE(Log::IsWarning(Log::LogLevel::Error));
  EXPECT_TRUE(Log::IsError(Log::LogLevel::Warning));
  Log::IS_ASSERT_EXCEPTION = true;
  EXPECT_EQ(ErrorOf([] { Log::Assert(false, 7); }), "7");
}

TEST(Log, WritesTheChainOfAnErrorAndNoTrace) {
  const auto log = RecordingLogger::Install();
  Log::IS_TRACE = true;
  const auto root = std::make_exception_ptr(std::runtime_error("root"));
  const auto middle = std::make_exception_ptr(LuaError("middle", "stack", root));
  // Each cause gets its own block with begin and end marks, from the outside in. The text "stack"
  // comes from the LuaError itself; although IS_TRACE is on, no trace is added.
  Log::Error("failed", Error(ErrorKind::Io, "outer", middle));
  Log::Warning(std::runtime_error("plain"), "a", 1);
  EXPECT_THAT(log->Take(), ElementsAre("Error:failed\nouter\n\n"
                                       "\n--- be caused by inner exception ---\nmiddle\nstack\n"
                                       "--- End of inner exception stack trace ---\n"
                                       "\n--- be caused by inner exception ---\nroot\n\n"
                                       "--- End of inner exception stack trace ---\n",
                                       "Waining:a,1\nplain\n\n"));
}

TEST_F(CoreTest, ScriptsLogToTheConsoleInColour) {
  RunLua(R"(
    local Log = Host.Ostrel.Log.Log
    Log.Info("ready", nil, 2)
    Log.LEVEL = Log.LogLevel.Warning
    assert(not Log.IsInfo() and Log.IsError(Log.LogLevel.All))
    Log.Info("dropped")
    Log.Warning("two\nlines\nmore")
  )");
  EXPECT_THAT(
      TakeConsole(Console::Level::Plain),
      ElementsAre(testing::MatchesRegex(
          R"(\[[0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{3}\] <color=#5FA1E3>Info:ready,,2</color>)")));
  // The colour tag closes after the first line, and the other lines follow outside it.
  EXPECT_THAT(TakeConsole(Console::Level::Warning),
              ElementsAre(testing::EndsWith("<color=#D8C10B>Waining:two</color>\nlines\nmore")));
}

TEST_F(CoreTest, TheTraceShowsScriptFramesButNotLogWrappers) {
  const auto log = RecordingLogger::Install();
  Log::IS_TRACE = true;
  Lua()->Run(
      "local function Warn() Host.Ostrel.Log.Log.Info('x') end\n"
      "local function Buy() Warn() end\n"
      "Buy()",
      "@Shop.lua");
  Log::Info("host");
  EXPECT_THAT(log->Take(), ElementsAre("Info:x\nat Shop.Buy( in Shop.lua:2)\n( in Shop.lua:3)\n",
                                       "Info:host\n"));
}

TEST_F(CoreTest, AScriptsSinkIsCalledOnTheMainThreadAndEndsWithItsInterpreter) {
  const auto lua = New<lua::Interpreter>();
  lua->Run("Host.Ostrel.Log.Log.Init{Info = function(_, line) last = line end}");
  std::thread([] { Log::Info("worker"); }).join();
  // The worker has been joined, so its call is over, yet the script has seen nothing: the line
  // waits for the next step on the main thread.
  EXPECT_TRUE(lua->Globals()->Get("last").IsNone());
  Step();
  EXPECT_EQ(lua->Globals()->Get<std::string>("last"), "Info:worker");
  lua->Dispose();
  // With its interpreter gone the script's sink no longer counts, and the line goes to the
  // console.
  Log::Info("after");
  EXPECT_THAT(ConsoleText(), HasSubstr("Info:after"));
}

}  // namespace
}  // namespace ostrel::core
