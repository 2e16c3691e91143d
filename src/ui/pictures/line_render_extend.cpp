/*
 * Adds line helpers for scripts, which work directly on the renderer they are given and keep no
 * state. A line here is two points, index 0 for the start and 1 for the end, and its texture is
 * scaled and shifted through the material.
 */
#include "ui/pictures/line_render_extend.h"

#include "engine/render/material.h"
#include "reflect/type_builder.h"

namespace ostrel::ui {

void LineRenderExtend::SetTotalPosition(LineRenderer& renderer, float startX, float startY,
                                        float startZ, float endX, float endY, float endZ) {
  // Replaces the whole list, so points beyond these two are gone afterwards.
  renderer.positions = {{startX, startY, startZ}, {endX, endY, endZ}};
}

void LineRenderExtend::SetStartPosition(LineRenderer& renderer, float x, float y, float z) {
  // Changes one point of the existing list, leaving the end where it is.
  renderer.SetPosition(0, {x, y, z});
}

void LineRenderExtend::SetEndPosition(LineRenderer& renderer, float x, float y, float z) {
  renderer.SetPosition(1, {x, y, z});
}

void LineRenderExtend::SetTextureTiling(LineRenderer& renderer, float x, float y) {
  renderer.GetMaterial()->SetTextureScale("_MainTex", {x, y});
}

void LineRenderExtend::SetTextureOffset(LineRenderer& renderer, float x, float y) {
  renderer.GetMaterial()->SetTextureOffset("_MainTex", {x, y});
}

void LineRenderExtend::DescribeExtensions(TypeBuilder<LineRenderer>& type) {
  type.Method("SetTotalPosition", &SetTotalPosition)
      .Method("SetStartPosition", &SetStartPosition)
      .Method("SetEndPosition", &SetEndPosition)
      .Method("SetTextureTiling", &SetTextureTiling)
      .Method("SetTextureOffset", &SetTextureOffset);
}

}  // namespace ostrel::ui
