/*
 * Turns reflected type descriptions into values for scripts to work with: plain ones, hostile
 * ones, and objects that are inactive or already destroyed. Ordinary and Hostile switch on the
 * kind of type and go down into elements and struct fields. Objects come from NewObject, which
 * tries Lua literals, nodes, registered classes, singletons and factories in that order. Arguments
 * for constructors and factories come from Ordinary again, so a shared depth counter ends the
 * recursion. New nodes hang below one canvas, made on demand, and Clear removes them by destroying
 * it.
 */
#include "samples.h"

#include <algorithm>
#include <cmath>

#include "base/scope_exit.h"
#include "engine/canvas/canvas.h"
#include "engine/scene/transform.h"
#include "reflect/registry.h"

namespace ostrel::app {
namespace {

/// Constructors may ask for each other's types without end.
constexpr int kMaxDepth = 3;

// NaN fails every ordered comparison, even with itself, and 1e30 squared is 1e60, far past the
// largest float of about 3.4e38.
const std::vector<Value>& HostileReals() {
  static const std::vector<Value> reals{0.0, -1.0, 1e30, -1e30, INFINITY, NAN};
  return reals;
}

bool IsComponent(const Type& type) { return type.DerivesFrom(TypeOf<Component>()); }

// A component needs no constructor here, because NewObject adds it to a node instead of invoking
// one.
bool CanMake(const Type& type) {
  return !type.Constructors().empty() || (IsComponent(type) && type.CanCreate());
}

// Interfaces are looked up at each level of the base chain, so one that only a base class lists
// counts too.
bool IsKindOf(const Type& type, const Type& wanted) {
  for (const Type* base = &type; base; base = base->Base()) {
    if (base == &wanted) return true;
    if (wanted.Kind() == TypeKind::Interface && std::ranges::count(base->Interfaces(), &wanted)) {
      return true;
    }
  }
  return false;
}

/// A refusal is as good as a value that cannot be made.
template <class Make>
Value OrNone(Make make) {
  try {
    return make();
  } catch (const std::exception&) {
    return {};
  }
}

// Looks for a static property whose type is exactly the class. A getter that throws or yields none
// does not end the search.
Value SingletonOf(const Type& type) {
  for (const Property* property : type.Properties()) {
    if (!property->isStatic || !property->isScripted || property->type != &type) continue;
    if (Value found = OrNone([&] { return property->GetAt(nullptr); }); !found.IsNone())
      return found;
  }
  return {};
}

/// The static methods, of any class, that return one.
std::span<const Method* const> FactoriesOf(const Type& type) {
  // Built on the first call and never again, so types must be registered before then. The key is
  // the declared result type itself: a method that returns a derived class is not found under its
  // base.
  static const auto all = [] {
    std::unordered_map<const Type*, std::vector<const Method*>> byResult;
    for (const Type* owner : RegisteredTypes()) {
      for (const Method* method : owner->OwnMethods()) {
        if (!method->isStatic || !method->isScripted || !owner->IsScripted()) continue;
        byResult[method->signature.result].push_back(method);
      }
    }
    return byResult;
  }();
  const auto found = all.find(&type);
  return found == all.end() ? std::span<const Method* const>() : found->second;
}

}  // namespace

Value Samples::Ordinary(const Type& type) {
  // Calls that enter with a depth of 0 to 3 build a value, and the next level gets the default. If
  // A's constructor wants a B and B's wants an A, the chain is A, B, A, B, and the last B receives
  // a default for its A.
  if (depth_ > kMaxDepth) return type.DefaultValue();
  ++depth_;
  // Runs on exceptions as well; otherwise one refused constructor would leave the counter too high
  // for later calls.
  const ScopeExit leave([this] { --depth_; });
  switch (type.Kind()) {
    case TypeKind::Bool:
      return true;
    case TypeKind::Integer:
    case TypeKind::Float:
    case TypeKind::Double:
      return 1;
    case TypeKind::Any:
    case TypeKind::Variadic:
    case TypeKind::Text:
      return "a";
    case TypeKind::Struct:
      return StructOf(type, 1);
    case TypeKind::Optional:
      return Ordinary(*type.Element());
    case TypeKind::List:
      // Two separate calls, so a list of nodes holds two different nodes and not one node twice.
      return std::vector{Ordinary(*type.Element()), Ordinary(*type.Element())};
    case TypeKind::Callback:
      return Script("function() end");
    case TypeKind::TypeRef:
      return TypeOf<Transform>();
    case TypeKind::Class:
    case TypeKind::Interface:
      return OrNone([&] { return NewObject(type, true); });
    default:
      return type.DefaultValue();
  }
}

std::vector<Value> Samples::Hostile(const Type& type) {
  switch (type.Kind()) {
    case TypeKind::Bool:
      return {false};
    case TypeKind::Integer:
    case TypeKind::Enum:
      return {0, -1, 2, 99, type.Facts().minimum, type.Facts().maximum};
    case TypeKind::Float:
    case TypeKind::Double:
      return HostileReals();
    case TypeKind::Text:
      // The length must be given, since without it the text would end at the zero byte after one
      // character. 0xFF never occurs in valid UTF-8. The 300 nines overflow 64-bit integers and
      // floats, yet still fit a double.
      return {Value(), "", std::string("\xFF\0{%s<", 6), std::string(300, '9')};
    case TypeKind::Struct: {
      std::vector<Value> structs;
      for (const Value& real : HostileReals()) structs.push_back(StructOf(type, real));
      return structs;
    }
    case TypeKind::Optional: {
      std::vector<Value> values = Hostile(*type.Element());
      values.emplace_back();
      return values;
    }
    case TypeKind::List:
      return HostileLists(*type.Element());
    case TypeKind::Callback:
      return {Value(), Script("function() error('refused') end")};
    case TypeKind::TypeRef:
      return {Value(), TypeOf<Component>(), TypeOf<StageNode>(), TypeOf<Vector3>(), TypeOf<int>()};
    case TypeKind::Class:
    case TypeKind::Interface:
      return {Value(), Asleep(type), Destroyed(type)};
    case TypeKind::Any:
    case TypeKind::Variadic:
      return {Value(), -1, NAN, Destroyed(TypeOf<StageNode>()),
              Script("(function(t) t[1], t.t = t, t return t end) {}")};
    default:
      return {Value()};
  }
}

// The first entry is none in place of a list. Each other entry repeats one hostile item three
// times, so for Bool the result is none and {false, false, false}.
std::vector<Value> Samples::HostileLists(const Type& element) {
  std::vector<Value> lists{Value()};
  for (const Value& item : Hostile(element)) lists.emplace_back(std::vector{item, item, item});
  return lists;
}

Value Samples::Asleep(const Type& type) {
  return IsComponent(type) ? OrNone([&] { return NewObject(type, false); }) : Value();
}

// Destroys what Ordinary made and still returns the value that refers to it. A component goes down
// with its whole node.
Value Samples::Destroyed(const Type& type) {
  const Value made = Ordinary(type);
  auto* object = Cast<StageObject>(made.GetObject());
  if (!object) return {};
  auto* component = Cast<Component>(object);
  // A component may have taken its node with it already.
  const Weak<StageObject> doomed = component ? Weak<StageObject>(component->GetNode()) : object;
  if (doomed) StageObject::DestroyImmediate(doomed);
  return made;
}

void Samples::Clear() { StageObject::DestroyImmediate(canvas_); }

Value Samples::NewObject(const Type& type, bool isActive) {
  if (type == TypeOf<LuaTable>() || type.CanAdapt()) return Script("{}");
  if (type == TypeOf<LuaFunction>()) return Script("function() end");
  if (type == TypeOf<lua::LuaCoroutine>()) return Script("coroutine.create(coroutine.yield)");
  // The question is asked from StageNode upwards, so a request for one of its base classes gets a
  // node as well. The next line does the same for RectTransform; a base that both share is
  // answered here, because this test comes first.
  if (TypeOf<StageNode>().DerivesFrom(type)) return NewNode(isActive);
  if (TypeOf<RectTransform>().DerivesFrom(type)) return NewNode(isActive).GetTransform();
  const Type* made = MakeableClass(type);
  if (!made) {
    // With no class to make, an existing singleton is preferred, and factories are the last
    // resort.
    const Value singleton = SingletonOf(type);
    return singleton.IsNone() ? MakeBy(FactoriesOf(type)) : singleton;
  }
  return IsComponent(*made) ? Value(NewNode(isActive).AddComponentOf(*made))
                            : MakeBy(made->Constructors());
}

// Tries the makers in order and keeps the first result that is not none; one that throws just
// passes the turn to the next. Output parameters are left out of the inputs.
Value Samples::MakeBy(std::span<const Method* const> makers) {
  for (const Method* maker : makers) {
    std::vector<Value> inputs;
    for (const Parameter& input : maker->signature.parameters) {
      if (!input.isOutput) inputs.push_back(Ordinary(*input.type));
    }
    if (Value made = OrNone([&] { return maker->Invoke({}, inputs); }); !made.IsNone()) return made;
  }
  return {};
}

// Below a canvas, so that whatever is set reaches layout and meshes too.
StageNode& Samples::NewNode(bool isActive) {
  // Also true after Clear, so the next node gets a fresh canvas.
  if (!canvas_) {
    canvas_ = StageNode::Create("canvas");
    canvas_->AddComponent<Canvas>();
  }
  const Weak<StageNode> node = StageNode::Create("a", *canvas_->GetTransform());
  node->GetOrAddComponent<RectTransform>();
  // Switched off before the node is handed back, so a component that NewObject adds afterwards
  // meets an inactive node.
  node->SetActive(isActive);
  return *node;
}

const Type* Samples::MakeableClass(const Type& type) {
  if (CanMake(type)) return &type;
  // The null entry goes in before the search. If nothing fits, it stays and records the failure,
  // so later calls skip the loop through the empty span and return null at once.
  const auto [known, isNew] = makeable_.emplace(&type, nullptr);
  for (const Type* other : isNew ? RegisteredTypes() : std::span<const Type* const>()) {
    if (IsKindOf(*other, type) && CanMake(*other)) return known->second = other;
  }
  return known->second;
}

/// With every number field that can take it set to that number.
Value Samples::StructOf(const Type& type, const Value& number) {
  // Starts from the default value and overwrites number fields, going down into nested structs.
  // Fields that the number does not fit, and static or read-only ones, keep what they have.
  const Value made = type.DefaultValue();
  for (const Property* field : type.OwnProperties()) {
    if (!field->IsField() || field->isStatic || !field->CanWrite()) continue;
    if (field->type->Kind() == TypeKind::Struct) {
      field->Set(made, StructOf(*field->type, number));
    } else if (FitOf(number, *field->type) != Fit::No) {
      field->Set(made, number);
    }
  }
  return made;
}

// Takes an expression, not a statement, because "return" is put in front of it. Only the first
// result is kept.
Value Samples::Script(std::string_view expression) {
  return lua_->Run(fmt::format("return {}", expression)).at(0);
}

}  // namespace ostrel::app
