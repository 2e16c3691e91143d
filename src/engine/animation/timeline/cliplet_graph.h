#pragma once

#include <span>
#include <vector>

#include "engine/animation/timeline/timeline.h"

namespace ostrel::engine {

class ClipletDirector;

/// The code of a clip instance or of a track's mixer. An error that leaves a hook is logged.
class ClipletBehaviour : public Object {
  OSTREL_CLASS(ClipletBehaviour, Object, "Stagehost")

 public:
  virtual void OnClipletCreate(const Cliplet&) {}
  virtual void OnClipletDestroy(const Cliplet&) {}
  virtual void OnGraphStart(const Cliplet&) {}
  virtual void OnGraphStop(const Cliplet&) {}
  /// The time has come into the clip, or the director has resumed inside it.
  virtual void OnBehaviourPlay(const Cliplet&) {}
  /// The time has left the clip, or the director has paused or stopped. Past the clip's end, the
  /// local time is exactly its duration.
  virtual void OnBehaviourPause(const Cliplet&) {}
  /// For a clip while the time is inside it, and then for the mixer, at every evaluation.
  virtual void ProcessFrame(const Cliplet&, const Weak<StageObject>& /*bound*/) {}

  /// A new one of its class, with the same stored members.
  Ref<ClipletBehaviour> Copy() const;
};

/// A clip, or the mixer of a track, in one graph.
class Cliplet final : public Object {
 public:
  /// A mixer may have no behaviour.
  static Ref<Cliplet> Create(const Ref<ClipletBehaviour>& behaviour);

  ClipletBehaviour* GetBehaviour() const { return behaviour_.Get(); }
  /// From the start of a clip; for a mixer, the timeline's time.
  double GetTime() const { return time_; }
  double GetDuration() const { return duration_; }
  /// 0 outside the clip.
  float GetWeight() const { return weight_; }
  /// The clips of a mixer.
  std::span<const Ref<Cliplet>> Inputs() const { return inputs_; }

 private:
  friend class ClipletGraph;
  /// Held: the director paused while the time was inside.
  enum class State { Outside, Inside, Held };

  void Tell(void (ClipletBehaviour::*hook)(const Cliplet&)) const;
  float WeightInside() const;

  Ref<ClipletBehaviour> behaviour_;
  std::vector<Ref<Cliplet>> inputs_;
  double start_ = 0;
  double duration_ = 0;
  double blendIn_ = 0;
  double blendOut_ = 0;
  double time_ = 0;
  float weight_ = 0;
  State state_ = State::Outside;
};

/// The instances of one director's timeline. A hook may destroy the graph that calls it.
class ClipletGraph final : public Object {
 public:
  ClipletGraph(ClipletDirector& director, Ref<Timeline> timeline);

  const Weak<ClipletDirector>& GetDirector() const { return director_; }

 private:
  friend class ClipletDirector;

  struct Lane {
    Ref<TimelineTrack> track;
    Ref<Cliplet> mixer;
    Weak<StageObject> bound;
  };

  /// How the time has moved. Clips that it has stepped over still begin and end.
  struct Move {
    double from;
    double to;
    bool wrapped = false;
  };

  void Build();
  void AddLane(const Ref<TimelineTrack>& track);
  void RefreshBindings();
  void Evaluate(const Move& move);
  void Leave(Cliplet& clip, const Move& move);
  void Process(const Cliplet& cliplet, const Lane& lane);
  bool IsInside(const Cliplet& clip, double time) const;
  void Hold();
  void Destroy();
  template <class Visit>
  void VisitAll(Visit&& visit);

  Weak<ClipletDirector> director_;
  Ref<Timeline> timeline_;
  std::vector<Lane> lanes_;
};

}  // namespace ostrel::engine
