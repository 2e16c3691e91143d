/*
 * Sets sprite transparency through a cache of colours, and shows a camera's picture inside a UI
 * image. For the latter, a holder component on the image owns the temporary render texture and
 * gives it back when destroyed.
 */
#include "core/game/render_tools.h"

#include <unordered_map>

#include "engine/canvas/image.h"
#include "engine/render/camera.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "reflect/type_builder.h"

namespace ostrel::core {

// Nothing is interpolated here: the proportion itself becomes the alpha, and the other channels
// stay.
void SpriteRendererUtils::LerpRenderAlpha(SpriteRenderer& render, float timeProportion) {
  render.color = GetColor(render.color.r, render.color.g, render.color.b, timeProportion);
}

Color SpriteRendererUtils::GetColor(float r, float g, float b, float a) {
  static std::unordered_map<uint64_t, Color> _ColorDict;
  uint64_t key = 0;
  // Packs each channel into three decimal digits, so opaque red gives 255000000255, which needs 64
  // bits. Channels must stay small enough for channel * 255 to be below 1000, or they spill into
  // their neighbour.
  for (const float channel : {r, g, b, a}) key = key * 1000 + Truncate<uint32_t>(channel * 255);
  // Colours with equal keys share the first one stored: alphas 0.5 and 0.499 both become 127. The
  // map has no lock, so calls must not overlap between threads.
  return _ColorDict.try_emplace(key, Color{r, g, b, a}).first->second;
}

void SpriteRendererUtils::Describe(TypeBuilder<SpriteRendererUtils>& type) {
  type.StaticMethod("LerpRenderAlpha", &LerpRenderAlpha).StaticMethod("GetColor", &GetColor);
}

void RenderTextureItem::Init(RawImage& image, Camera& camera) {
  const Vector2 size = image.GetRectTransform()->GetSizeDelta();
  // The texture takes the rectangle's size delta with fractions cut off, so 256.9 becomes 256.
  rt = RenderTexture::GetTemporary(Truncate<int>(size.x), Truncate<int>(size.y), 1);
  camera.targetTexture = rt;
  image.SetTexture(rt);
}

// Clears rt while handing it over, so this holder cannot release the same texture twice.
void RenderTextureItem::OnDestroy() { RenderTexture::ReleaseTemporary(std::exchange(rt, nullptr)); }

void RenderTextureItem::Describe(TypeBuilder<RenderTextureItem>& type) {
  type.Field("rt", &RenderTextureItem::rt).Transient().Method("Init", &RenderTextureItem::Init);
}

void RenderTextureTools::CreateUIRenderTexture(RawImage& image, StageNode& cameraObj) {
  const Weak<Camera> camera = cameraObj.GetComponent<Camera>();
  if (!camera) return;
  // An image that already has a holder reuses it, so repeated calls do not pile up components.
  if (const Weak<RenderTextureItem> held = image.GetComponent<RenderTextureItem>()) {
    return held->Init(image, *camera);
  }
  const Weak<RenderTextureItem> added = image.AddComponent<RenderTextureItem>();
  try {
    added->Init(image, *camera);
  } catch (...) {
    // A refused size leaves no empty holder behind.
    StageObject::DestroyImmediate(added);
    throw;
  }
}

void RenderTextureTools::Describe(TypeBuilder<RenderTextureTools>& type) {
  type.StaticMethod("CreateUIRenderTexture", &CreateUIRenderTexture);
}

}  // namespace ostrel::core
