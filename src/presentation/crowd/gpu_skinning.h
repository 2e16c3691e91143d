#pragma once

#include <vector>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/scene/behaviour.h"

// Crowds whose animation the shader plays from a baked texture, by the per-instance "_Frame".
namespace ostrel::presentation {

/// A crowd that a script places and animates. A count or an index outside what Init has made room
/// for is an error that changes nothing.
class GPUSkinAndInstancing final : public Behaviour {
  OSTREL_CLASS(GPUSkinAndInstancing, Behaviour, "")

 public:
  class InstanceData final : public Object {
    OSTREL_CLASS(InstanceData, Object, "GPUSkinAndInstancing")

   public:
    float x = 0, y = 0, z = 0;
    /// Euler angles or a look direction; all zeros is the reference node's rotation.
    float rx = 0, ry = 0, rz = 0;
    float frame = 0;
    /// 0 keeps the scale of the instance before.
    float sc = 0;
  };

  /// The positions and rotations are relative to `reference`.
  void Init(int count, const Ref<Mesh>& crowdMesh, const Ref<Material>& crowdMaterial,
            Transform& reference);
  /// Drawn flat under each instance, just above the reference node.
  void SetShadow(const Ref<Mesh>& flatMesh, const Ref<Material>& flatMaterial);
  void SetCount(int count);
  /// `useLookRotation` holds for the whole crowd.
  void Set(int i, Vector3 position, Vector3 angles, float frame, float sc, bool useLookRotation);
  /// Whether its own node's world position is added to every instance's.
  void SetUseRelativePos(bool isRelative) { UseRelativePos = isRelative; }
  void ConvertPosWorldToLocal();

 protected:
  void Update() override;

 private:
  void PlaceInstances();
  void DrawBodies();
  void DrawShadows();

  std::vector<Ref<InstanceData>> list;
  bool mUseLookRotation = true;
  int mCount = 0;
  Ref<Mesh> mesh;
  Ref<Material> material;
  Ref<Mesh> shadowMesh;
  Ref<Material> shadowMaterial;
  Weak<Transform> tra;
  std::vector<Matrix4x4> matrices;
  std::vector<float> frames;
  Ref<MaterialPropertyBlock> properties;
  /// Carries over from one instance to the next; the first of each frame starts from the node's
  /// own scale as it was at `Init`.
  Vector3 scale;
  Vector3 initScale_;
  bool UseRelativePos = false;
  bool showShadow = false;
  std::vector<Vector3> scales_;
};

/// An authored crowd that follows nodes and steps its own frames. At its start it writes the first
/// two bone influences of each vertex into the tangents of the mesh asset itself.
class GPUSkinInstanceRenderer final : public Behaviour {
  OSTREL_CLASS(GPUSkinInstanceRenderer, Behaviour, "")

 public:
  class InstanceData final : public Object {
    OSTREL_CLASS(InstanceData, Object, "GPUSkinInstanceRenderer")

   public:
    Weak<Transform> Trans;
    int frameOffset = 0;
    float speed = 1;
    bool enableOverrideFrameRange = false;
    int frameMin = 0;
    int frameMax = 0;
    int frame = 0;
  };

  /// Those added after the start are not drawn.
  std::vector<Ref<InstanceData>> m_List;
  Ref<Mesh> m_Mesh;
  Ref<Material> m_Material;
  int m_FrameRangeMin = 0;
  int m_FrameRangeMax = 0;
  float FPS = 30;

 protected:
  void Start() override;
  void Update() override;

 private:
  int FirstFrameOf(const InstanceData& instance) const;
  void Advance(InstanceData& instance);

  Ref<MaterialPropertyBlock> m_MaterialProperties;
  std::vector<Matrix4x4> m_Matrices;
  std::vector<float> m_Frames;
  /// One for all instances: the one at which the sum passes 1 takes the whole step.
  float _addedFrame = 0;
};

}  // namespace ostrel::presentation
