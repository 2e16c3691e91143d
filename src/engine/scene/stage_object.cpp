/*
 * Gives each object its ID, names it for text, and passes requests for destruction to LifeCycle.
 * Both ways of destroying go through MayDestroy first, so a handle is followed only after it has
 * tested true.
 */
#include "engine/scene/stage_object.h"

#include "engine/scene/life_cycle.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

// An empty or destroyed handle gives a silent false, while a transform gives false and a logged
// error.
bool MayDestroy(const Weak<StageObject>& object) {
  if (!Cast<Transform>(object)) return static_cast<bool>(object);
  Console::LogError("The transform of " + object->GetName() + " goes only with its node.");
  return false;
}

}  // namespace

StageObject::StageObject() {
  // The count rises before it is read, so the first ID is 1.
  static std::atomic<int> lastId = 0;
  instanceId_ = ++lastId;
}

std::string StageObject::ToString() const {
  return IsDestroyed() ? "null" : GetName() + " (" + GetType().FullName() + ")";
}

void StageObject::Destroy(const Weak<StageObject>& object, float delay) {
  if (MayDestroy(object)) LifeCycle::DestroyLater(*object, delay);
}

void StageObject::DestroyImmediate(const Weak<StageObject>& object) {
  if (MayDestroy(object)) LifeCycle::DestroyNow(*object);
}

void StageObject::Describe(TypeBuilder<StageObject>& type) {
  type.Property("name", &Self::GetName, &Self::SetName)
      .Method("GetInstanceID", &Self::GetInstanceID)
      .SurvivesDestruction()
      .StaticMethod("Destroy", &Destroy)
      .Defaults(0)
      .StaticMethod("DestroyImmediate", &DestroyImmediate)
      .StaticMethod("IsDestroyed", [](const Weak<Object>& object) { return !object; });
}

}  // namespace ostrel::engine
