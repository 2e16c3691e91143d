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
#include "player/options.h"
#include "player/overrides.h"
#include "standin/servers.h"

namespace ostrel::player {
namespace {

constexpr int kRunFailed = 1;
constexpr int kBadUsage = 2;

std::optional<InputReplay> replay;
int exitStatus = 0;

std::string DefaultDataFolder(const GameInfo& game) {
  const char* shared = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  const std::string root =
      shared && *shared ? shared : path::Combine(home ? home : ".", ".local/share");
  const std::optional<std::string> folder = ConfinedPath(root, game.packageId);
  if (!folder || game.packageId.empty()) {
    Throw(ErrorKind::Format, "game.json: packageId cannot name a folder");
  }
  return *folder;
}

EngineSettings SettingsFor(const Options& options) {
  const GameInfo game = GameInfo::Read(options.gameFolder);
  return {.game = game,
          .gameFolder = options.gameFolder,
          .builtInFolder = FindBesideProgram("assets"),
          .dataFolder = options.dataFolder.empty() ? DefaultDataFolder(game) : options.dataFolder,
          .headless = options.headless,
          .frameTime = options.frameTime};
}

void StartReplay(const std::string& file) {
  replay.emplace(files::ReadText(file), file);
  Frame::AddStep(Phase::Devices, [] {
    if (Guarded([] { replay->Step(); })) return;
    exitStatus = kRunFailed;
    Application::Quit();
  });
}

void PointAt(const standin::Servers& servers, const SceneTemplate& scene) {
  ApplyOverride(scene, "SDKConfigration.domain=" + servers.Domain());
  // Events of a development run must not count as the real game's.
  ApplyOverride(scene, "SDKConfigration.tallyoDomain=" + servers.Domain());
  ApplyOverride(scene, "SDKConfigration.tallyoId=stand-in");
}

void Play(const Options& options) {
  for (const int number : {SIGINT, SIGTERM}) std::signal(number, [](int) { Application::Quit(); });
  app::RegisterTypes();
  // They outlast the engine, whose quit list may still call on them.
  std::optional<standin::Servers> servers;
  Engine::Start(SettingsFor(options));
  const ScopeExit shutdown(&Engine::Shutdown);

  SceneTemplate scene =
      SceneTemplate::Read(path::Combine(options.gameFolder, Engine::Settings().game.launchScene));
  if (options.standIn) {
    PointAt(servers.emplace(path::Combine(options.gameFolder, "StandIn")), scene);
  }
  for (const std::string& assignment : options.overrides) ApplyOverride(scene, assignment);
  if (!options.inputFile.empty()) StartReplay(options.inputFile);

  scene.Activate();
  Engine::Run(options.frames);

  const auto screenshot = [&] {
    files::Write(options.screenshotFile, Graphics::ReadScreen()->EncodeToPNG());
  };
  if (!options.screenshotFile.empty() && !Guarded(screenshot)) exitStatus = kRunFailed;
}

}  // namespace
}  // namespace ostrel::player

int main(int count, char** arguments) {
  using namespace ostrel::player;
  std::signal(SIGPIPE, SIG_IGN);
  try {
    if (const std::optional<Options> options = ParseOptions(count, arguments)) Play(*options);
    return exitStatus;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "ostrel-player: %s\n", error.what());
    return kBadUsage;
  }
}
