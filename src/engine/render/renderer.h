#pragma once

#include <vector>

#include "engine/render/draw_source.h"
#include "engine/scene/behaviour.h"

namespace ostrel::engine {

class MaterialPropertyBlock;
class Mesh;
class Sprite;

/// Something that cameras draw, once with each of its materials.
class Renderer : public Behaviour, private DrawSource {
  OSTREL_CLASS(Renderer, Behaviour, "Stagehost")

 public:
  /// On one scale with that of the canvases.
  int sortingOrder = 0;
  /// Held for content that asks; the drawing does not look at it.
  uint32_t renderingLayerMask = 1;

  /// The first material, which others may be using too.
  Ref<Material> GetSharedMaterial() const;
  void SetSharedMaterial(const Ref<Material>& material);
  std::vector<Ref<Material>> GetSharedMaterials() const;
  void SetSharedMaterials(std::vector<Ref<Material>> materials);

  /// These first replace each material that is not its own by a copy, whose name ends in
  /// " (Instance)".
  Ref<Material> GetMaterial();
  std::vector<Ref<Material>> GetMaterials();
  // What is set stays shared until it is read through the two above.
  void SetMaterial(const Ref<Material>& material) { SetSharedMaterial(material); }
  void SetMaterials(std::vector<Ref<Material>> list) { SetSharedMaterials(std::move(list)); }

  /// Copies the values; none removes them.
  void SetPropertyBlock(const MaterialPropertyBlock* block);

 protected:
  /// Calls Draw for each of its batches. By itself a renderer has none.
  virtual void Submit(DrawList& /*list*/) {}
  /// Serves while it has no material.
  virtual Ref<Material> GetDefaultMaterial() const { return nullptr; }

  /// Adds the batch once for each material, with the renderer's order and property block.
  void Draw(DrawList& list, DrawBatch batch);

  void OnEnable() override { SetDrawn(true); }
  void OnDisable() override { SetDrawn(false); }

 private:
  void Collect(DrawList& list) final;
  void MakeOwn(Ref<Material>& material);

  std::vector<Ref<Material>> materials_;
  std::vector<Weak<Material>> ownMaterials_;
  Ref<MaterialPropertyBlock> properties_;
};

class MeshRenderer final : public Renderer {
  OSTREL_CLASS(MeshRenderer, Renderer, "Stagehost")

 public:
  Ref<Mesh> mesh;

 protected:
  void Submit(DrawList& list) override;
};

enum class SpriteDrawMode { Simple, Sliced };
OSTREL_ENUM(SpriteDrawMode, "Stagehost", Simple, Sliced)

/// Draws a sprite in its node's xy plane, with the pivot on the node.
class SpriteRenderer final : public Renderer {
  OSTREL_CLASS(SpriteRenderer, Renderer, "Stagehost")

 public:
  Ref<Sprite> sprite;
  Color color = Color::White();
  bool flipX = false;
  bool flipY = false;
  SpriteDrawMode drawMode = SpriteDrawMode::Simple;
  /// Of a sliced sprite, in the node's units. A simple one has the sprite's own.
  Vector2 size{1, 1};

 protected:
  void Submit(DrawList& list) override;
  Ref<Material> GetDefaultMaterial() const override;

 private:
  Ref<Geometry> geometry_ = New<Geometry>();
};

/// Draws a ribbon through its positions, facing the camera.
class LineRenderer final : public Renderer {
  OSTREL_CLASS(LineRenderer, Renderer, "Stagehost")

 public:
  float startWidth = 1;
  float endWidth = 1;
  Color startColor = Color::White();
  Color endColor = Color::White();
  /// Otherwise the positions are in its node's space.
  bool useWorldSpace = true;
  std::vector<Vector3> positions;

  int GetPositionCount() const { return static_cast<int>(positions.size()); }
  /// A count outside 0..1,000,000 is an Argument error.
  void SetPositionCount(int count);
  /// An index out of range is an error.
  Vector3 GetPosition(int index) const;
  void SetPosition(int index, Vector3 position);

 protected:
  void Submit(DrawList& list) override;
  Ref<Material> GetDefaultMaterial() const override;

 private:
  Ref<Geometry> geometry_ = New<Geometry>();
};

}  // namespace ostrel::engine
