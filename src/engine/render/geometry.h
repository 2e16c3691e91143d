#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/color.h"

namespace ostrel::engine {

/// The one vertex that shaders see, of canvases and of meshes alike.
struct UIVertex {
  Vector3 position;
  Vector3 normal{0, 0, -1};
  Vector4 tangent{1, 0, 0, -1};
  Color32 color{255, 255, 255, 255};
  Vector4 uv0;
  Vector4 uv1;
  Vector4 uv2;
  Vector4 uv3;
};

/// Triangles that stay on the graphics device from frame to frame.
class Geometry final : public Object {
 public:
  std::vector<UIVertex> vertices;
  /// Three for each triangle. With one that names no vertex, nothing is drawn.
  std::vector<uint32_t> indices;

  /// Has the next draw send it to the device again.
  void MarkChanged() { isChanged_ = true; }

 private:
  friend class GraphicsDevice;

  bool isChanged_ = true;
  Ref<Object> deviceCopy_;
};

}  // namespace ostrel::engine
