#pragma once

#include <optional>
#include <string>

#include "engine/device/application.h"

namespace ostrel::engine {

/// What a game's game.json says.
struct GameInfo {
  std::string productName = "Game";
  std::string packageId = "org.example.game";
  /// Whether game.json gives the package id, without which games share one data folder.
  bool hasOwnPackageId = false;
  std::string version = "1.0.0";
  int windowWidth = 1280;
  int windowHeight = 720;
  /// Relative to the game folder.
  std::string launchScene = "Launch.scene";
  RuntimePlatform platform = RuntimePlatform::Desktop;
  std::vector<std::pair<std::string, int>> layers;

  /// An error names the file and the fault.
  static GameInfo Read(const std::string& gameFolder);
};

struct EngineSettings {
  GameInfo game;
  /// Holds Resources/ and Packed/.
  std::string gameFolder;
  /// The runtime's own resources, for what the game's lack.
  std::string builtInFolder;
  std::string dataFolder;
  /// No window and no sound device.
  bool headless = true;
  /// The length of every frame on the engine's clocks; without one, frames last what they take.
  std::optional<double> frameTime;
};

/// The file or the folder of that name beside the running program or in a folder above it, as the
/// runtime's "assets" is; empty when there is none.
std::string FindBesideProgram(std::string_view name);

/// The engine's own life: one start, frames, one shutdown.
class Engine {
 public:
  static void Start(EngineSettings settings);
  static const EngineSettings& Settings();

  /// Runs one frame, without pacing.
  static void Step();
  /// Runs paced frames until a quit is asked for, or until that many have run.
  static void Run(std::optional<int64_t> frames = std::nullopt);

  /// Tells the components of the quit, destroys the scenes, saves the preferences, runs the
  /// shutdown actions and joins the workers.
  static void Shutdown();
  /// True from the moment that the scenes are destroyed: no time to make singletons.
  static bool IsShuttingDown();
  /// Actions run last added first.
  static void AtShutdown(Callback<void()> action);
};

}  // namespace ostrel::engine
