#pragma once

#include <string_view>

#include "base/ordered_map.h"
#include "core/names.h"
#include "reflect/member.h"

namespace ostrel::core {

/// Reaches the described members of one object by name, public or not. A member that is not there
/// is a logged error and a result of none. Main thread only.
class ReflectionCaller {
 public:
  /// On a new instance; when there can be none, that is logged.
  explicit ReflectionCaller(const Type& type);
  explicit ReflectionCaller(Value object);

  const Value& GetObj() const { return mObject; }
  void SetObj(Value object) { mObject = std::move(object); }
  const Type& GetType() const { return *type; }

  /// The overload that fits the arguments, of which none may be none.
  const Method* GetMethodInfo(std::string_view name, Args arguments = {});
  const Property* GetFieldInfo(std::string_view name);
  const Property* GetPropertyInfo(std::string_view name);

  Value Invoke(std::string_view name, Args arguments = {});
  /// Swallows the method's own errors.
  void InvokeVoid(std::string_view name, Args arguments = {});

  Value FieldGetObject(std::string_view name);
  void FieldSet(std::string_view name, const Value& value);

  Value PropertyGetObject(std::string_view name, Args index = {});
  Value PropertyItemGet(const Value& index) { return PropertyGetObject("Item", {&index, 1}); }
  void PropertySet(std::string_view name, const Value& value, Args index = {});

  /// By the name alone: an overloaded one is an InvalidOperation error.
  static Value InvokeStatic(const Type& type, std::string_view name, Args arguments = {});
  static void InvokeVoidStatic(const Type& type, std::string_view name, Args arguments = {}) {
    InvokeStatic(type, name, arguments);
  }
  static Value StaticFieldGet(const Type& type, std::string_view name);
  static Value StaticPropertyGet(const Type& type, std::string_view name);

  // With a result type. None gives its default, and a value that does not convert is an error.

  template <class T>
  T Invoke(std::string_view name, Args arguments = {}) {
    return Typed<T>(Invoke(name, arguments));
  }
  template <class T>
  T FieldGet(std::string_view name) {
    return Typed<T>(FieldGetObject(name));
  }
  template <class T>
  T PropertyGet(std::string_view name, Args index = {}) {
    return Typed<T>(PropertyGetObject(name, index));
  }
  template <class T>
  static T InvokeStatic(const Type& type, std::string_view name, Args arguments = {}) {
    return Typed<T>(InvokeStatic(type, name, arguments));
  }

 private:
  template <class T>
  static T Typed(const Value& value) {
    return value.IsNone() ? T() : value.As<T>();
  }

  const Property* FindCached(TextMap<const Property*>& cache, std::string_view name, bool isField);

  const Type* type;
  Value mObject;
  TextMap<const Method*> methodDict;
  TextMap<const Property*> fieldDict;
  TextMap<const Property*> propertyDict;
};

}  // namespace ostrel::core
