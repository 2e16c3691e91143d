/*
 * Draws frames: each camera becomes a view matrix and one pass over the linked list of draw
 * sources, which fill a draw list that is sorted and sent to the graphics device. DrawScreen and
 * CatchUp both take their cameras from CamerasByDepth, and each picture ends in DrawPass. The
 * current camera is set only while DrawCamera runs, and the draw call count is that of the last
 * finished DrawScreen.
 */
#include "engine/render/pipeline.h"

#include <algorithm>

#include "base/scope_exit.h"
#include "engine/device/screen.h"
#include "engine/render/camera.h"
#include "engine/render/graphics_device.h"
#include "engine/render/render_texture.h"
#include "engine/render/window.h"
#include "engine/scene/console.h"

namespace ostrel::engine {
namespace {

// Far enough for a canvas whose graphics are turned out of its plane.
constexpr float kOverlayDepth = 100'000;

Camera* currentCamera = nullptr;
int drawCalls = 0;

// Inserts each camera before the first one with a greater depth, so equal depths keep their order:
// 0, -1, 0 becomes -1, first 0, second 0. The vector is reused, so a result holds only until the
// next call.
const std::vector<Camera*>& CamerasByDepth() {
  static std::vector<Camera*> cameras;
  cameras.clear();
  for (const Weak<Camera>& camera : Camera::GetAllCameras()) {
    const auto deeper = [&](const Camera* other) { return other->depth > camera->depth; };
    cameras.insert(std::ranges::find_if(cameras, deeper), camera.Get());
  }
  return cameras;
}

}  // namespace

void Pipeline::DrawScreen(RenderTexture* target, bool withUI) {
  GraphicsDevice& device = GraphicsDevice::Get();
  const int64_t callsBefore = device.DrawCalls();
  const std::vector<Camera*>& cameras = CamerasByDepth();
  for (Camera* camera : cameras) DrawToTexture(*camera);

  device.SetTarget(target);
  device.Clear(Color::Black());
  device.KeepAlpha();
  for (Camera* camera : cameras) {
    if (!camera->targetTexture) DrawCamera(*camera, withUI);
  }
  if (withUI) {
    // Clears depth alone, so that nothing the cameras drew can hide the overlay.
    device.Clear(std::nullopt);
    const auto pixels = Matrix4x4::Ortho(0, Screen::GetWidth(), 0, Screen::GetHeight(),
                                         kOverlayDepth, -kOverlayDepth);
    DrawPass(nullptr, pixels, true);
  }
  // Includes the draws into the cameras' textures, as the count was taken before them.
  drawCalls = static_cast<int>(device.DrawCalls() - callsBefore);
}

void Pipeline::DrawToTexture(Camera& camera) {
  if (!camera.targetTexture) return;
  GraphicsDevice::Get().SetTarget(camera.targetTexture.Get());
  DrawCamera(camera, true);
}

void Pipeline::CatchUp(Texture& texture) {
  if (Window::IsOpen()) return;
  for (Camera* camera : CamerasByDepth()) {
    if (camera->targetTexture == &texture) DrawToTexture(*camera);
  }
}

Camera* Pipeline::CurrentCamera() { return currentCamera; }
int Pipeline::DrawCalls() { return drawCalls; }

void Pipeline::DrawCamera(Camera& camera, bool withUI) {
  currentCamera = &camera;
  // Runs on any way out, an exception included.
  const ScopeExit done([] { currentCamera = nullptr; });
  if (camera.clearFlags == CameraClearFlags::SolidColor) {
    GraphicsDevice::Get().Clear(camera.backgroundColor);
  } else if (camera.clearFlags == CameraClearFlags::Depth) {
    GraphicsDevice::Get().Clear(std::nullopt);
  }
  DrawPass(&camera, camera.GetProjectionMatrix() * camera.GetWorldToCameraMatrix(), withUI);
}

void Pipeline::DrawPass(Camera* camera, const Matrix4x4& viewProjection, bool withUI) {
  static DrawList list;
  list.Begin(camera, withUI);
  for (DrawSource* source = DrawSource::first_; source; source = source->next_) {
    Guarded([&] { source->Collect(list); });
  }
  list.Sort();

  const DrawView view{viewProjection, camera ? camera->GetTransform()->GetPosition() : Vector3()};
  // Groups are ranges of the batches: first 4 and count 2 draws batches 4 and 5.
  for (const DrawList::Group& group : list.groups_) {
    for (const DrawBatch& batch : std::span(list.batches_).subspan(group.first, group.count)) {
      GraphicsDevice::Get().Draw(batch, view);
    }
  }
}

}  // namespace ostrel::engine
