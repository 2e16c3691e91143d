#pragma once

#include <span>
#include <string>
#include <vector>

#include "reflect/callback.h"

// What a description is made of. Wherever a member takes `self`, that is Value::Address() of its
// receiver: an Object*, or the storage of a struct; null for a static member.
namespace ostrel::reflect {

/// A described function, with its signature erased.
struct Invoker {
  /// There is one argument for each parameter, an output's being written; those of a variadic
  /// parameter run on up to `count`.
  Value (*thunk)(const Invoker&, void* self, Value* arguments, size_t count) = nullptr;
  detail::BoundClosure::Target target = {};

  explicit operator bool() const { return thunk != nullptr; }
  Value operator()(void* self, Value* arguments, size_t count) const {
    return thunk(*this, self, arguments, count);
  }
};

/// Works on a list or a map in place. A list's keys are its indexes, from 0.
struct ContainerOps {
  size_t (*size)(const void* container);
  /// None when there is no such key.
  Value (*get)(const void* container, const Value& key);
  /// The index behind a list's end appends.
  void (*set)(void* container, const Value& key, const Value& item);
  void (*remove)(void* container, const Value& key);
  /// Null for a list.
  std::vector<Value> (*keys)(const void* container);
};

/// How to reach a variable of some C++ type. A handler list has only `store`, which replaces its
/// handlers; its address is that of a HandlerListBase.
struct Slot {
  const Type* type;
  Value (*load)(const void* variable) = nullptr;
  void (*store)(void* variable, const Value& value) = nullptr;
  void (*assign)(void* variable, const void* from) = nullptr;
  const ContainerOps* container = nullptr;
};

struct Member {
  std::string name;
  const Type* owner = nullptr;
  bool isStatic = false;
  bool isPublic = true;
  /// Whether Lua sees it.
  bool isScripted = true;
  /// Whether Lua may use it on a destroyed object.
  bool survivesDestruction = false;
  std::vector<Ref<Object>> attributes;

  Object* FindAttribute(const Type& attributeClass) const;
};

/// A field or a property.
struct Property : Member {
  const Type* type = nullptr;
  bool isReadOnly = false;
  /// Whether blueprints and copies carry it.
  bool isStored = false;

  // A field lies at an offset from `self`, or, when static, at an address or where `locate` says.
  const Slot* slot = nullptr;
  ptrdiff_t offset = 0;
  void* address = nullptr;
  void* (*locate)(const Property&) = nullptr;

  // A property has accessors. An indexed one takes its indexes first.
  Invoker getter;
  Invoker setter;
  std::span<const Parameter> indexes;

  bool IsField() const { return slot != nullptr; }
  bool CanRead() const { return IsField() ? slot->load != nullptr : static_cast<bool>(getter); }
  bool CanWrite() const {
    return !isReadOnly && (IsField() ? slot->store != nullptr : static_cast<bool>(setter));
  }

  /// The variable of a field.
  void* Address(void* self) const {
    if (!isStatic) return static_cast<char*>(self) + offset;
    return locate ? locate(*this) : address;
  }

  /// These trust `self` to be of the owner's type.
  Value GetAt(void* self, Args index = {}) const;
  void SetAt(void* self, const Value& value, Args index = {}) const;

  /// These check the receiver. A struct is changed in place.
  Value Get(const Value& receiver, Args index = {}) const;
  void Set(const Value& receiver, const Value& value, Args index = {}) const;
};

/// A method or a constructor.
struct Method : Member {
  Signature signature;
  Invoker invoker;
  /// For the last inputs, when a caller leaves them out.
  std::vector<Value> defaults;

  bool IsVariadic() const;
  /// The parameters that are neither outputs nor variadic.
  size_t InputCount() const;

  /// Converts the inputs and calls it; the values of its outputs are added to `outputs`.
  Value Invoke(const Value& receiver, Args inputs, std::vector<Value>* outputs = nullptr) const;
};

/// The overload that the inputs fit best, the earlier one among equals; null when none takes them.
const Method* ChooseOverload(std::span<const Method* const> overloads, Args inputs);

/// Empties every described callback field and handler list of the object.
void ClearCallbacks(Object& object);

}  // namespace ostrel::reflect
