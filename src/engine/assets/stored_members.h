#pragma once

#include <span>

#include "reflect/member.h"

// What reading, writing and copying share: the members that a type stores.
namespace ostrel::engine {

struct StoredMember {
  const Property* property;
  /// A field that leads to no object, so that assignment copies it.
  bool isPlainField;

  bool IsHandlerList() const { return property->type->Kind() == TypeKind::Handlers; }
  HandlerListBase& Handlers(void* self) const {
    return *static_cast<HandlerListBase*>(property->Address(self));
  }
  /// Writes a read-only field too.
  void Store(void* self, const Value& value) const;
};

/// In the described order, the inherited ones first.
std::span<const StoredMember> StoredMembersOf(const Type& type);

/// Whether no value of the type leads to an object.
bool IsPlainData(const Type& type);

/// Adds the method of that name as a handler that copies of the list keep.
void AddNamedHandler(HandlerListBase& handlers, const Type& listType, Weak<Object> target,
                     std::string method);

/// Calls OnAfterLoad, if the object has it.
void NotifyLoaded(Object& object);

}  // namespace ostrel::engine
