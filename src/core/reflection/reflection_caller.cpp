/*
 * Looks members up on the stored type, keeps the hits in dictionaries of the instance and applies
 * them to the stored object. GetMethodInfo, GetFieldInfo and GetPropertyInfo do the lookup and the
 * logging, and the calling, reading and writing methods build on them. The static forms take a
 * type instead, use no dictionary and pass none as the object. Replacing the object with SetObj
 * leaves the type and the dictionaries as they were.
 */
#include "core/reflection/reflection_caller.h"

#include "base/text.h"
#include "core/log/log.h"
#include "core/reflection/member_search.h"

namespace ostrel::core {
namespace {

using namespace member_search;

// Gives "N.A,N.B" for types A and B of namespace N, and an empty text for no arguments. A none
// argument throws, as it has no type to name.
std::string SignatureOf(Args arguments) {
  std::vector<std::string> names;
  for (const Value& argument : arguments) {
    const Type& type = TypeOfValue(argument);
    names.push_back(fmt::format("{}.{}", type.Namespace(), type.Name()));
  }
  return Join(names, ",");
}

// A member that has the name but is of the wrong kind, or static when it should not be, counts as
// missing; no other is tried.
const Property* FindVariable(const Type& type, std::string_view name, bool isField, bool isStatic) {
  const Property* found = type.FindProperty(name);
  return found && found->IsField() == isField && found->isStatic == isStatic ? found : nullptr;
}

Value ReadStatic(const Type& type, std::string_view name, bool isField) {
  if (const Property* found = FindVariable(type, name, isField, true)) return found->Get({});
  Log::Error((isField ? "can not find static field " : "can not find static property ") +
             std::string(name) + " in " + type.Name());
  return {};
}

}  // namespace

ReflectionCaller::ReflectionCaller(const Type& type) : type(&type) {
  try {
    // A failure leaves mObject none while the type is already set, so member lookups still work.
    mObject = type.Kind() == TypeKind::Struct ? type.DefaultValue() : Value(type.Create());
  } catch (const std::exception&) {
    Log::Error("can not create object of type " + type.FullName());
  }
}

// The type is read before object is moved from, because type is declared before mObject; swapping
// the declarations would read a moved-from value.
ReflectionCaller::ReflectionCaller(Value object)
    : type(&TypeOfValue(object)), mObject(std::move(object)) {}

const Method* ReflectionCaller::GetMethodInfo(std::string_view name, Args arguments) {
  const std::string signature = SignatureOf(arguments);
  const std::string key = std::string(name) + signature;
  if (const auto cached = methodDict.find(key); cached != methodDict.end()) return cached->second;

  std::vector<const Method*> overloads = type->FindMethods(name);
  // Static methods are dropped first so that they cannot compete with instance ones for the
  // arguments.
  std::erase_if(overloads, [](const Method* method) { return method->isStatic; });
  if (const Method* method = ChooseOverload(overloads, arguments)) return methodDict[key] = method;

  const std::string parameters = arguments.empty() ? "" : " parameters (" + signature + ")";
  Log::Error(fmt::format("can not find method {}{} in {}", name, parameters, type->FullName()));
  return nullptr;
}

const Property* ReflectionCaller::GetFieldInfo(std::string_view name) {
  return FindCached(fieldDict, name, true);
}

const Property* ReflectionCaller::GetPropertyInfo(std::string_view name) {
  return FindCached(propertyDict, name, false);
}

// Only hits are stored, so a missing name is searched for and logged again on each call.
const Property* ReflectionCaller::FindCached(TextMap<const Property*>& cache, std::string_view name,
                                             bool isField) {
  if (const auto cached = cache.find(name); cached != cache.end()) return cached->second;
  if (const Property* found = FindVariable(*type, name, isField, false)) {
    return cache[found->name] = found;
  }
  Log::Error((isField ? "can not find field " : "can not find property ") + std::string(name) +
             " in " + type->FullName());
  return nullptr;
}

Value ReflectionCaller::Invoke(std::string_view name, Args arguments) {
  const Method* method = GetMethodInfo(name, arguments);
  return method ? method->Invoke(mObject, arguments) : Value();
}

// The lookup stays outside the try: a missing method is still logged, and a none argument still
// throws.
void ReflectionCaller::InvokeVoid(std::string_view name, Args arguments) {
  const Method* method = GetMethodInfo(name, arguments);
  try {
    if (method) method->Invoke(mObject, arguments);
  } catch (const std::exception&) {
    // Callers choose this form for calls whose failure is of no interest.
  }
}

Value ReflectionCaller::FieldGetObject(std::string_view name) {
  const Property* field = GetFieldInfo(name);
  return field ? field->Get(mObject) : Value();
}

void ReflectionCaller::FieldSet(std::string_view name, const Value& value) {
  if (const Property* field = GetFieldInfo(name)) field->Set(mObject, value);
}

Value ReflectionCaller::PropertyGetObject(std::string_view name, Args index) {
  const Property* property = GetPropertyInfo(name);
  return property ? property->Get(mObject, index) : Value();
}

void ReflectionCaller::PropertySet(std::string_view name, const Value& value, Args index) {
  if (const Property* property = GetPropertyInfo(name)) property->Set(mObject, value, index);
}

// The nearest class with a static method of that name wins, whatever the arguments, even if a base
// has one that suits them better.
Value ReflectionCaller::InvokeStatic(const Type& type, std::string_view name, Args arguments) {
  for (const Type* level = &type; level; level = level->Base()) {
    const Method* method = OnlyMethod(*level, name, [](const Member& m) { return m.isStatic; });
    if (method) return method->Invoke({}, arguments);
  }
  Log::Error(fmt::format("can not find static method {} in {}", name, type.Name()));
  return {};
}

Value ReflectionCaller::StaticFieldGet(const Type& type, std::string_view name) {
  return ReadStatic(type, name, true);
}

Value ReflectionCaller::StaticPropertyGet(const Type& type, std::string_view name) {
  return ReadStatic(type, name, false);
}

}  // namespace ostrel::core
