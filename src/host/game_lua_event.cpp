/*
 * Routes events to the host's handlers and to Lua. The base class keeps the handlers, while this
 * class keeps just the set of ids that Lua listens to; an empty handle in an add or remove call
 * stands for Lua. Dispatch runs the base first and then makes one call into Lua for a listed id.
 */
#include "host/game_lua_event.h"

#include "core/log/log.h"
#include "host/lua_manager.h"
#include "reflect/type_builder.h"

namespace ostrel::host {
namespace {

/// Not the same as testing false, which a handler that has died does too.
bool IsNone(const CallbackBase& handle) { return handle.GetClosure().IsEmpty(); }

}  // namespace

void GameLuaEvent::AddEvent(int id, const EventHandle& handle) {
  if (IsNone(handle)) return AddLuaEvent(id);
  BaseEvent::AddEvent(id, handle);
}

void GameLuaEvent::AddEventSingle(int id, const EventHandleSingle& handle) {
  if (IsNone(handle)) return AddLuaEvent(id);
  BaseEvent::AddEventSingle(id, handle);
}

// Clears both sides, whereas removing an empty handle takes only Lua off the id.
void GameLuaEvent::RemoveEvent(int id) {
  BaseEvent::RemoveEvent(id);
  RemoveLuaEvent(id);
}

void GameLuaEvent::RemoveEvent(int id, const EventHandle& handle) {
  if (IsNone(handle)) return RemoveLuaEvent(id);
  BaseEvent::RemoveEvent(id, handle);
}

void GameLuaEvent::RemoveEventSingle(int id, const EventHandleSingle& handle) {
  if (IsNone(handle)) return RemoveLuaEvent(id);
  BaseEvent::RemoveEventSingle(id, handle);
}

void GameLuaEvent::OnDispatchEvent(int id, Args arg) {
  BaseEvent::OnDispatchEvent(id, arg);
  ForwardToLua(id, arg);
}

void GameLuaEvent::OnDispatchEvent(int id, const Value& arg) {
  BaseEvent::OnDispatchEvent(id, arg);
  // Lua's handler takes a list, so the single value goes as a list of one.
  ForwardToLua(id, Args(&arg, 1));
}

void GameLuaEvent::ForwardToLua(int id, Args args) const {
  if (isLuaForgotten_ || !luaListener.contains(id)) return;
  try {
    // Looked up each time: the entry script defines it after this object is made, and anew after
    // each restart.
    const auto luaEventHandle = LuaManager::GetInPath<LuaEventHandle>("Notify.CS_DispatcherHandle");
    luaEventHandle(id, args);
  } catch (const std::exception& error) {
    Log::Error("派发事件错误", error);
  }
}

void GameLuaEvent::Destroy() {
  BaseEvent::Destroy();
  // The ids stay in the set; this flag alone stops the forwarding, and an AddLuaEvent after it has
  // no effect.
  isLuaForgotten_ = true;
}

void GameLuaEvent::Describe(TypeBuilder<GameLuaEvent>& type) {
  type.Constant("eventIdBorder", eventIdBorder)
      .StaticMethod("IsLuaEventID", &IsLuaEventID)
      .Method("AddLuaEvent", &GameLuaEvent::AddLuaEvent)
      .Method("RemoveLuaEvent", &GameLuaEvent::RemoveLuaEvent);
}

}  // namespace ostrel::host
