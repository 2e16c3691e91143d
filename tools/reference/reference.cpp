/*
 * Builds the Lua reference in two steps: a survey walks from the registered types to the types
 * they lead to, then each type found is written as a Markdown section under its namespace. Both
 * steps decide through the same helpers which hidden bases and interfaces a type speaks for, so
 * the sections and the survey agree on whose members count. The registry must be filled before the
 * call, since the survey reads it once. The result is returned as one string, and its order does
 * not depend on where the types lie in memory.
 */
#include "reference/reference.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "base/text.h"
#include "reflect/member.h"
#include "reflect/registry.h"
#include "reflect/type.h"

namespace ostrel::tools {
namespace {

using reflect::Method;
using reflect::Property;
using reflect::Type;
using reflect::TypeKind;

// Declared ahead because the two need each other: the text of a callback holds a parameter list,
// whose entries are type texts again.
std::string TypeText(const Type* type);

// Outputs are left out because Results lists them as values given back. TogetherFrom compares
// these texts, so two types that are written alike count as the same input there.
std::vector<std::string> InputTexts(const reflect::Signature& signature) {
  std::vector<std::string> inputs;
  for (const reflect::Parameter& parameter : signature.parameters) {
    if (!parameter.isOutput) inputs.push_back(TypeText(parameter.type));
  }
  return inputs;
}

/// The inputs. The last `optional` of them, which a caller may leave out one by one, are each in
/// brackets; those from `together` on, which a caller gives all or none of, are in one pair.
std::string ParameterList(const reflect::Signature& signature, size_t optional = 0,
                          size_t together = SIZE_MAX) {
  std::vector<std::string> inputs = InputTexts(signature);
  // With inputs a, b, c and two optional, the loop starts at 3 - 2 = 1 and gives a, [b], [c].
  // Without the min, more defaults than inputs would wrap the unsigned subtraction.
  for (size_t i = inputs.size() - std::min(optional, inputs.size()); i < inputs.size(); ++i) {
    inputs[i] = "[" + inputs[i] + "]";
  }
  // The single pair is used only when it opens before the first optional input. For four inputs of
  // which one is optional, a `together` of 3 changes nothing, while 1 gives a, [b, c, [d]].
  // SIZE_MAX, for no such position, always ends here.
  if (together >= inputs.size() || together >= inputs.size() - std::min(optional, inputs.size())) {
    return Join(inputs, ", ");
  }
  const std::vector<std::string> head(inputs.begin(), inputs.begin() + together);
  const std::vector<std::string> tail(inputs.begin() + together, inputs.end());
  return (head.empty() ? "" : Join(head, ", ") + ", ") + "[" + Join(tail, ", ") + "]";
}

/// What a call gives back: the result, then each output.
std::string Results(const reflect::Signature& signature) {
  std::vector<std::string> results;
  // A Void result adds no entry, so a method with outputs alone lists just those, and one with
  // neither gets no colon at all.
  if (signature.result && signature.result->Kind() != TypeKind::Void) {
    results.push_back(TypeText(signature.result));
  }
  for (const reflect::Parameter& parameter : signature.parameters) {
    if (parameter.isOutput) results.push_back(TypeText(parameter.type));
  }
  return results.empty() ? "" : ": " + Join(results, ", ");
}

// Works from the outside in by recursion: a map from text to a list of integers becomes {[string]
// = {integer}}. A kind without a case of its own is written by its full name, the same text that
// heads a type's section.
std::string TypeText(const Type* type) {
  // Taking null here lets the recursion pass on an element or key without checking it.
  if (!type) return "?";
  switch (type->Kind()) {
    case TypeKind::Void:
      return "nothing";
    case TypeKind::Any:
      return "any";
    case TypeKind::Bool:
      return "boolean";
    case TypeKind::Integer:
      return "integer";
    case TypeKind::Float:
    case TypeKind::Double:
      return "number";
    case TypeKind::Text:
      return "string";
    case TypeKind::List:
      return "{" + TypeText(type->Element()) + "}";
    case TypeKind::Map:
      return "{[" + TypeText(type->Key()) + "] = " + TypeText(type->Element()) + "}";
    case TypeKind::Optional:
      return TypeText(type->Element()) + "?";
    case TypeKind::Callback: {
      // The signature is known only through these operations; without them the bare word is all
      // that can be said.
      const reflect::CallbackOps* ops = type->Facts().callbackOps;
      return ops ? "function(" + ParameterList(ops->signature) + ")" + Results(ops->signature)
                 : "function";
    }
    case TypeKind::Handlers:
      return "handlers of " + TypeText(type->Element());
    case TypeKind::TypeRef:
      return "type";
    case TypeKind::Variadic:
      return "...";
    default:
      return type->FullName();
  }
}

/// Lua reaches an indexed property only as the indexer `Item`, with one index.
bool IsReached(const Property& property) {
  if (!property.isScripted) return false;
  return property.indexes.empty() || (property.name == "Item" && property.indexes.size() == 1);
}

std::string PropertyLine(const Property& property) {
  // A handler list is read as a live view.
  const bool canRead = property.CanRead() || property.type->Kind() == TypeKind::Handlers;
  const char* access = property.CanWrite() ? (canRead ? "" : ", write only") : ", read only";
  // Writing only the first index is enough because TypeSection passes on just what IsReached
  // accepts, which has one index at most.
  const std::string index =
      property.indexes.empty() ? "" : "[" + TypeText(property.indexes[0].type) + "]";
  return fmt::format("- {}`{}{}`: {}{}\n", property.isStatic ? "static " : "", property.name, index,
                     TypeText(property.type), access);
}

// The name comes apart from the method because a constructor is listed under the name of its type.
std::string MethodLine(const Method& method, std::string_view name, size_t together = SIZE_MAX) {
  return fmt::format(
      "- {}`{}{}({})`{}\n", method.isStatic ? "static " : "", method.isStatic ? "." : ":", name,
      ParameterList(method.signature, method.defaults.size(), together), Results(method.signature));
}

bool IsHidden(const Type& type) { return !type.IsScripted(); }

/// The type itself, then the hidden bases whose members Lua shows through it, up to its first
/// visible base; each followed by those of its interfaces that are hidden.
std::vector<const Type*> OwnersShownBy(const Type& type) {
  std::vector<const Type*> owners;
  // The type itself is taken even if hidden; after it the walk goes on only through hidden bases.
  // If A derives from the hidden B and B from the visible C, the owners are A and B. The nearest
  // comes first, which TypeSection relies on when two owners have a property of the same name.
  for (const Type* owner = &type; owner && (owner == &type || IsHidden(*owner));
       owner = owner->Base()) {
    owners.push_back(owner);
    for (const Type* interface : owner->Interfaces()) {
      if (IsHidden(*interface)) owners.push_back(interface);
    }
  }
  return owners;
}

// Null when no base is visible, which callers take as having none.
const Type* VisibleBase(const Type& type) {
  const Type* base = type.Base();
  while (base && IsHidden(*base)) base = base->Base();
  return base;
}

// Looks through the hidden owners too, since a visible interface of a hidden base would otherwise
// drop out of the section. The search keeps an interface that several owners share from being
// named twice.
std::vector<const Type*> VisibleInterfaces(const Type& type) {
  std::vector<const Type*> interfaces;
  for (const Type* owner : OwnersShownBy(type)) {
    for (const Type* interface : owner->Interfaces()) {
      if (!IsHidden(*interface) && std::ranges::find(interfaces, interface) == interfaces.end()) {
        interfaces.push_back(interface);
      }
    }
  }
  return interfaces;
}

/// Where Lua finds the members that a type inherits beyond those that its own part of the
/// reference shows: its visible bases and every interface of theirs.
std::vector<const Type*> AncestorsBeyond(const Type& type) {
  std::vector<const Type*> ancestors;
  // Starts at the nearest visible base, then takes every further base, hidden ones included,
  // because their overloads are inherited as well. An interface may appear more than once; that
  // does no harm, as TogetherFrom only takes a minimum.
  for (const Type* owner = VisibleBase(type); owner; owner = owner->Base()) {
    ancestors.push_back(owner);
    for (const Type* interface : owner->Interfaces()) ancestors.push_back(interface);
  }
  return ancestors;
}

/// Lua merges the overloads of one name from a class and its ancestors. Where an inherited one
/// takes the first inputs of this method, the rest may be left out together: the position where
/// that rest begins, the earliest of them; else SIZE_MAX.
size_t TogetherFrom(const Type& type, const Method& method) {
  // For f(integer, string, boolean) with an inherited f(integer), the one text taken matches the
  // start, so the result is 1 and the line shows f(integer, [string, boolean]).
  const std::vector<std::string> inputs = InputTexts(method.signature);
  size_t together = SIZE_MAX;
  for (const Type* ancestor : AncestorsBeyond(type)) {
    for (const Method* inherited : ancestor->OwnMethods()) {
      // Only a scripted overload that is called the same way, by dot or by colon, can serve the
      // shorter call.
      if (!inherited->isScripted || inherited->name != method.name ||
          inherited->isStatic != method.isStatic || inherited->IsVariadic()) {
        continue;
      }
      const std::vector<std::string> taken = InputTexts(inherited->signature);
      // The length test leaves out an override with equal inputs, which makes nothing optional. It
      // must also come first, because std::equal reads as many inputs as `taken` has.
      if (taken.size() < inputs.size() && std::equal(taken.begin(), taken.end(), inputs.begin())) {
        together = std::min(together, taken.size());
      }
    }
  }
  return together;
}

std::string Names(const std::vector<const Type*>& types) {
  std::vector<std::string> names;
  for (const Type* type : types) names.push_back(type->FullName());
  return Join(names, ", ");
}

std::string TypeSection(const Type& type, bool isRegistered) {
  std::string text = fmt::format("### {}\n\n", type.FullName());
  if (!isRegistered) text += "Met as a value; `Host` does not name it.\n\n";
  if (const Type* base = VisibleBase(type)) {
    text += fmt::format("Derives from {}.\n\n", base->FullName());
  }
  if (const auto interfaces = VisibleInterfaces(type); !interfaces.empty()) {
    text += fmt::format("Implements {}.\n\n", Names(interfaces));
  }
  std::string members;
  for (const Method* constructor : type.Constructors()) {
    // A type that is not registered has no name under `Host`, so a script has nothing through
    // which to call its constructor.
    if (isRegistered && constructor->isScripted) members += MethodLine(*constructor, type.Name());
  }
  // As on the type's wrapper, the first owner to describe a property's name decides it.
  std::vector<std::string_view> named;
  for (const Type* owner : OwnersShownBy(type)) {
    for (const Property* property : owner->OwnProperties()) {
      // A property that is not reached is passed over without claiming its name, so a later owner
      // can still show one of that name.
      if (!IsReached(*property) || std::ranges::find(named, property->name) != named.end()) {
        continue;
      }
      named.push_back(property->name);
      members += PropertyLine(*property);
    }
  }
  // Unlike properties, methods are not filtered by name: overloads add up, and each gets a line.
  for (const Type* owner : OwnersShownBy(type)) {
    for (const Method* method : owner->OwnMethods()) {
      if (method->isScripted) {
        members += MethodLine(*method, method->name, TogetherFrom(type, *method));
      }
    }
  }
  std::vector<std::string> names;
  for (const reflect::Enumerator& enumerator : type.Enumerators()) {
    names.push_back(fmt::format("`{}` = {}", enumerator.name, enumerator.value));
  }
  if (!names.empty()) members += "- values: " + Join(names, ", ") + "\n";
  // The parts above already end in a blank line, so one is added only after a member list.
  return text + (members.empty() ? "" : members + "\n");
}

/// Finds every type that a script can meet: the visible registered ones, their visible bases and
/// interfaces, and the types that their members take and give.
class Survey {
 public:
  Survey() {
    for (const Type* type : reflect::RegisteredTypes()) {
      if (!IsHidden(*type)) registered_.insert(type);
    }
    for (const Type* type : registered_) Meet(type);
    // Ends even where types refer to each other in a circle, because Meet queues a type only the
    // first time it enters `met_`.
    while (!pending_.empty()) {
      const Type* type = pending_.back();
      // Removed before its lineage and members are met, since those calls push onto the same
      // vector.
      pending_.pop_back();
      MeetLineage(*type);
      MeetMembers(*type);
    }
  }

  const std::set<const Type*>& Met() const { return met_; }
  bool IsRegistered(const Type& type) const { return registered_.contains(&type); }

 private:
  // Unwraps containers and callbacks down to the named types in them, so a list of a struct leads
  // to the struct. Basic kinds end here, and null is ignored so that callers can pass a missing
  // base or result as it is.
  void Meet(const Type* type) {
    if (!type) return;
    switch (type->Kind()) {
      case TypeKind::List:
      case TypeKind::Map:
      case TypeKind::Optional:
      case TypeKind::Handlers:
        Meet(type->Key());
        return Meet(type->Element());
      case TypeKind::Callback:
        if (const reflect::CallbackOps* ops = type->Facts().callbackOps) Meet(ops->signature);
        return;
      case TypeKind::Enum:
      case TypeKind::Struct:
      case TypeKind::Class:
      case TypeKind::Interface:
        // A hidden type gets no section; its members are followed through the types that show
        // them.
        if (!IsHidden(*type) && met_.insert(type).second) pending_.push_back(type);
        return;
      default:
        return;
    }
  }

  void Meet(const reflect::Signature& signature) {
    Meet(signature.result);
    for (const reflect::Parameter& parameter : signature.parameters) Meet(parameter.type);
  }

  // Goes up one visible base only; the rest of the chain follows when that base is taken from
  // `pending_`.
  void MeetLineage(const Type& type) {
    Meet(VisibleBase(type));
    for (const Type* interface : VisibleInterfaces(type)) Meet(interface);
  }

  // Goes through the same owners with the same filters for properties and methods as TypeSection.
  // The two must change together, or a section could name a type that has no section itself.
  void MeetMembers(const Type& type) {
    for (const Method* constructor : type.Constructors()) {
      if (constructor->isScripted) Meet(constructor->signature);
    }
    for (const Type* owner : OwnersShownBy(type)) {
      for (const Property* property : owner->OwnProperties()) {
        if (!IsReached(*property)) continue;
        Meet(property->type);
        for (const reflect::Parameter& index : property->indexes) Meet(index.type);
      }
      for (const Method* method : owner->OwnMethods()) {
        if (method->isScripted) Meet(method->signature);
      }
    }
  }

  std::set<const Type*> registered_;
  std::set<const Type*> met_;
  // Types already in `met_` whose lineage and members are still to be followed.
  std::vector<const Type*> pending_;
};

}  // namespace

std::string LuaReference() {
  const Survey survey;
  std::map<std::string, std::vector<const Type*>> byNamespace;
  for (const Type* type : survey.Met()) byNamespace[std::string(type->Namespace())].push_back(type);
  std::string text =
      "# The Lua member reference\n\n"
      "Made from the type registry by `build/ostrel-reference > docs/lua-reference.md`; a test\n"
      "fails when it is out of date. [lua.md](lua.md) says how the values cross. Each type is\n"
      "`Host.<namespace>.<Type>`, unless it is only met as a value; a `?` marks a value that may\n"
      "be nil, and an object may always be: `StageNode.Find`, say, gives nil for a node that is\n"
      "not active. Brackets mark a parameter that may be left out, or parameters that are left\n"
      "out together.\n\n";
  for (auto& [space, types] : byNamespace) {
    // The survey's set is ordered by address, which can differ between runs. Sorting by full name
    // keeps the text the same, as a test that compares it needs.
    std::ranges::sort(types, {}, &Type::FullName);
    text += fmt::format("## {}\n\n", space.empty() ? "Host" : "Host." + space);
    for (const Type* type : types) text += TypeSection(*type, survey.IsRegistered(*type));
  }
  return text;
}

}  // namespace ostrel::tools
