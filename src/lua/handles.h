#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "reflect/callback.h"

// The host's handles to Lua values. Each knows its interpreter and counts as destroyed once that is
// disposed. They are used on the main thread only, and may be dropped on any.
//
// Where no type is asked for, a Lua value becomes none, a bool, an int64, a double, a text, a host
// object, struct or type, or one of these handles.
namespace ostrel::lua {

class State;

/// An error that came out of Lua. Its stack text is the Lua traceback.
class LuaError : public Error {
 public:
  LuaError(std::string message, std::string traceback, std::exception_ptr inner = nullptr);
};

/// The script errors that have reached the host: each error that came out of a call into Lua and
/// stayed with the host, whatever the host did with it then, counted once. An error of a nested
/// call that the host passes back into Lua is the outer call's to count, if it comes out there;
/// one that the host catches there, as an event's dispatch does, counts. Any thread.
class ScriptErrors {
 public:
  static int64_t Count();
  /// The full text of the first, its traceback included; empty while there is none.
  static std::string First();

 private:
  friend class Entry;
  friend class State;
  /// A nested error may yet be withdrawn, until it is settled.
  static void Add(const LuaError& error, const std::exception_ptr& thrown, bool nested);
  /// Takes back an error that went on into Lua.
  static void Withdraw(const std::exception_ptr& thrown);
  /// The outermost call has returned: these nested errors stay counted.
  static void Settle(const std::vector<std::exception_ptr>& nested);
};

/// Keeps one Lua value from being collected, for the handle that owns it.
class Anchor;

/// A number that a call takes as it is, with no Value made of it.
template <class A>
concept PlainNumber =
    std::is_floating_point_v<A> ||
    (std::is_integral_v<A> && !std::is_same_v<A, bool> && !std::is_same_v<A, char> &&
     !std::is_same_v<A, char8_t> && !std::is_same_v<A, char16_t> && !std::is_same_v<A, char32_t> &&
     !std::is_same_v<A, wchar_t> && (std::is_signed_v<A> || sizeof(A) < sizeof(int64_t)));

struct Number {
  bool isInteger;
  int64_t integer;
  double real;
};

template <class A>
Number NumberOf(A number) {
  if constexpr (std::is_floating_point_v<A>) {
    return {false, 0, static_cast<double>(number)};
  } else {
    return {true, static_cast<int64_t>(number), 0};
  }
}

/// An argument of Invoke as a Value, made in its place rather than moved there.
template <class A>
Value ArgumentValue(const A& argument) {
  if constexpr (!std::is_same_v<A, Value> && Boxable<const A>) {
    return ValueTraits<std::decay_t<const A>>::Box(argument);
  } else {
    return Value(argument);
  }
}

class LuaFunction final : public Function {
  OSTREL_CLASS(LuaFunction, Function, "Stagehost.Lua")

 public:
  explicit LuaFunction(std::unique_ptr<Anchor> anchor);
  ~LuaFunction() override;

  /// Two handles to one Lua function are equal.
  bool Equals(const Closure& other) const override;

  Value Call(Args arguments, const Type& result) override;
  std::vector<Value> CallForAll(Args arguments);

  template <class R = void, class... A>
  R Invoke(const A&... arguments) {
    const std::array<Value, sizeof...(A)> values{ArgumentValue(arguments)...};
    Value result = Call(values, TypeOf<R>());
    if constexpr (!std::is_void_v<R>) return result.As<R>();
  }

 private:
  friend class State;
  std::unique_ptr<Anchor> anchor_;
};

/// Reads and writes honour metatables.
class LuaTable final : public Table {
  OSTREL_CLASS(LuaTable, Table, "Stagehost.Lua")

 public:
  explicit LuaTable(std::unique_ptr<Anchor> anchor);
  ~LuaTable() override;

  Value GetAs(const Value& key, const Type& type) const;
  template <class T = Value>
  T Get(const Value& key) const {
    return GetAs(key, TypeOf<T>()).template As<T>();
  }

  /// Follows a dotted path; what is missing on the way reads as nil.
  Value GetInPathAs(std::string_view path, const Type& type) const;
  template <class T = Value>
  T GetInPath(std::string_view path) const {
    return GetInPathAs(path, TypeOf<T>()).template As<T>();
  }

  void Set(const Value& key, const Value& value);

  /// As `#` gives it.
  int64_t Length() const;
  /// As `next` gives them.
  std::vector<std::pair<Value, Value>> Pairs() const;

  /// What the error of a call of a function that the table lacks says, when "no such function "
  /// and the name do not say enough.
  using MissingFunctionText = std::string (*)(std::string_view name);
  void SetMissingFunctionText(MissingFunctionText text) { missingFunctionText_ = text; }

  /// `table:name(arguments)`, looked up now. Without such a function the error is "no such
  /// function " and the name, or the table's own text.
  Value CallMethod(std::string_view name, Args arguments, const Type& result);
  template <class R = void, class... A>
  R Invoke(std::string_view name, const A&... arguments) {
    // Numbers alone, as the frame's calls pass, go onto the stack as they are.
    if constexpr (std::is_void_v<R> && sizeof...(A) > 0 && (PlainNumber<A> && ...)) {
      const std::array<Number, sizeof...(A)> numbers{NumberOf(arguments)...};
      CallMethodWithNumbers(name, numbers);
    } else {
      const std::array<Value, sizeof...(A)> values{ArgumentValue(arguments)...};
      Value result = CallMethod(name, values, TypeOf<R>());
      if constexpr (!std::is_void_v<R>) return result.As<R>();
    }
  }

  Fit FitTo(const Type& type) const override;
  Value ConvertTo(const Type& type) const override;

 private:
  friend class State;
  void CallMethodWithNumbers(std::string_view name, std::span<const Number> numbers);
  std::unique_ptr<Anchor> anchor_;
  MissingFunctionText missingFunctionText_ = nullptr;
};

class LuaCoroutine final : public Object {
  OSTREL_CLASS(LuaCoroutine, Object, "Stagehost.Lua")

 public:
  explicit LuaCoroutine(std::unique_ptr<Anchor> anchor);
  ~LuaCoroutine() override;

  /// A new coroutine that will run the function.
  static Ref<LuaCoroutine> Of(LuaFunction& body);

  /// Runs it on. Gives the first value that it yields, or nothing when it has ended.
  std::optional<Value> Resume();

 private:
  friend class State;
  std::unique_ptr<Anchor> anchor_;
};

/// The base of an object that implements an interface by calling a table. It counts as destroyed
/// when the table does, and crosses back into Lua as that table.
///
///     struct LuaGreeter : TableAdapter, IGreeter {
///       using TableAdapter::TableAdapter;
///       void Greet(const std::string& name) override { table->Invoke("Greet", name); }
///     };
///     void IGreeter::Describe(TypeBuilder<IGreeter>& type) { type.AdaptedBy<LuaGreeter>(); }
class TableAdapter : public Object {
  OSTREL_CLASS(TableAdapter, Object, "Stagehost.Lua")

 public:
  explicit TableAdapter(const Value& table);
  ~TableAdapter() override;

  const Ref<LuaTable> table;

 private:
  friend class State;
  std::unique_ptr<Anchor> anchor_;
};

}  // namespace ostrel::lua

namespace ostrel {
using lua::LuaError;
using lua::LuaFunction;
using lua::LuaTable;
}  // namespace ostrel
