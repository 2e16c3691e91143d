/*
 * Finds objects in a scene template by class and sets their stored fields from "Class.field=value"
 * text. ObjectsOf walks from the components through stored properties and lists. HoldsAny searches
 * that set, and ApplyOverride changes the matching objects in place.
 */
#include "player/overrides.h"

#include <algorithm>

#include "base/text.h"
#include "engine/scene/component.h"
#include "reflect/member.h"
#include "reflect/registry.h"

namespace ostrel::player {
namespace {

// Walks depth first and records each object once, by identity. The check before recording ends the
// walk where objects refer back to each other. A list is not recorded itself, only what its items
// lead to.
void Collect(const Value& value, std::vector<Ref<Object>>& found) {
  Object* object = value.GetObject();
  if (!object || std::ranges::count(found, object)) return;
  if (const auto* list = Cast<ValueList>(object)) {
    for (const Value& item : list->items) Collect(item, found);
    return;
  }
  found.emplace_back(object);
  for (const Property* property : object->GetType().Properties()) {
    if (property->isStored && property->CanRead()) Collect(property->Get(value), found);
  }
}

std::vector<Ref<Object>> ObjectsOf(const SceneTemplate& scene) {
  std::vector<Ref<Object>> found;
  for (const Ref<StageNode>& root : scene.roots) {
    // Inactive nodes count too, so an override also reaches components that are not awake.
    for (const auto& component : root->GetComponentsInChildren<Component>(Inactive::Include)) {
      Collect(component, found);
    }
  }
  return found;
}

// The field's type decides how the text is read: "7" stays the string "7" for a text field and
// becomes the number 7 for a numeric one. Text that is not valid JSON is passed on as a string.
Json JsonFor(const Type& type, std::string_view text) {
  const Type& plain = type.Kind() == TypeKind::Optional ? *type.Element() : type;
  return plain.Kind() == TypeKind::Text ? Json(text) : Json::TryParse(text).value_or(Json(text));
}

void Apply(const SceneTemplate& scene, std::string_view assignment) {
  const size_t equals = assignment.find('=');
  // The search runs backwards from the "=", so dots in the value do not matter:
  // "Game.Unit.speed=1.5" gives class "Game.Unit", field "speed" and value "1.5".
  const size_t dot = assignment.rfind('.', equals);
  if (equals == assignment.npos || dot == assignment.npos) {
    Throw(ErrorKind::Argument, "expected Class.field=value");
  }
  const Type* type = FindTypeByAnyName(assignment.substr(0, dot));
  if (!type) Throw(ErrorKind::Argument, "there is no such class");
  const std::string_view name = assignment.substr(dot + 1, equals - dot - 1);
  const Property* field = type->FindProperty(name);
  if (!field || !field->isStored) Throw(ErrorKind::Argument, "the class stores no such field");

  Json members = Json::Object();
  members.Set(name, JsonFor(*field->type, assignment.substr(equals + 1)));
  bool applied = false;
  // The value goes to every matching object, not just the first.
  for (const Ref<Object>& object : ObjectsOf(scene)) {
    if (!type->IsInstance(*object)) continue;
    ReadMembers(members, *object);
    applied = true;
  }
  if (!applied) Throw(ErrorKind::Argument, scene.path + " has nothing of that class");
}

}  // namespace

bool HoldsAny(const SceneTemplate& scene, const Type& type) {
  return std::ranges::any_of(ObjectsOf(scene),
                             [&](const Ref<Object>& object) { return type.IsInstance(*object); });
}

void ApplyOverride(const SceneTemplate& scene, std::string_view assignment) {
  try {
    Apply(scene, assignment);
  } catch (const Error& error) {
    // Rethrown with the whole assignment in front, since the inner messages do not say which one
    // failed.
    Throw(ErrorKind::Argument, fmt::format("--set {}: {}", assignment, error.what()));
  }
}

}  // namespace ostrel::player
