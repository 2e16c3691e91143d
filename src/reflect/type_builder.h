#pragma once

#include <bit>
#include <type_traits>
#include <utility>

#include "base/number.h"
#include "reflect/member.h"
#include "reflect/thunks.h"

// Included by the source files that define a Describe.
namespace ostrel::reflect {

/// Picks one overload of a function: `Overload<int, bool>(&Player::Play)`.
template <class... A>
struct OverloadOf {
  template <class R>
  constexpr auto operator()(R (*function)(A...)) const {
    return function;
  }
  template <class R, class C>
  constexpr auto operator()(R (C::*function)(A...)) const {
    return function;
  }
  template <class R, class C>
  constexpr auto operator()(R (C::*function)(A...) const) const {
    return function;
  }
};

template <class... A>
inline constexpr OverloadOf<A...> Overload;

/// The part of the builder that does not depend on the class.
class TypeBuilderBase {
 protected:
  void AddField(std::string_view name, const Slot& slot, ptrdiff_t offset);
  void AddStaticField(std::string_view name, const Slot& slot, void* address,
                      void* (*locate)(const reflect::Property&));
  void AddConstant(std::string_view name, Value value);
  void AddProperty(std::string_view name, bool isStatic, const detail::Erased& getter,
                   const detail::Erased& setter);
  void AddMethod(std::string_view name, bool isStatic, const detail::Erased& function);
  void AddConstructor(const detail::Erased& function);
  void AddInterface(const Type& interface);
  void AddAttribute(Ref<Object> attribute);
  void SetAdapter(Ref<Object> (*adapt)(const Value&));
  void Hide();

  Member& LastMember();
  reflect::Property& LastProperty();
  reflect::Method& LastMethod();

 private:
  friend class Type;
  friend void ExtendType(const Type& type, void (*describe)(TypeBuilderBase&));

  TypeBuilderBase(const Type& type, Type::Description& description)
      : type_(type), description_(description) {}

  reflect::Property& NewProperty(std::string_view name, bool isStatic);

  const Type& type_;
  Type::Description& description_;
  Member* lastMember_ = nullptr;
  reflect::Property* lastProperty_ = nullptr;
  reflect::Method* lastMethod_ = nullptr;
};

/// Describes a class, an interface or a struct, once, for Lua, blueprints, copies and inspectors.
///
/// A method or an accessor is a member function, or a function or capture-less lambda whose first
/// parameter is the receiver. Parameters and results are of any type that has ValueTraits:
/// - `T&` for an object that must be there; `T*`, Ref and Weak take none too (and a destroyed
///   object, which a `T*` sees as null);
/// - any other non-const reference is an output, which Lua gets as an extra result;
/// - Args, last, takes the remaining arguments.
template <class T>
class TypeBuilder : public TypeBuilderBase {
 public:
  /// A field is stored unless it is a callback. Lua sees a list or a map field as a live view.
  template <class F, class C>
  TypeBuilder& Field(std::string_view name, F C::* field) {
    static_assert(!std::is_function_v<F> && std::is_base_of_v<C, T>);
    static_assert(ObjectClass<T> || !std::is_polymorphic_v<T>, "an interface has no fields");
    // An Object lies at the start of its class, so the offset holds from `self`.
    AddField(name, detail::kSlot<F>, std::bit_cast<ptrdiff_t>(static_cast<F T::*>(field)));
    return *this;
  }

  template <class F>
    requires(!std::is_function_v<F>)
  TypeBuilder& StaticField(std::string_view name, F* variable) {
    AddStaticField(name, detail::kSlot<F>, const_cast<std::remove_const_t<F>*>(variable), nullptr);
    return *this;
  }

  /// For a static that is built on first use.
  template <class F>
  TypeBuilder& StaticField(std::string_view name, F& (*variable)()) {
    AddStaticField(name, detail::kSlot<F>, reinterpret_cast<void*>(variable),
                   [](const reflect::Property& field) -> void* {
                     return &reinterpret_cast<F& (*)()>(field.address)();
                   });
    return *this;
  }

  TypeBuilder& Constant(std::string_view name, Value value) {
    AddConstant(name, std::move(value));
    return *this;
  }

  /// Either accessor may be nullptr. Accessors with more parameters make an indexed property.
  template <class G, class S = std::nullptr_t>
  TypeBuilder& Property(std::string_view name, G getter, S setter = nullptr) {
    AddProperty(name, false, detail::EraseMethod<T>(getter), detail::EraseMethod<T>(setter));
    return *this;
  }

  template <class G, class S = std::nullptr_t>
  TypeBuilder& StaticProperty(std::string_view name, G getter, S setter = nullptr) {
    AddProperty(name, true, detail::EraseStatic(getter), detail::EraseStatic(setter));
    return *this;
  }

  /// Describe a name again to overload it.
  template <class F>
  TypeBuilder& Method(std::string_view name, F function) {
    AddMethod(name, false, detail::EraseMethod<T>(function));
    return *this;
  }

  template <class F>
  TypeBuilder& StaticMethod(std::string_view name, F function) {
    AddMethod(name, true, detail::EraseStatic(function));
    return *this;
  }

  /// Lets Lua construct it by calling the type. A struct needs none for its default value.
  template <class... A>
  TypeBuilder& Constructor() {
    return Constructor([](A... arguments) {
      if constexpr (ObjectClass<T>) {
        return New<T>(std::forward<A>(arguments)...);
      } else {
        return T{std::forward<A>(arguments)...};
      }
    });
  }

  /// The same by a function that makes one.
  template <class F>
  TypeBuilder& Constructor(F factory) {
    AddConstructor(detail::EraseStatic(factory));
    return *this;
  }

  /// Gives the class the members that the interface describes.
  template <class I>
  TypeBuilder& Implements() {
    static_assert(std::is_base_of_v<I, T>);
    AddInterface(TypeOf<I>());
    return *this;
  }

  /// Lets a script's table serve as this interface; the adapter is constructed from the Value.
  template <class Adapter>
  TypeBuilder& AdaptedBy() {
    SetAdapter([](const Value& table) -> Ref<Object> { return New<Adapter>(table); });
    return *this;
  }

  // The rest qualify the member before them. Hidden and Attribute, when they come before any
  // member, qualify the type.

  /// Lua does not see it.
  TypeBuilder& Hidden() {
    Hide();
    return *this;
  }
  /// Neither Lua nor an inspector sees it. A private field is still stored.
  TypeBuilder& Private() {
    LastMember().isPublic = false;
    return Hidden();
  }
  /// Blueprints and copies carry this property, through its accessors and in the described order.
  TypeBuilder& Stored() {
    LastProperty().isStored = true;
    return *this;
  }
  /// Blueprints and copies do not carry this field.
  TypeBuilder& Transient() {
    LastProperty().isStored = false;
    return *this;
  }
  /// Only blueprints and copies write this field.
  TypeBuilder& ReadOnly() {
    LastProperty().isReadOnly = true;
    return *this;
  }
  /// Lua may use it on a destroyed object.
  TypeBuilder& SurvivesDestruction() {
    LastMember().survivesDestruction = true;
    return *this;
  }
  /// Values for the method's last inputs.
  template <class... V>
  TypeBuilder& Defaults(const V&... values) {
    LastMethod().defaults = {Value(values)...};
    return *this;
  }
  TypeBuilder& Attribute(Ref<Object> attribute) {
    AddAttribute(std::move(attribute));
    return *this;
  }
};

}  // namespace ostrel::reflect
