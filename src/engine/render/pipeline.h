#pragma once

#include "engine/render/draw_source.h"

namespace ostrel::engine {

class RenderTexture;

/// Turns cameras and draw sources into pictures. Internal to this folder.
class Pipeline {
 public:
  /// The cameras that have a texture, then the others, then the overlay. The target, which is the
  /// window when it is null, has a depth buffer and comes out opaque.
  static void DrawScreen(RenderTexture* target, bool withUI);
  static void DrawToTexture(Camera& camera);
  /// Without a window no frame draws the cameras' textures, so this does when one is read.
  static void CatchUp(Texture& texture);

  static Camera* CurrentCamera();
  static int DrawCalls();

 private:
  static void DrawCamera(Camera& camera, bool withUI);
  static void DrawPass(Camera* camera, const Matrix4x4& viewProjection, bool withUI);
};

}  // namespace ostrel::engine
