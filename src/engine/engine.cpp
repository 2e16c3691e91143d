/*
 * Reads a game's game.json into a GameInfo and carries the engine through start, frames and
 * shutdown. Start stores the settings in the one State that everything here shares, then sets up
 * the platform, screen, workers, window and input from them, so it comes before whatever reads the
 * settings. Run calls Step for each frame and sleeps out the rest of its time, working from the
 * frame start that Step records. Shutdown takes things down in an order that later steps depend
 * on.
 */
#include "engine/engine.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "base/clock.h"
#include "base/files.h"
#include "base/json.h"
#include "base/number.h"
#include "base/text.h"
#include "base/workers.h"
#include "engine/device/preferences.h"
#include "engine/device/screen.h"
#include "engine/input/input.h"
#include "engine/render/window.h"
#include "engine/scene/console.h"
#include "engine/scene/frame.h"
#include "engine/scene/stage_node.h"

namespace ostrel::engine {
namespace {

// lastFrameStart is empty until the first Step. The flags are atomic, so other threads may read
// them; both go from false to true once and are not set back.
struct State {
  EngineSettings settings;
  std::vector<Callback<void()>> shutdownActions;
  std::optional<double> lastFrameStart;
  std::atomic<bool> isStarted = false;
  std::atomic<bool> isShuttingDown = false;
};

State& TheState() {
  // Allocated once and never freed, so code that runs during static destruction can still reach
  // it.
  static State& state = *new State;
  return state;
}

// Both ends are allowed: 1 and 8192 pass, 0 and 8193 throw. The check is made on the 64-bit value,
// before the cast to int could cut it.
int WindowSide(const Json& window, std::string_view side) {
  const int64_t pixels = window.At(side).AsInteger();
  if (pixels < 1 || pixels > 8192) Throw(ErrorKind::Format, "a side must be from 1 to 8192");
  return static_cast<int>(pixels);
}

/// Makes `place` name the member inside the value that is being read, for an error to name.
void ReadMember(GameInfo& game, const std::string& key, const Json& value, std::string& place) {
  // A key that game.json leaves out keeps its default from GameInfo; a key that matches no branch
  // throws.
  if (key == "productName") {
    game.productName = value.AsText();
  } else if (key == "packageId") {
    game.packageId = value.AsText();
    game.hasOwnPackageId = true;
  } else if (key == "version") {
    game.version = value.AsText();
  } else if (key == "launchScene") {
    game.launchScene = value.AsText();
  } else if (key == "window") {
    if (!value.IsObject()) {
      Throw(ErrorKind::Format, "it takes an object such as {\"width\": 1280, \"height\": 720}");
    }
    // The prefix is kept apart because `place` is rewritten twice: "game.json: window" becomes
    // "game.json: window.width" and then "game.json: window.height", not "window.width.height".
    const std::string window = place;
    place = window + ".width";
    game.windowWidth = WindowSide(value, "width");
    place = window + ".height";
    game.windowHeight = WindowSide(value, "height");
  } else if (key == "platform") {
    const Enumerator* platform = TypeOf<RuntimePlatform>().FindEnumerator(value.AsText());
    if (!platform) {
      std::vector<std::string> names;
      for (const Enumerator& known : TypeOf<RuntimePlatform>().Enumerators()) {
        names.push_back(known.name);
      }
      Throw(ErrorKind::Format, fmt::format("there is no platform {}; the platforms are {}",
                                           value.AsText(), Join(names, ", ")));
    }
    game.platform = static_cast<RuntimePlatform>(platform->value);
  } else if (key == "layers") {
    for (const auto& [name, layer] : value.Members()) {
      game.layers.emplace_back(name, static_cast<int>(CheckedIndex(layer.AsInteger(), 32)));
    }
  } else {
    Throw(ErrorKind::Format, "there is no such setting");
  }
}

/// A misspelt name fails here rather than as a file that cannot be opened, which does not say
/// where the name came from.
void CheckLaunchScene(const std::string& gameFolder, const std::string& scene) {
  if (files::Exists(path::Combine(gameFolder, scene))) return;
  std::vector<std::string> scenes;
  if (files::FolderExists(gameFolder)) {
    // Only scenes directly in the game folder are suggested, though launchScene may name one in a
    // subfolder.
    for (const std::string& found : files::List(gameFolder, files::Depth::TopOnly, "*.scene")) {
      scenes.emplace_back(path::FileName(found));
    }
  }
  Throw(ErrorKind::Format, fmt::format("there is no {} in the game folder, {}", scene,
                                       scenes.empty() ? "which holds no scene"
                                                      : "whose scenes are " + Join(scenes, ", ")));
}

/// How long a frame has to last at least, on the machine's clock.
double FramePace() {
  // With a fixed frame time, frames run without a pause unless work is pending; then each takes
  // its real length, so that engine time does not race ahead of that work. A frameTime of 0.02
  // gives 0.02 or 0; without one, a target rate of 50 gives 0.02.
  const std::optional<double>& fixed = Engine::Settings().frameTime;
  if (fixed) return PendingWork::Any() ? *fixed : 0;
  return 1.0 / Application::GetTargetFrameRate();
}

}  // namespace

GameInfo GameInfo::Read(const std::string& gameFolder) {
  const std::string file = path::Combine(gameFolder, "game.json");
  // Read outside the try, so a failure to read the file keeps its own kind and text instead of
  // becoming a Format error.
  const std::string text = files::ReadText(file);
  // Starts as the bare file name, so that a parse error, which belongs to no member, still says
  // which file it is from.
  std::string place = file;
  try {
    GameInfo game;
    const Json json = Json::Parse(text);
    for (const auto& [key, value] : json.Members()) {
      place = file + ": " + key;
      ReadMember(game, key, value, place);
    }
    // Checked after the loop because the key may be absent: the default "Launch.scene" must exist
    // too.
    place = file + ": launchScene";
    CheckLaunchScene(gameFolder, game.launchScene);
    return game;
  } catch (const Error& error) {
    Throw(ErrorKind::Format, place + ": " + error.what());
  }
}

std::string FindBesideProgram(std::string_view name) {
  // readlink writes no terminating zero. The zeroed buffer, with one byte held back, ends the path
  // even when it fills the rest.
  char program[4096] = {};
  if (readlink("/proc/self/exe", program, sizeof program - 1) < 0) return {};
  // Goes upwards from the program's folder, so the nearest match wins: for /opt/game/bin/run it
  // tries /opt/game/bin, then /opt/game, then /opt.
  for (std::string_view folder = path::Folder(program); !folder.empty();
       folder = path::Folder(folder)) {
    const std::string candidate = path::Combine(folder, name);
    if (files::Exists(candidate) || files::FolderExists(candidate)) return candidate;
  }
  return {};
}

void Engine::Start(EngineSettings settings) {
  // Pictures and render targets come and go in blocks of megabytes. With the allocator's sliding
  // threshold such blocks move onto the heap after the first is freed, and a game that keeps
  // taking captures grows without end; mapped blocks go back to the system when freed.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  // "/games/demo//" becomes "/games/demo", while the root "/" keeps its only slash. builtInFolder
  // is taken as given.
  for (std::string* folder : {&settings.gameFolder, &settings.dataFolder}) {
    *folder = path::Absolute(*folder);
    while (folder->size() > 1 && folder->ends_with('/')) folder->pop_back();
  }
  // Done before the settings are stored, so if this throws, isStarted is still false.
  files::CreateFolder(settings.dataFolder);
  TheState().settings = std::move(settings);
  TheState().isStarted = true;

  const GameInfo& game = Settings().game;
  for (const auto& [name, layer] : game.layers) Layers::SetName(layer, name);
  Application::SetPlatform(game.platform);
  Screen::SetResolution(game.windowWidth, game.windowHeight);
  Workers::SetErrorHandler(&Console::LogException);
  Frame::UseFrameClock(Settings().frameTime.has_value());
  Window::Start();
  Input::Start();
}

const EngineSettings& Engine::Settings() { return TheState().settings; }

bool Application::IsPlaying() { return TheState().isStarted; }

void Engine::Step() {
  const double now = MonotonicSeconds();
  // The first frame has no predecessor, so it counts as having started one pace ago. The start is
  // recorded even when frameTime fixes the length passed to Frame::Run, because Run paces by it.
  const double before = std::exchange(TheState().lastFrameStart, now).value_or(now - FramePace());
  Frame::Run(Settings().frameTime.value_or(now - before));
}

void Engine::Run(std::optional<int64_t> frames) {
  for (int64_t done = 0; !Application::IsQuitRequested() && (!frames || done < *frames); ++done) {
    Step();
    // Measured from the frame's start, so its work counts towards the pace: 5 ms of work in a 20
    // ms pace leaves 15 ms to sleep. A late frame gives a negative rest and no sleep, and the next
    // is not shortened to catch up. Step has just set lastFrameStart, so it is not empty here.
    const double rest = *TheState().lastFrameStart + FramePace() - MonotonicSeconds();
    if (rest > 0) std::this_thread::sleep_for(std::chrono::duration<double>(rest));
  }
}

void Engine::Shutdown() {
  State& state = TheState();
  if (state.isShuttingDown) return;
  Frame::NotifyQuit();
  // Set after NotifyQuit, so components told of the quit still see IsShuttingDown as false, and
  // before the scenes go, so code run by their destruction sees true.
  state.isShuttingDown = true;
  Frame::DestroyEverything();
  // Saved after the scenes are destroyed, so that preferences changed during their destruction are
  // included.
  Guarded(&Preferences::Save);
  while (!state.shutdownActions.empty()) {
    // Copied and taken off the list before it runs, so an action may call AtShutdown itself; what
    // it adds is at the back and runs next.
    const Callback<void()> action = state.shutdownActions.back();
    state.shutdownActions.pop_back();
    Guarded(action);
  }
  Workers::Shutdown();
  // Follows the end of the workers, which could otherwise still post to the main thread after the
  // drop.
  MainThread::DropPending();
  Console::SumUpRepeats();
}

bool Engine::IsShuttingDown() { return TheState().isShuttingDown; }

// An action added after Shutdown has emptied the list does not run, since a second Shutdown
// returns at once.
void Engine::AtShutdown(Callback<void()> action) {
  TheState().shutdownActions.push_back(std::move(action));
}

}  // namespace ostrel::engine
