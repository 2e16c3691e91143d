#pragma once

#include <optional>
#include <span>
#include <vector>

#include "engine/math/rotation.h"
#include "engine/render/geometry.h"

namespace ostrel::engine {

class Camera;
class Material;
class ShaderProperties;
class Texture;

/// One draw call. It borrows what it points to, for the length of one pass.
struct DrawBatch {
  static constexpr uint32_t kAllIndices = ~0u;

  Geometry* geometry = nullptr;
  uint32_t firstIndex = 0;
  uint32_t indexCount = kAllIndices;
  /// In the overlay, the world is the screen in pixels.
  Matrix4x4 localToWorld = {};
  /// Without one, or with a broken shader, nothing is drawn.
  Material* material = nullptr;
  /// Takes the place of the material's "_MainTex".
  Texture* texture = nullptr;
  /// In the space of the vertices. The shader gets it as `uClipRect` and does the clipping.
  std::optional<Rect> clipRect = {};
  /// Values that go before the material's.
  const ShaderProperties* properties = nullptr;
  /// With any, it is drawn once for each, in the place of `localToWorld`.
  std::span<const Matrix4x4> instances = {};
};

/// Where a group of batches comes among the others: by these members in turn, the lower first.
/// Opaque queues, though, come before all others whatever their sorting order.
struct DrawOrder {
  static constexpr int kLastOpaqueQueue = 2500;
  static constexpr int kTransparentQueue = 3000;

  int sortingOrder = 0;
  int renderQueue = kTransparentQueue;
  /// In the world; what is farther along the camera's view comes first. The overlay ignores it.
  Vector3 position = {};
  int tieBreak = 0;
};

/// What one pass draws: a camera's, or the overlay's after all cameras.
class DrawList {
 public:
  /// Null in the overlay.
  Camera* GetCamera() const { return camera_; }
  /// Whether the camera's culling mask has that layer. Always false in the overlay.
  bool SeesLayer(int layer) const;
  /// False when the frame is drawn without UI: canvases in screen space add nothing then.
  bool WantsUI() const { return wantsUI_; }

  /// The batches stay together and in this order.
  void Add(const DrawOrder& order, std::span<const DrawBatch> batches);
  void Add(const DrawOrder& order, const DrawBatch& batch) { Add(order, {&batch, 1}); }

 private:
  friend class Pipeline;

  struct Group {
    DrawOrder order;
    float distance;
    size_t first;
    size_t count;
  };

  void Begin(Camera* camera, bool wantsUI);
  void Sort();

  Camera* camera_ = nullptr;
  bool wantsUI_ = true;
  Vector3 viewDirection_;
  std::vector<Group> groups_;
  std::vector<DrawBatch> batches_;
};

/// Something that has batches to draw. It is asked once in every pass, which may be at any time,
/// several times in a frame or, without a window, never.
class DrawSource {
 public:
  DrawSource() = default;
  DrawSource(const DrawSource&) = delete;
  DrawSource& operator=(const DrawSource&) = delete;
  virtual ~DrawSource() { SetDrawn(false); }

  /// Must not run scripts or change the scene.
  virtual void Collect(DrawList& list) = 0;

  /// It is not asked until this is set.
  void SetDrawn(bool isDrawn);

 private:
  friend class Pipeline;

  // In the order of their coming, which settles the last ties.
  static inline DrawSource* first_ = nullptr;
  static inline DrawSource* last_ = nullptr;
  DrawSource* previous_ = nullptr;
  DrawSource* next_ = nullptr;
  bool isDrawn_ = false;
};

}  // namespace ostrel::engine
