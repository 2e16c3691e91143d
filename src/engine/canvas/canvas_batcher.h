#pragma once

#include <optional>
#include <vector>

#include "engine/canvas/canvas.h"
#include "engine/canvas/graphic.h"
#include "engine/render/draw_source.h"

namespace ostrel::engine {

class CanvasGroup;

/// Keeps the graphics of one sorting canvas in one geometry, in the space of the root canvas.
/// Neighbours in the drawing order that share material, texture and mask are one draw call. From
/// frame to frame it rewrites only the graphics that have changed.
class CanvasBatcher final : public DrawSource {
 public:
  explicit CanvasBatcher(Canvas& canvas) : canvas_(canvas) {}

  /// Walks the hierarchy, if that has changed, and gives each graphic its depth.
  void UpdateOrder();
  std::vector<Weak<Graphic>> GraphicsOf(const Canvas& nearest) const;
  int DepthOf(const Graphic& graphic) const;
  /// Brings the geometry and the draw calls up to date, after the order.
  void UpdateBatches();
  /// Lets go of everything that it has gathered.
  void Clear();

  void Collect(DrawList& list) override;

 private:
  static constexpr int kNone = -1;

  /// What a node inherits.
  struct Scope {
    const Canvas* canvas = nullptr;
    int group = kNone;
    int mask = kNone;
  };
  struct Group {
    Weak<CanvasGroup> component;
    int parent = kNone;
    float alpha = 1;
  };
  struct Mask {
    Weak<RectTransform> rect;
    int parent = kNone;
    Rect clip = {};
  };
  /// A graphic, and what it was like when it was last written.
  struct Entry {
    Weak<Graphic> graphic;
    Scope scope;
    uint32_t revision = 0;
    uint32_t worldStamp = 0;
    float alpha = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    Ref<Material> material;
    /// None leaves it to the material.
    Ref<Texture> texture;
  };
  /// One draw call: that entry and those that follow it.
  struct Run {
    size_t entry = 0;
    uint32_t indexCount = 0;
  };

  void Walk(const StageNode& node, Scope scope, size_t& count);
  void Append(Graphic& graphic, Scope scope, size_t& count);
  int MaskOf(Graphic& graphic, int inherited);
  bool BelongsIn(const DrawList& list, const Canvas& root) const;

  void UpdateScopes(const Transform& root);
  float AlphaOf(const Entry& entry) const;
  void UpdateGeometry(const Canvas& root);
  /// Reads the graphic again, and returns whether it still fits its place in the geometry.
  bool Refresh(Entry& entry);
  void Repack(const Canvas& root, const Matrix4x4& worldToRoot);
  void Write(const Entry& entry, const Canvas& root, const Matrix4x4& worldToRoot);
  void FindRuns();

  Canvas& canvas_;
  std::optional<uint32_t> structureStamp_;
  bool mustRepack_ = true;
  bool mustFindRuns_ = true;
  std::vector<Entry> entries_;
  std::vector<Group> groups_;
  std::vector<Mask> masks_;
  std::vector<Run> runs_;
  std::vector<DrawBatch> batches_;
  Ref<Geometry> geometry_;
};

}  // namespace ostrel::engine
