#pragma once

#include <gmock/gmock.h>

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/scene/console.h"
#include "engine/scene/stage_node.h"
#include "kit/temp_folder.h"
#include "lua/interpreter.h"

namespace ostrel::kit {

/// A path below the root of the project's sources.
std::string SourcePath(std::string_view relative);

/// The fixture of every test that needs the engine: a headless one with frames of 1/60 s, an empty
/// game folder, an empty data folder and the types of the folder under test. Each test is a process
/// of its own. It fails when the console has an error that it has not taken.
class EngineTest : public ::testing::Test {
 protected:
  /// Change these in a derived fixture's constructor; SetUp starts the engine with them.
  EngineSettings settings;
  TempFolder gameFolder;
  TempFolder dataFolder;

  EngineTest();
  void SetUp() override;
  void TearDown() override;

  /// Writes a file below the game's Resources/. It can be loaded at once.
  void WriteResource(std::string_view path, std::string_view bytes);
  /// Brings the JSON of a blueprint to life.
  Weak<StageNode> Spawn(std::string_view blueprint, const Weak<Transform>& parent = nullptr);

  void Step(int frames = 1);
  void StepSeconds(double seconds);
  /// Steps, at the pace of real time while there is PendingWork, until the condition holds. Gives
  /// up, with false, after that many real seconds.
  [[nodiscard]] bool StepUntil(const std::function<bool()>& condition, double limit = 60);

  /// Plays input, written as docs/input.md says, to its end.
  void Replay(std::string_view script);

  /// Runs a script to its end through the frame loop; an error in it fails the test. Beside Lua's
  /// own, it has `wait(frames)`, `waitUntil(fn)`, `assertEqual(actual, expected)`,
  /// `assertNear(actual, expected, tolerance)` and `assertError(fn, partOfMessage)`.
  void RunLua(std::string_view script);
  /// The value of an expression.
  Value EvalLua(std::string_view expression);
  /// The interpreter that those use: one of the fixture's own, unless overridden.
  virtual Ref<lua::Interpreter> Lua();

  /// Every console entry so far, one a line.
  std::string ConsoleText() const;
  /// Removes the entries of that level and returns them.
  std::vector<std::string> TakeConsole(Console::Level level);
  std::vector<std::string> TakeErrors() { return TakeConsole(Console::Level::Error); }
  /// Expects an error entry that contains the text, and takes every such entry.
  void ExpectError(std::string_view part);

 private:
  void StepPaced();

  Ref<lua::Interpreter> lua_;
  int listener_ = 0;
  mutable std::mutex consoleLock_;
  std::vector<std::pair<Console::Level, std::string>> console_;
};

}  // namespace ostrel::kit
