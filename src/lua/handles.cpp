#include "lua/handles.h"

#include <algorithm>
#include <mutex>

#include "lua/marshal.h"
#include "lua/state.h"
#include "reflect/type_builder.h"

// A script may drop the handle that it is called through, so nothing here touches `this` after a
// call into Lua.
namespace ostrel::lua {
namespace {

/// An Entry with the anchor's value on top of the stack.
class Anchored : public Entry {
 public:
  explicit Anchored(const Anchor& anchor) : Entry(*anchor.state) { anchor.Push(L); }
};

/// Calls a plain Lua function with the values on top of the stack.
void Apply(const Entry& entry, lua_CFunction function, int arguments, int results) {
  lua_pushcfunction(entry.L, function);
  lua_insert(entry.L, -arguments - 1);
  entry.Call(arguments, results);
}

/// Pushes the value of a key in what is on top of the stack, and gives its Lua type.
template <class PushKey>
int Index(const Entry& entry, bool isTable, PushKey pushKey) {
  lua_State* L = entry.L;
  // Only a metamethod needs protection.
  if (isTable) {
    pushKey();
    if (const int found = lua_rawget(L, -2); found != LUA_TNIL) return found;
    lua_pop(L, 1);
  }
  lua_pushvalue(L, -1);
  pushKey();
  const lua_CFunction get = [](lua_State* L) {
    lua_gettable(L, 1);
    return 1;
  };
  Apply(entry, get, 2, 1);
  return lua_type(L, -1);
}

/// Calls what is on the stack, with the `pushed` arguments behind it and then these.
Value FinishCall(const Entry& entry, int pushed, Args arguments, const Type& result) {
  PushAll(entry.L, arguments);
  const bool isVoid = result.Kind() == TypeKind::Void;
  entry.Call(pushed + static_cast<int>(arguments.size()), isVoid ? 0 : 1);
  return isVoid ? Value() : Read(entry.L, -1, result);
}

bool HasFrames(lua_State* coroutine) {
  lua_Debug frame;
  return lua_getstack(coroutine, 0, &frame);
}

[[noreturn]] void ThrowErrorOf(lua_State* coroutine, const Entry& entry) {
  luaL_traceback(entry.L, coroutine, nullptr, 0);
  std::string traceback(TextAt(entry.L, -1));
  lua_xmove(coroutine, entry.L, 1);
  entry.RaiseTop(std::move(traceback));
}

}  // namespace

LuaError::LuaError(std::string message, std::string traceback, std::exception_ptr inner)
    : Error(ErrorKind::Lua, std::move(message), std::move(inner)) {
  SetStackText(std::move(traceback));
}

namespace {

/// The errors that may yet be First: those counted in turn up to the first that can no longer be
/// withdrawn, which is the last of them.
struct Tally {
  struct Counted {
    std::string text;
    std::exception_ptr thrown;  ///< null once it cannot be withdrawn
  };

  void DropAfterFirstSettled() {
    const auto settled = std::ranges::find(firsts, nullptr, &Counted::thrown);
    if (settled != firsts.end()) firsts.erase(settled + 1, firsts.end());
  }

  std::mutex lock;
  int64_t count = 0;
  std::vector<Counted> firsts;
};

Tally& TheTally() {
  static Tally& tally = *new Tally;
  return tally;
}

}  // namespace

int64_t ScriptErrors::Count() {
  const std::lock_guard lock(TheTally().lock);
  return TheTally().count;
}

std::string ScriptErrors::First() {
  const std::lock_guard lock(TheTally().lock);
  const Tally& tally = TheTally();
  return tally.firsts.empty() ? "" : tally.firsts.front().text;
}

void ScriptErrors::Add(const LuaError& error, const std::exception_ptr& thrown, bool nested) {
  std::string text = FullText(error);
  Tally& tally = TheTally();
  const std::lock_guard lock(tally.lock);
  ++tally.count;
  if (!tally.firsts.empty() && !tally.firsts.back().thrown) return;
  tally.firsts.push_back({std::move(text), nested ? thrown : nullptr});
}

void ScriptErrors::Withdraw(const std::exception_ptr& thrown) {
  Tally& tally = TheTally();
  const std::lock_guard lock(tally.lock);
  --tally.count;
  std::erase_if(tally.firsts, [&](const Tally::Counted& counted) {
    return counted.thrown && counted.thrown == thrown;
  });
}

void ScriptErrors::Settle(const std::vector<std::exception_ptr>& nested) {
  if (nested.empty()) return;
  Tally& tally = TheTally();
  const std::lock_guard lock(tally.lock);
  for (Tally::Counted& counted : tally.firsts) {
    if (counted.thrown && std::ranges::find(nested, counted.thrown) != nested.end()) {
      counted.thrown = nullptr;
    }
  }
  tally.DropAfterFirstSettled();
}

LuaFunction::LuaFunction(std::unique_ptr<Anchor> anchor) : anchor_(std::move(anchor)) {}
LuaFunction::~LuaFunction() = default;
void LuaFunction::Describe(TypeBuilder<LuaFunction>& type) { type.Hidden(); }

// The state gives out one handle for each value.
bool LuaFunction::Equals(const Closure& other) const { return this == &other; }

Value LuaFunction::Call(Args arguments, const Type& result) {
  return FinishCall(Anchored(*anchor_), 0, arguments, result);
}

std::vector<Value> LuaFunction::CallForAll(Args arguments) {
  const Anchored entry(*anchor_);
  const int first = lua_gettop(entry.L);
  PushAll(entry.L, arguments);
  entry.Call(static_cast<int>(arguments.size()), LUA_MULTRET);
  return ValuesFrom(entry.L, first);
}

LuaTable::LuaTable(std::unique_ptr<Anchor> anchor) : anchor_(std::move(anchor)) {}
LuaTable::~LuaTable() = default;
void LuaTable::Describe(TypeBuilder<LuaTable>& type) { type.Hidden(); }

Value LuaTable::GetAs(const Value& key, const Type& type) const {
  const Anchored entry(*anchor_);
  Index(entry, true, [&] { Push(entry.L, key); });
  return Read(entry.L, -1, type);
}

Value LuaTable::GetInPathAs(std::string_view path, const Type& type) const {
  const Anchored entry(*anchor_);
  lua_State* L = entry.L;
  for (const std::string_view step : SplitViews(path, ".")) {
    if (!lua_istable(L, -1) && !lua_isuserdata(L, -1)) return Convert(Value(), type);
    Index(entry, lua_istable(L, -1), [&] { PushText(L, step); });
    lua_replace(L, -2);
  }
  return Read(L, -1, type);
}

void LuaTable::Set(const Value& key, const Value& value) {
  const Anchored entry(*anchor_);
  Push(entry.L, key);
  Push(entry.L, value);
  const lua_CFunction set = [](lua_State* L) {
    lua_settable(L, 1);
    return 0;
  };
  Apply(entry, set, 3, 0);
}

int64_t LuaTable::Length() const {
  const Anchored entry(*anchor_);
  const lua_CFunction length = [](lua_State* L) {
    lua_pushinteger(L, luaL_len(L, 1));
    return 1;
  };
  Apply(entry, length, 1, 1);
  return lua_tointeger(entry.L, -1);
}

std::vector<std::pair<Value, Value>> LuaTable::Pairs() const {
  const Anchored entry(*anchor_);
  lua_State* L = entry.L;
  std::vector<std::pair<Value, Value>> pairs;
  for (lua_pushnil(L); lua_next(L, -2); lua_pop(L, 1)) {
    pairs.emplace_back(ValueAt(L, -2), ValueAt(L, -1));
  }
  return pairs;
}

namespace {

/// Pushes the table's function of that name, and the table after it as the first argument.
void PushMethod(const Entry& entry, std::string_view name,
                LuaTable::MissingFunctionText missingText) {
  lua_State* L = entry.L;
  const int found = Index(entry, true, [&] { entry.state.PushName(L, name); });
  if (found != LUA_TFUNCTION && found != LUA_TTABLE) {
    entry.Raise(
        LuaError(missingText ? missingText(name) : fmt::format("no such function {}", name), ""));
  }
  lua_pushvalue(L, -2);
}

}  // namespace

Value LuaTable::CallMethod(std::string_view name, Args arguments, const Type& result) {
  const Anchored entry(*anchor_);
  PushMethod(entry, name, missingFunctionText_);
  return FinishCall(entry, 1, arguments, result);
}

void LuaTable::CallMethodWithNumbers(std::string_view name, std::span<const Number> numbers) {
  const Anchored entry(*anchor_);
  PushMethod(entry, name, missingFunctionText_);
  if (numbers.size() > Entry::kSpareArguments) {
    Reserve(entry.L, static_cast<int>(std::min<size_t>(numbers.size(), INT_MAX)));
  }
  for (const Number& number : numbers) {
    if (number.isInteger) {
      lua_pushinteger(entry.L, number.integer);
    } else {
      lua_pushnumber(entry.L, number.real);
    }
  }
  entry.Call(static_cast<int>(numbers.size()) + 1, 0);
}

Fit LuaTable::FitTo(const Type& type) const {
  if (IsDestroyed()) return Fit::No;
  return FitAt(Anchored(*anchor_).L, -1, type);
}

Value LuaTable::ConvertTo(const Type& type) const { return Read(Anchored(*anchor_).L, -1, type); }

LuaCoroutine::LuaCoroutine(std::unique_ptr<Anchor> anchor) : anchor_(std::move(anchor)) {}
LuaCoroutine::~LuaCoroutine() = default;
void LuaCoroutine::Describe(TypeBuilder<LuaCoroutine>& type) { type.Hidden(); }

Ref<LuaCoroutine> LuaCoroutine::Of(LuaFunction& body) {
  const Anchor& anchor = *State::AnchorOf(body);
  const Entry entry(*anchor.state);
  anchor.Push(lua_newthread(entry.L));
  return Cast<LuaCoroutine>(entry.state.HandleAt(entry.L, -1));
}

std::optional<Value> LuaCoroutine::Resume() {
  const Anchored entry(*anchor_);
  lua_State* coroutine = lua_tothread(entry.L, -1);
  if (const int status = lua_status(coroutine); status != LUA_YIELD) {
    if (status != LUA_OK) return std::nullopt;
    if (coroutine == entry.L || HasFrames(coroutine)) {
      Throw(ErrorKind::InvalidOperation, "cannot resume a coroutine that is running");
    }
    if (lua_gettop(coroutine) == 0) return std::nullopt;
  }

  int results = 0;
  const int status = lua_resume(coroutine, entry.L, 0, &results);
  if (status != LUA_OK && status != LUA_YIELD) ThrowErrorOf(coroutine, entry);
  if (status == LUA_OK || results == 0) {
    lua_pop(coroutine, results);
    return status == LUA_OK ? std::nullopt : std::optional(Value());
  }
  lua_pop(coroutine, results - 1);
  lua_xmove(coroutine, entry.L, 1);
  return ValueAt(entry.L, -1);
}

TableAdapter::TableAdapter(const Value& table) : table(table.As<Ref<LuaTable>>()) {
  State::Enlist(*this);
}
TableAdapter::~TableAdapter() = default;
void TableAdapter::Describe(TypeBuilder<TableAdapter>& type) { type.Hidden(); }

}  // namespace ostrel::lua
