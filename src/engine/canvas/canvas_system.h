#pragma once

#include <cstdint>

#include "engine/canvas/canvas.h"

namespace ostrel::engine {

/// The canvas layer's share of each frame. For the layer's own use.
class CanvasSystem {
 public:
  /// Adds its steps to the frame.
  static void Install();

  static void Add(Canvas& canvas);
  static void Remove(Canvas& canvas);
  static void QueueMesh(Graphic& graphic);

  /// Something has changed which graphics are shown, under which canvas, group or mask.
  static void StructureChanged();
  /// Moves on with that, and with the hierarchy.
  static uint32_t StructureStamp();
  /// The batcher of the canvas's sorting canvas, with its drawing order up to date.
  static CanvasBatcher& BatcherOf(const Canvas& canvas);

  /// Calls the hook on the active components at and below the node.
  static void Broadcast(const Component& from, void (UIBehaviour::*hook)());

  static void UpdateLayout();
  static void UpdateMeshes();

 private:
  static void QueueTextsWithStaleGlyphs();
};

}  // namespace ostrel::engine
