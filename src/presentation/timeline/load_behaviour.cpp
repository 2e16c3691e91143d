/*
 * Fetches a blueprint instance for a clip and destroys it when the clip or the graph ends. A
 * request starts at creation for a preload, or else at play; GetObject prefers a parked instance
 * to a new load, and the answer arrives in LoadObjectComplete, which keeps, parks or destroys the
 * object according to the flags. The parking table is static and keyed by behaviour, so
 * DestroyObject also clears the behaviour's own entry.
 */
#include "presentation/timeline/load_behaviour.h"

#include "core/log/log.h"
#include "reflect/type_builder.h"
#include "resources/resource_loader.h"

namespace ostrel::presentation {

using core::Log;

void TrackLoadData::Describe(TypeBuilder<TrackLoadData>& type) {
  type.Field("SyncLoad", &Self::SyncLoad)
      .Field("PreLoad", &Self::PreLoad)
      .Field("WaitLoad", &Self::WaitLoad)
      .Field("OverDestroy", &Self::OverDestroy)
      .Field("Path", &Self::Path);
}

void TimelineLoadUtils::LoadObject(const Weak<Transform>& parent, const std::string& path,
                                   const Loaded& callback, bool sync) {
  const auto onLoaded = [callback](const Weak<StageNode>& node, const std::string& reported) {
    Log::Debug(fmt::format("Loaded:  cb: {0},  path: {1}.", Value(callback).ToText(), reported));
    callback(node, reported);
  };
  resources::ResourceLoader::LoadBlueprint(parent, path, onLoaded, sync);
}

void TimelineLoadUtils::GetObject(BaseClipletBehaviour& behaviour, const std::string& path,
                                  const Loaded& callback, bool sync) {
  if (path.empty()) return;
  if (Weak<StageNode> parked; GetCacheObject(behaviour, path, parked)) {
    callback(parked, path);
  } else if (const Weak<Transform> parent = Cast<Transform>(behaviour.Binding)) {
    LoadObject(parent, path, callback, sync);
  } else {
    Log::Error("[" + behaviour.GetType().Name() + "]  GetObject:  parent is not exist.");
  }
}

bool TimelineLoadUtils::GetCacheObject(BaseClipletBehaviour& behaviour, const std::string& path,
                                       Weak<StageNode>& object) {
  object.Reset();
  const auto table = _cacheObjects.find(&behaviour);
  auto* parked = table == _cacheObjects.end() ? nullptr : table->second.Find(path);
  // Taking out the last instance leaves an empty list behind, so a known path alone does not mean
  // a hit.
  if (!parked || parked->empty()) return false;
  object = parked->back();
  parked->pop_back();
  return true;
}

void TimelineLoadUtils::ReleaseObject(BaseClipletBehaviour& behaviour, const std::string& path,
                                      const Weak<StageNode>& object) {
  Log::Debug(fmt::format("[TimelineLoadUtils.DestroyCacheObject]  behaviour: {0},  obj: {1}.",
                         behaviour.ToString(), Value(object).ToText()));
  _cacheObjects[&behaviour][path].push_back(object);
}

void TimelineLoadUtils::DestroyCacheObject(BaseClipletBehaviour& behaviour) {
  // Removes the entry from the shared map first; the loop then walks a table that the map no
  // longer holds.
  const auto table = _cacheObjects.extract(&behaviour);
  if (!table) return;
  for (const auto& [path, parked] : table.mapped()) {
    for (const Weak<StageNode>& object : parked) DestroyObject(object);
  }
}

void BaseLoadClipletBehaviour::LoadObjectComplete(const Weak<StageNode>& object,
                                                  const std::string& path) {
  isLoading_ = false;
  const bool isEarly = LoadData.PreLoad && !hasBegun_;
  // Refuses an object when one is already held, the instance is gone, or the clip is over. A load
  // requested at play that arrives after the clip's end finds InProcess false and hasBegun_ true,
  // and is destroyed.
  if (ObjLoaded || !IsValid || !(InProcess || isEarly)) return OnDestroyObject(object);
  OnLoadObjectComplete(object, path);
  if (isEarly) ReleaseObject();
}

void BaseLoadClipletBehaviour::ReleaseObject() {
  if (ObjLoaded) {
    // Must run while ObjLoaded is still set, since the override works on it.
    OnReleaseObject();
    TimelineLoadUtils::ReleaseObject(*this, LoadData.Path, ObjLoaded);
  }
  ObjLoaded.Reset();
}

void BaseLoadClipletBehaviour::DestroyObject() {
  OnDestroyObject(std::exchange(ObjLoaded, nullptr));
  TimelineLoadUtils::DestroyCacheObject(*this);
}

void BaseLoadClipletBehaviour::OnClipletCreated() {
  if (LoadData.PreLoad) RequestObject();
}

void BaseLoadClipletBehaviour::OnBehaviourPlay(const Cliplet&) {
  InProcess = hasBegun_ = true;
  // A preload still under way is not requested twice. It arrives with InProcess set and is kept
  // instead of parked.
  if (!ObjLoaded && !(LoadData.PreLoad && isLoading_)) RequestObject();
}

void BaseLoadClipletBehaviour::OnBehaviourPause(const Cliplet& clip) {
  // A pause at 1.2 of 3 seconds keeps the object; one at 3 destroys it.
  InProcess = clip.GetTime() < clip.GetDuration();
  if (!InProcess) DestroyObject();
}

void BaseLoadClipletBehaviour::RequestObject() {
  // Set before the call, because a parked instance is delivered, and the flag cleared, before
  // GetObject returns.
  isLoading_ = true;
  TimelineLoadUtils::GetObject(*this, LoadData.Path, Bind(this, &Self::LoadObjectComplete),
                               LoadData.SyncLoad);
}

void BaseLoadClipletBehaviour::Describe(TypeBuilder<BaseLoadClipletBehaviour>& type) {
  type.Field("LoadData", &Self::LoadData);
}

}  // namespace ostrel::presentation
