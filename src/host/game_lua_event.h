#pragma once

#include <unordered_set>

#include "core/events/base_event.h"

namespace ostrel::host {

using LuaEventHandle = Callback<void(int id, Args args)>;

/// The app's global event object. Adding no handler for an id makes Lua listen to it: after the
/// host's handlers, its events go to the current interpreter's "Notify.CS_DispatcherHandle". An
/// error there is logged, like that of any handler.
class GameLuaEvent final : public BaseEvent {
  OSTREL_CLASS(GameLuaEvent, BaseEvent, "OstrelLua.Module.Event")

 public:
  /// The ids from here on are the scripts' own.
  static constexpr int eventIdBorder = 1000000000;
  static bool IsLuaEventID(int id) { return id >= eventIdBorder; }

  void AddLuaEvent(int id) { luaListener.insert(id); }
  void RemoveLuaEvent(int id) { luaListener.erase(id); }

  void AddEvent(int id, const EventHandle& handle) override;
  void AddEventSingle(int id, const EventHandleSingle& handle) override;
  void RemoveEvent(int id) override;
  void RemoveEvent(int id, const EventHandle& handle) override;
  void RemoveEventSingle(int id, const EventHandleSingle& handle) override;
  void OnDispatchEvent(int id, Args arg) override;
  void OnDispatchEvent(int id, const Value& arg) override;
  /// From here on nothing reaches Lua.
  void Destroy() override;

 private:
  void ForwardToLua(int id, Args args) const;

  std::unordered_set<int> luaListener;
  bool isLuaForgotten_ = false;
};

}  // namespace ostrel::host
