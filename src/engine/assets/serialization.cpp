/*
 * Described values, node trees and scenes are turned from JSON into objects and back. Each read
 * uses one JsonReader, whose Run wraps the work so that an error gets its place. Trees take two
 * walks over the same JSON, because a member may refer to a node that comes later. Writing needs
 * no reader: WriteValue recurses through structs, lists, maps and objects. A scene is first read
 * into a template, and its nodes join a live scene when that is activated.
 */
#include "engine/assets/serialization.h"

#include <algorithm>
#include <cmath>

#include "base/files.h"
#include "base/text.h"
#include "engine/assets/json_reader.h"
#include "engine/assets/stored_members.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"

namespace ostrel::engine {
namespace {

using Step = JsonReader::Step;

// CheckMembers refuses a key that is not listed, so a member that Build learns to read has to be
// added here too.
constexpr std::string_view kNodeMembers[] = {"name",      "active", "layer",      "tag",
                                             "transform", "rect",   "components", "children"};

// The first four must stay in front, since kTransformMembers takes them by count for nodes with a
// plain transform.
constexpr std::string_view kRectMembers[] = {
    "localPosition", "localEulerAngles", "localRotation",    "localScale", "anchorMin", "anchorMax",
    "pivot",         "sizeDelta",        "anchoredPosition", "offsetMin",  "offsetMax"};
constexpr std::span<const std::string_view> kTransformMembers(kRectMembers, 4);

/// Reads trees in two walks: the first builds them, and the second sets the components' members,
/// when every node that a path can name exists.
class TreeReader {
 public:
  explicit TreeReader(JsonReader& reader) : reader_(reader) {}

  // Nodes are recorded before their children. For a root with children A and B, where A has a
  // child C, the list holds root, A, C, B, and Link relies on that order.
  Ref<StageNode> Build(const Json& json, const StageNode* parent = nullptr) {
    CheckMembers(json, kNodeMembers);
    Ref<StageNode> node = StageNode::CreateTemplate("New Node");
    nodes_.push_back(node.Get());
    // The presence of the key is enough to add the rect transform, because ReadRect further down
    // dereferences it.
    if (json.Has("rect")) node->AddComponentOf(TypeOf<RectTransform>());
    if (parent) {
      node->GetTransform()->SetParent(parent->GetTransform(), false);
      // The parent's layer is a default, so it has to be set before the node's own "layer" is
      // read.
      node->SetLayer(parent->GetLayer());
    }
    Apply(json, "name", *node, &StageNode::SetName);
    Apply(json, "active", *node, &StageNode::SetActive);
    Apply(json, "tag", *node, &StageNode::SetTag);
    With(json, "layer", [&](const Json& layer) { node->SetLayer(ReadLayer(layer)); });
    ForEach(json, "components", [&](const Json& entry) { AddComponent(entry, *node); });
    With(json, "transform", [&](const Json& place) { ReadTransform(place, *node); });
    With(json, "rect", [&](const Json& place) { ReadRect(place, *node->GetRectTransform()); });
    ForEach(json, "children", [&](const Json& child) { Build(child, node.Get()); });
    return node;
  }

  /// Takes the trees in the order in which they were built.
  void Link(const Json& json) {
    // One node is taken per call and one component per entry, just as Build recorded them. Both
    // walks must visit the same JSON in the same order, or members would land in the wrong
    // component.
    reader_.SetOrigin(nodes_[nextNode_++]);
    ForEach(json, "components", [&](const Json& entry) {
      reader_.Fill(entry, *components_[nextComponent_++], JsonReader::ClassKeyOf(entry));
    });
    // Each child moves the origin to itself, so the children come after this node's own
    // components, whose paths start here.
    ForEach(json, "children", [&](const Json& child) { Link(child); });
  }

  void CheckMembers(const Json& json, std::span<const std::string_view> known) {
    JsonReader::Expect(json.IsObject(), "an object");
    for (const Json::Member& member : json.Members()) {
      if (std::ranges::find(known, member.key) != known.end()) continue;
      // The step adds the unknown key to the place, so the error points at the member and not just
      // at its object.
      const Step step(reader_, member.key);
      JsonReader::Fail("there is no such member");
    }
  }

  // A missing key is no error and runs nothing, but a value that is not an array fails. The key
  // and the index are separate steps, which together give a place such as "children[2]".
  template <class Action>
  void ForEach(const Json& json, std::string_view key, Action action) {
    With(json, key, [&](const Json& items) {
      JsonReader::Expect(items.IsArray(), "an array");
      for (size_t i = 0; i < items.Size(); ++i) {
        const Step step(reader_, i);
        action(items.At(i));
      }
    });
  }

 private:
  template <class Action>
  void With(const Json& json, std::string_view key, Action action) {
    const Json* value = json.Find(key);
    if (!value) return;
    const Step step(reader_, key);
    action(*value);
  }

  // The type to read is deduced from the setter's parameter. A setter that takes a string_view
  // gets a view of a std::string, which lives until the call has returned.
  template <class Target, class Owner, class T>
  void Apply(const Json& json, std::string_view key, Target& target, void (Owner::*set)(T)) {
    using Kept = std::conditional_t<std::is_same_v<T, std::string_view>, std::string, T>;
    With(json, key, [&](const Json& value) { (target.*set)(reader_.Read<Kept>(value)); });
  }

  // Both a number and a name are accepted. A negative result of the lookup means that the name is
  // unknown.
  int ReadLayer(const Json& json) {
    if (!json.IsText()) return reader_.Read<int>(json);
    const int layer = Layers::NameToLayer(json.AsText());
    if (layer < 0) JsonReader::Fail(fmt::format("there is no layer \"{}\"", json.AsText()));
    return layer;
  }

  void AddComponent(const Json& json, StageNode& node) {
    const Type& type = reader_.ReadClass(json, JsonReader::ClassKeyOf(json), TypeOf<Component>());
    if (type.DerivesFrom(TypeOf<Transform>())) {
      JsonReader::Fail("a transform is written as the node's \"transform\" or \"rect\"");
    }
    // A component that an earlier one brought along is reused, so that the node does not get a
    // second one and the JSON fills the one already there.
    Component* component = FindUnlisted(node, type);
    // Each JSON entry adds exactly one element, reused or new, because Link counts on it.
    components_.emplace_back(component ? component : node.AddComponentOf(type));
  }

  /// One that was added only because an earlier component requires it.
  Component* FindUnlisted(const StageNode& node, const Type& type) const {
    // This node's listed components are at the end, since its children are not built yet. There
    // are at most as many as the node has components, so with 10 recorded and 3 on the node the
    // last 3 are enough. Entries of other nodes in that range do no harm, as they equal none of
    // this node's.
    const auto listed =
        std::span(components_).last(std::min(components_.size(), node.Components().size()));
    for (const Ref<Component>& component : node.Components()) {
      if (component->GetType() != type) continue;
      if (std::ranges::find(listed, component) == listed.end()) return component.Get();
    }
    return nullptr;
  }

  void ReadTransform(const Json& json, StageNode& node) {
    CheckMembers(json, kTransformMembers);
    ApplyPlacement(json, *node.GetTransform());
  }

  void ApplyPlacement(const Json& json, Transform& transform) {
    Apply(json, "localPosition", transform, &Transform::SetLocalPosition);
    // Where both forms of the rotation are given, this one is applied later and stands.
    Apply(json, "localEulerAngles", transform, &Transform::SetLocalEulerAngles);
    Apply(json, "localRotation", transform, &Transform::SetLocalRotation);
    Apply(json, "localScale", transform, &Transform::SetLocalScale);
  }

  // The sequence is fixed here and does not depend on the order in the JSON. Anchors, pivot and
  // size come first, then the local placement, then anchoredPosition and the offsets, so the later
  // ones have the last word on the same rectangle.
  void ReadRect(const Json& json, RectTransform& rect) {
    CheckMembers(json, kRectMembers);
    Apply(json, "anchorMin", rect, &RectTransform::SetAnchorMin);
    Apply(json, "anchorMax", rect, &RectTransform::SetAnchorMax);
    Apply(json, "pivot", rect, &RectTransform::SetPivot);
    Apply(json, "sizeDelta", rect, &RectTransform::SetSizeDelta);
    ApplyPlacement(json, rect);
    Apply(json, "anchoredPosition", rect, &RectTransform::SetAnchoredPosition);
    Apply(json, "offsetMin", rect, &RectTransform::SetOffsetMin);
    Apply(json, "offsetMax", rect, &RectTransform::SetOffsetMax);
  }

  JsonReader& reader_;
  // These pointers own nothing, so the caller has to keep the built roots alive until Link is
  // done.
  std::vector<StageNode*> nodes_;
  std::vector<Ref<Component>> components_;
  size_t nextNode_ = 0;
  size_t nextComponent_ = 0;
};

std::vector<Ref<StageNode>> ReadSceneRoots(const Json& json) {
  constexpr std::string_view kSceneMembers[] = {"nodes"};
  std::vector<Ref<StageNode>> roots;
  JsonReader reader(nullptr);
  reader.Run([&] {
    // One reader serves all the roots, because its counters must run on from one tree to the next
    // in the second walk.
    TreeReader trees(reader);
    trees.CheckMembers(json, kSceneMembers);
    trees.ForEach(json, "nodes", [&](const Json& node) { roots.push_back(trees.Build(node)); });
    // The reader gets a span, so this waits until the vector has stopped growing. It comes before
    // the linking, which may look for nodes in other roots.
    reader.SetSceneRoots(roots);
    trees.ForEach(json, "nodes", [&](const Json& node) { trees.Link(node); });
  });
  return roots;
}

Json WriteValue(const Value& value, const Type& type);

void WriteMembers(const Type& type, void* self, Json& into) {
  for (const StoredMember& member : StoredMembersOf(type)) {
    if (member.IsHandlerList()) continue;
    const Property& property = *member.property;
    into.Set(property.name, WriteValue(property.GetAt(self), *property.type));
  }
}

Json WriteObject(const Object& object, const Type& declared) {
  const Type& type = object.GetType();
  Json json = Json::Object();
  // The class is named only where the declared type does not already tell it. A class with a
  // property called "type" uses "$type", so that the two keys do not collide.
  if (type != declared) json.Set(type.FindProperty("type") ? "$type" : "type", type.FullName());
  WriteMembers(type, const_cast<Object*>(&object), json);
  return json;
}

Json WriteReferenced(Object& object, const Type& declared) {
  // Without a declared element type the items count as Value, so an object among them differs from
  // its declared type and names its class.
  const Type& element = declared.Element() ? *declared.Element() : TypeOf<Value>();
  if (const auto* list = Cast<ValueList>(&object)) {
    Json json = Json::Array();
    for (const Value& item : list->items) json.Add(WriteValue(item, element));
    return json;
  }
  if (const auto* map = Cast<ValueMap>(&object)) {
    std::vector<Json::Member> members;
    for (const auto& [key, item] : map->entries) {
      members.push_back({key.ToText(), WriteValue(item, element)});
    }
    return Json::FromMembers(std::move(members));
  }
  // ReadClass demands a class that can be created, so an object of another class could not be read
  // back.
  if (Cast<Component>(&object) || !object.GetType().CanCreate()) {
    Throw(ErrorKind::NotSupported, "a data asset cannot hold a " + object.GetType().FullName());
  }
  Json json = WriteObject(object, declared);
  // Objects inside another value get their name here. The top object of WriteAsset does not pass
  // through this function.
  if (const auto* asset = Cast<StageObject>(&object)) json.Set("name", asset->GetName());
  return json;
}

Json WriteValue(const Value& value, const Type& type) {
  if (type.Kind() == TypeKind::Optional) return WriteValue(value, *type.Element());
  switch (value.GetKind()) {
    case Value::Kind::None:
      return nullptr;
    case Value::Kind::Bool:
      return value.RawBool();
    case Value::Kind::Enum:
      // A number without an enumerator of its own falls through and is written as an integer: with
      // enumerators for 0 and 1, a 3 is written as 3.
      if (value.GetType()->FindEnumerator(value.RawInteger())) return value.ToText();
      [[fallthrough]];
    case Value::Kind::Integer:
      return value.RawInteger();
    case Value::Kind::Float:
    case Value::Kind::Double:
      // JSON has no number for infinity, so it is written as text.
      if (std::isinf(value.RawReal())) return value.ToText();
      // A float is not widened first, since 0.1f as a double is 0.10000000149011612.
      return value.Is<float>() ? Json(value.As<float>()) : Json(value.RawReal());
    case Value::Kind::Type:
      return value.RawType().FullName();
    case Value::Kind::Text:
      return value.RawText();
    case Value::Kind::Object:
      return WriteReferenced(*value.GetObject(), type);
    case Value::Kind::Struct:
      break;
  }
  Json json = Json::Object();
  WriteMembers(*value.GetType(), value.Address(), json);
  return json;
}

}  // namespace

Value ReadValue(const Json& json, const Type& type, ImportContext* file) {
  Value value;
  JsonReader reader(file);
  reader.Run([&] { value = reader.Read(json, type); });
  return value;
}

void ReadMembers(const Json& json, Object& target, ImportContext* file) {
  JsonReader reader(file);
  // Node paths in a component's JSON start at its own node. Other targets have no origin.
  if (const auto* component = Cast<Component>(&target))
    reader.SetOrigin(component->GetNode().Get());
  reader.Run([&] { reader.Fill(json, target); });
}

Ref<StageNode> ReadBlueprint(const Json& json, ImportContext* file) {
  Ref<StageNode> root;
  JsonReader reader(file);
  reader.Run([&] {
    TreeReader tree(reader);
    root = tree.Build(json);
    // Both walks are inside one Run, so the filled objects are notified after the whole tree is
    // linked.
    tree.Link(json);
  });
  return root;
}

// With StageObject as the declared type, an asset of a derived class names its class at the top.
Json WriteAsset(const StageObject& asset) { return WriteObject(asset, TypeOf<StageObject>()); }

SceneTemplate SceneTemplate::Read(std::string_view file) {
  // This stands outside the try, so the file's name is put in front of errors from parsing and
  // building only.
  const std::string text = files::ReadText(file);
  try {
    return {std::string(file), ReadSceneRoots(Json::Parse(text))};
  } catch (const Error& error) {
    Throw(ErrorKind::Format, fmt::format("{}: {}", file, error.what()));
  }
}

void SceneTemplate::Activate() {
  for (const Weak<Scene>& loaded : Scene::Loaded()) {
    if (loaded) Scene::Unload(*loaded);
  }
  const Weak<Scene> scene = Scene::Create(base::path::Stem(path), path);
  // The scene is active before its roots are added, so code that runs as they join finds it as the
  // active one.
  Scene::SetActive(*scene);
  // The template gives its nodes away and is left empty, so a second activation would make a scene
  // without roots.
  scene->AddRoots(std::exchange(roots, {}));
}

}  // namespace ostrel::engine
