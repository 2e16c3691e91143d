/*
 * Finds a member by walking from the object's own class up through the bases, then reads, writes
 * or calls it. Get and Set look through SearchVariable and Invoke through OnlyMethod, but they
 * share the walk in Search and the static caches, which have no lock. Misses are not cached, so an
 * absent name costs the full walk each time.
 */
#include "core/reflection/qel_ref_extends.h"

#include <unordered_map>

#include "base/ordered_map.h"
#include "core/reflection/member_search.h"

namespace ostrel::core {
namespace {

using namespace member_search;

template <class M>
using Cache = std::unordered_map<const Type*, TextMap<const M*>>;

struct Caches {
  Cache<Property> fields;
  Cache<Property> properties;
  Cache<Method> methods;
};

Caches& TheCaches() {
  static Caches caches;
  return caches;
}

/// `find` looks at one class of the lineage. A member that is not `usable` ends the search.
template <class M, class Find, class Usable>
const M* Search(Cache<M>& cache, const Value& obj, std::string_view name, Find find,
                Usable usable) {
  for (const Type* type = &TypeOfValue(obj); type; type = type->Base()) {
    TextMap<const M*>& known = cache[type];
    const auto cached = known.find(name);
    const M* member = cached != known.end() ? cached->second : find(*type);
    if (!member) continue;
    // Stored under the class that has the member, not the object's own, so other classes derived
    // from it share the entry. A cached member is tested for use again, as a property cached by a
    // read may have no setter.
    return usable(*member) ? known[member->name] = member : nullptr;
  }
  return nullptr;
}

template <class Accepts>
const Property* SearchVariable(const Value& obj, std::string_view name, bool isField,
                               Accepts accepts, bool (Property::*can)() const) {
  const auto find = [&](const Type& type) {
    const Property* found = type.FindProperty(name);
    // The base returning the same pointer means the property is inherited; it is left for that
    // base's turn and cached there.
    const bool isOwn = found && (!type.Base() || type.Base()->FindProperty(name) != found);
    return isOwn && found->IsField() == isField && accepts(*found) ? found : nullptr;
  };
  return Search(isField ? TheCaches().fields : TheCaches().properties, obj, name, find,
                [&](const Property& found) { return isField || (found.*can)(); });
}

}  // namespace

// Both flags must match: kStatic alone takes non-public static members and refuses public ones.
bool QelRefExtends::IsOf(const Member& member, Variant variant) {
  return member.isPublic == bool(variant & kPublic) && member.isStatic == bool(variant & kStatic);
}

Value QelRefExtends::Get(const Value& obj, std::string_view name, Variant variant, bool isField) {
  const auto accepts = [variant](const Member& member) { return IsOf(member, variant); };
  const Property* found = SearchVariable(obj, name, isField, accepts, &Property::CanRead);
  return found ? found->Get(obj) : Value();
}

bool QelRefExtends::Set(const Value& obj, std::string_view name, Variant variant, bool isField,
                        const Value& value) {
  const auto accepts = [variant](const Member& member) { return IsOf(member, variant); };
  const Property* found = SearchVariable(obj, name, isField, accepts, &Property::CanWrite);
  if (found) found->Set(obj, value);
  return found != nullptr;
}

Value QelRefExtends::Invoke(const Value& obj, std::string_view name, Variant variant,
                            Args arguments) {
  const auto find = [&](const Type& type) {
    return OnlyMethod(type, name,
                      [variant](const Member& member) { return IsOf(member, variant); });
  };
  // The arguments play no part in the search; they matter only to the call.
  const Method* found = Search(TheCaches().methods, obj, name, find, [](auto&) { return true; });
  return found ? found->Invoke(obj, arguments) : Value();
}

}  // namespace ostrel::core
