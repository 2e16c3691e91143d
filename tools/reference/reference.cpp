#include "reference/reference.h"

#include <algorithm>
#include <map>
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

std::string TypeText(const Type* type);

std::string ParameterList(const reflect::Signature& signature) {
  std::vector<std::string> inputs;
  for (const reflect::Parameter& parameter : signature.parameters) {
    if (!parameter.isOutput) inputs.push_back(TypeText(parameter.type));
  }
  return Join(inputs, ", ");
}

/// What a call gives back: the result, then each output.
std::string Results(const reflect::Signature& signature) {
  std::vector<std::string> results;
  if (signature.result && signature.result->Kind() != TypeKind::Void) {
    results.push_back(TypeText(signature.result));
  }
  for (const reflect::Parameter& parameter : signature.parameters) {
    if (parameter.isOutput) results.push_back(TypeText(parameter.type));
  }
  return results.empty() ? "" : ": " + Join(results, ", ");
}

std::string TypeText(const Type* type) {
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

std::string PropertyLine(const Property& property) {
  // A handler list is read as a live view.
  const bool canRead = property.CanRead() || property.type->Kind() == TypeKind::Handlers;
  const char* access = property.CanWrite() ? (canRead ? "" : ", write only") : ", read only";
  return fmt::format("- {}`{}`: {}{}\n", property.isStatic ? "static " : "", property.name,
                     TypeText(property.type), access);
}

std::string MethodLine(const Method& method, std::string_view name) {
  return fmt::format("- {}`{}{}({})`{}\n", method.isStatic ? "static " : "",
                     method.isStatic ? "." : ":", name, ParameterList(method.signature),
                     Results(method.signature));
}

std::string TypeSection(const Type& type) {
  std::string text = fmt::format("### {}\n\n", type.FullName());
  if (type.Base()) text += fmt::format("Derives from {}.\n\n", type.Base()->FullName());
  std::string members;
  for (const Method* constructor : type.Constructors()) {
    if (constructor->isScripted && constructor->isPublic) {
      members += MethodLine(*constructor, type.Name());
    }
  }
  for (const Property* property : type.OwnProperties()) {
    if (property->isScripted && property->isPublic) members += PropertyLine(*property);
  }
  for (const Method* method : type.OwnMethods()) {
    if (method->isScripted && method->isPublic) members += MethodLine(*method, method->name);
  }
  std::vector<std::string> names;
  for (const reflect::Enumerator& enumerator : type.Enumerators()) {
    names.push_back(fmt::format("`{}` = {}", enumerator.name, enumerator.value));
  }
  if (!names.empty()) members += "- values: " + Join(names, ", ") + "\n";
  return text + (members.empty() ? "" : members + "\n");
}

}  // namespace

std::string LuaReference() {
  std::map<std::string, std::vector<const Type*>> byNamespace;
  for (const Type* type : reflect::RegisteredTypes()) {
    if (type->IsScripted()) byNamespace[std::string(type->Namespace())].push_back(type);
  }
  std::string text =
      "# The Lua member reference\n\n"
      "Made from the type registry by `build/ostrel-reference > docs/lua-reference.md`; a test\n"
      "fails when it is out of date. [lua.md](lua.md) says how the values cross. Each type is\n"
      "`Host.<namespace>.<Type>`; a `?` marks what may be nil.\n\n";
  for (auto& [space, types] : byNamespace) {
    std::ranges::sort(types, {}, &Type::FullName);
    text += fmt::format("## {}\n\n", space.empty() ? "Host" : "Host." + space);
    for (const Type* type : types) text += TypeSection(*type);
  }
  return text;
}

}  // namespace ostrel::tools
