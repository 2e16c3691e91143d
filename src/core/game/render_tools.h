#pragma once

#include "core/names.h"
#include "engine/math/color.h"
#include "engine/scene/behaviour.h"

namespace ostrel::engine {
class Camera;
class RawImage;
class RenderTexture;
class SpriteRenderer;
}  // namespace ostrel::engine

namespace ostrel::core {

class SpriteRendererUtils {
  OSTREL_STATIC_CLASS(SpriteRendererUtils, "")

 public:
  /// Sets the alpha, through GetColor.
  static void LerpRenderAlpha(SpriteRenderer& render, float timeProportion);
  /// The first colour that was asked for with the same four bytes.
  static Color GetColor(float r, float g, float b, float a);
};

/// Holds the pooled texture that a camera draws into for an image, until its node is destroyed.
class RenderTextureItem final : public Behaviour {
  OSTREL_CLASS(RenderTextureItem, Behaviour, "")

 public:
  Ref<RenderTexture> rt;

  /// The texture has the image's size delta.
  void Init(RawImage& image, Camera& camera);

 protected:
  void OnDestroy() override;
};

class RenderTextureTools {
  OSTREL_STATIC_CLASS(RenderTextureTools, "")

 public:
  /// Shows in the image what the node's camera sees. A node without one is ignored.
  static void CreateUIRenderTexture(RawImage& image, StageNode& cameraObj);
};

}  // namespace ostrel::core
