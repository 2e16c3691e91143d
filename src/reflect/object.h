#pragma once

#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

#include "base/error.h"
#include "reflect/type.h"

namespace ostrel::reflect {

/// Whatever Lua or a Value can hold. Made by New<T>(), owned by Ref<T> and observed by Weak<T>.
/// It must be the first base of a class.
class Object {
 public:
  using Self = Object;
  /// The nearest described class. Unlike Self, no interface has one to make it ambiguous.
  using DescribedClass = Object;
  static constexpr TypeName kTypeName{"", "Object"};
  static void Describe(TypeBuilder<Object>& type);

  /// Whether the object has a life of its own that ends in its destruction, as engine objects do.
  /// A callback does not keep such an object.
  static constexpr bool kHasLifeCycle = false;

  /// A base class hides this to learn something about each class below it: see Type::Flags.
  struct ClassTraits {
    template <class T>
    static constexpr unsigned Flags() {
      return 0;
    }
  };

  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  /// The most derived described class.
  const Type& GetType() const;
  bool IsDestroyed() const;

  /// The text form; the full name of the class unless overridden.
  virtual std::string ToString() const;

  /// How many objects exist, for leak checks.
  static size_t LiveCount();

 protected:
  Object();
  virtual ~Object() = default;

  /// From here on every handle to this object tests false. Its memory lasts while a Ref does.
  void MarkDestroyed();

 private:
  friend struct ObjectHeader;
};

/// The counts. They lie in front of the object, so that a Weak can read them after it is gone.
struct alignas(16) ObjectHeader {
  static constexpr uint32_t kDestroyed = 1u << 31;

  std::atomic<uint32_t> strong{1};
  std::atomic<uint32_t> weak{1};  ///< one for all the Refs together; the top bit is kDestroyed
  const Type* type = nullptr;

  static ObjectHeader& Of(const Object* object) {
    return *(reinterpret_cast<ObjectHeader*>(const_cast<Object*>(object)) - 1);
  }

  bool IsDestroyed() const { return weak.load(std::memory_order_acquire) & kDestroyed; }
  void Retain() { strong.fetch_add(1, std::memory_order_relaxed); }
  bool TryRetain();
  void Release() {
    if (strong.fetch_sub(1, std::memory_order_acq_rel) == 1) Dispose();
  }
  void RetainWeak() { weak.fetch_add(1, std::memory_order_relaxed); }
  void ReleaseWeak();

 private:
  void Dispose();
};

inline const Type& Object::GetType() const { return *ObjectHeader::Of(this).type; }
inline bool Object::IsDestroyed() const { return ObjectHeader::Of(this).IsDestroyed(); }

template <class T>
concept ObjectClass = std::is_base_of_v<Object, T>;

/// A class that says OSTREL_CLASS, or one of its kin, itself.
template <class T>
concept Described = std::is_same_v<typename T::Self, T>;

/// What Ref and Weak share. Handles compare and hash by the identity of their object, whatever
/// their static types, and keep that identity after the object is destroyed.
class Handle {
 public:
  /// False when empty and when the object is destroyed.
  explicit operator bool() const { return owner_ && !ObjectHeader::Of(owner_).IsDestroyed(); }

  /// Whether it was never set, or was reset; a handle to a destroyed object is not empty.
  bool IsEmpty() const { return !owner_; }
  const void* Identity() const { return owner_; }

  friend bool operator==(const Handle& a, const Handle& b) { return a.owner_ == b.owner_; }
  friend bool operator==(const Handle& a, const Object* b) { return a.owner_ == b; }
  /// Say `!handle` or IsEmpty(), whichever is meant.
  friend bool operator==(const Handle&, std::nullptr_t) = delete;

 protected:
  Handle() = default;
  Handle(void* pointer, Object* owner) : pointer_(pointer), owner_(owner) {}

  template <class T>
  static Object* OwnerOf(T* pointer) {
    if constexpr (ObjectClass<T>) {
      return pointer;
    } else {
      return dynamic_cast<Object*>(pointer);
    }
  }

  template <class To, class From>
  void* PointerAs() const {
    return static_cast<To*>(static_cast<From*>(pointer_));
  }

  void Swap(Handle& other) noexcept {
    std::swap(pointer_, other.pointer_);
    std::swap(owner_, other.owner_);
  }

  [[noreturn]] void ThrowUnusable() const;

  // Two pointers, so that a handle can be to an interface, and to a class that is only declared.
  void* pointer_ = nullptr;
  Object* owner_ = nullptr;
};

class StrongHandle : public Handle {
 public:
  StrongHandle() = default;
  StrongHandle(const StrongHandle& other) : StrongHandle(other.pointer_, other.owner_) {}
  StrongHandle(StrongHandle&& other) noexcept { Swap(other); }
  StrongHandle& operator=(StrongHandle other) noexcept {
    Swap(other);
    return *this;
  }
  ~StrongHandle() {
    if (owner_) ObjectHeader::Of(owner_).Release();
  }

  void Reset() { *this = StrongHandle(); }
  Object* Owner() const { return owner_; }

 protected:
  StrongHandle(void* pointer, Object* owner) : Handle(pointer, owner) {
    if (owner_) ObjectHeader::Of(owner_).Retain();
  }
};

class WeakHandle : public Handle {
 public:
  WeakHandle() = default;
  WeakHandle(const WeakHandle& other) : WeakHandle(other.pointer_, other.owner_) {}
  WeakHandle(WeakHandle&& other) noexcept { Swap(other); }
  WeakHandle& operator=(WeakHandle other) noexcept {
    Swap(other);
    return *this;
  }
  ~WeakHandle() {
    if (owner_) ObjectHeader::Of(owner_).ReleaseWeak();
  }

  void Reset() { *this = WeakHandle(); }
  /// Null unless the handle tests true.
  Object* Owner() const { return *this ? owner_ : nullptr; }

 protected:
  WeakHandle(void* pointer, Object* owner) : Handle(pointer, owner) {
    if (owner_) ObjectHeader::Of(owner_).RetainWeak();
  }
};

template <class T>
class Weak;

/// Owns an Object, or the Object behind an interface. `->` works on a destroyed object, and raises
/// a NullReference error on an empty handle.
template <class T>
class Ref : public StrongHandle {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(U* object) : StrongHandle(static_cast<T*>(object), OwnerOf(object)) {}
  template <class U>
    requires(!std::is_same_v<U, T> && std::is_convertible_v<U*, T*>)
  Ref(const Ref<U>& other) : StrongHandle(static_cast<T*>(other.Get()), other.Owner()) {}
  template <class U>
    requires(std::is_same_v<U, T> || std::is_convertible_v<U*, T*>)
  Ref(const Weak<U>& other) : Ref(other.Lock()) {}

  T* Get() const { return static_cast<T*>(pointer_); }
  T& operator*() const { return *operator->(); }
  T* operator->() const {
    if (!owner_) ThrowUnusable();
    return Get();
  }

 private:
  template <class U, class... A>
  friend Ref<U> New(A&&...);
  friend class Weak<T>;

  static Ref Adopt(void* pointer, Object* owner) {
    Ref adopted;
    adopted.pointer_ = pointer;
    adopted.owner_ = owner;
    return adopted;
  }
};

/// Observes an object. `->` raises a NullReference error unless the handle tests true. Off the
/// thread that owns the object, use Lock.
template <class T>
class Weak : public WeakHandle {
 public:
  Weak() = default;
  Weak(std::nullptr_t) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Weak(U* object) : WeakHandle(static_cast<T*>(object), OwnerOf(object)) {}
  template <class U>
    requires(!std::is_same_v<U, T> && std::is_convertible_v<U*, T*>)
  Weak(const Weak<U>& other) : WeakHandle(other.template PointerAs<T, U>(), other.owner_) {}
  template <class U>
    requires(std::is_same_v<U, T> || std::is_convertible_v<U*, T*>)
  Weak(const Ref<U>& other) : WeakHandle(static_cast<T*>(other.Get()), other.Owner()) {}

  /// Null unless the handle tests true.
  T* Get() const { return *this ? static_cast<T*>(pointer_) : nullptr; }
  T& operator*() const { return *operator->(); }
  T* operator->() const {
    if (!*this) ThrowUnusable();
    return static_cast<T*>(pointer_);
  }

  /// Empty once the last Ref has gone.
  Ref<T> Lock() const {
    return owner_ && ObjectHeader::Of(owner_).TryRetain() ? Ref<T>::Adopt(pointer_, owner_)
                                                          : Ref<T>();
  }

 private:
  template <class U>
  friend class Weak;
};

template <class T>
Ref(T*) -> Ref<T>;
template <class T>
Weak(T*) -> Weak<T>;

template <class T, class... A>
Ref<T> New(A&&... arguments);

namespace detail {

/// The memory of an object while its constructor runs.
class Construction {
 public:
  Construction(size_t size, const Type& type);
  Construction(const Construction&) = delete;
  ~Construction();

  void* Place() const { return header_ + 1; }
  void Finish() { finished_ = true; }

 private:
  ObjectHeader* header_;
  void* outer_;
  bool finished_ = false;
};

template <class T>
struct TypeHolder;

// A TypeBuilder<T> adds no data to its base. Going by that, a source file that only names a type
// does not need the builder's header.
template <class T>
void DescribeThunk(TypeBuilderBase& builder) {
  T::Describe(reinterpret_cast<TypeBuilder<T>&>(builder));
}

template <class T>
Ref<Object> CreateThunk() {
  return New<T>();
}

template <class T>
bool IsInstanceThunk(const Object& object) {
  return dynamic_cast<const T*>(&object) != nullptr;
}

template <class T>
consteval TypeFacts ClassFacts() {
  TypeFacts facts{.kind = TypeKind::Class, .name = T::kTypeName, .describe = &DescribeThunk<T>};
  if constexpr (ObjectClass<T>) {
    facts.flags = T::ClassTraits::template Flags<T>();
    facts.isAbstract = std::is_abstract_v<T>;
    if constexpr (!std::is_same_v<T, Object>) {
      facts.base = &TypeHolder<typename T::Super::DescribedClass>::type;
      if constexpr (std::is_default_constructible_v<T>) facts.create = &CreateThunk<T>;
    }
  } else if constexpr (std::is_polymorphic_v<T>) {
    facts.kind = TypeKind::Interface;
    facts.isAbstract = true;
    facts.isInstance = &IsInstanceThunk<T>;
  }
  return facts;
}

/// Where the Type of a class or an interface lives.
template <class T>
struct TypeHolder {
  static const Type type;
};

template <class T>
constinit const Type TypeHolder<T>::type{ClassFacts<T>()};

}  // namespace detail

/// Makes an object. Handles to `this` already work in its constructor, but one that is still
/// around when the constructor fails is a fault.
template <class T, class... A>
Ref<T> New(A&&... arguments) {
  static_assert(ObjectClass<T> && alignof(T) <= alignof(ObjectHeader));
  detail::Construction construction(sizeof(T),
                                    detail::TypeHolder<typename T::DescribedClass>::type);
  T* object = ::new (construction.Place()) T(std::forward<A>(arguments)...);
  construction.Finish();
  return Ref<T>::Adopt(object, object);
}

/// The object as a T, a class or an interface; null when it is none.
template <class T>
T* Cast(Object* object) {
  if constexpr (ObjectClass<T> && Described<T>) {
    const bool fits = object && object->GetType().DerivesFrom(detail::TypeHolder<T>::type);
    return fits ? static_cast<T*>(object) : nullptr;
  } else {
    return dynamic_cast<T*>(object);
  }
}

template <class T>
Ref<T> Cast(const StrongHandle& handle) {
  return Cast<T>(handle.Owner());
}

template <class T>
Weak<T> Cast(const WeakHandle& handle) {
  return Cast<T>(handle.Owner());
}

struct HandleHash {
  size_t operator()(const Handle& handle) const noexcept {
    return std::hash<const void*>{}(handle.Identity());
  }
};

}  // namespace ostrel::reflect

template <class T>
struct std::hash<ostrel::reflect::Ref<T>> : ostrel::reflect::HandleHash {};
template <class T>
struct std::hash<ostrel::reflect::Weak<T>> : ostrel::reflect::HandleHash {};
