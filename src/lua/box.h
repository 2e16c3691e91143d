#pragma once

#include "lua/state.h"
#include "reflect/member.h"

namespace ostrel::lua {

/// The userdata at that index when it is a T, which begins with the address of its `kTag`. That is
/// quicker to check than a metatable, and holds for every class alike.
template <class T>
T* TaggedAt(lua_State* L, int index) {
  void* memory = lua_touserdata(L, index);
  if (!memory || lua_rawlen(L, index) != sizeof(T)) return nullptr;
  return *static_cast<const void**>(memory) == &T::kTag ? static_cast<T*>(memory) : nullptr;
}

/// The userdata of a host object, a struct or a type.
struct Box {
  static inline const char kTag = 0;

  const void* tag = &kTag;
  /// None once it has been finalised; a script's own finaliser may still bring the box back.
  Value value;
  /// The host calls that are running on it. Its finaliser waits for them.
  int users = 0;
};

/// The `self` of a member, checked and kept for the length of a call.
class Receiver {
 public:
  /// A static member needs no box.
  // Inline, since every call of a method begins here.
  [[gnu::always_inline]] Receiver(const Member& member, Box* box)
      : box_(member.isStatic ? nullptr : box) {
    if (member.isStatic) return;
    if (!box || !Serves(member, box->value)) ThrowWrongReceiver(member);
    Object* object = box->value.GetObject();
    if (object && object->IsDestroyed() && !member.survivesDestruction) ThrowDestroyed(*object);
    self_ = object ? object : box->value.Address();
    ++box->users;
  }
  Receiver(const Receiver&) = delete;
  ~Receiver() {
    if (box_) --box_->users;
  }

  static bool Serves(const Member& member, const Value& value) {
    const Object* object = value.GetObject();
    if (!object) return value.GetKind() == Value::Kind::Struct && value.GetType() == member.owner;
    return value.GetType()->DerivesFrom(*member.owner) || member.owner->IsInstance(*object);
  }

  void* Self() const { return self_; }

 private:
  [[noreturn]] static void ThrowWrongReceiver(const Member& member);
  [[noreturn]] static void ThrowDestroyed(const Object& object);

  Box* const box_;
  void* self_ = nullptr;
};

/// Replaces the metatable on top of the stack by a new box that has it.
void WrapInBox(lua_State* L, const Value& value);
/// The __gc of a box.
int FinaliseBox(Frame& frame);

/// Pushes a metatable that scripts can neither read nor replace.
void PushSealedMetatable(lua_State* L, std::string_view name);

}  // namespace ostrel::lua
