/*
 * Gives access to the vertices of a geometry one channel at a time, although they are stored
 * interleaved. Getters gather a channel into a new vector, and setters check the count, scatter
 * the values and mark the geometry as changed so that it is uploaded again. The vertex positions
 * set the count that the other channels, the bone weights and the triangles are checked against,
 * so they have to be set first.
 */
#include "engine/render/mesh.h"

#include "base/text.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

void RequireOnePerVertex(const Geometry& geometry, size_t count) {
  if (count == geometry.vertices.size()) return;
  Throw(ErrorKind::Argument,
        fmt::format("{} values do not fit {} vertices", count, geometry.vertices.size()));
}

template <class V>
std::vector<V> ReadChannel(const Geometry& geometry, V UIVertex::* channel) {
  std::vector<V> values;
  values.reserve(geometry.vertices.size());
  for (const UIVertex& vertex : geometry.vertices) values.push_back(vertex.*channel);
  return values;
}

// The count is checked before the first write, so a wrong one leaves the mesh as it was.
template <class V>
void WriteChannel(Geometry& geometry, V UIVertex::* channel, const std::vector<V>& values) {
  RequireOnePerVertex(geometry, values.size());
  for (size_t i = 0; i < values.size(); ++i) geometry.vertices[i].*channel = values[i];
  geometry.MarkChanged();
}

}  // namespace

std::vector<Vector3> Mesh::GetVertices() const {
  return ReadChannel(*geometry_, &UIVertex::position);
}

void Mesh::SetVertices(const std::vector<Vector3>& positions) {
  // Resizing first makes the count fit by definition. Vertices that remain keep their other
  // channels.
  geometry_->vertices.resize(positions.size());
  // Weights follow the vertex count only if there are any, because an empty list means that the
  // mesh has none.
  if (!boneWeights_.empty()) boneWeights_.resize(positions.size());
  // The triangles are not checked again here. Going from 4 vertices to 3 while an index 3 remains
  // makes the upload count 0 indexes, and nothing is drawn until the triangles fit.
  WriteChannel(*geometry_, &UIVertex::position, positions);
}

std::vector<Vector3> Mesh::GetNormals() const { return ReadChannel(*geometry_, &UIVertex::normal); }

void Mesh::SetNormals(const std::vector<Vector3>& normals) {
  WriteChannel(*geometry_, &UIVertex::normal, normals);
}

std::vector<Vector4> Mesh::GetTangents() const {
  return ReadChannel(*geometry_, &UIVertex::tangent);
}

void Mesh::SetTangents(const std::vector<Vector4>& tangents) {
  WriteChannel(*geometry_, &UIVertex::tangent, tangents);
}

std::vector<Color32> Mesh::GetColors() const { return ReadChannel(*geometry_, &UIVertex::color); }

void Mesh::SetColors(const std::vector<Color32>& colors) {
  WriteChannel(*geometry_, &UIVertex::color, colors);
}

std::vector<Vector2> Mesh::GetUV() const {
  std::vector<Vector2> uv;
  // The vertex holds four floats for this channel, of which only the first two are given out.
  for (const UIVertex& vertex : geometry_->vertices) uv.push_back({vertex.uv0.x, vertex.uv0.y});
  return uv;
}

void Mesh::SetUV(const std::vector<Vector2>& uv) {
  std::vector<Vector4> wide;
  for (const Vector2 point : uv) wide.push_back({point.x, point.y});
  // Writes the whole channel, so whatever its last two components held is replaced too.
  WriteChannel(*geometry_, &UIVertex::uv0, wide);
}

void Mesh::SetBoneWeights(std::vector<BoneWeight> weights) {
  // An empty list is allowed and removes the weights. The geometry is not marked as changed, since
  // weights are not part of what is uploaded.
  if (!weights.empty()) RequireOnePerVertex(*geometry_, weights.size());
  boneWeights_ = std::move(weights);
}

void Mesh::SetTriangles(std::vector<uint32_t> indices) {
  // Seven indexes leave a remainder of 1 and are refused. Both checks run before the list is
  // stored.
  if (indices.size() % 3 != 0) Throw(ErrorKind::Argument, "a triangle takes three indexes");
  for (const uint32_t index : indices) CheckedIndex(index, geometry_->vertices.size());
  geometry_->indices = std::move(indices);
  geometry_->MarkChanged();
}

void Mesh::Clear() {
  // Starts a new geometry instead of emptying the old one, so whoever still holds the old one
  // keeps its data. A reference taken from GetGeometry before this call does not follow the mesh.
  geometry_ = New<Geometry>();
  boneWeights_ = {};
}

void BoneWeight::Describe(TypeBuilder<BoneWeight>& type) {
  type.Field("boneIndex0", &BoneWeight::boneIndex0)
      .Field("weight0", &BoneWeight::weight0)
      .Field("boneIndex1", &BoneWeight::boneIndex1)
      .Field("weight1", &BoneWeight::weight1)
      .Field("boneIndex2", &BoneWeight::boneIndex2)
      .Field("weight2", &BoneWeight::weight2)
      .Field("boneIndex3", &BoneWeight::boneIndex3)
      .Field("weight3", &BoneWeight::weight3);
}

void Mesh::Describe(TypeBuilder<Mesh>& type) {
  type.Constructor<>().Property("vertexCount", &Mesh::GetVertexCount).Method("Clear", &Mesh::Clear);
  // Vertices have to be written back before the channels, weights and triangles, whose setters
  // check against the vertex count.
  type.Property("vertices", &Mesh::GetVertices, &Mesh::SetVertices).Stored();
  type.Property("normals", &Mesh::GetNormals, &Mesh::SetNormals).Stored();
  type.Property("tangents", &Mesh::GetTangents, &Mesh::SetTangents).Stored();
  type.Property("colors", &Mesh::GetColors, &Mesh::SetColors).Stored();
  type.Property("uv", &Mesh::GetUV, &Mesh::SetUV).Stored();
  type.Property("boneWeights", &Mesh::GetBoneWeights, &Mesh::SetBoneWeights).Stored();
  type.Property("triangles", &Mesh::GetTriangles, &Mesh::SetTriangles).Stored();
}

}  // namespace ostrel::engine
