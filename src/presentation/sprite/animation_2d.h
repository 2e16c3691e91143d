#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "core/singletons/stage_singleton.h"
#include "presentation/sprite/syncers.h"

namespace ostrel::presentation::sprite {

class AnimationManager;

/// Plays one clip at a time of its set into its target, through the syncer of the target's type.
class Animation2D : public Behaviour {
  OSTREL_CLASS(Animation2D, Behaviour, "SuperAnimation2D")

  // What every step reads comes first, so that a step touches as little memory as it can.
 public:
  /// The default clip until another plays.
  Ref<ClipData> animation;
  float Speed = 1;
  /// Steps in the fixed step, on unscaled time.
  bool IgnoreSacle = false;
  /// Resizes the target to the frame.
  bool AdjustBorder = false;

 private:
  bool isPaused = false;
  /// The direction of a PingPong clip.
  bool isForward = true;
  float currentFrameTime = 0;
  /// Seconds a frame.
  float frameInternal = 1;
  int currentFrameIndex = 0;
  int currentClipFrameCount = 0;
  int lastSetFrameIndex = -1;
  FilpDirection flip = FilpDirection::Disable;
  Ref<AnimtionSyncer> syncer;

 public:
  HandlerList<void(const Ref<ClipData>&, int)> OnFrameSync;
  HandlerList<void(const AnimationClipEventData&)> OnEvent;
  Ref<StageObject> target;
  bool autoPlay = false;
  std::vector<Ref<ClipData>> animations;
  std::vector<Ref<ClipPackage>> packages;

  HandlerList<void(const Ref<ClipData>&)> OnPlayAnimation;

  /// An unknown name is an error in the log, and nothing more.
  void Play(std::string_view animName);
  void Play(const Ref<ClipData>& clipData);
  void Stop();
  void Pause();
  void Resume();

  bool GetIsPlaying() const { return isPlaying_; }
  void SetIsPlaying(bool playing) { isPlaying_ = playing; }
  bool GetIsPaused() const { return isPaused; }
  void SetIsPaused(bool paused);
  FilpDirection GetFlip() const { return flip; }
  /// Writes the last frame again with the new flip.
  void SetFlip(FilpDirection value);
  int GetCurrentFrameIndex() const { return currentFrameIndex; }
  /// Writes that frame at once; the index is not checked.
  void SetCurrentFrameIndex(int value);
  int GetId() const { return id; }
  int GetLastSetFrameIndex() const { return lastSetFrameIndex; }
  Weak<AnimationManager> GetAnimationManager();

  int GetCount() const { return static_cast<int>(animations.size()); }
  Ref<ClipData> At(int index) const;
  Ref<ClipData> GetClip(std::string_view name) const;
  /// The same clip may be there more than once.
  void AddClip(const Ref<ClipData>& clip);
  void AddClips(const std::vector<Ref<ClipData>>& clips);
  /// Stops when it is the playing one.
  void RemoveClip(const Ref<ClipData>& clip);
  /// The last of that name, dropping empty entries on the way there.
  void RemoveClip(std::string_view animName);
  void RemoveClips(const std::vector<Ref<ClipData>>& clips);
  void RemoveClips(const std::vector<std::string>& names);
  void AddPackage(const Ref<ClipPackage>& package);
  void RemovePackage(const Ref<ClipPackage>& package);
  void RemoveAllPackage();
  /// Stopped, with no clip and no package.
  void ClearAll();

  /// One step of the manager's.
  void OnUpdate(float dataTime);

 protected:
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  /// Lets the target go too: it may be this animation itself, or one that targets this one.
  void OnDestroy() override;

  virtual void SetTargetFrameData(int frameIndex);
  virtual void OnPlayCompleted();

 private:
  void Register();
  void Unregister();
  void SpawnSyncer();
  void RecycleSyncer();
  void Advance();
  void StepPingPong();
  void FireEvents(const ClipData& clip, int frameIndex);

  Weak<AnimationManager> animationManager;
  static int idCache;
  int id = 0;
  bool isPlaying_ = false;
};

/// Steps every playing animation: each frame by the frame time, or in the fixed step for those
/// that ignore the time scale. It serves the syncers, one pool for each exact type of target.
class AnimationManager : public core::StageSingleton<AnimationManager> {
  OSTREL_CLASS(AnimationManager, core::StageSingleton<AnimationManager>, "SuperAnimation2D")

 public:
  template <class Syncer>
  class SyncerPool final : public ISyncerPool {
   public:
    Ref<AnimtionSyncer> Spawn() override {
      Ref<AnimtionSyncer> syncer;
      if (idle_.empty()) {
        syncer = New<Syncer>();
      } else {
        syncer = std::move(idle_.back());
        idle_.pop_back();
      }
      syncer->pool = this;
      return syncer;
    }
    void Recycle(const Ref<AnimtionSyncer>& syncer) override {
      if (syncer && &syncer->GetType() == &TypeOf<Syncer>()) idle_.push_back(syncer);
    }

   private:
    std::vector<Ref<AnimtionSyncer>> idle_;
  };

  void AddAnimation(Animation2D& animation);
  void RemoveAnimation(Animation2D& animation);
  /// None, with an error in the log, for a type that has no pool.
  Ref<AnimtionSyncer> SpawnSyncer(const Type& type);
  void Recycle(const Ref<AnimtionSyncer>& syncer);
  template <class Target, class Syncer>
  void RegistSyncer() {
    pools[&TypeOf<Target>()] = std::make_unique<SyncerPool<Syncer>>();
  }

  int GetAnimationCount() const { return static_cast<int>(slots_.size()); }

  void Init() override {}
  void ResetData() override {}
  void Destroy() override {}

 protected:
  void Awake() override;
  void Update() override;
  void FixedUpdate() override;

 private:
  void StepAll(bool ignoringScale, float seconds);
  void Pack();

  /// By id, in the order of registration: the table holds each one's place in the list, which has
  /// gaps where some have left until it is packed. An animation leaves when it is disabled, so
  /// the list may hold it.
  std::unordered_map<int, size_t> slots_;
  std::vector<Ref<Animation2D>> animations;
  std::unordered_map<const Type*, std::unique_ptr<ISyncerPool>> pools;
  /// Those that leave during a step, kept alive until its end.
  std::vector<Ref<Animation2D>> leftDuringStep_;
  bool isStepping_ = false;
};

/// Starts every clip of its animation on a random frame.
class RandomPlayFirstFrameAnim2D : public Behaviour {
  OSTREL_CLASS(RandomPlayFirstFrameAnim2D, Behaviour, "SuperAnimation2D")

 public:
  Weak<Animation2D> animation2D;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void OnPlay(const Ref<ClipData>& clip);
};

}  // namespace ostrel::presentation::sprite
