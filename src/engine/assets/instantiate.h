#pragma once

#include "engine/math/rotation.h"
#include "engine/scene/transform.h"

namespace ostrel::engine {

/// Copies a template or a live node with all below it, under the same name. The copy has the stored
/// members of every component: references into the tree point into the copy, plain objects are
/// copied, and other engine objects are shared. It keeps its local placement and becomes the last
/// child of `parent`, or a root of the active scene. It is wholly linked before its first Awake,
/// which runs inside this call.
Weak<StageNode> Instantiate(const StageNode& original, const Weak<Transform>& parent = nullptr);
/// The same, at a place in the world.
Weak<StageNode> Instantiate(const StageNode& original, Vector3 position, Quaternion rotation,
                            const Weak<Transform>& parent = nullptr);

/// A new object of the same class with copies of the stored members; not for nodes or components.
Ref<Object> CopyStored(const Object& original);

}  // namespace ostrel::engine
