#pragma once

#include <array>
#include <bit>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "reflect/value.h"

namespace ostrel::reflect {

/// What a Callback calls.
class Closure : public Object {
 public:
  virtual bool IsAlive() const { return !IsDestroyed(); }
  virtual bool Equals(const Closure& other) const { return this == &other; }
};

/// Something to call with Values: a script's function, or a callback that has been boxed.
class Function : public Closure {
  OSTREL_CLASS(Function, Closure, "")

 public:
  /// The first result, converted to `result`.
  virtual Value Call(Args arguments, const Type& result) = 0;
};

/// A method by its name, as a blueprint stores a handler. It gets as many of the arguments as it
/// takes. These are the only handlers that are copied with their list.
class NamedMethod : public Function {
  OSTREL_CLASS(NamedMethod, Function, "")

 public:
  NamedMethod(Weak<Object> target, std::string method);

  bool IsAlive() const override { return static_cast<bool>(target); }
  bool Equals(const Closure& other) const override;
  Value Call(Args arguments, const Type& result) override;

  const Weak<Object> target;
  const std::string method;
};

/// A Callback of any signature.
class CallbackBase {
 public:
  /// False when empty, when its engine object is destroyed and when its interpreter is gone.
  explicit operator bool() const { return !closure_.IsEmpty() && closure_.Get()->IsAlive(); }
  bool operator==(const CallbackBase& other) const;

  void Reset() { closure_.Reset(); }
  const Ref<Closure>& GetClosure() const { return closure_; }

 protected:
  Ref<Closure> closure_;
  void (*entry_)() = nullptr;
};

namespace detail {

/// A function, or a member function with its object.
class BoundClosure final : public Closure {
 public:
  using Target = std::array<char, 2 * sizeof(void*)>;

  BoundClosure(Object* owner, bool keepOwner, void* self, Target target);

  bool IsAlive() const override { return owner.IsEmpty() || owner; }
  bool Equals(const Closure& other) const override;

  const Weak<Object> owner;
  const Ref<Object> kept;
  void* const self;
  const Target target;
};

template <class F>
BoundClosure::Target Pack(F function) {
  static_assert(sizeof function <= sizeof(BoundClosure::Target));
  BoundClosure::Target target{};
  std::memcpy(target.data(), &function, sizeof function);
  return target;
}

template <class F>
F Unpack(const BoundClosure::Target& target) {
  F function;
  std::memcpy(&function, target.data(), sizeof function);
  return function;
}

template <class F>
class LambdaClosure final : public Closure {
 public:
  explicit LambdaClosure(F lambda) : function(std::move(lambda)) {}
  F function;
};

template <class T, class M>
struct Binding {
  T* object;
  M method;
};

}  // namespace detail

/// A member function on an object, for a Callback. It equals the same function on the same object.
/// An engine object is held weakly, any other strongly.
template <ObjectClass T, class F, class C>
detail::Binding<T, F T::*> Bind(T* object, F C::* method) {
  // As a member of T, since virtual functions of two different bases can have the same bits.
  return {object, method};
}

template <class Sig>
class Callback;

/// A function value with equality. It takes a Bind, a function, a lambda (equal only to its own
/// copies) or a script's function. Calling one that tests false does nothing and gives `R()`. It
/// may replace itself while it runs.
template <class R, class... A>
class Callback<R(A...)> : public CallbackBase {
 public:
  Callback() = default;
  Callback(std::nullptr_t) {}

  template <class T, class M>
  Callback(detail::Binding<T, M> binding) {
    Set(New<detail::BoundClosure>(binding.object, !T::kHasLifeCycle, binding.object,
                                  detail::Pack(binding.method)),
        [](Closure& closure, A... arguments) -> R {
          auto& bound = static_cast<detail::BoundClosure&>(closure);
          Ref<Object> running = bound.owner;
          return static_cast<R>((static_cast<T*>(bound.self)->*detail::Unpack<M>(bound.target))(
              std::forward<A>(arguments)...));
        });
  }

  template <class F>
    requires(!std::is_base_of_v<CallbackBase, F> && std::is_invocable_r_v<R, F&, A...>)
  Callback(F function) {
    if constexpr (std::is_pointer_v<F>) {
      if (!function) return;
      Set(New<detail::BoundClosure>(nullptr, false, nullptr, detail::Pack(function)),
          [](Closure& closure, A... arguments) -> R {
            return static_cast<R>(detail::Unpack<F>(
                static_cast<detail::BoundClosure&>(closure).target)(std::forward<A>(arguments)...));
          });
    } else {
      Set(New<detail::LambdaClosure<F>>(std::move(function)),
          [](Closure& closure, A... arguments) -> R {
            return static_cast<R>(static_cast<detail::LambdaClosure<F>&>(closure).function(
                std::forward<A>(arguments)...));
          });
    }
  }

  static Callback FromFunction(const Ref<Function>& function) {
    Callback made;
    made.Set(function, [](Closure& closure, A... arguments) -> R {
      const std::array<Value, sizeof...(A)> values{Value(arguments)...};
      using Result = std::decay_t<R>;
      Value result = static_cast<Function&>(closure).Call(values, TypeOf<Result>());
      if constexpr (!std::is_void_v<R>) return result.As<Result>();
    });
    return made;
  }

  R operator()(A... arguments) const { return Call(*this, std::forward<A>(arguments)...); }

  /// For callbacks of this signature that are stored as their base.
  static R Call(const CallbackBase& callback, A... arguments) {
    if (!callback) return R();
    const Callback running(callback, 0);
    return reinterpret_cast<Entry>(running.entry_)(*running.closure_.Get(),
                                                   std::forward<A>(arguments)...);
  }

 private:
  friend struct ValueTraits<Callback>;
  using Entry = R (*)(Closure&, A...);

  Callback(const CallbackBase& base, int) : CallbackBase(base) {}

  void Set(Ref<Closure> closure, Entry entry) {
    closure_ = std::move(closure);
    entry_ = reinterpret_cast<void (*)()>(entry);
  }
};

/// A HandlerList of any signature.
class HandlerListBase {
 public:
  /// Removes the last equal handler.
  bool Remove(const CallbackBase& handler);
  bool Contains(const CallbackBase& handler) const;
  void Clear() { entries_.Reset(); }

  /// Handlers that test false do not count.
  size_t Count() const;
  bool IsEmpty() const { return Count() == 0; }

  /// For the binding and for blueprints; the handler must have the list's signature.
  void AddUnchecked(const CallbackBase& handler);
  std::vector<CallbackBase> Handlers() const;

 protected:
  // Shared with the runs in progress, and copied when it has to change under them.
  class Entries : public Object {
   public:
    std::vector<CallbackBase> handlers;
  };

  Ref<Entries> entries_;

 private:
  std::vector<CallbackBase>& Writable();
};

template <class Sig>
class HandlerList;

/// Handlers that run in the order of their adding; one may be in it twice. A run goes over the
/// handlers that were there at its start, and an error from one of them ends it.
template <class... A>
class HandlerList<void(A...)> : public HandlerListBase {
 public:
  using Handler = Callback<void(A...)>;

  void Add(const Handler& handler) { AddUnchecked(handler); }
  bool Remove(const Handler& handler) { return HandlerListBase::Remove(handler); }
  bool Contains(const Handler& handler) const { return HandlerListBase::Contains(handler); }

  void operator()(A... arguments) const {
    if (entries_.IsEmpty()) return;
    const Ref<Entries> snapshot = entries_;
    for (const CallbackBase& handler : snapshot->handlers) Handler::Call(handler, arguments...);
  }
};

namespace detail {

template <class A>
concept OutputParameter =
    std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>> &&
    !ClassOrInterface<std::remove_cvref_t<A>>;

template <class... A>
inline constexpr std::array<Parameter, sizeof...(A)> kParameters{Parameter{
    ValueTraits<std::remove_cvref_t<A>>::kType, OutputParameter<A>,
    ClassOrInterface<std::remove_cvref_t<A>> || std::is_same_v<std::remove_cvref_t<A>, Type>}...};

template <class R, class... A>
inline constexpr Signature kSignature{ValueTraits<std::remove_cvref_t<R>>::kType,
                                      kParameters<A...>};

Value BoxCallback(const CallbackBase& callback, const Type& type);
CallbackBase UnboxCallback(const Value& value, const Type& type);

template <class A>
decltype(auto) UnboxForCallback(const Value& value) {
  if constexpr (std::is_same_v<std::remove_cvref_t<A>, Args>) {
    // Convert has made sure of a list.
    return Args(static_cast<ValueList*>(value.GetObject())->items);
  } else {
    return ValueTraits<std::remove_cvref_t<A>>::Unbox(value);
  }
}

}  // namespace detail

template <class R, class... A>
struct ValueTraits<Callback<R(A...)>> {
  static_assert(!(detail::OutputParameter<A> || ...), "a described callback has no outputs");
  using Boxed = Callback<R(A...)>;

  static CallbackBase Wrap(const Ref<Function>& function) { return Boxed::FromFunction(function); }
  static Value Call(const CallbackBase& callback, [[maybe_unused]] Value* arguments) {
    return [&]<size_t... I>(std::index_sequence<I...>) -> Value {
      if constexpr (std::is_void_v<R>) {
        Boxed::Call(callback, detail::UnboxForCallback<A>(arguments[I])...);
        return {};
      } else {
        return Boxed::Call(callback, detail::UnboxForCallback<A>(arguments[I])...);
      }
    }(std::index_sequence_for<A...>());
  }

  static constexpr CallbackOps kOps{detail::kSignature<R, A...>, &Wrap, &Call};
  static inline constinit const Type kCallbackType{
      {.kind = TypeKind::Callback, .name = {"", "Callback"}, .callbackOps = &kOps}};
  static constexpr const Type* kType = &kCallbackType;

  static Value Box(const Boxed& callback) { return detail::BoxCallback(callback, *kType); }
  static Boxed Unbox(const Value& value) { return Boxed(detail::UnboxCallback(value, *kType), 0); }
};

}  // namespace ostrel::reflect
