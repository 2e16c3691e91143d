/*
 * Registers the math and color values, the scene's object types and their enums with the
 * reflection registry, all in one call. An enum nested in a class has an entry of its own beside
 * that class.
 */
#include "engine/scene/types.h"

#include "engine/math/color.h"
#include "engine/math/curve.h"
#include "engine/scene/async_operation.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/console.h"
#include "engine/scene/game_time.h"
#include "engine/scene/scene.h"
#include "reflect/registry.h"

namespace ostrel::engine {

void RegisterSceneTypes() {
  Register<Vector2, Vector3, Vector4, Vector2Int, Ray, Rect, Quaternion, Matrix4x4>();
  Register<Color, Color32, Keyframe, KeyedCurve>();
  Register<StageObject, StageNode, Layers, Scene, Component, Behaviour, UIBehaviour>();
  Register<Transform, Space, RectTransform, RectTransform::Axis, RectTransform::Edge>();
  Register<Routine, AsyncOperation, Time, Console>();
}

}  // namespace ostrel::engine
