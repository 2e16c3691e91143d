#include "reflect/registry.h"

#include <unordered_set>

#include "reflect/description.h"

namespace ostrel::reflect {
namespace {

struct Registry {
  std::vector<const Type*> types;
  TextMap<const Type*> byFullName;
  TextMap<const Type*> byShortName;  // null where several types share the name
  std::unordered_set<std::string_view> namespaces;
};

Registry& TheRegistry() {
  static Registry& registry = *new Registry;
  return registry;
}

const Type* Lookup(const TextMap<const Type*>& types, std::string_view name) {
  const auto found = types.find(name);
  return found == types.end() ? nullptr : found->second;
}

}  // namespace

void RegisterType(const Type& type) {
  Registry& registry = TheRegistry();
  const TypeName& name = type.Facts().name;
  const auto [entry, added] = registry.byFullName.emplace(FullNameOf(name), &type);
  if (!added) {
    if (entry->second == &type) return;
    Throw(ErrorKind::InvalidOperation, "two types are named " + entry->first);
  }
  registry.types.push_back(&type);

  const auto [shortEntry, unique] = registry.byShortName.emplace(PublicName(name.name), &type);
  if (!unique) shortEntry->second = nullptr;

  for (std::string_view space = name.space; !space.empty();) {
    registry.namespaces.insert(space);
    const size_t dot = space.rfind('.');
    space = space.substr(0, dot == std::string_view::npos ? 0 : dot);
  }
}

const Type* FindType(std::string_view fullName) {
  return Lookup(TheRegistry().byFullName, fullName);
}

const Type* FindTypeByAnyName(std::string_view name) {
  const Type* type = FindType(name);
  return type ? type : Lookup(TheRegistry().byShortName, name);
}

std::span<const Type* const> RegisteredTypes() { return TheRegistry().types; }

bool IsNamespace(std::string_view dottedName) {
  return TheRegistry().namespaces.contains(dottedName);
}

}  // namespace ostrel::reflect
