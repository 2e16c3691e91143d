/*
 * Turns JSON into values of a wanted reflected type, and fills structs and objects through their
 * stored members. Read picks a reader by the kind of the type, and lists, maps and members lead
 * back into it. A text where an object is wanted is a reference, looked up among the nodes around
 * origin_ or among the assets. Each Step on the way down adds to place_, from which
 * RethrowWithPlace tells where an error arose. Filled objects gather in filled_ until
 * NotifyFilled.
 */
#include "engine/assets/json_reader.h"

#include <algorithm>

#include "base/files.h"
#include "base/number.h"
#include "base/text.h"
#include "engine/assets/asset_file.h"
#include "engine/assets/stored_members.h"
#include "engine/math/color.h"
#include "engine/scene/transform.h"
#include "reflect/registry.h"

namespace ostrel::engine {
namespace {

constexpr size_t kDeepestPlace = 256;

const std::string& TextOf(const Json& json) {
  JsonReader::Expect(json.IsText(), "a text");
  return json.AsText();
}

const Type& TypeNamed(std::string_view name) {
  const Type* type = FindTypeByAnyName(name);
  if (!type) JsonReader::Fail(fmt::format("no class, or more than one, is named \"{}\"", name));
  return *type;
}

Value ReadNumber(const Json& json, const Type& type) {
  JsonReader::Expect(json.IsNumber(), "a number");
  // An integer stays one on its way to Convert, because a double holds whole numbers exactly only
  // up to 2^53.
  return Convert(json.IsInteger() ? Value(json.AsInteger()) : Value(json.AsReal()), type);
}

Value ReadReal(const Json& json, const Type& type) {
  if (!json.IsText()) return ReadNumber(json, type);
  const std::string& text = json.AsText();
  // JSON has no number for infinity, so these two texts stand for it; any other text is an error.
  JsonReader::Expect(text == "Infinity" || text == "-Infinity", "a number");
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  return Value::OfReal(type, text == "Infinity" ? kInfinity : -kInfinity);
}

Value ReadEnumerator(const Json& json, const Type& type) {
  if (!json.IsText()) return ReadNumber(json, type);
  const Enumerator* enumerator = type.FindEnumerator(json.AsText());
  if (!enumerator) {
    std::vector<std::string> names;
    for (const Enumerator& known : type.Enumerators()) names.emplace_back(known.name);
    JsonReader::Fail(fmt::format("{} has no \"{}\"; its values are {}", type.Name(), json.AsText(),
                                 Join(names, ", ")));
  }
  return Value::OfInteger(type, enumerator->value);
}

Value ReadColorText(const std::string& text, const Type& type) {
  const std::optional<Color> color = Color::TryParse(text);
  if (!color) JsonReader::Fail(fmt::format("\"{}\" is no colour", text));
  // Callers pass Color or Color32 only, so whatever is not the first is the second.
  return type == TypeOf<Color>() ? Value(*color) : Value(Color32::Of(*color));
}

/// The key of a map, which JSON can only write as a text.
Json KeyAsJson(const std::string& key, const Type& type) {
  // ReadNumber takes no texts, so the key "3" of an integer map becomes the number 3. For an enum
  // "2" becomes 2, while a name stays a text and is looked up. A key that is no number stays a
  // text too, and fails for an integer map.
  if (type.Kind() != TypeKind::Integer && type.Kind() != TypeKind::Enum) return key;
  const std::optional<int64_t> number = TryParse<int64_t>(key);
  return number ? Json(*number) : Json(key);
}

bool IsInTrees(const Type& type) {
  return type == TypeOf<StageNode>() || type.DerivesFrom(TypeOf<Component>());
}

// True when a reference of this type might lead to a node or a component: the type is one of them,
// a base of StageObject, or an interface. For the rest ReadReference goes straight to the assets.
bool CanBeInTrees(const Type& type) {
  return IsInTrees(type) || TypeOf<StageObject>().DerivesFrom(type) ||
         type.Kind() == TypeKind::Interface;
}

/// Splits "path#name".
std::pair<std::string_view, std::string_view> SplitReference(std::string_view reference) {
  // The first mark counts: "a/b#c#d" gives "a/b" and "c#d". Both parts are views into the given
  // text, which must outlive them.
  const size_t mark = reference.find('#');
  if (mark == reference.npos) return {reference, {}};
  return {reference.substr(0, mark), reference.substr(mark + 1)};
}

/// The node, or its component, that serves as the type; `className` picks among them.
Object& PartOfNode(StageNode& node, const Type& type, std::string_view className) {
  // A class name replaces the wanted type here, so the caller still has to check that the part
  // fits; ReadReference does so with Convert.
  const Type& wanted = className.empty() ? type : TypeNamed(className);
  Object* part = wanted.IsInstance(node) ? static_cast<Object*>(&node) : node.FindComponent(wanted);
  if (!part) {
    JsonReader::Fail(fmt::format("the node \"{}\" has no {}", node.GetName(), wanted.Name()));
  }
  return *part;
}

Object& HandlerTarget(StageNode& node, std::string_view className, std::string_view method) {
  const auto hasMethod = [&](const Object& part) {
    return !part.GetType().FindMethods(method).empty();
  };
  // Without a class name the first component that has the method wins, and the node itself is
  // tried last. With one, this loop finds nothing and PartOfNode decides.
  for (const Ref<Component>& component : node.Components()) {
    if (className.empty() && hasMethod(*component)) return *component;
  }
  Object& part = PartOfNode(node, TypeOf<StageNode>(), className);
  if (!hasMethod(part)) {
    JsonReader::Fail(fmt::format("nothing on \"{}\" has the method {}", node.GetName(), method));
  }
  return part;
}

StageNode* NodeNamed(std::span<const Ref<StageNode>> nodes, std::string_view name) {
  // Among siblings of the same name the first is taken.
  for (const Ref<StageNode>& node : nodes) {
    if (node->GetName() == name) return node.Get();
  }
  return nullptr;
}

StageNode* NodeOf(const Weak<Transform>& transform) {
  return transform ? transform->GetNode().Get() : nullptr;
}

}  // namespace

JsonReader::Step::Step(JsonReader& reader, Segment segment) : reader_(reader) {
  // A throw here comes before the push, and the destructor of a half-made Step does not run, so
  // place_ still names the enclosing value.
  if (reader.place_.size() == kDeepestPlace) Fail("too deeply nested");
  reader.place_.push_back(segment);
}

JsonReader::Step::~Step() {
  // While an error unwinds, the segment stays, so that place_ still holds the whole path when
  // RethrowWithPlace reads it. Text segments are views, so the JSON must live until then.
  if (std::uncaught_exceptions() == errors_) reader_.place_.pop_back();
}

void JsonReader::Fail(std::string_view fault) { Throw(ErrorKind::Format, fault); }

void JsonReader::Expect(bool holds, std::string_view what) {
  if (!holds) Fail(fmt::format("expected {}", what));
}

// The segments "layers", 2 and "color" give "layers[2].color: " before the message. Whatever kind
// the error had, it goes on as a Format error.
void JsonReader::RethrowWithPlace(const std::exception& error) const {
  std::string place;
  for (const Step::Segment& segment : place_) {
    if (const auto* index = std::get_if<size_t>(&segment)) {
      place += fmt::format("[{}]", *index);
    } else {
      place += fmt::format("{}{}", place.empty() ? "" : ".", std::get<std::string_view>(segment));
    }
  }
  Fail(place.empty() ? error.what() : fmt::format("{}: {}", place, error.what()));
}

// Fill notes an object after its members are read, so inline objects hear NotifyLoaded before the
// object that holds them.
void JsonReader::NotifyFilled() {
  for (const Ref<Object>& object : filled_) NotifyLoaded(*object);
}

Value JsonReader::Read(const Json& json, const Type& type) {
  // For a type that cannot be null, null goes on to the switch and fails there; a bool reports
  // "expected true or false".
  if (json.IsNull() && type.IsNullable()) return {};
  switch (type.Kind()) {
    case TypeKind::Any:
      return ReadUntyped(json);
    case TypeKind::Bool:
      Expect(json.IsBool(), "true or false");
      return json.AsBool();
    case TypeKind::Integer:
      return ReadNumber(json, type);
    case TypeKind::Float:
    case TypeKind::Double:
      return ReadReal(json, type);
    case TypeKind::Text:
      return TextOf(json);
    case TypeKind::Enum:
      return ReadEnumerator(json, type);
    case TypeKind::TypeRef:
      return TypeNamed(TextOf(json));
    case TypeKind::Optional:
      return Read(json, *type.Element());
    case TypeKind::List:
      return ReadList(json, *type.Element());
    case TypeKind::Map:
      return ReadMap(json, *type.Key(), *type.Element());
    case TypeKind::Struct:
      return ReadStruct(json, type);
    case TypeKind::Class:
    case TypeKind::Interface:
      return json.IsText() ? ReadReference(json.AsText(), type) : ReadInlineObject(json, type);
    default:
      Fail(fmt::format("a file cannot hold a {}", type.Name()));
  }
}

Value JsonReader::ReadUntyped(const Json& json) {
  if (json.IsBool()) return json.AsBool();
  // Integers are numbers too, so they are tested first: 3 stays an integer and 3.5 becomes a real.
  if (json.IsInteger()) return json.AsInteger();
  if (json.IsNumber()) return json.AsReal();
  if (json.IsText()) return json.AsText();
  if (json.IsArray()) return ReadList(json, TypeOf<Value>());
  return ReadMap(json, TypeOf<std::string>(), TypeOf<Value>());
}

Value JsonReader::ReadList(const Json& json, const Type& element) {
  Expect(json.IsArray(), "an array");
  std::vector<Value> items;
  items.reserve(json.Size());
  for (const Json& item : json.Items()) {
    // The item is pushed after it is read, so the size is its index.
    const Step step(*this, items.size());
    items.push_back(Read(item, element));
  }
  return New<ValueList>(std::move(items), element.IsNullable());
}

Value JsonReader::ReadMap(const Json& json, const Type& key, const Type& element) {
  Expect(json.IsObject(), "an object");
  const auto map = New<ValueMap>();
  for (const Json::Member& member : json.Members()) {
    const Step step(*this, member.key);
    Value readKey = Read(KeyAsJson(member.key, key), key);
    map->entries.emplace_back(std::move(readKey), Read(member.value, element));
  }
  return map;
}

Value JsonReader::ReadStruct(const Json& json, const Type& type) {
  if (json.IsText() && (type == TypeOf<Color>() || type == TypeOf<Color32>())) {
    return ReadColorText(json.AsText(), type);
  }
  // Three numbers are Euler angles, as in [0, 90, 0]. An array of another length gives the stored
  // members in order.
  if (type == TypeOf<Quaternion>() && json.IsArray() && json.Size() == 3) {
    return Quaternion::Euler(Read<Vector3>(json));
  }
  // Starts from the default, so members that the JSON leaves out keep their default values.
  Value value = type.DefaultValue();
  if (json.IsArray()) {
    FillInOrder(json, type, value.Address());
  } else {
    Expect(json.IsObject(), "an array or an object");
    FillMembers(json, type, value.Address(), {});
  }
  return value;
}

// The order of the stored members is part of the file format here: moving a member in its type
// changes what existing arrays mean. A shorter array is allowed, so [1, 2] for four members fills
// the first two.
void JsonReader::FillInOrder(const Json& json, const Type& type, void* self) {
  const std::span<const StoredMember> members = StoredMembersOf(type);
  // A struct that only wraps a list, as a curve does, is written as that list.
  if (members.size() == 1 && members[0].property->type->Kind() == TypeKind::List) {
    return members[0].Store(self, Read(json, *members[0].property->type));
  }
  if (json.Size() > members.size()) {
    Fail(fmt::format("a {} has only {} members", type.Name(), members.size()));
  }
  for (size_t i = 0; i < json.Size(); ++i) {
    const Step step(*this, i);
    members[i].Store(self, Read(json.At(i), *members[i].property->type));
  }
}

std::string_view JsonReader::ClassKeyOf(const Json& json) {
  // "$type" wins when present, which leaves "type" free to be an ordinary member.
  return json.Has("$type") ? "$type" : "type";
}

const Type& JsonReader::ReadClass(const Json& json, std::string_view classKey, const Type& base) {
  const Json* name = json.Find(classKey);
  Expect(name != nullptr, "an object with a \"type\"");
  const Step step(*this, classKey);
  const Type& type = TypeNamed(TextOf(*name));
  // Only classes are checked here. Whether the object serves as an interface is left to the
  // Convert in ReadInlineObject.
  if (base.Kind() == TypeKind::Class && !type.DerivesFrom(base)) {
    Fail(fmt::format("{} is no {}", type.FullName(), base.Name()));
  }
  if (!type.CanCreate()) Fail(fmt::format("{} cannot be created", type.FullName()));
  return type;
}

Value JsonReader::ReadInlineObject(const Json& json, const Type& type) {
  Expect(json.IsObject() && !IsInTrees(type), IsInTrees(type) ? "a node path" : "an object");
  std::string_view classKey = ClassKeyOf(json);
  // A type that cannot be created, or StageObject itself, does not say what to make, so the JSON
  // must name a class.
  const bool mustName = !type.CanCreate() || type == TypeOf<StageObject>();
  // Otherwise the class is optional, and a key that is also a property of the type means the
  // property: with a member called "type", {"type": 3} sets that member. An empty `classKey` then
  // stands for no class key.
  if (!mustName && (!json.Has(classKey) || type.FindProperty(classKey))) classKey = {};
  const Type& actual = classKey.empty() ? type : ReadClass(json, classKey, type);
  // An interface or a base class can let a node or component class through the earlier check, so
  // the class that was named is tested as well.
  if (IsInTrees(actual)) Fail("a node or a component cannot stand inline");

  const Ref<Object> object = actual.Create();
  Fill(json, *object, classKey);
  return Convert(object, type);
}

void JsonReader::Fill(const Json& json, Object& target, std::string_view classKey) {
  Expect(json.IsObject(), "an object");
  FillMembers(json, target.GetType(), &target, classKey);
  filled_.emplace_back(&target);
}

// Goes over the keys first, so an unknown one is an error before any stored member is changed. The
// second pass follows the order of the type, so the order of keys in the JSON does not matter.
void JsonReader::FillMembers(const Json& json, const Type& type, void* self,
                             std::string_view classKey) {
  const std::span<const StoredMember> members = StoredMembersOf(type);
  for (const auto& [key, value] : json.Members()) {
    const auto isNamed = [&key](const StoredMember& known) { return known.property->name == key; };
    // An empty key must not match an empty `classKey`, which means that there is none; it is
    // reported like any unknown key.
    if ((!key.empty() && key == classKey) || std::ranges::any_of(members, isNamed)) continue;
    const Step step(*this, key);
    if (key != "name" || !type.DerivesFrom(TypeOf<StageObject>()) || IsInTrees(type)) {
      Fail(fmt::format("{} {}", type.FullName(),
                       type.FindProperty(key) ? "does not store it" : "has no such member"));
    }
    // Here `self` is the Object pointer that Fill passed, which makes the cast valid; structs do
    // not derive from StageObject and have failed above.
    Cast<StageObject>(static_cast<Object*>(self))->SetName(TextOf(value));
  }

  for (const StoredMember& member : members) {
    const Property& property = *member.property;
    // A member that shares its name with the class key is skipped, since that text was read as the
    // class.
    const Json* value = property.name == classKey ? nullptr : json.Find(property.name);
    if (!value) continue;
    const Step step(*this, property.name);
    if (!member.IsHandlerList()) {
      member.Store(self, Read(*value, *property.type));
      continue;
    }
    Expect(value->IsArray(), "an array of handlers");
    for (size_t i = 0; i < value->Size(); ++i) {
      const Step item(*this, i);
      ReadHandler(value->At(i), member.Handlers(self), *property.type);
    }
  }
}

void JsonReader::ReadHandler(const Json& json, HandlerListBase& handlers, const Type& listType) {
  // Exactly two members are allowed, so a stray key is an error. The target "Panel/Button#Sound"
  // means the part Sound of the node Panel/Button.
  Expect(json.Has("target") && json.Has("method") && json.Size() == 2,
         "a \"target\" and a \"method\"");
  const auto [nodePath, className] = SplitReference(TextOf(json.At("target")));
  const std::string& method = TextOf(json.At("method"));
  StageNode* node = FindNode(nodePath);
  if (!node) Fail(fmt::format("there is no node \"{}\"", nodePath));
  AddNamedHandler(handlers, listType, &HandlerTarget(*node, className, method), method);
}

Value JsonReader::ReadReference(std::string_view reference, const Type& type) {
  if (!CanBeInTrees(type)) return ReadAssetReference(reference, type);

  const auto [target, className] = SplitReference(reference);
  StageNode* node = FindNode(target);
  // Holds the loaded blueprint while `node` points to it, until the part is converted.
  Value blueprint;
  // A node of that name goes before a file. From a blueprint the part is picked as from any node,
  // so "Enemy.blueprint#Health" gives the Health of its root.
  if (!node && EqualsIgnoreCase(path::Extension(target), ".blueprint")) {
    blueprint = ReadAssetReference(target, TypeOf<StageNode>());
    // A blueprint that did not load leaves the value empty, and reading goes on.
    if (blueprint.IsNone()) return {};
    node = blueprint.As<StageNode*>();
  }
  if (node) return Convert(&PartOfNode(*node, type, className), type);
  // Without an extension the target is taken for a node path, so the error speaks of a node and
  // not of a file.
  if (IsInTrees(type) || path::Extension(target).empty()) {
    Fail(fmt::format("there is no node \"{}\"", target));
  }
  return ReadAssetReference(reference, type);
}

Value JsonReader::ReadAssetReference(std::string_view reference, const Type& type) {
  if (file_) return file_->Resolve(reference, type);
  return ResolveReference(origin_ ? origin_->GetName() : "a value", reference, type,
                          &LoadResourceFile);
}

StageNode* JsonReader::FindNode(std::string_view nodePath) const {
  if (!origin_ || nodePath.empty()) return nullptr;
  std::vector<std::string_view> names = SplitViews(nodePath, "/", SplitMode::DropEmpty);
  StageNode* node = origin_;
  // With scene roots, the first name of "/Canvas/Title" picks the root Canvas and is dropped, and
  // Title is sought below it. Without them the path starts at the root above origin_, and Canvas
  // must be a child of that root. A lone "/" gives that root in both cases.
  if (nodePath.starts_with('/')) {
    node = NodeOf(origin_->GetTransform()->GetRoot());
    if (!sceneRoots_.empty() && !names.empty()) {
      node = NodeNamed(sceneRoots_, names.front());
      names.erase(names.begin());
    }
  }
  for (const std::string_view name : names) {
    // Once a name is not found, or ".." goes above a root, the node stays null through the
    // remaining names and the result is null.
    if (!node || name == ".") continue;
    const Transform& transform = *node->GetTransform();
    node = name == ".." ? NodeOf(transform.GetParent()) : NodeNamed(transform.ChildNodes(), name);
  }
  return node;
}

}  // namespace ostrel::engine
