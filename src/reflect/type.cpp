#include "reflect/type.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "base/scope_exit.h"
#include "base/text.h"
#include "reflect/description.h"
#include "reflect/registry.h"
#include "reflect/type_builder.h"

namespace ostrel::reflect {
namespace {

std::recursive_mutex& DescribingLock() {
  static std::recursive_mutex lock;
  return lock;
}

using Extensions = std::multimap<const Type*, void (*)(TypeBuilderBase&)>;

Extensions& AllExtensions() {
  static Extensions& extensions = *new Extensions;
  return extensions;
}

std::string NameOf(const TypeFacts& facts) {
  switch (facts.kind) {
    case TypeKind::List:
      return facts.element->Name() + "[]";
    case TypeKind::Map:
      return fmt::format("Map<{}, {}>", facts.key->Name(), facts.element->Name());
    case TypeKind::Optional:
      return facts.element->Name() + "?";
    case TypeKind::Handlers:
      return "HandlerList";
    default:
      return std::string(PublicName(facts.name.name));
  }
}

std::vector<Enumerator> EnumeratorsOf(const TypeFacts& facts) {
  std::vector<Enumerator> enumerators;
  const auto names = SplitViews(facts.enumeratorNames, ",");
  for (size_t i = 0; i < facts.enumeratorValues.size(); ++i) {
    enumerators.push_back({std::string(PublicName(Trim(names[i]))), facts.enumeratorValues[i]});
  }
  return enumerators;
}

/// Visits the class, its interfaces and then its bases likewise, until `visit` says true.
template <class Visit>
void WalkLineage(const Type& start, Visit visit) {
  for (const Type* type = &start; type; type = type->Base()) {
    if (visit(*type)) return;
    for (const Type* interface : type->Interfaces()) {
      if (visit(*interface)) return;
    }
  }
}

}  // namespace

std::string_view PublicName(std::string_view name) {
  if (name.ends_with('_')) name.remove_suffix(1);
  return name;
}

std::string FullNameOf(const TypeName& name) {
  if (name.space.empty()) return std::string(PublicName(name.name));
  return fmt::format("{}.{}", name.space, PublicName(name.name));
}

Object* FindAttributeIn(std::span<const Ref<Object>> attributes, const Type& attributeClass) {
  for (const Ref<Object>& attribute : attributes) {
    if (attributeClass.IsInstance(*attribute)) return attribute.Get();
  }
  return nullptr;
}

Type::Description& Type::Describe() const {
  if (Description* done = description_.load(std::memory_order_acquire)) return *done;

  const std::lock_guard lock(DescribingLock());
  // Either another thread was quicker, or this is a question from inside the type's own Describe.
  if (unfinished_) return *unfinished_;

  // Descriptions last as long as the process, so that they can be used while statics die.
  Description& description = *(unfinished_ = new Description);
  // One that fails must fail each time, and not pass for whole at the second asking.
  const ScopeExit dropIfFailed([this] {
    if (!description_.load()) delete std::exchange(unfinished_, nullptr);
  });
  description.name = NameOf(facts_);
  description.fullName = Namespace().empty() ? description.name : FullNameOf(facts_.name);
  description.enumerators = EnumeratorsOf(facts_);
  if (facts_.describe) {
    TypeBuilderBase builder(*this, description);
    facts_.describe(builder);
  }
  for (auto [at, end] = AllExtensions().equal_range(this); at != end; ++at) {
    TypeBuilderBase builder(*this, description);
    at->second(builder);
  }
  description_.store(&description, std::memory_order_release);
  return description;
}

void ExtendType(const Type& type, void (*describe)(TypeBuilderBase&)) {
  const std::lock_guard lock(DescribingLock());
  const auto [first, end] = AllExtensions().equal_range(&type);
  if (std::any_of(first, end, [&](const auto& known) { return known.second == describe; })) return;
  AllExtensions().emplace(&type, describe);
  if (Type::Description* description = type.description_.load()) {
    TypeBuilderBase builder(type, *description);
    describe(builder);
  }
}

const std::string& Type::Name() const { return Describe().name; }
const std::string& Type::FullName() const { return Describe().fullName; }
bool Type::IsScripted() const { return Describe().isScripted; }
std::span<const Type* const> Type::Interfaces() const { return Describe().interfaces; }
std::span<const Property* const> Type::OwnProperties() const { return Describe().properties; }
std::span<const Method* const> Type::OwnMethods() const { return Describe().methods; }
std::span<const Method* const> Type::Constructors() const { return Describe().constructors; }
std::span<const Ref<Object>> Type::OwnAttributes() const { return Describe().attributes; }
std::span<const Enumerator> Type::Enumerators() const { return Describe().enumerators; }
bool Type::CanAdapt() const { return Describe().adapt != nullptr; }

bool Type::IsNullable() const {
  return IsObjectType() || Kind() == TypeKind::Any || Kind() == TypeKind::Optional ||
         Kind() == TypeKind::Callback || Kind() == TypeKind::TypeRef;
}

bool Type::IsInstance(const Object& object) const {
  return facts_.isInstance ? facts_.isInstance(object) : object.GetType().DerivesFrom(*this);
}

Ref<Object> Type::Create() const {
  if (!CanCreate()) {
    Throw(ErrorKind::InvalidOperation, FullName() + " has no constructor without arguments");
  }
  return facts_.create();
}

Value Type::DefaultValue() const {
  switch (Kind()) {
    case TypeKind::Bool:
      return false;
    case TypeKind::Integer:
    case TypeKind::Enum:
      return Value::OfInteger(*this, 0);
    case TypeKind::Float:
    case TypeKind::Double:
      return Value::OfReal(*this, 0);
    case TypeKind::Text:
      return std::string();
    case TypeKind::Struct:
      return Value::OfStruct(*this, nullptr);
    case TypeKind::List:
      return New<ValueList>(std::vector<Value>(), Element()->IsNullable());
    case TypeKind::Map:
      return New<ValueMap>();
    default:
      return {};
  }
}

Ref<Object> Type::Adapt(const Value& table) const {
  if (!CanAdapt()) detail::ThrowCannotConvert(table, *this);
  return Describe().adapt(table);
}

std::vector<const Property*> Type::Properties() const {
  std::vector<const Property*> all = Base() ? Base()->Properties() : std::vector<const Property*>();
  const auto add = [&all](const Type& type) {
    for (const Property* property : type.OwnProperties()) {
      const auto earlier = std::ranges::find(all, property->name, &Property::name);
      if (earlier == all.end()) {
        all.push_back(property);
      } else {
        *earlier = property;
      }
    }
  };
  for (const Type* interface : Interfaces()) add(*interface);
  add(*this);
  return all;
}

const Property* Type::FindProperty(std::string_view name) const {
  const Property* property = nullptr;
  WalkLineage(*this, [&](const Type& type) {
    const auto& byName = type.Describe().propertiesByName;
    if (auto found = byName.find(name); found != byName.end()) property = found->second;
    return property != nullptr;
  });
  return property;
}

std::vector<const Method*> Type::FindMethods(std::string_view name) const {
  std::vector<const Method*> overloads;
  WalkLineage(*this, [&](const Type& type) {
    for (const Method* method : type.OwnMethods()) {
      if (method->name == name) overloads.push_back(method);
    }
    return false;
  });
  return overloads;
}

Object* Type::FindAttribute(const Type& attributeClass) const {
  Object* attribute = FindAttributeIn(OwnAttributes(), attributeClass);
  return attribute || !Base() ? attribute : Base()->FindAttribute(attributeClass);
}

const Enumerator* Type::FindEnumerator(std::string_view name) const {
  const auto found = std::ranges::find(Enumerators(), name, &Enumerator::name);
  return found == Enumerators().end() ? nullptr : &*found;
}

const Enumerator* Type::FindEnumerator(int64_t value) const {
  const auto found = std::ranges::find(Enumerators(), value, &Enumerator::value);
  return found == Enumerators().end() ? nullptr : &*found;
}

}  // namespace ostrel::reflect
