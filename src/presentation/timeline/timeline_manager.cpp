/*
 * Gives each director it plays for the scripts an id, and tells the listener by that id when it
 * plays, pauses or stops. A path is loaded first, with its id kept in _dicWaitLoading until
 * OnLoadCompleted registers and plays the director; a ready director is registered at once.
 * _dicIdToPd and _dicPdToId mirror each other and must change together. The director's stop event
 * ends the registration, and destroys the node if it was loaded here.
 */
#include "presentation/timeline/timeline_manager.h"

#include "core/log/log.h"
#include "lua/handles.h"
#include "reflect/type_builder.h"
#include "resources/resource_loader.h"

namespace ostrel::presentation {
namespace {

using core::Log;

class LuaTimelineListener final : public lua::TableAdapter, public ITimelineManagerLua {
 public:
  using TableAdapter::TableAdapter;

  void OnPlayed(int id) override { table->Invoke("OnPlayed", id); }
  void OnPaused(int id) override { table->Invoke("OnPaused", id); }
  void OnStopped(int id) override { table->Invoke("OnStopped", id); }
};

}  // namespace

void ITimelineManagerLua::Describe(TypeBuilder<ITimelineManagerLua>& type) {
  type.AdaptedBy<LuaTimelineListener>();
}

Weak<Transform> TimelineManager::GetRootCliplet() {
  // The weak pointer also tests false once the root is destroyed, and the next call then makes a
  // new one.
  if (!_rootCliplet) {
    const Weak<StageNode> root = StageNode::Create(NameClipletRoot);
    root->KeepAcrossScenes();
    _rootCliplet = root->GetTransform();
  }
  return _rootCliplet;
}

int TimelineManager::Play(const std::string& path) {
  if (path.empty()) {
    Log::Warning("[TimelineManager]: path is Empty.");
    return -1;
  }
  if (const int* waiting = _dicWaitLoading.Find(path)) return *waiting;
  const int id = DynamicClipletId++;
  // The id is recorded before the load starts, since OnLoadCompleted looks it up by path. If the
  // first path gets 10000, a repeated request during its load gets 10000 too, and another path
  // gets 10001.
  _dicWaitLoading.Set(path, id);
  // The loader reports the path of the bundle, not the requested one.
  resources::ResourceLoader::LoadBlueprint(
      GetRootCliplet(), path,
      [path](const Weak<StageNode>& node, const std::string&) { OnLoadCompleted(node, path); },
      false);
  return id;
}

int TimelineManager::Play(const Director& director) {
  if (!director) return 0;
  int id = IdOf(director);
  if (id == 0) {
    id = DynamicClipletId++;
    // Registering comes before Play, so that the first played event already finds an id.
    AddClipletDirection(id, director);
  }
  return Play(id, director);
}

int TimelineManager::Play(int id, const Director& director) {
  const Director* registered = _dicIdToPd.Find(id);
  // A given director wins over the registered one. The id is handed back as it came, even if that
  // director is registered under another.
  const Director chosen = director || !registered ? director : *registered;
  if (!chosen) return -1;
  chosen->Play();
  return id;
}

void TimelineManager::Clear() {
  for (const auto& [id, director] : _dicIdToPd) {
    // The handlers come off before the node is destroyed, so a stop on the way out can neither
    // reach the listener nor change _dicIdToPd during this loop.
    RemoveEvent(director);
    if (director) StageObject::Destroy(director->GetNode());
  }
  _dicIdToPd.Clear();
  _dicPdToId.clear();
  _dicWaitLoading.Clear();
  _WaitDestroy.clear();
}

int TimelineManager::IdOf(const Director& director) {
  const auto found = _dicPdToId.find(director);
  return found == _dicPdToId.end() ? 0 : found->second;
}

bool TimelineManager::Control(int id, void (ClipletDirector::*operation)()) {
  const Director* director = _dicIdToPd.Find(id);
  if (!director) return false;
  // Stop can erase this map entry through OnStopped, so nothing may read the entry after the call.
  // An id whose director no longer exists still answers true.
  if (ClipletDirector* alive = director->Get()) (alive->*operation)();
  return true;
}

void TimelineManager::OnLoadCompleted(const Weak<StageNode>& node, const std::string& path) {
  if (!_dicWaitLoading.Contains(path)) {
    return Log::Error("[TimelineManager]: ClipletDirector wait id is not exist.");
  }
  const int id = _dicWaitLoading.At(path);
  // The path is freed before the checks, so after a failed load it can be requested again under a
  // new id.
  _dicWaitLoading.Remove(path);
  const Director director = node ? node->GetComponent<ClipletDirector>() : nullptr;
  if (!director) {
    return Log::Error("[TimelineManager]: ClipletDirector is not exist(" + path + ").");
  }
  // Marks the director as loaded here, which makes RemoveClipletDirection destroy its node.
  // Directors handed in ready are not put in this set.
  _WaitDestroy.insert(director);
  if (AddClipletDirection(id, director)) Play(id, director);
}

bool TimelineManager::AddClipletDirection(int id, const Director& director) {
  if (_dicIdToPd.Contains(id)) {
    Log::Warning(fmt::format("[TimelineManager]: AddClipletDirection id is exist({0}).", id));
    return false;
  }
  _dicIdToPd.Set(id, director);
  _dicPdToId[director] = id;
  AddEvent(director);
  return true;
}

void TimelineManager::RemoveClipletDirection(int id) {
  if (!_dicIdToPd.Contains(id)) return;
  // A copy, since it is still needed after its map entry is gone.
  const Director director = _dicIdToPd.At(id);
  _dicIdToPd.Remove(id);
  RemoveEvent(director);
  if (_WaitDestroy.erase(director) && director) StageObject::Destroy(director->GetNode());
  _dicPdToId.erase(director);
}

void TimelineManager::AddEvent(const Director& director) {
  director->played.Add(&OnPlayed);
  director->paused.Add(&OnPaused);
  director->stopped.Add(&OnStopped);
}

void TimelineManager::RemoveEvent(const Director& director) {
  if (!director) return;
  director->played.Remove(&OnPlayed);
  director->paused.Remove(&OnPaused);
  director->stopped.Remove(&OnStopped);
}

void TimelineManager::OnPlayed(const Director& director) {
  Notify(director, &ITimelineManagerLua::OnPlayed);
}

void TimelineManager::OnPaused(const Director& director) {
  Notify(director, &ITimelineManagerLua::OnPaused);
}

void TimelineManager::OnStopped(const Director& director) {
  // The listener hears of the stop while the id is still registered, and the removal follows. An
  // unknown director gives 0, which is never registered, so nothing is removed.
  RemoveClipletDirection(Notify(director, &ITimelineManagerLua::OnStopped));
}

// The local reference keeps the listener alive during the call, even if its handler sets another
// table.
int TimelineManager::Notify(const Director& director, void (ITimelineManagerLua::*event)(int)) {
  const int id = IdOf(director);
  if (id == 0) {
    Log::Error("[TimelineManager]: miss id reference.");
  } else if (const Ref<ITimelineManagerLua> listener = _iTimelineLua) {
    (listener.Get()->*event)(id);
  }
  return id;
}

void TimelineManager::Describe(TypeBuilder<TimelineManager>& type) {
  type.StaticProperty("DynamicClipletId", [] { return DynamicClipletId; })
      .StaticProperty("RootCliplet", &GetRootCliplet)
      .StaticMethod("SetLuaTable", &SetLuaTable)
      .StaticMethod("Play", Overload<const std::string&>(&Play))
      .StaticMethod("Play", Overload<const Director&>(&Play))
      .StaticMethod("Play", Overload<int, const Director&>(&Play))
      .StaticMethod("Pause", Overload<int>(&Pause))
      .StaticMethod("Pause", Overload<const Director&>(&Pause))
      .StaticMethod("Resume", Overload<int>(&Resume))
      .StaticMethod("Resume", Overload<const Director&>(&Resume))
      .StaticMethod("Stop", Overload<int>(&Stop))
      .StaticMethod("Stop", Overload<const Director&>(&Stop))
      .StaticMethod("Clear", &Clear);
}

}  // namespace ostrel::presentation
