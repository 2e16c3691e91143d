#pragma once

#include <array>
#include <exception>
#include <lua.hpp>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "lua/interpreter.h"

// The Lua state and the two doors to it: Entry from the host, Native from Lua. Of this folder's
// headers, only interpreter.h, handles.h and call_stack.h are for other folders.
namespace ostrel::lua {

class Schemas;
class Wrappers;

class Anchor {
 public:
  Anchor(std::shared_ptr<State> state, int reference, const void* identity)
      : state(std::move(state)), reference(reference), identity(identity) {}
  Anchor(const Anchor&) = delete;
  ~Anchor();

  void Push(lua_State* L) const { lua_rawgeti(L, LUA_REGISTRYINDEX, reference); }

  const std::shared_ptr<State> state;
  const int reference;
  const void* const identity;
  Object* owner = nullptr;
  /// The class of the handle, or the interface that an adapter was made for.
  const Type* role = nullptr;
};

class State : public std::enable_shared_from_this<State> {
 public:
  /// The state keeps itself alive until it is disposed.
  static std::shared_ptr<State> Open();
  static State& Of(lua_State* L) { return **static_cast<State**>(lua_getextraspace(L)); }

  State();
  ~State();

  void Dispose();
  /// The coroutine that has called the host in the innermost call into Lua; null outside of any.
  static lua_State* Caller() { return innermost_ ? innermost_->current_ : nullptr; }
  bool IsRunning() const { return depth_ > 0; }
  bool IsClosing() const { return isClosing_; }

  /// The one handle of the table, function, coroutine or foreign userdata at that index.
  Ref<Object> HandleAt(lua_State* L, int index);
  /// The one adapter of the table at that index to that interface.
  Ref<Object> AdapterAt(lua_State* L, int index, const Type& interface);
  /// Makes the adapter end with the interpreter.
  static void Enlist(TableAdapter& adapter);
  /// Null unless the object stands for a Lua value.
  static const Anchor* AnchorOf(Object& object);
  void ReleaseDropped(lua_State* L);

  /// Pushes a name to look up. The host calls by the same few names each frame, so the strings of
  /// recent ones are kept, found again by the address of the text, which spares hashing them.
  void PushName(lua_State* L, std::string_view name);

  /// Leaves the exception on the stack as a Lua error message.
  void PushError(lua_State* L, const std::exception& error, std::string_view place);
  /// Raises the error value on top of the stack as a LuaError.
  [[noreturn]] void ThrowError(lua_State* L, std::string traceback);

  std::vector<Interpreter::Loader> loaders;
  const std::unique_ptr<Wrappers> wrappers;
  /// Made by the first use of `pb`.
  std::shared_ptr<Schemas> schemas;

 private:
  friend class Anchor;
  friend class Entry;
  friend class Frame;

  template <class Handle>
  Ref<Object> HandleOfClass(lua_State* L, int index);
  Ref<Object> FindOwner(const void* identity, const Type& role);
  void Track(Anchor& anchor, Object& owner, const Type* role);
  void Forget(const Anchor& anchor);
  void Leave() {
    if (--depth_ > 0) return;
    if (crossing_ || !nestedErrors_.empty() || isDisposed_) LeaveOutermost();
  }
  /// Forgets what the calls have left, and closes the state once it has been disposed.
  void LeaveOutermost();
  void Close();
  /// Withdraws the count of a nested call's error, when this exception is it or wraps it.
  void TakeBack(std::exception_ptr error);

  static inline State* innermost_ = nullptr;

  lua_State* main_ = nullptr;
  /// The coroutine that has called the host, or else the main thread.
  lua_State* current_ = nullptr;
  int depth_ = 0;
  bool isClosing_ = false;
  std::shared_ptr<State> self_;

  struct KeptName {
    const char* address = nullptr;
    std::string text;
    int reference = LUA_NOREF;
  };
  std::array<KeptName, 32> names_;

  std::string traceback_;
  // The last exception that went into Lua, so that it is known again when it comes back out.
  std::exception_ptr crossing_;
  std::string crossingMessage_;
  /// The errors of nested calls that have been counted while the outermost call runs.
  std::vector<std::exception_ptr> nestedErrors_;

  // Handles die on any thread.
  std::mutex lock_;
  bool isDisposed_ = false;
  std::unordered_multimap<const void*, Anchor*> anchors_;
  std::vector<int> dropped_;
};

[[noreturn]] void ThrowStackOverflow();
/// Makes room on the stack, or throws.
inline void Reserve(lua_State* L, int slots) {
  if (!lua_checkstack(L, slots)) ThrowStackOverflow();
}

inline void PushText(lua_State* L, std::string_view text) {
  lua_pushlstring(L, text.data(), text.size());
}

/// The string at that index, which must be one.
inline std::string_view TextAt(lua_State* L, int index) {
  size_t size = 0;
  const char* text = lua_tolstring(L, index, &size);
  return {text, size};
}

/// The host's use of the state. It keeps the state open, and restores the stack when it ends.
/// Whatever may run a script or raise a Lua error must go through Call.
class Entry {
 public:
  // Both are inline, since every call from the host into Lua goes through them.
  explicit Entry(State& state) : state(state), L(state.current_) {
    if (state.isDisposed_) ThrowDisposed();
    Reserve(L, kSlots);
    lua_pushcfunction(L, &TakeTraceback);
    handler_ = lua_gettop(L);
    outer_ = std::exchange(State::innermost_, &state);
    isOutermost_ = state.depth_++ == 0;
  }
  Entry(const Entry&) = delete;
  ~Entry() {
    lua_settop(L, handler_ - 1);
    State::innermost_ = outer_;
    state.Leave();
  }

  /// As lua_call, but protected: an error becomes a LuaError.
  void Call(int arguments, int results) const {
    if (lua_pcall(L, arguments, results, handler_) != LUA_OK) RaiseCalled();
  }

  // Every LuaError that the host's use of Lua throws goes through these two, so that the ones
  // that reach the host are counted.
  /// Raises the error value on top of the stack as a LuaError.
  [[noreturn]] void RaiseTop(std::string traceback) const;
  [[noreturn]] void Raise(const LuaError& error) const;

  /// What a call may push without asking for more room: the callee, its receiver and as many
  /// arguments as this, besides what the look-up of the callee takes.
  static constexpr int kSpareArguments = 6;

  State& state;
  lua_State* const L;

 private:
  /// What an Entry may use without asking for more.
  static constexpr int kSlots = 12;

  [[noreturn]] static void ThrowDisposed();
  [[noreturn]] void RaiseCalled() const;
  /// The message handler: it keeps the traceback of the error.
  static int TakeTraceback(lua_State* L);
  /// Counts the LuaError being thrown.
  void Count(const LuaError& error) const;

  int handler_;
  State* outer_;
  /// No script runs below it, so what it throws reaches the host.
  bool isOutermost_;
};

/// One call from Lua into the host.
class Frame {
 public:
  explicit Frame(lua_State* L)
      : state(State::Of(L)), L(L), outer_(std::exchange(state.current_, L)) {}
  Frame(const Frame&) = delete;
  ~Frame() { state.current_ = outer_; }

  void PushError(const std::exception& error) const;

  State& state;
  lua_State* const L;
  /// What an error message begins with: the type and the member, and the argument being read.
  std::string_view place;
  int argument = 0;

 private:
  lua_State* const outer_;
};

/// The Lua function that runs `body`, with exceptions turned into Lua errors.
template <int (*body)(Frame&)>
int Native(lua_State* L) {
  {
    Frame frame(L);
    try {
      return body(frame);
    } catch (const std::exception& error) {
      frame.PushError(error);
    }
  }
  return lua_error(L);
}

}  // namespace ostrel::lua
