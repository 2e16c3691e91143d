#include "lua/state.h"

#include <algorithm>

#include "lua/wrappers.h"
#include "reflect/type_builder.h"

namespace ostrel::lua {
namespace {

/// The userdata of a library, such as a file or a socket, while the host holds it.
class LuaUserdata final : public Object {
  OSTREL_CLASS(LuaUserdata, Object, "Stagehost.Lua")

 public:
  explicit LuaUserdata(std::unique_ptr<Anchor> anchor) : anchor(std::move(anchor)) {}

  const std::unique_ptr<Anchor> anchor;
};

void LuaUserdata::Describe(TypeBuilder<LuaUserdata>& type) { type.Hidden(); }

// Touches only the header, since another thread may be in the object's destructor.
void Expire(const Object* owner) {
  ObjectHeader::Of(owner).weak.fetch_or(ObjectHeader::kDestroyed, std::memory_order_release);
}

/// The error value on top of the stack as text. Its __tostring may fail too.
std::string ErrorText(lua_State* L) {
  if (lua_type(L, -1) == LUA_TSTRING) return std::string(TextAt(L, -1));
  lua_pushcfunction(L, [](lua_State* L) {
    luaL_tolstring(L, 1, nullptr);
    return 1;
  });
  lua_insert(L, -2);
  if (lua_pcall(L, 1, 1, 0) != LUA_OK) return "an error value without a text";
  return std::string(TextAt(L, -1));
}

bool IsLuaError(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const LuaError&) {
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

Anchor::~Anchor() { state->Forget(*this); }

State::State() : wrappers(std::make_unique<Wrappers>()) {}
State::~State() = default;

std::shared_ptr<State> State::Open() {
  auto state = std::make_shared<State>();
  lua_State* L = luaL_newstate();
  if (!L) throw std::bad_alloc();
  *static_cast<State**>(lua_getextraspace(L)) = state.get();
  // Taken first, their places are among the registry's first, which it keeps in its array. An
  // unused place holds the empty string, which is what an empty name with no text found there is.
  for (KeptName& kept : state->names_) {
    lua_pushliteral(L, "");
    kept.reference = luaL_ref(L, LUA_REGISTRYINDEX);
  }
  state->main_ = state->current_ = L;
  state->self_ = state;
  return state;
}

void State::Dispose() {
  {
    const std::lock_guard lock(lock_);
    if (std::exchange(isDisposed_, true)) return;
    for (const auto& [identity, anchor] : anchors_) Expire(anchor->owner);
    anchors_.clear();
  }
  if (!IsRunning()) Close();
}

void State::Close() {
  const std::shared_ptr<State> last = std::move(self_);
  isClosing_ = true;
  lua_close(main_);
  main_ = current_ = nullptr;
  loaders.clear();
  schemas.reset();
  wrappers->Clear();
}

void State::LeaveOutermost() {
  if (crossing_) crossing_ = nullptr;
  ScriptErrors::Settle(nestedErrors_);
  nestedErrors_.clear();
  if (isDisposed_) Close();
}

Ref<Object> State::FindOwner(const void* identity, const Type& role) {
  const std::lock_guard lock(lock_);
  for (auto [at, end] = anchors_.equal_range(identity); at != end; ++at) {
    const Anchor& anchor = *at->second;
    if (anchor.role != &role) continue;
    if (Ref<Object> owner = Weak<Object>(anchor.owner).Lock()) return owner;
  }
  return nullptr;
}

void State::Track(Anchor& anchor, Object& owner, const Type* role) {
  anchor.owner = &owner;
  anchor.role = role;
  const std::lock_guard lock(lock_);
  if (isDisposed_) return Expire(&owner);
  anchors_.emplace(anchor.identity, &anchor);
}

void State::Forget(const Anchor& anchor) {
  const std::lock_guard lock(lock_);
  if (isDisposed_) return;
  if (anchor.reference != LUA_NOREF) dropped_.push_back(anchor.reference);
  for (auto [at, end] = anchors_.equal_range(anchor.identity); at != end; ++at) {
    if (at->second != &anchor) continue;
    anchors_.erase(at);
    return;
  }
}

template <class Handle>
Ref<Object> State::HandleOfClass(lua_State* L, int index) {
  const void* identity = lua_topointer(L, index);
  if (Ref<Object> known = FindOwner(identity, TypeOf<Handle>())) return known;

  Reserve(L, 3);
  lua_pushvalue(L, index);
  auto owned =
      std::make_unique<Anchor>(shared_from_this(), luaL_ref(L, LUA_REGISTRYINDEX), identity);
  Anchor& anchor = *owned;
  const Ref<Handle> handle = New<Handle>(std::move(owned));
  Track(anchor, *handle, &TypeOf<Handle>());
  return handle;
}

Ref<Object> State::HandleAt(lua_State* L, int index) {
  switch (lua_type(L, index)) {
    case LUA_TTABLE:
      return HandleOfClass<LuaTable>(L, index);
    case LUA_TFUNCTION:
      return HandleOfClass<LuaFunction>(L, index);
    case LUA_TTHREAD:
      return HandleOfClass<LuaCoroutine>(L, index);
    default:
      return HandleOfClass<LuaUserdata>(L, index);
  }
}

Ref<Object> State::AdapterAt(lua_State* L, int index, const Type& interface) {
  if (Ref<Object> known = FindOwner(lua_topointer(L, index), interface)) return known;
  Ref<Object> made = interface.Adapt(HandleAt(L, index));
  if (auto* adapter = Cast<TableAdapter>(made.Get())) adapter->anchor_->role = &interface;
  return made;
}

void State::Enlist(TableAdapter& adapter) {
  const Anchor& table = *adapter.table->anchor_;
  adapter.anchor_ = std::make_unique<Anchor>(table.state, LUA_NOREF, table.identity);
  table.state->Track(*adapter.anchor_, adapter, nullptr);
}

const Anchor* State::AnchorOf(Object& object) {
  if (const auto* table = Cast<LuaTable>(&object)) return table->anchor_.get();
  if (const auto* function = Cast<LuaFunction>(&object)) return function->anchor_.get();
  if (const auto* coroutine = Cast<LuaCoroutine>(&object)) return coroutine->anchor_.get();
  if (const auto* adapter = Cast<TableAdapter>(&object)) return adapter->table->anchor_.get();
  if (const auto* userdata = Cast<LuaUserdata>(&object)) return userdata->anchor.get();
  return nullptr;
}

void State::ReleaseDropped(lua_State* L) {
  const std::lock_guard lock(lock_);
  for (const int reference : dropped_) luaL_unref(L, LUA_REGISTRYINDEX, reference);
  dropped_.clear();
}

void State::PushName(lua_State* L, std::string_view name) {
  // Lua interns short strings only, and a longer name is no name that a script calls.
  constexpr size_t kLongest = 40;
  const auto address = reinterpret_cast<uintptr_t>(name.data());
  KeptName& kept = names_[((address >> 4) ^ name.size()) % names_.size()];
  // The address alone could be a buffer that holds other text by now.
  if (kept.address == name.data() && kept.text == name) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, kept.reference);
    return;
  }
  PushText(L, name);
  if (name.size() > kLongest) return;
  lua_pushvalue(L, -1);
  lua_rawseti(L, LUA_REGISTRYINDEX, kept.reference);
  kept.address = name.data();
  kept.text = name;
}

void State::TakeBack(std::exception_ptr error) {
  while (error && !nestedErrors_.empty()) {
    if (const auto known = std::ranges::find(nestedErrors_, error); known != nestedErrors_.end()) {
      ScriptErrors::Withdraw(error);
      nestedErrors_.erase(known);
      return;
    }
    try {
      std::rethrow_exception(error);
    } catch (const Error& wrapping) {
      error = wrapping.Inner();
    } catch (const std::exception&) {
      return;
    }
  }
}

void State::PushError(lua_State* L, const std::exception& error, std::string_view place) {
  TakeBack(std::current_exception());
  lua_settop(L, 0);
  std::string message = error.what();
  // A script's own error passes through the host as it is.
  if (!dynamic_cast<const LuaError*>(&error)) {
    luaL_where(L, 1);
    message = fmt::format("{}{}{}{}", TextAt(L, -1), place, place.empty() ? "" : ": ", message);
  }
  PushText(L, message);
  crossingMessage_ = std::move(message);
  crossing_ = std::current_exception();
}

void State::ThrowError(lua_State* L, std::string traceback) {
  std::string message = ErrorText(L);
  std::exception_ptr cause = std::exchange(crossing_, nullptr);
  if (!message.ends_with(crossingMessage_)) cause = nullptr;
  // The first traceback was taken deepest, and so says most.
  if (cause && message == crossingMessage_ && IsLuaError(cause)) std::rethrow_exception(cause);
  throw LuaError(std::move(message), std::move(traceback), std::move(cause));
}

void ThrowStackOverflow() { Throw(ErrorKind::Overflow, "Lua stack overflow"); }

void Entry::ThrowDisposed() {
  Throw(ErrorKind::NullReference, "the Lua interpreter has been disposed");
}

int Entry::TakeTraceback(lua_State* L) {
  luaL_traceback(L, L, nullptr, 1);
  State::Of(L).traceback_ = TextAt(L, -1);
  lua_settop(L, 1);
  return 1;
}

void Entry::RaiseCalled() const { RaiseTop(std::exchange(state.traceback_, {})); }

void Entry::Count(const LuaError& error) const {
  const std::exception_ptr thrown = std::current_exception();
  ScriptErrors::Add(error, thrown, !isOutermost_);
  // The host may yet pass it back into Lua, which withdraws it.
  if (!isOutermost_) state.nestedErrors_.push_back(thrown);
}

void Entry::RaiseTop(std::string traceback) const {
  try {
    state.ThrowError(L, std::move(traceback));
  } catch (const LuaError& error) {
    Count(error);
    throw;
  }
}

void Entry::Raise(const LuaError& error) const {
  try {
    throw error;
  } catch (const LuaError& thrown) {
    Count(thrown);
    throw;
  }
}

void Frame::PushError(const std::exception& error) const {
  if (argument == 0) return state.PushError(L, error, place);
  state.PushError(L, error, fmt::format("{}: argument {}", place, argument));
}

}  // namespace ostrel::lua
