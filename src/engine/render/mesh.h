#pragma once

#include <vector>

#include "engine/render/geometry.h"
#include "engine/scene/stage_object.h"

namespace ostrel::engine {

/// The bones that move a vertex, the strongest first.
struct BoneWeight {
  OSTREL_STRUCT(BoneWeight, "Stagehost")

  int boneIndex0 = 0;
  float weight0 = 0;
  int boneIndex1 = 0;
  float weight1 = 0;
  int boneIndex2 = 0;
  float weight2 = 0;
  int boneIndex3 = 0;
  float weight3 = 0;
};

/// Triangles, clockwise from the front. Set the vertices first: every other channel takes one value
/// for each of them, and any other number is an Argument error.
class Mesh final : public StageObject {
  OSTREL_CLASS(Mesh, StageObject, "Stagehost")

 public:
  int GetVertexCount() const { return static_cast<int>(geometry_->vertices.size()); }
  std::vector<Vector3> GetVertices() const;
  void SetVertices(const std::vector<Vector3>& positions);
  std::vector<Vector3> GetNormals() const;
  void SetNormals(const std::vector<Vector3>& normals);
  std::vector<Vector4> GetTangents() const;
  void SetTangents(const std::vector<Vector4>& tangents);
  std::vector<Color32> GetColors() const;
  void SetColors(const std::vector<Color32>& colors);
  std::vector<Vector2> GetUV() const;
  void SetUV(const std::vector<Vector2>& uv);
  /// Empty when it has none. Shaders do not see them.
  const std::vector<BoneWeight>& GetBoneWeights() const { return boneWeights_; }
  void SetBoneWeights(std::vector<BoneWeight> weights);

  const std::vector<uint32_t>& GetTriangles() const { return geometry_->indices; }
  /// Three vertex indexes for each.
  void SetTriangles(std::vector<uint32_t> indices);

  void Clear();

  Geometry& GetGeometry() const { return *geometry_; }

 protected:
  void Teardown() override { Clear(); }

 private:
  Ref<Geometry> geometry_ = New<Geometry>();
  std::vector<BoneWeight> boneWeights_;
};

}  // namespace ostrel::engine
