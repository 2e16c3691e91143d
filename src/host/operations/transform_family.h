#pragma once

#include "engine/tween/tween.h"
#include "host/operations/operations.h"

namespace ostrel::engine {
class Camera;
class Material;
}  // namespace ostrel::engine

// What the files of this folder share.
namespace ostrel::host {

using TweenDone = Callback<void()>;

/// Adds the operations that components and nodes both have, on the transform of their node.
template <class Receiver>
void DescribeTransformFamily(TypeBuilder<Receiver>& type);

/// Makes the tween linear, and gives it its completion.
Ref<Tween> Started(const Ref<Tween>& tween, const TweenDone& callback);
Ref<Tween> DoScale(Transform& transform, Vector3 dst, float duration, const TweenDone& callback);

/// The world camera of the nearest canvas at or above it, if any.
Weak<Camera> CanvasCameraOf(const Transform& transform);

/// Clears the trails and restarts the particle systems at and below the node.
void ResetEffects(const StageNode& node);
void SetGraphicMaterials(const StageNode& node, const Ref<Material>& material);

}  // namespace ostrel::host
