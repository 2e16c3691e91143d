#pragma once

#include <unordered_map>
#include <unordered_set>

#include "engine/animation/timeline/cliplet_director.h"

namespace ostrel::presentation {

/// The script's table that hears of the registered directors.
class ITimelineManagerLua {
  OSTREL_INTERFACE(ITimelineManagerLua, "TimelineEx")

 public:
  virtual void OnPlayed(int id) = 0;
  virtual void OnPaused(int id) = 0;
  virtual void OnStopped(int id) = 0;
};

/// Plays timelines for the scripts, and knows each by an id until it stops. Ids are never reused.
class TimelineManager {
  OSTREL_STATIC_CLASS(TimelineManager, "TimelineEx")

 public:
  using Director = Weak<ClipletDirector>;

  static constexpr std::string_view NameClipletRoot = "TimelineManager";

  static void SetLuaTable(const Ref<ITimelineManagerLua>& luaTable) { _iTimelineLua = luaTable; }
  /// The persistent parent of the timelines that are loaded.
  static Weak<Transform> GetRootCliplet();

  /// Loads a blueprint, plays its director and destroys it when that stops. Requests for a path
  /// that is still loading share one id. -1 for an empty path.
  static int Play(const std::string& path);
  /// 0 without a director.
  static int Play(const Director& director);
  /// Plays the director, or else the one of that id, and registers nothing. -1 without either.
  static int Play(int id, const Director& director);

  // These answer false for what is not registered, as an id is while it loads.
  static bool Pause(int id) { return Control(id, &ClipletDirector::Pause); }
  static bool Pause(const Director& director) { return Pause(IdOf(director)); }
  static bool Resume(int id) { return Control(id, &ClipletDirector::Resume); }
  static bool Resume(const Director& director) { return Resume(IdOf(director)); }
  static bool Stop(int id) { return Control(id, &ClipletDirector::Stop); }
  static bool Stop(const Director& director) { return Stop(IdOf(director)); }

  /// Silently destroys the node of every registered director, of those in scenes too.
  static void Clear();

 private:
  /// 0 for one that is not registered.
  static int IdOf(const Director& director);
  static bool Control(int id, void (ClipletDirector::*operation)());
  static void OnLoadCompleted(const Weak<StageNode>& node, const std::string& path);
  static bool AddClipletDirection(int id, const Director& director);
  static void RemoveClipletDirection(int id);
  static void AddEvent(const Director& director);
  static void RemoveEvent(const Director& director);
  static void OnPlayed(const Director& director);
  static void OnPaused(const Director& director);
  static void OnStopped(const Director& director);
  /// Returns the director's id.
  static int Notify(const Director& director, void (ITimelineManagerLua::*event)(int));

  static inline int DynamicClipletId = 10000;
  static inline Weak<Transform> _rootCliplet;
  static inline Ref<ITimelineManagerLua> _iTimelineLua;
  static inline OrderedMap<int, Director> _dicIdToPd;
  static inline std::unordered_map<Director, int> _dicPdToId;
  static inline OrderedMap<std::string, int> _dicWaitLoading;
  static inline std::unordered_set<Director> _WaitDestroy;
};

}  // namespace ostrel::presentation
