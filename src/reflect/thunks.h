#pragma once

#include <type_traits>
#include <utility>
#include <vector>

#include "base/number.h"
#include "reflect/member.h"

// The machinery behind TypeBuilder. There is one thunk for each signature, not for each member:
// member functions of objects are all called as members of Object.
namespace ostrel::reflect::detail {

struct Erased {
  const Signature* signature = nullptr;
  Invoker invoker = {};
};

/// Lends a variable to an output parameter, and boxes it when the call is over.
template <class V>
struct Output {
  Value& boxed;
  V variable{};

  ~Output() { boxed = Value(variable); }
  operator V&() { return variable; }
};

template <class A>
decltype(auto) Pass(Value* arguments, size_t index, [[maybe_unused]] size_t count) {
  using V = std::remove_cvref_t<A>;
  if constexpr (std::is_same_v<V, Args>) {
    return Args(arguments + index, arguments + count);
  } else if constexpr (OutputParameter<A>) {
    return Output<V>{arguments[index]};
  } else {
    return ValueTraits<V>::Unbox(arguments[index]);
  }
}

template <class C>
C* SelfAs(void* self) {
  if constexpr (ObjectClass<C>) {
    return static_cast<C*>(static_cast<Object*>(self));
  } else if constexpr (std::is_polymorphic_v<C>) {
    return dynamic_cast<C*>(static_cast<Object*>(self));
  } else {
    return static_cast<C*>(self);
  }
}

template <class P>
struct Receiver {
  static P& From(void* self) { return *SelfAs<P>(self); }
};
template <class C>
struct Receiver<C*> {
  static C* From(void* self) { return SelfAs<std::remove_const_t<C>>(self); }
};
template <class C>
struct Receiver<Ref<C>> : Receiver<C*> {};
template <class C>
struct Receiver<Weak<C>> : Receiver<C*> {};

template <class Indexes, class R, class... A>
struct Thunks;

#define OSTREL_RETURN_BOXED_(call)   \
  if constexpr (std::is_void_v<R>) { \
    call;                            \
    return {};                       \
  } else {                           \
    return Value(call);              \
  }

template <size_t... I, class R, class... A>
struct Thunks<std::index_sequence<I...>, R, A...> {
  static Value Static(const Invoker& invoker, void*, [[maybe_unused]] Value* arguments,
                      [[maybe_unused]] size_t count) {
    auto function = Unpack<R (*)(A...)>(invoker.target);
    OSTREL_RETURN_BOXED_(function(Pass<A>(arguments, I, count)...))
  }

  template <class C>
  static Value Instance(const Invoker& invoker, void* self, [[maybe_unused]] Value* arguments,
                        [[maybe_unused]] size_t count) {
    auto method = Unpack<R (C::*)(A...)>(invoker.target);
    OSTREL_RETURN_BOXED_((SelfAs<C>(self)->*method)(Pass<A>(arguments, I, count)...))
  }

  template <class P>
  static Value Extension(const Invoker& invoker, void* self, [[maybe_unused]] Value* arguments,
                         [[maybe_unused]] size_t count) {
    auto function = Unpack<R (*)(P, A...)>(invoker.target);
    OSTREL_RETURN_BOXED_(
        function(Receiver<std::remove_cvref_t<P>>::From(self), Pass<A>(arguments, I, count)...))
  }
};

#undef OSTREL_RETURN_BOXED_

template <class R, class... A>
using ThunksFor = Thunks<std::index_sequence_for<A...>, R, A...>;

inline Erased EraseStatic(std::nullptr_t) { return {}; }

template <class R, class... A>
Erased EraseStatic(R (*function)(A...)) {
  return {&kSignature<R, A...>, {&ThunksFor<R, A...>::Static, Pack(function)}};
}

template <class F>
  requires std::is_class_v<F>
Erased EraseStatic(F lambda) {
  return EraseStatic(+lambda);
}

template <class T>
Erased EraseMethod(std::nullptr_t) {
  return {};
}

template <class T, class R, class C, class... A>
Erased EraseMethod(R (C::*method)(A...)) {
  static_assert(std::is_base_of_v<C, T>);
  using Owner = std::conditional_t<ObjectClass<T>, Object, T>;
  auto onOwner = static_cast<R (Owner::*)(A...)>(static_cast<R (T::*)(A...)>(method));
  return {&kSignature<R, A...>, {&ThunksFor<R, A...>::template Instance<Owner>, Pack(onOwner)}};
}

template <class T, class R, class C, class... A>
Erased EraseMethod(R (C::*method)(A...) const) {
  return EraseMethod<T>(Unpack<R (C::*)(A...)>(Pack(method)));
}

template <class T, class R, class P, class... A>
Erased EraseMethod(R (*function)(P, A...)) {
  using Given = std::remove_cvref_t<decltype(Receiver<std::remove_cvref_t<P>>::From(nullptr))>;
  static_assert(std::is_base_of_v<std::remove_pointer_t<Given>, T>,
                "the first parameter is the receiver; for a static one use StaticMethod");
  return {&kSignature<R, A...>, {&ThunksFor<R, A...>::template Extension<P>, Pack(function)}};
}

template <class T, class F>
  requires std::is_class_v<F>
Erased EraseMethod(F lambda) {
  return EraseMethod<T>(+lambda);
}

template <class F>
inline constexpr const ContainerOps* kContainerOps = nullptr;

template <class E>
struct ListOps {
  using List = std::vector<E>;

  static size_t Size(const void* list) { return static_cast<const List*>(list)->size(); }
  static Value Get(const void* list, const Value& key) {
    const auto index = key.As<uint64_t>();
    if (index >= Size(list)) return {};
    return ValueTraits<E>::Box((*static_cast<const List*>(list))[index]);
  }
  static void Set(void* list, const Value& key, const Value& value) {
    E item = value.As<E>();
    List& items = *static_cast<List*>(list);
    const size_t index = CheckedIndex(key.As<int64_t>(), items.size() + 1);
    if (index == items.size()) {
      items.push_back(std::move(item));
    } else {
      items[index] = std::move(item);
    }
  }
  static void Remove(void* list, const Value& key) {
    List& items = *static_cast<List*>(list);
    items.erase(items.begin() + CheckedIndex(key.As<int64_t>(), items.size()));
  }

  static constexpr ContainerOps kOps{&Size, &Get, &Set, &Remove, nullptr};
};

template <class K, class V>
struct MapOps {
  using Map = OrderedMap<K, V>;

  static size_t Size(const void* map) { return static_cast<const Map*>(map)->size(); }
  static Value Get(const void* map, const Value& key) {
    const V* item = static_cast<const Map*>(map)->Find(ValueTraits<K>::Unbox(key));
    return item ? Value(*item) : Value();
  }
  static void Set(void* map, const Value& key, const Value& item) {
    static_cast<Map*>(map)->Set(ValueTraits<K>::Unbox(key), item.As<V>());
  }
  static void Remove(void* map, const Value& key) {
    static_cast<Map*>(map)->Remove(ValueTraits<K>::Unbox(key));
  }
  static std::vector<Value> Keys(const void* map) {
    std::vector<Value> keys;
    for (const auto& entry : *static_cast<const Map*>(map)) keys.emplace_back(entry.first);
    return keys;
  }

  static constexpr ContainerOps kOps{&Size, &Get, &Set, &Remove, &Keys};
};

template <class E>
inline constexpr const ContainerOps* kContainerOps<std::vector<E>> = &ListOps<E>::kOps;
template <class K, class V>
inline constexpr const ContainerOps* kContainerOps<OrderedMap<K, V>> = &MapOps<K, V>::kOps;

template <class F>
Value Load(const void* variable) {
  return ValueTraits<F>::Box(*static_cast<const F*>(variable));
}

template <class F>
void Store(void* variable, const Value& value) {
  *static_cast<F*>(variable) = value.As<F>();
}

template <class F>
void Assign(void* variable, const void* from) {
  *static_cast<F*>(variable) = *static_cast<const F*>(from);
}

template <class F>
inline constexpr Slot kSlot{ValueTraits<F>::kType, &Load<F>, &Store<F>, &Assign<F>,
                            kContainerOps<F>};

template <class F>
inline constexpr Slot kSlot<const F>{ValueTraits<F>::kType, &Load<F>};

template <class F>
inline constexpr Slot kSlot<std::atomic<F>>{
    ValueTraits<F>::kType,
    [](const void* variable) {
      return Value(static_cast<const std::atomic<F>*>(variable)->load());
    },
    [](void* variable, const Value& value) {
      static_cast<std::atomic<F>*>(variable)->store(value.As<F>());
    },
    [](void* variable, const void* from) {
      static_cast<std::atomic<F>*>(variable)->store(*static_cast<const std::atomic<F>*>(from));
    }};

/// Assigning to a handler list replaces its handlers: by one function, by those of a list of
/// them, or by none. A run in progress goes on over the handlers it started with.
template <class Sig>
void StoreHandlers(void* variable, const Value& value) {
  HandlerList<Sig> handlers;
  if (const auto* list = Cast<ValueList>(value.GetObject())) {
    for (const Value& item : list->items) handlers.Add(item.As<Callback<Sig>>());
  } else {
    handlers.Add(value.As<Callback<Sig>>());
  }
  *static_cast<HandlerList<Sig>*>(variable) = std::move(handlers);
}

template <class Sig>
inline constexpr Slot kSlot<HandlerList<Sig>>{
    &kContainerType<TypeKind::Handlers, ValueTraits<Callback<Sig>>::kType>, nullptr,
    &StoreHandlers<Sig>};

}  // namespace ostrel::reflect::detail
