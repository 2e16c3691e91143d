/*
 * Collects vertices and triangle indices into two growing lists. Triangles may name vertices that
 * do not exist yet, so validity is checked in DropBrokenTriangles and not on adding.
 */
#include "engine/canvas/mesh_builder.h"

#include <algorithm>

namespace ostrel::engine {

void MeshBuilder::Clear() {
  vertices_.clear();
  indices_.clear();
}

void MeshBuilder::AddVertex(Vector3 position, Color32 color, Vector2 uv) {
  UIVertex& vertex = vertices_.emplace_back();
  vertex.position = position;
  vertex.color = color;
  vertex.uv0 = {uv.x, uv.y, 0, 0};
}

void MeshBuilder::AddTriangle(int a, int b, int c) {
  // A negative index wraps to a huge unsigned one, which DropBrokenTriangles then removes.
  for (int index : {a, b, c}) indices_.push_back(static_cast<uint32_t>(index));
}

void MeshBuilder::AddQuad(std::span<const UIVertex, 4> corners) {
  const int first = VertexCount();
  vertices_.insert(vertices_.end(), corners.begin(), corners.end());
  AddTriangle(first, first + 1, first + 2);
  AddTriangle(first + 2, first + 3, first);
}

void MeshBuilder::AddRect(const Rect& rect, Color32 color, Vector4 uv) {
  const int first = VertexCount();
  AddVertex({rect.x, rect.y, 0}, color, {uv.x, uv.y});
  AddVertex({rect.x, rect.YMax(), 0}, color, {uv.x, uv.w});
  AddVertex({rect.XMax(), rect.YMax(), 0}, color, {uv.z, uv.w});
  AddVertex({rect.XMax(), rect.y, 0}, color, {uv.z, uv.y});
  AddTriangle(first, first + 1, first + 2);
  AddTriangle(first + 2, first + 3, first);
}

std::span<UIVertex> MeshBuilder::Duplicate() {
  // Must come before the vertices double: with 4 vertices, a stray index of 5 would otherwise
  // start to point into the copy.
  DropBrokenTriangles();
  const size_t vertexCount = vertices_.size();
  vertices_.resize(2 * vertexCount);
  std::copy_n(vertices_.begin(), vertexCount, vertices_.begin() + vertexCount);
  // The count is fixed beforehand because the loop appends to the list it reads.
  for (size_t i = 0, count = indices_.size(); i < count; ++i) {
    indices_.push_back(indices_[i] + static_cast<uint32_t>(vertexCount));
  }
  // The first half belongs to the triangles that come first in the index list. Adding vertices may
  // invalidate the span.
  return Vertices().first(vertexCount);
}

void MeshBuilder::DropBrokenTriangles() {
  // Compacts in place; kept never passes i, so no unread index is overwritten.
  size_t kept = 0;
  for (size_t i = 0; i < indices_.size(); i += 3) {
    if (std::max({indices_[i], indices_[i + 1], indices_[i + 2]}) >= vertices_.size()) continue;
    for (size_t corner = 0; corner < 3; ++corner) indices_[kept++] = indices_[i + corner];
  }
  indices_.resize(kept);
}

}  // namespace ostrel::engine
