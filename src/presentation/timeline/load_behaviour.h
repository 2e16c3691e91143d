#pragma once

#include <unordered_map>

#include "presentation/timeline/base_track.h"

namespace ostrel::presentation {

struct TrackLoadData {
  OSTREL_STRUCT(TrackLoadData, "TimelineEx")

  bool SyncLoad = false;
  /// Load when the graph is built, and keep the object hidden until the clip begins.
  bool PreLoad = false;
  // These two are authored, and nothing reads them.
  bool WaitLoad = false;
  bool OverDestroy = false;
  std::string Path;
};

/// Loads blueprints for clips, and parks instances for the behaviour that has released them.
class TimelineLoadUtils {
 public:
  /// The node is empty after a failure.
  using Loaded = Callback<void(const Weak<StageNode>& node, const std::string& path)>;

  static void LoadObject(const Weak<Transform>& parent, const std::string& path,
                         const Loaded& callback, bool sync);
  /// A parked instance at once, or else a new one under the behaviour's bound transform. There is
  /// no callback without a path or a binding.
  static void GetObject(BaseClipletBehaviour& behaviour, const std::string& path,
                        const Loaded& callback, bool sync);
  /// Takes out the instance that was parked last.
  static bool GetCacheObject(BaseClipletBehaviour& behaviour, const std::string& path,
                             Weak<StageNode>& object);
  static void ReleaseObject(BaseClipletBehaviour& behaviour, const std::string& path,
                            const Weak<StageNode>& object);
  static void DestroyCacheObject(BaseClipletBehaviour& behaviour);
  static void DestroyObject(const Weak<StageNode>& object) { StageObject::Destroy(object); }

 private:
  using Parked = OrderedMap<std::string, std::vector<Weak<StageNode>>>;

  static inline std::unordered_map<Weak<BaseClipletBehaviour>, Parked> _cacheObjects;
};

/// Has a blueprint's instance from its arrival to the end of the clip. A pause keeps it.
class BaseLoadClipletBehaviour : public BaseClipletBehaviour {
  OSTREL_CLASS(BaseLoadClipletBehaviour, BaseClipletBehaviour, "TimelineEx")

 public:
  TrackLoadData LoadData;
  Weak<StageNode> ObjLoaded;
  /// Whether the clip has begun and not reached its end.
  bool InProcess = false;

  virtual Weak<StageNode> GetObject() const { return ObjLoaded; }
  void LoadObjectComplete(const Weak<StageNode>& object, const std::string& path);
  /// Parks the instance for the clip's next beginning.
  void ReleaseObject();
  /// The parked instances too.
  void DestroyObject();

  void OnClipletCreated() override;
  void OnBehaviourPlay(const Cliplet& clip) override;
  void OnBehaviourPause(const Cliplet& clip) override;
  void OnGraphStop(const Cliplet&) override { DestroyObject(); }

 protected:
  /// Takes an accepted object, which is empty after a failed load.
  virtual void OnLoadObjectComplete(const Weak<StageNode>& object, const std::string& path) = 0;
  /// Prepares ObjLoaded for parking.
  virtual void OnReleaseObject() = 0;

 private:
  void RequestObject();
  void OnDestroyObject(const Weak<StageNode>& object) { TimelineLoadUtils::DestroyObject(object); }

  bool isLoading_ = false;
  bool hasBegun_ = false;
};

}  // namespace ostrel::presentation
