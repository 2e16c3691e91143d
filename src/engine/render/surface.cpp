/*
 * Opens the one SDL window and its GL context on first demand, and returns that window on later
 * calls. The two pointers below are the whole state, and IsOpen goes by the context alone. The
 * order matters: hints come before the video driver starts, and GL attributes before the window is
 * made. Close, which runs at the engine's shutdown, sets both pointers back to null.
 */
#include "engine/render/surface.h"

#include <SDL.h>

#include "base/text.h"
#include "engine/device/screen.h"
#include "engine/engine.h"

namespace ostrel::engine {
namespace {

SDL_Window* window = nullptr;
SDL_GLContext context = nullptr;

[[noreturn]] void Fail(std::string_view step) {
  Throw(ErrorKind::InvalidOperation, fmt::format("cannot {}: {}", step, SDL_GetError()));
}

void StartVideo(bool headless) {
  // SDL would otherwise turn SIGINT and SIGTERM into quit events.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
  // The override priority makes this win over a driver named in the environment.
  if (headless) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) Fail("open the display");

  // SDL falls back on this driver by itself, and the game would run where nobody sees it.
  const bool isUnseen = std::string_view(SDL_GetCurrentVideoDriver()) == "offscreen";
  // SDL_GetHint sees the environment too, so an offscreen driver that was asked for there, or by
  // the headless run above, is accepted.
  if (isUnseen && !SDL_GetHint(SDL_HINT_VIDEODRIVER)) {
    Throw(ErrorKind::InvalidOperation, "there is no display; use --headless to run without one");
  }

  // These count only for a window and a context that are created afterwards.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  for (const auto channel : {SDL_GL_RED_SIZE, SDL_GL_GREEN_SIZE, SDL_GL_BLUE_SIZE}) {
    SDL_GL_SetAttribute(channel, 8);
  }
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  // Never unloaded: drivers keep memory in their statics, which would then count as leaked.
  if (SDL_GL_LoadLibrary(nullptr) != 0) Fail("load OpenGL ES");
}

void Close() {
  SDL_GL_DeleteContext(std::exchange(context, nullptr));
  SDL_DestroyWindow(std::exchange(window, nullptr));
}

}  // namespace

SDL_Window* Surface::Open() {
  if (context) return window;
  const bool headless = Engine::Settings().headless;
  // If an earlier call made the window but failed at the context, a new call tries only the
  // context again and does not add Close twice.
  if (!window) {
    StartVideo(headless);
    const Uint32 flags = headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE;
    window = SDL_CreateWindow(Application::GetProductName().c_str(), SDL_WINDOWPOS_CENTERED,
                              SDL_WINDOWPOS_CENTERED, headless ? 1 : Screen::GetWidth(),
                              headless ? 1 : Screen::GetHeight(), flags | SDL_WINDOW_OPENGL);
    if (!window) Fail("open a window");
    Engine::AtShutdown(&Close);
  }
  context = SDL_GL_CreateContext(window);
  if (!context) Fail("start OpenGL ES 3");
  // The frame loop does the pacing.
  SDL_GL_SetSwapInterval(0);
  return window;
}

bool Surface::IsOpen() { return context != nullptr; }

Vector2Int Surface::PixelSize() {
  Vector2Int size;
  SDL_GL_GetDrawableSize(Open(), &size.x, &size.y);
  return size;
}

}  // namespace ostrel::engine
