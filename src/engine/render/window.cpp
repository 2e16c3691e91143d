#include "engine/render/window.h"

#include <SDL.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/device/screen.h"
#include "engine/engine.h"
#include "engine/render/pipeline.h"
#include "engine/render/surface.h"
#include "engine/scene/console.h"
#include "engine/scene/frame.h"

namespace ostrel::engine {
namespace {

using EventHandler = void (*)(const SDL_Event&);

std::vector<EventHandler>& EventHandlers() {
  static std::vector<EventHandler> handlers;
  return handlers;
}

/// What the window and the Screen last agreed on. A window manager may refuse a size, so the window
/// is asked only when the Screen has moved away from this.
Vector2Int agreedSize;

Vector2Int ScreenSize() { return {Screen::GetWidth(), Screen::GetHeight()}; }

void HandleWindowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_RESIZED:
      Screen::SetResolution(event.data1, event.data2);
      agreedSize = ScreenSize();
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
      Application::SetFocused(event.event == SDL_WINDOWEVENT_FOCUS_GAINED);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      Application::SetPaused(true);
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      Application::SetPaused(false);
      break;
    default:
      break;
  }
}

/// The video layer keeps the display awake by itself, so the first frame says what is wanted.
void FollowSleepTimeout() {
  static std::optional<bool> isKeptAwake;
  const bool keepAwake = Screen::GetSleepTimeout() == Screen::NeverSleep;
  if (keepAwake == isKeptAwake) return;
  isKeptAwake = keepAwake;
  keepAwake ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver();
}

void FollowScreen() {
  FollowSleepTimeout();
  if (agreedSize == ScreenSize()) return;
  agreedSize = ScreenSize();
  SDL_SetWindowSize(Surface::Open(), agreedSize.x, agreedSize.y);
}

void PumpEvents() {
  FollowScreen();
  for (SDL_Event event; SDL_PollEvent(&event);) {
    if (event.type == SDL_QUIT) Application::Quit();
    if (event.type == SDL_WINDOWEVENT) HandleWindowEvent(event.window);
    for (size_t i = 0; i < EventHandlers().size(); ++i) Guarded([&] { EventHandlers()[i](event); });
  }
}

void Draw() {
  // What this pass adds is drawn last, in the overlay.
  Frame::RunImmediateMode();
  if (!Window::IsOpen()) return;
  FollowScreen();
  if (SDL_GetWindowFlags(Surface::Open()) & SDL_WINDOW_MINIMIZED) return;
  Pipeline::DrawScreen(nullptr, true);
  SDL_GL_SwapWindow(Surface::Open());
}

}  // namespace

void Window::Start() {
  Frame::AddStep(Phase::Drawing, &Draw);
  if (Engine::Settings().headless) return;
  Surface::Open();
  agreedSize = ScreenSize();
  Frame::AddStep(Phase::Devices, &PumpEvents);
}

bool Window::IsOpen() { return Surface::IsOpen() && !Engine::Settings().headless; }

void Window::AddEventHandler(EventHandler handler) {
  if (std::ranges::count(EventHandlers(), handler) == 0) EventHandlers().push_back(handler);
}

Vector2 Window::ToScreenPoint(float x, float y) {
  Vector2Int size = ScreenSize();
  if (IsOpen()) SDL_GetWindowSize(Surface::Open(), &size.x, &size.y);
  return {x * Screen::GetWidth() / size.x, (size.y - y) * Screen::GetHeight() / size.y};
}

}  // namespace ostrel::engine
