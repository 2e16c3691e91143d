#pragma once

#include <span>
#include <string_view>

#include "reflect/value.h"

// The types that Lua, blueprints and the tools find by name. Each folder registers its own in
// types.cpp, before the first frame and on the main thread.
namespace ostrel::reflect {

/// A second type of the same full name is an InvalidOperation error.
void RegisterType(const Type& type);

template <class... T>
void Register() {
  (RegisterType(TypeOf<T>()), ...);
}

const Type* FindType(std::string_view fullName);
/// By its full name, or else by a short name that only one type has.
const Type* FindTypeByAnyName(std::string_view name);
/// In the order of their registration.
std::span<const Type* const> RegisteredTypes();
/// Whether any registered type lies in or below this dotted namespace.
bool IsNamespace(std::string_view dottedName);

void ExtendType(const Type& type, void (*describe)(TypeBuilderBase&));

/// Adds extension operations to a type of a lower folder: `Extend<StageNode, &DescribeNodeOps>()`.
template <class T, void (*describe)(TypeBuilder<T>&)>
void Extend() {
  ExtendType(TypeOf<T>(), [](TypeBuilderBase& builder) {
    describe(reinterpret_cast<TypeBuilder<T>&>(builder));
  });
}

}  // namespace ostrel::reflect
