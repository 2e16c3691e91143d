#pragma once

#include "engine/render/renderer.h"

namespace ostrel::ui {

/// Straight lines, for scripts. Lua has these as methods of the line renderer.
class LineRenderExtend {
 public:
  static void SetTotalPosition(LineRenderer& renderer, float startX, float startY, float startZ,
                               float endX, float endY, float endZ);
  static void SetStartPosition(LineRenderer& renderer, float x, float y, float z);
  static void SetEndPosition(LineRenderer& renderer, float x, float y, float z);
  // On the renderer's own material.
  static void SetTextureTiling(LineRenderer& renderer, float x, float y);
  static void SetTextureOffset(LineRenderer& renderer, float x, float y);

  static void DescribeExtensions(TypeBuilder<LineRenderer>& type);
};

}  // namespace ostrel::ui
