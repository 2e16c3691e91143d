#pragma once

#include <string_view>

#include "base/text.h"
#include "reflect/member.h"

// What the helpers that reach members by name share.
namespace ostrel::core::member_search {

/// None is a NullReference error.
inline const Type& TypeOfValue(const Value& value) {
  if (value.IsNone()) Throw(ErrorKind::NullReference, "none has no type");
  return *value.GetType();
}

/// The method of that name that the class itself describes or implements and that `accepts` takes.
/// Two of them are an InvalidOperation error.
template <class Accepts>
const Method* OnlyMethod(const Type& type, std::string_view name, Accepts accepts) {
  const Method* only = nullptr;
  for (const Method* method : type.FindMethods(name)) {
    const bool isInherited = type.Base() && type.Base()->DerivesFrom(*method->owner);
    if (isInherited || !accepts(*method) || (only && only->owner != method->owner)) continue;
    if (only) {
      Throw(ErrorKind::InvalidOperation, fmt::format("{}.{} is ambiguous", type.FullName(), name));
    }
    only = method;
  }
  return only;
}

}  // namespace ostrel::core::member_search
