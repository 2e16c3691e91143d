#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace ostrel::reflect {

class CallbackBase;
class Function;
class Object;
class Type;
class TypeBuilderBase;
class Value;
struct Method;
struct Property;
template <class T>
class Ref;
template <class T>
class TypeBuilder;

/// Arguments by value. As the last parameter of a described method it takes all that are left.
using Args = std::span<const Value>;

enum class TypeKind : uint8_t {
  Void,
  Any,  ///< Value
  Bool,
  Integer,
  Float,
  Double,
  Text,  ///< byte arrays too
  Enum,
  Struct,
  Class,
  Interface,
  List,
  Map,
  Optional,
  Callback,
  Handlers,  ///< HandlerList
  TypeRef,   ///< a Type itself
  Variadic,  ///< Args
};

struct TypeName {
  std::string_view space;  ///< dotted; for a nested type, the full name of its owner
  std::string_view name;
};

struct Parameter {
  const Type* type;
  bool isOutput = false;    ///< a non-const reference to anything but an object
  bool isRequired = false;  ///< a reference to an object: takes neither none nor a destroyed one
};

struct Signature {
  const Type* result;
  std::span<const Parameter> parameters;
};

struct StructOps {
  size_t size;
  bool isPlain;  ///< trivially copyable
  void (*construct)(void* place);
  void (*copy)(void* place, const void* from);
  void (*destroy)(void* place);
  bool (*equals)(const void* a, const void* b);  ///< null without an operator==
  std::string (*text)(const void* value);        ///< null without a ToString
};

struct CallbackOps {
  Signature signature;
  CallbackBase (*wrap)(const Ref<Function>& function);
  Value (*call)(const CallbackBase& callback, Value* arguments);
};

/// What the compiler knows of a type. Which of these apply depends on the kind.
struct TypeFacts {
  TypeKind kind = TypeKind::Void;
  TypeName name = {};
  const Type* base = nullptr;
  const Type* element = nullptr;
  const Type* key = nullptr;
  int64_t minimum = 0;
  int64_t maximum = 0;
  unsigned flags = 0;
  bool isAbstract = false;
  void (*describe)(TypeBuilderBase&) = nullptr;
  Ref<Object> (*create)() = nullptr;
  bool (*isInstance)(const Object&) = nullptr;
  const StructOps* structOps = nullptr;
  const CallbackOps* callbackOps = nullptr;
  std::string_view enumeratorNames = {};
  std::span<const int64_t> enumeratorValues = {};
};

struct Enumerator {
  std::string name;
  int64_t value;
};

/// A type at run time. There is one for each C++ type, so types compare by address. Its members
/// (see member.h) are described when first asked for.
class Type {
 public:
  constexpr explicit Type(const TypeFacts& facts) : facts_(facts) {}
  Type(const Type&) = delete;

  bool operator==(const Type& other) const { return this == &other; }

  TypeKind Kind() const { return facts_.kind; }
  const TypeFacts& Facts() const { return facts_; }

  const std::string& Name() const;
  std::string_view Namespace() const { return facts_.name.space; }
  const std::string& FullName() const;

  const Type* Base() const { return facts_.base; }
  /// The items of a list, the values of a map, what is optional, the callback of a handler list.
  const Type* Element() const { return facts_.element; }
  const Type* Key() const { return facts_.key; }
  /// What the ClassTraits of its family found out about the class.
  unsigned Flags() const { return facts_.flags; }

  bool IsAbstract() const { return facts_.isAbstract; }
  bool IsObjectType() const { return Kind() == TypeKind::Class || Kind() == TypeKind::Interface; }
  /// Whether none is one of its values.
  bool IsNullable() const;
  /// Whether Lua finds it under Host.
  bool IsScripted() const;

  /// True for the type itself too.
  bool DerivesFrom(const Type& base) const {
    for (const Type* type = this; type; type = type->Base()) {
      if (type == &base) return true;
    }
    return false;
  }
  bool IsInstance(const Object& object) const;
  /// Those that the class itself says it Implements.
  std::span<const Type* const> Interfaces() const;

  /// By the constructor without arguments; an InvalidOperation error when there is none.
  Ref<Object> Create() const;
  bool CanCreate() const { return facts_.create != nullptr; }
  /// Zero, false, the empty text, list or map, a default struct, or none.
  Value DefaultValue() const;

  /// What the type itself describes, extensions included, in that order. Properties cover fields.
  std::span<const Property* const> OwnProperties() const;
  std::span<const Method* const> OwnMethods() const;
  std::span<const Method* const> Constructors() const;

  /// With the inherited ones, which come first; a name that is described again counts once.
  std::vector<const Property*> Properties() const;
  /// Searches the class, then its interfaces, then its bases.
  const Property* FindProperty(std::string_view name) const;
  /// Every overload of that name, in the same order of search.
  std::vector<const Method*> FindMethods(std::string_view name) const;

  /// The first attribute of that class, here or on a base.
  Object* FindAttribute(const Type& attributeClass) const;
  std::span<const Ref<Object>> OwnAttributes() const;

  /// For an interface that a script table can stand for: the object that does it.
  bool CanAdapt() const;
  Ref<Object> Adapt(const Value& table) const;

  std::span<const Enumerator> Enumerators() const;
  const Enumerator* FindEnumerator(std::string_view name) const;
  const Enumerator* FindEnumerator(int64_t value) const;

 private:
  friend class TypeBuilderBase;
  friend void ExtendType(const Type& type, void (*describe)(TypeBuilderBase&));
  struct Description;

  Description& Describe() const;

  TypeFacts facts_;
  mutable std::atomic<Description*> description_{nullptr};
  mutable Description* unfinished_ = nullptr;
};

namespace detail {

template <size_t N>
struct EnumFacts {
  TypeName name;
  std::string_view names;
  std::array<int64_t, N> values;
};

template <class E, size_t N>
constexpr EnumFacts<N> EnumFactsOf(TypeName name, std::string_view names, const E (&values)[N]) {
  EnumFacts<N> facts{name, names, {}};
  for (size_t i = 0; i < N; ++i) facts.values[i] = static_cast<int64_t>(values[i]);
  return facts;
}

}  // namespace detail
}  // namespace ostrel::reflect

namespace ostrel {
using namespace reflect;
}

// In every name given to these macros a trailing "_" is dropped. Those that go into a class leave
// the access private, except in a struct.

#define OSTREL_DESCRIBED_(Name, space)                                  \
 public:                                                                \
  using Self = Name;                                                    \
  static constexpr ::ostrel::reflect::TypeName kTypeName{space, #Name}; \
  static void Describe(::ostrel::reflect::TypeBuilder<Name>& type);

/// Opens a class derived from Object. Its source file defines Describe; see type_builder.h.
#define OSTREL_CLASS(Name, Base, space) \
  OSTREL_DESCRIBED_(Name, space)        \
  using DescribedClass = Name;          \
  using Super = Base;                   \
  friend typename Base::ClassTraits;    \
                                        \
 private:

/// Opens a class that has only static members.
#define OSTREL_STATIC_CLASS(Name, space) \
  OSTREL_DESCRIBED_(Name, space)         \
  Name() = delete;                       \
                                         \
 private:

/// Opens an interface: an abstract class that does not derive from Object.
#define OSTREL_INTERFACE(Name, space) \
  OSTREL_DESCRIBED_(Name, space)      \
  virtual ~Name() = default;          \
                                      \
 private:

/// Opens a value type: a struct that is copied wherever it goes.
#define OSTREL_STRUCT(Name, space) \
  OSTREL_DESCRIBED_(Name, space)   \
  static constexpr bool kIsStruct = true;

/// Follows an enumeration and lists its enumerators.
#define OSTREL_ENUM(Name, space, ...)                                                           \
  [[maybe_unused]] constexpr auto DescribeEnum(Name) {                                          \
    using enum Name;                                                                            \
    return ::ostrel::reflect::detail::EnumFactsOf({space, #Name}, #__VA_ARGS__, {__VA_ARGS__}); \
  }

/// The same inside a class; `owner` is the full name of that class.
#define OSTREL_NESTED_ENUM(Name, owner, ...)                                                    \
  [[maybe_unused]] friend constexpr auto DescribeEnum(Name) {                                   \
    using enum Name;                                                                            \
    return ::ostrel::reflect::detail::EnumFactsOf({owner, #Name}, #__VA_ARGS__, {__VA_ARGS__}); \
  }
