#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/render/geometry.h"

namespace ostrel::engine {

/// The triangles of one graphic, in the space of its node. Both sides of a triangle are drawn.
class MeshBuilder {
 public:
  void Clear();

  void AddVertex(const UIVertex& vertex) { vertices_.push_back(vertex); }
  void AddVertex(Vector3 position, Color32 color, Vector2 uv);
  /// The vertices may be added later; a triangle whose vertices never come is dropped.
  void AddTriangle(int a, int b, int c);
  /// Four corners in order around the quad.
  void AddQuad(std::span<const UIVertex, 4> corners);
  /// Its vertices are bottom left, top left, top right, bottom right. `uv` is (left, bottom, right,
  /// top).
  void AddRect(const Rect& rect, Color32 color, Vector4 uv = {0, 0, 1, 1});

  int VertexCount() const { return static_cast<int>(vertices_.size()); }
  std::span<UIVertex> Vertices() { return vertices_; }
  std::span<const UIVertex> Vertices() const { return vertices_; }
  /// Three for each triangle.
  std::span<const uint32_t> Indices() const { return indices_; }

  /// Appends a copy of everything in it, and returns the vertices that now lie behind the copy.
  std::span<UIVertex> Duplicate();
  void DropBrokenTriangles();

 private:
  std::vector<UIVertex> vertices_;
  std::vector<uint32_t> indices_;
};

}  // namespace ostrel::engine
