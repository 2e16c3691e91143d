#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "reflect/object.h"

namespace ostrel::base {
template <class K, class V>
class OrderedMap;
}

namespace ostrel::reflect {

/// How a C++ type crosses into a Value and back: `kType`, `Box` and `Unbox`. Given below for
/// bool, numbers, texts, described enumerations, structs, classes and interfaces (by Ref, Weak,
/// pointer or reference), std::optional, std::vector, OrderedMap and Type, and in callback.h for
/// callbacks.
template <class T>
struct ValueTraits;

template <class T>
concept Boxable = requires { ValueTraits<std::decay_t<T>>::kType; };

template <class T>
concept StructType = Described<T> && T::kIsStruct;

/// A value of any described type, or none. Structs are copied with it and objects are shared;
/// lists and maps travel as ValueList and ValueMap objects.
class Value {
 public:
  enum class Kind : uint8_t {
    None,
    Bool,
    Integer,
    Enum,
    Float,
    Double,
    Type,
    Text,
    Object,
    Struct,
  };

  Value() {}
  Value(std::nullptr_t) {}
  template <class T>
    requires(!std::is_same_v<T, Value> && Boxable<const T>)
  Value(const T& value) : Value(ValueTraits<std::decay_t<const T>>::Box(value)) {}
  Value(std::string&& text);

  Value(const Value& other);
  Value(Value&& other) noexcept;
  Value& operator=(Value other) noexcept;
  ~Value() {
    if (kind_ >= Kind::Text) Release();
  }

  Kind GetKind() const { return kind_; }
  bool IsNone() const { return kind_ == Kind::None; }
  bool IsText() const { return kind_ == Kind::Text; }
  bool IsNumber() const { return kind_ >= Kind::Integer && kind_ <= Kind::Double; }

  /// The exact run-time type; null for none.
  const Type* GetType() const { return type_; }

  /// Whether it holds exactly a T, or an object that is a T.
  template <class T>
  bool Is() const;

  /// Converts as Convert does: `As<int>()`, `As<std::string>()`, `As<Ref<Sprite>>()`.
  template <class T>
  T As() const {
    return ValueTraits<T>::Unbox(*this);
  }

  /// The one text form: none is empty, "True" and "False", the shortest form of a real, the name of
  /// an enumerator, a list's items joined by ",", and ToString for objects and structs.
  std::string ToText() const;
  void AppendText(std::string& text) const;

  /// Numbers by value, texts by content, structs by their operator==, objects by identity.
  bool operator==(const Value& other) const;

  // Plain access, for code that has looked at the kind.
  bool RawBool() const { return integer_ != 0; }
  int64_t RawInteger() const { return integer_; }
  double RawReal() const { return real_; }
  const Type& RawType() const { return *typeValue_; }
  const std::string& RawText() const { return text_; }
  /// Null unless it holds an object.
  Object* GetObject() const { return kind_ == Kind::Object ? object_ : nullptr; }
  /// What a member of this value takes as `self`: the object or the struct's storage, else null.
  void* Address() const;

  // Plain construction, for code that has the type at run time only.
  static Value OfBool(bool value);
  static Value OfInteger(const Type& integerOrEnum, int64_t value) {
    Value made(integerOrEnum.Kind() == TypeKind::Enum ? Kind::Enum : Kind::Integer, integerOrEnum);
    made.integer_ = value;
    return made;
  }
  static Value OfReal(const Type& floatOrDouble, double value) {
    Value made(floatOrDouble.Kind() == TypeKind::Float ? Kind::Float : Kind::Double, floatOrDouble);
    made.real_ = value;
    return made;
  }
  static Value OfType(const Type* type);
  static Value OfObject(const Object* object);
  /// A default one when `from` is null.
  static Value OfStruct(const Type& type, const void* from);

 private:
  Value(Kind kind, const Type& type) : kind_(kind), type_(&type) {}

  bool IsInline() const;
  void Release();

  Kind kind_ = Kind::None;
  const Type* type_ = nullptr;
  union {
    int64_t integer_;
    double real_;
    const Type* typeValue_;
    std::string text_;
    Object* object_;
    void* boxed_;
    char inline_[32];
  };
};

class ValueList : public Object {
  OSTREL_CLASS(ValueList, Object, "")

 public:
  explicit ValueList(std::vector<Value> values = {}, bool canHoldNone = true);

  std::string ToString() const override;

  std::vector<Value> items;
  /// Lua then gets the count as `n`.
  bool canHoldNone;
};

class ValueMap : public Object {
  OSTREL_CLASS(ValueMap, Object, "")

 public:
  std::vector<std::pair<Value, Value>> entries;
};

/// How well a value serves as a type, for the choice among overloads.
enum class Fit : uint8_t { No, Loose, Good, Exact };

/// A script's table, which can stand for a list, a map, a struct or an interface.
class Table : public Object {
  OSTREL_CLASS(Table, Object, "")

 public:
  virtual Fit FitTo(const Type& type) const = 0;
  virtual Value ConvertTo(const Type& type) const = 0;
};

Fit FitOf(const Value& value, const Type& type);

/// The value as that type, or an InvalidCast error. Numbers convert among each other where nothing
/// but precision is lost: an integer takes 2.0 and refuses 1.5 and what is out of its range. Texts
/// and numbers never convert. None serves as an object, a callback, an optional or any value, and
/// as an empty list or map.
Value Convert(const Value& value, const Type& type);

namespace detail {

[[noreturn]] void ThrowCannotConvert(const Value& value, const Type& type);
int64_t UnboxInteger(const Value& value, const Type& type);
double UnboxReal(const Value& value, const Type& type);
/// Null for none.
Ref<Object> UnboxObject(const Value& value, const Type& type);
/// As UnboxObject, without adapting; a destroyed object gives null unless one is `required`.
Object* UnboxBorrowed(const Value& value, const Type& type, bool required);
Ref<ValueList> UnboxList(const Value& value, const Type& type);
Ref<ValueMap> UnboxMap(const Value& value, const Type& type);

consteval TypeFacts Named(TypeKind kind, std::string_view name) {
  return {.kind = kind, .name = {"", name}};
}

template <class T>
consteval TypeFacts RangeOf(TypeFacts facts) {
  // All 64 bits pass through an unsigned 64-bit integer, as they do in Lua.
  using Range = std::numeric_limits<std::conditional_t<sizeof(T) == 8, int64_t, T>>;
  facts.minimum = Range::min();
  facts.maximum = Range::max();
  return facts;
}

template <class T>
consteval std::string_view IntegerName() {
  if (std::is_same_v<T, char16_t>) return "Char";
  constexpr std::string_view names[2][4] = {{"Byte", "UInt16", "UInt32", "UInt64"},
                                            {"SByte", "Int16", "Int32", "Int64"}};
  return names[std::is_signed_v<T>][sizeof(T) == 8 ? 3 : sizeof(T) / 2];
}

inline constinit const Type kVoidType{Named(TypeKind::Void, "Void")};
inline constinit const Type kAnyType{Named(TypeKind::Any, "Value")};
inline constinit const Type kBoolType{Named(TypeKind::Bool, "Boolean")};
inline constinit const Type kFloatType{Named(TypeKind::Float, "Single")};
inline constinit const Type kDoubleType{Named(TypeKind::Double, "Double")};
inline constinit const Type kTextType{Named(TypeKind::Text, "String")};
inline constinit const Type kTypeType{Named(TypeKind::TypeRef, "Type")};
inline constinit const Type kVariadicType{Named(TypeKind::Variadic, "Args")};

template <class T>
inline constinit const Type kIntegerType{RangeOf<T>(Named(TypeKind::Integer, IntegerName<T>()))};

template <class E>
inline constexpr auto kEnumFacts = DescribeEnum(E{});

template <class E>
inline constinit const Type kEnumType{
    RangeOf<std::underlying_type_t<E>>({.kind = TypeKind::Enum,
                                        .name = kEnumFacts<E>.name,
                                        .enumeratorNames = kEnumFacts<E>.names,
                                        .enumeratorValues = kEnumFacts<E>.values})};

template <TypeKind kind, const Type* element, const Type* key = nullptr>
inline constinit const Type kContainerType{{.kind = kind, .element = element, .key = key}};

template <class T>
consteval StructOps StructOpsOf() {
  StructOps ops{
      sizeof(T),
      std::is_trivially_copyable_v<T> && alignof(T) <= 8,
      [](void* place) { ::new (place) T(); },
      [](void* place, const void* from) { ::new (place) T(*static_cast<const T*>(from)); },
      [](void* place) { static_cast<T*>(place)->~T(); },
      nullptr,
      nullptr};
  if constexpr (requires(const T& value) { value == value; }) {
    ops.equals = [](const void* a, const void* b) -> bool {
      return *static_cast<const T*>(a) == *static_cast<const T*>(b);
    };
  }
  if constexpr (requires(const T& value) { value.ToString(); }) {
    ops.text = [](const void* value) { return static_cast<const T*>(value)->ToString(); };
  }
  return ops;
}

template <class T>
inline constexpr StructOps kStructOps = StructOpsOf<T>();

template <class T>
inline constinit const Type kStructType{{.kind = TypeKind::Struct,
                                         .name = T::kTypeName,
                                         .describe = &DescribeThunk<T>,
                                         .structOps = &kStructOps<T>}};

template <class T>
concept ClassOrInterface =
    !StructType<T> && (requires { typename T::Self; } || requires { typename T::DescribedClass; });

template <class T>
consteval const Type* NearestType() {
  if constexpr (ObjectClass<T>) {
    return &TypeHolder<typename T::DescribedClass>::type;
  } else {
    return &TypeHolder<typename T::Self>::type;
  }
}

template <class T>
T* Downcast(Object* object) {
  if constexpr (ObjectClass<T> && Described<T>) {
    return static_cast<T*>(object);
  } else {
    return dynamic_cast<T*>(object);
  }
}

}  // namespace detail

/// The Type of a C++ type; for a handle or a pointer, that of its class.
template <class T>
const Type& TypeOf() {
  return *ValueTraits<T>::kType;
}

template <>
struct ValueTraits<void> {
  static constexpr const Type* kType = &detail::kVoidType;
};

template <>
struct ValueTraits<Value> {
  static constexpr const Type* kType = &detail::kAnyType;
  static Value Box(const Value& value) { return value; }
  static const Value& Unbox(const Value& value) { return value; }
};

template <>
struct ValueTraits<bool> {
  static constexpr const Type* kType = &detail::kBoolType;
  static Value Box(bool value) { return Value::OfBool(value); }
  static bool Unbox(const Value& value) {
    if (value.GetKind() != Value::Kind::Bool) detail::ThrowCannotConvert(value, *kType);
    return value.RawBool();
  }
};

namespace detail {

template <class T, const Type* type>
struct IntegerTraits {
  static constexpr const Type* kType = type;
  static Value Box(T value) { return Value::OfInteger(*type, static_cast<int64_t>(value)); }
  static T Unbox(const Value& value) {
    return static_cast<T>(value.GetType() == type ? value.RawInteger()
                                                  : UnboxInteger(value, *type));
  }
};

}  // namespace detail

template <std::integral T>
  requires(!std::is_same_v<T, bool> && !std::is_same_v<T, char>)
struct ValueTraits<T> : detail::IntegerTraits<T, &detail::kIntegerType<T>> {};

template <class E>
  requires(std::is_enum_v<E> && requires(E value) { DescribeEnum(value); })
struct ValueTraits<E> : detail::IntegerTraits<E, &detail::kEnumType<E>> {};

template <std::floating_point T>
struct ValueTraits<T> {
  static constexpr const Type* kType = sizeof(T) == 4 ? &detail::kFloatType : &detail::kDoubleType;
  static Value Box(T value) { return Value::OfReal(*kType, value); }
  static T Unbox(const Value& value) {
    return static_cast<T>(value.GetType() == kType ? value.RawReal()
                                                   : detail::UnboxReal(value, *kType));
  }
};

template <>
struct ValueTraits<std::string> {
  static constexpr const Type* kType = &detail::kTextType;
  static Value Box(std::string_view text) { return Value(std::string(text)); }
  /// None reads as the empty text; take an OptionalText to tell them apart.
  static const std::string& Unbox(const Value& value);
};

template <>
struct ValueTraits<std::string_view> : ValueTraits<std::string> {};

template <>
struct ValueTraits<const char*> {
  static constexpr const Type* kType = &detail::kTextType;
  static Value Box(const char* text) { return text ? Value(std::string(text)) : Value(); }
};

template <>
struct ValueTraits<const Type*> {
  static constexpr const Type* kType = &detail::kTypeType;
  static Value Box(const Type* type) { return Value::OfType(type); }
  static const Type* Unbox(const Value& value);
};

template <>
struct ValueTraits<Type> {
  static constexpr const Type* kType = &detail::kTypeType;
  static Value Box(const Type& type) { return Value::OfType(&type); }
  static const Type& Unbox(const Value& value);
};

template <StructType T>
struct ValueTraits<T> {
  static constexpr const Type* kType = &detail::kStructType<T>;
  static Value Box(const T& value) { return Value::OfStruct(*kType, &value); }
  static T Unbox(const Value& value) {
    if (value.GetType() == kType) return *static_cast<const T*>(value.Address());
    return *static_cast<const T*>(Convert(value, *kType).Address());
  }
};

template <detail::ClassOrInterface T>
struct ValueTraits<T> {
  static constexpr const Type* kType = detail::NearestType<T>();
  static Value Box(const T& object) {
    return Value::OfObject(dynamic_cast<const Object*>(&object));
  }
  static T& Unbox(const Value& value) {
    T* object = detail::Downcast<T>(detail::UnboxBorrowed(value, *kType, true));
    if (!object) detail::ThrowCannotConvert(value, *kType);
    return *object;
  }
};

template <class T>
  requires detail::ClassOrInterface<std::remove_const_t<T>>
struct ValueTraits<T*> {
  static constexpr const Type* kType = ValueTraits<std::remove_const_t<T>>::kType;
  static Value Box(T* object) { return Value::OfObject(dynamic_cast<const Object*>(object)); }
  static T* Unbox(const Value& value) {
    return detail::Downcast<std::remove_const_t<T>>(detail::UnboxBorrowed(value, *kType, false));
  }
};

template <class T>
struct ValueTraits<Ref<T>> {
  static constexpr const Type* kType = ValueTraits<T>::kType;
  static Value Box(const Ref<T>& object) { return Value::OfObject(object.Owner()); }
  static Ref<T> Unbox(const Value& value) {
    return detail::Downcast<T>(detail::UnboxObject(value, *kType).Get());
  }
};

template <class T>
struct ValueTraits<Weak<T>> {
  static constexpr const Type* kType = ValueTraits<T>::kType;
  static Value Box(const Weak<T>& object) { return Value::OfObject(object.Lock().Owner()); }
  static Weak<T> Unbox(const Value& value) { return ValueTraits<Ref<T>>::Unbox(value); }
};

template <Boxable T>
struct ValueTraits<std::optional<T>> {
  static constexpr const Type* kType =
      &detail::kContainerType<TypeKind::Optional, ValueTraits<T>::kType>;
  static Value Box(const std::optional<T>& value) { return value ? Value(*value) : Value(); }
  static std::optional<T> Unbox(const Value& value) {
    if (value.IsNone()) return std::nullopt;
    return value.As<T>();
  }
};

template <class T>
  requires(std::is_same_v<T, Value> || Boxable<T>)
struct ValueTraits<std::vector<T>> {
  static constexpr const Type* kType =
      &detail::kContainerType<TypeKind::List, ValueTraits<T>::kType>;
  static Value Box(const std::vector<T>& items) {
    auto list = New<ValueList>(std::vector<Value>(), TypeOf<T>().IsNullable());
    list->items.reserve(items.size());
    for (const T& item : items) list->items.push_back(ValueTraits<T>::Box(item));
    return Value::OfObject(list.Get());
  }
  static std::vector<T> Unbox(const Value& value) {
    Ref<ValueList> list = detail::UnboxList(value, *kType);
    std::vector<T> items;
    items.reserve(list->items.size());
    for (const Value& item : list->items) items.push_back(item.As<T>());
    return items;
  }
};

template <class K, class V>
struct ValueTraits<OrderedMap<K, V>> {
  static constexpr const Type* kType =
      &detail::kContainerType<TypeKind::Map, ValueTraits<V>::kType, ValueTraits<K>::kType>;
  static Value Box(const OrderedMap<K, V>& entries) {
    auto map = New<ValueMap>();
    for (const auto& [key, item] : entries) map->entries.emplace_back(Value(key), Value(item));
    return Value::OfObject(map.Get());
  }
  static OrderedMap<K, V> Unbox(const Value& value) {
    Ref<ValueMap> map = detail::UnboxMap(value, *kType);
    OrderedMap<K, V> entries;
    for (const auto& [key, item] : map->entries) {
      entries.Set(ValueTraits<K>::Unbox(key), ValueTraits<V>::Unbox(item));
    }
    return entries;
  }
};

/// Arguments leave as a list. As a parameter they are variadic: see Args.
template <>
struct ValueTraits<Args> {
  static constexpr const Type* kType = &detail::kVariadicType;
  static Value Box(Args arguments);
};

template <class T>
bool Value::Is() const {
  if constexpr (detail::ClassOrInterface<T>) {
    return Cast<T>(GetObject()) != nullptr;
  } else {
    return type_ == &TypeOf<T>();
  }
}

/// The name of an enumerator, or its number when it has none.
template <class E>
  requires std::is_enum_v<E>
std::string EnumName(E value) {
  return Value(value).ToText();
}

}  // namespace ostrel::reflect
