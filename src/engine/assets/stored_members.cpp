/*
 * For each described type, the stored members are worked out once and kept, together with whether
 * plain assignment can copy them. That mark comes from a recursion through structs, lists, maps
 * and optionals that looks for anything able to lead to an object. The caches are static maps
 * keyed by the type's address, so a type has to stay where it is.
 */
#include "engine/assets/stored_members.h"

#include <algorithm>
#include <unordered_map>

#include "engine/assets/asset.h"

namespace ostrel::engine {
namespace {

bool IsStored(const Property& property) {
  if (!property.isStored || property.isStatic) return false;
  // A property with accessors needs both of them to be read back and set again, and no index,
  // since nobody could supply one here.
  return property.IsField() || (property.getter && property.setter && property.indexes.empty());
}

bool IsPlainStruct(const Type& type) {
  static std::unordered_map<const Type*, bool> known;
  // A struct that contains itself counts as not plain, which is always safe.
  const auto [entry, isNew] = known.emplace(&type, false);
  if (!isNew) return entry->second;
  const bool isPlain = std::ranges::all_of(type.Properties(), [](const Property* property) {
    return !IsStored(*property) || IsPlainData(*property->type);
  });
  // The entry is looked up anew, because the recursion may have added other structs, and a rehash
  // invalidates the iterator from above.
  return known[&type] = isPlain;
}

std::vector<StoredMember> ListStoredMembers(const Type& type) {
  std::vector<StoredMember> members;
  for (const Property* property : type.Properties()) {
    if (!IsStored(*property)) continue;
    const bool canAssign = property->IsField() && property->slot->assign;
    members.push_back({property, canAssign && IsPlainData(*property->type)});
  }
  return members;
}

}  // namespace

void StoredMember::Store(void* self, const Value& value) const {
  if (property->IsField() && property->slot->store) {
    property->slot->store(property->Address(self), value);
  } else {
    property->SetAt(self, value);
  }
}

std::span<const StoredMember> StoredMembersOf(const Type& type) {
  static std::unordered_map<const Type*, std::vector<StoredMember>> known;
  auto found = known.find(&type);
  if (found == known.end()) found = known.emplace(&type, ListStoredMembers(type)).first;
  // The span stays valid while other types are added, since an unordered_map does not move its
  // elements and a finished list is not changed.
  return found->second;
}

bool IsPlainData(const Type& type) {
  switch (type.Kind()) {
    // An untyped value may hold an object at run time, so it counts as leading to one.
    case TypeKind::Any:
    case TypeKind::Class:
    case TypeKind::Interface:
    case TypeKind::Handlers:
      return false;
    case TypeKind::Struct:
      return IsPlainStruct(type);
    case TypeKind::Map:
      return IsPlainData(*type.Key()) && IsPlainData(*type.Element());
    case TypeKind::List:
    case TypeKind::Optional:
      return IsPlainData(*type.Element());
    default:
      return true;
  }
}

void AddNamedHandler(HandlerListBase& handlers, const Type& listType, Weak<Object> target,
                     std::string method) {
  // The list's element type supplies `wrap`, which turns the named method into the kind of
  // callback that this list holds.
  const CallbackOps& callback = *listType.Element()->Facts().callbackOps;
  handlers.AddUnchecked(callback.wrap(New<NamedMethod>(std::move(target), std::move(method))));
}

void NotifyLoaded(Object& object) {
  // Most classes do not listen, and a cross cast that fails is slow.
  static std::unordered_map<const Type*, bool> listens;
  const auto [entry, isNew] = listens.try_emplace(&object.GetType());
  if (isNew) entry->second = dynamic_cast<IAfterLoad*>(&object) != nullptr;
  if (!entry->second) return;
  // The cache answers for the class, but the cast is still needed to get the listener of this very
  // object.
  if (auto* listener = dynamic_cast<IAfterLoad*>(&object)) listener->OnAfterLoad();
}

}  // namespace ostrel::engine
