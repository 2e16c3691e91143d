#include <csignal>
#include <cstdio>

#include "app/types.h"
#include "base/files.h"
#include "base/scope_exit.h"
#include "base/text.h"
#include "engine/assets/texture.h"
#include "engine/engine.h"
#include "engine/input/replay.h"
#include "engine/render/graphics.h"
#include "engine/scene/console.h"
#include "engine/scene/frame.h"
#include "host/launcher.h"
#include "lua/handles.h"
#include "player/options.h"
#include "player/overrides.h"
#include "standin/servers.h"

namespace ostrel::player {
namespace {

std::optional<InputReplay> replay;
/// The number of the SIGINT or SIGTERM that quit the run as the game's own quit does; 0 for none.
volatile std::sig_atomic_t signalled = 0;
/// A signal cut the replay short: the run fails with 128 and the signal's number, as a shell
/// reports a program that the signal ended, so that a cancelled CI job never passes.
bool isCancelled = false;
/// A failed replay has said where it stopped.
bool replayFailed = false;
/// What made the run fail, apart from the launch and the scripts.
std::vector<std::string> failures;

std::string DefaultDataFolder(const Options& options, const GameInfo& game) {
  const char* shared = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  const std::string root =
      shared && *shared ? shared : path::Combine(home ? home : ".", ".local/share");
  const std::optional<std::string> folder = ConfinedPath(root, game.packageId);
  if (!folder || game.packageId.empty()) {
    Throw(ErrorKind::Format, path::Combine(options.gameFolder, "game.json") +
                                 ": packageId: it cannot name a folder, and --data names none");
  }
  if (!game.hasOwnPackageId) {
    std::fprintf(stderr,
                 "ostrel-player: %s has no packageId, so the game shares the data folder %s with "
                 "every other game that has none; give it one, or pass --data\n",
                 path::Combine(options.gameFolder, "game.json").c_str(), folder->c_str());
  }
  return *folder;
}

EngineSettings SettingsFor(const Options& options) {
  const GameInfo game = GameInfo::Read(options.gameFolder);
  return {.game = game,
          .gameFolder = options.gameFolder,
          .builtInFolder = FindBesideProgram("assets"),
          .dataFolder =
              options.dataFolder.empty() ? DefaultDataFolder(options, game) : options.dataFolder,
          .headless = options.headless,
          .frameTime = options.frameTime};
}

/// A game whose saves would be lost is refused before it starts.
void CheckDataFolder(const Options& options, const std::string& folder) {
  const std::string named =
      options.dataFolder.empty() ? "the data folder " + folder : "--data " + options.dataFolder;
  try {
    files::CreateFolder(folder);
    const std::string probe = path::Combine(folder, fmt::format(".written-by-{}", getpid()));
    files::Write(probe, "");
    files::Delete(probe);
  } catch (const Error& error) {
    Throw(ErrorKind::Argument, fmt::format("{}: it cannot be written ({})", named, error.what()));
  }
}

/// A relative --screenshot lies in the data folder, as the pictures of a replay do.
std::string ScreenshotFile(const Options& options, const std::string& dataFolder) {
  const std::string file = path::Combine(dataFolder, options.screenshotFile);
  const std::string_view folder = path::Folder(file);
  if (folder.empty() || files::FolderExists(folder)) return file;
  Throw(ErrorKind::Argument, fmt::format("--screenshot {}: there is no folder {}",
                                         options.screenshotFile, std::string(folder)));
}

/// Frames that a headless run goes on for after its replay has played its last line, for the game
/// to finish what that started and perhaps quit by itself; nothing else would end the run.
constexpr int kFramesAfterReplay = 600;

/// Called each frame once the replay is done. Gives whether the run should end now.
bool IsOverAfterReplay() {
  static int framesAfter = -1;
  const bool headless = Engine::Settings().headless;
  if (++framesAfter == 0) {
    std::fprintf(stderr, "ostrel-player: %s: the replay has played its last line; %s\n",
                 replay->GetName().c_str(),
                 headless ? fmt::format("the run ends when the game quits, or {} frames on",
                                        kFramesAfterReplay)
                                .c_str()
                          : "the game goes on until its window is closed");
  }
  return headless && framesAfter == kFramesAfterReplay;
}

void ReplayFailed(const std::exception& error) {
  Console::LogException(error);
  failures.push_back("the input replay failed: " + std::string(error.what()));
  replayFailed = true;
}

void StartReplay(const std::string& file) {
  replay.emplace(files::ReadText(file), file);
  Frame::AddStep(Phase::Devices, [] {
    try {
      if (replay->IsDone()) {
        if (IsOverAfterReplay()) Application::Quit();
        return;
      }
      replay->Step();
    } catch (const std::exception& error) {
      ReplayFailed(error);
      Application::Quit();
    }
  });
}

std::string WhatEnded(const Options& options) {
  if (signalled) return fmt::format("{} ended the run", signalled == SIGINT ? "SIGINT" : "SIGTERM");
  if (Application::IsQuitRequested()) return "the game quit by itself";
  return fmt::format("--frames {} ended the run", options.frames.value_or(0));
}

/// A replay that did not reach its end is a failed run, whether --frames, a signal or the game's
/// own quit cut it short, unless the replay asked for the quit. A picture of the last frame that
/// failed is said too.
void CheckReplayEnded(const Options& options) {
  if (!replay || replayFailed) return;
  try {
    replay->ThrowFailure();
  } catch (const std::exception& error) {
    ReplayFailed(error);
  }
  if (replay->IsDone() || replay->HasQuit()) return;
  isCancelled = signalled != 0;
  failures.push_back(fmt::format("the input replay did not reach its end: {} at {}",
                                 WhatEnded(options), replay->Position()));
}

/// Gives whether the scene has a launcher; the stand-in servers need one that they can point at.
bool CheckLauncher(const SceneTemplate& scene, bool standIn) {
  const bool hasLauncher = HoldsAny(scene, TypeOf<host::Launcher>());
  if (!standIn || (hasLauncher && HoldsAny(scene, TypeOf<host::SDKConfigration>()))) {
    return hasLauncher;
  }
  Throw(ErrorKind::Argument,
        "--stand-in: " + scene.path +
            (hasLauncher ? " has no SDKConfigration to point at the stand-in servers"
                         : " has no Launcher, whose SDKConfigration would point at the stand-in "
                           "servers"));
}

void PointAt(const standin::Servers& servers, const SceneTemplate& scene) {
  ApplyOverride(scene, "SDKConfigration.domain=" + servers.Domain());
  // Events of a development run must not count as the real game's.
  ApplyOverride(scene, "SDKConfigration.tallyoDomain=" + servers.Domain());
  ApplyOverride(scene, "SDKConfigration.tallyoId=stand-in");
}

void Play(const Options& options) {
  for (const int number : {SIGINT, SIGTERM}) {
    std::signal(number, [](int number) {
      signalled = number;
      Application::Quit();
    });
  }
  app::RegisterTypes();
  // They outlast the engine, whose quit list may still call on them.
  std::optional<standin::Servers> servers;
  EngineSettings settings = SettingsFor(options);
  CheckDataFolder(options, settings.dataFolder);
  const std::string screenshot =
      options.screenshotFile.empty() ? "" : ScreenshotFile(options, settings.dataFolder);
  Engine::Start(std::move(settings));
  const ScopeExit shutdown(&Engine::Shutdown);

  SceneTemplate scene =
      SceneTemplate::Read(path::Combine(options.gameFolder, Engine::Settings().game.launchScene));
  const bool hasLauncher = CheckLauncher(scene, options.standIn);
  if (options.standIn) {
    PointAt(servers.emplace(path::Combine(options.gameFolder, "StandIn")), scene);
  }
  for (const std::string& assignment : options.overrides) ApplyOverride(scene, assignment);
  if (!options.inputFile.empty()) StartReplay(options.inputFile);

  if (!hasLauncher) {
    // A scene of plain components runs as it is, which serves to try the engine alone.
    std::fprintf(stderr, "ostrel-player: %s has no Launcher, so no game starts\n",
                 scene.path.c_str());
  }
  scene.Activate();
  if (hasLauncher && !host::Launcher::Instance()) {
    failures.push_back("the launch failed: the Launcher of " + scene.path +
                       " did not wake, since its node is inactive");
  }
  Engine::Run(options.frames);
  CheckReplayEnded(options);

  if (screenshot.empty()) return;
  try {
    files::Write(screenshot, Graphics::ReadScreen()->EncodeToPNG());
  } catch (const std::exception& error) {
    Console::LogException(error);
    failures.push_back("the last frame could not be written: " + std::string(error.what()));
  }
}

/// The run's last words, once everything has quit: why it failed, if it did.
int Verdict() {
  if (const std::string launch = host::Launcher::LaunchFailure(); !launch.empty()) {
    failures.insert(failures.begin(), "the launch failed: " + launch);
  }
  if (const int64_t count = lua::ScriptErrors::Count()) {
    failures.push_back(fmt::format("{} script error{} reached the host; the first:\n{}", count,
                                   count == 1 ? "" : "s", lua::ScriptErrors::First()));
  }
  for (const std::string& failure : failures) {
    std::fprintf(stderr, "ostrel-player: %s\n", failure.c_str());
  }
  if (isCancelled) return kRunSignalled + static_cast<int>(signalled);
  return failures.empty() ? kRunPassed : kRunFailed;
}

}  // namespace
}  // namespace ostrel::player

int main(int count, char** arguments) {
  using namespace ostrel::player;
  std::signal(SIGPIPE, SIG_IGN);
  try {
    const std::optional<Options> options = ParseOptions(count, arguments);
    if (!options) return kRunPassed;
    Play(*options);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "ostrel-player: %s\n", error.what());
    return kBadUsage;
  }
  return Verdict();
}
