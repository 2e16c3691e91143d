/*
 * Lists the ways a script can use a class's own members and carries them out through Lua. UsesOf
 * pairs each member with an access and the types of its inputs. The access doubles as the index
 * into the functions that UseFunctions returns, so the enum and the last line of the Lua chunk
 * must keep the same order. CallUse hands back what pcall gave: a success flag, then the results
 * or the error.
 */
#include "uses.h"

#include "base/pattern.h"

namespace ostrel::app {
namespace {

/// Members, as "Type.Member", whose very job is to reach outside the process or to block it.
constexpr std::string_view kSkipped =
    R"(\.(OpenURL|OpenUrl|Connect|ConnectAsync|Reconnect|Sleep)$|^MiniClient\.Send)";
/// Skipped as well where the kernel cannot keep the test inside its folders.
constexpr std::string_view kSkippedUnconfined =
    "Delete|Remove|Clear|Clean|Write|Save|Copy|Move|File|Dir|Folder|Path|Zip|Download";

// Extra arguments to get and set are treated as indexes. Setting with (3, "a") runs target[3] =
// "a", while a lone "a" is assigned to target[name]. A value that was read is also turned into
// text and iterated; a failing iteration is swallowed, but a failing tostring counts as a failed
// use.
constexpr std::string_view kFunctions = R"(
  local function get(target, name, ...)
    if select("#", ...) > 0 then return target[...] end
    local value = target[name]
    tostring(value)
    pcall(function() for _ in pairs(value) do end end)
    return value
  end
  local function set(target, name, ...)
    if select("#", ...) > 1 then target[...] = select(2, ...) else target[name] = ... end
  end
  local function call(target, name, ...) return target[name](target, ...) end
  local function callStatic(target, name, ...) return target[name](...) end
  local function construct(target, _, ...) Made = target(...) return Made end
  local function protected(f) return function(...) return pcall(f, ...) end end
  return protected(get), protected(set), protected(call), protected(callStatic), protected(construct))";

std::vector<const Type*> InputsOf(std::span<const Parameter> parameters) {
  std::vector<const Type*> inputs;
  for (const Parameter& parameter : parameters) {
    if (!parameter.isOutput) inputs.push_back(parameter.type);
  }
  return inputs;
}

}  // namespace

std::vector<Use> UsesOf(const Type& owner) {
  std::vector<Use> uses;
  for (const Property* property : owner.OwnProperties()) {
    std::vector<const Type*> inputs = InputsOf(property->indexes);
    // The inputs are copied here, before the property's own type joins them as the last input of
    // the setter.
    uses.push_back({property, kGet, inputs});
    inputs.push_back(property->type);
    if (property->CanWrite()) uses.push_back({property, kSet, inputs});
  }
  for (const Method* method : owner.OwnMethods()) {
    uses.push_back(
        {method, method->isStatic ? kCallStatic : kCall, InputsOf(method->signature.parameters)});
  }
  for (const Method* constructor : owner.Constructors()) {
    uses.push_back({constructor, kConstruct, InputsOf(constructor->signature.parameters)});
  }
  return uses;
}

bool IsOffLimits(const Member& member, bool isConfined) {
  // The patterns see "Type.Member", so a word in the type's name counts too: unconfined, a type
  // with File in its name loses all its members.
  static const Pattern always(kSkipped), unconfined(kSkippedUnconfined);
  const std::string name = member.owner->Name() + "." + member.name;
  return !member.isScripted || always.IsMatch(name) || (!isConfined && unconfined.IsMatch(name));
}

std::vector<Value> UseFunctions(lua::Interpreter& lua) { return lua.Run(kFunctions); }

std::vector<Value> CallUse(const Value& function, const std::vector<Value>& arguments) {
  try {
    return function.As<Ref<LuaFunction>>()->CallForAll(arguments);
  } catch (const Error&) {
    return {Value(true)};
  }
}

bool IsDestroyed(const Value& value) {
  return value.GetObject() && value.GetObject()->IsDestroyed();
}

std::string Shown(const Value& value) {
  if (value.IsNone()) return "nil";
  // Only plain values and lists are turned into text, cut to 40 bytes. Other objects appear by
  // class name, so showing a destroyed one does not ask it for its text.
  if (!value.GetObject() || value.Is<ValueList>()) {
    try {
      return value.ToText().substr(0, 40);
    } catch (const Error&) {
      // A list shows its items, and a script may have broken one of them.
      return "(a list that cannot be shown)";
    }
  }
  return (IsDestroyed(value) ? "destroyed " : "") + value.GetType()->Name();
}

}  // namespace ostrel::app
