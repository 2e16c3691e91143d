#pragma once

#include "base/ordered_map.h"
#include "engine/animation/timeline/cliplet_graph.h"
#include "engine/scene/behaviour.h"

namespace ostrel::engine {

/// Plays a timeline on the objects that it binds to the tracks. It stands still while it is
/// disabled. What a timeline has written stays when it stops.
class ClipletDirector final : public Behaviour {
  OSTREL_CLASS(ClipletDirector, Behaviour, "Stagehost")

 public:
  /// What happens at the end. Only None stops by itself.
  enum class WrapMode { Hold, Loop, None };
  OSTREL_NESTED_ENUM(WrapMode, "Stagehost.ClipletDirector", Hold, Loop, None)
  /// Under Manual only Advance moves the time.
  enum class UpdateMode { GameTime, Manual };
  OSTREL_NESTED_ENUM(UpdateMode, "Stagehost.ClipletDirector", GameTime, Manual)
  using Event = HandlerList<void(const Weak<ClipletDirector>&)>;

  WrapMode wrapMode = WrapMode::None;
  UpdateMode updateMode = UpdateMode::GameTime;
  bool playOnAwake = false;
  /// Where a play begins. A negative one is a delay.
  double initialTime = 0;
  /// Writing it shows nothing until the next evaluation.
  double time = 0;

  /// Every Play and every Stop raises its event, except from inside that event's own handlers.
  Event played;
  Event paused;
  Event stopped;

  const Ref<Timeline>& GetTimeline() const { return timeline_; }
  /// A play in progress starts over with the new one.
  void SetTimeline(const Ref<Timeline>& timeline);
  double GetDuration() const { return timeline_ ? timeline_->GetDuration() : 0; }
  bool IsPlaying() const { return state_ == State::Playing; }

  Weak<StageObject> GetGenericBinding(const TimelineTrack& track) const;
  /// Takes the place of the binding that is authored for the track's name.
  void SetGenericBinding(TimelineTrack& track, const Weak<StageObject>& bound);

  /// From the initial time when it is stopped, else from where it is.
  void Play();
  void Pause();
  /// Only after a pause.
  void Resume();
  /// Puts the time back to 0.
  void Stop();
  /// Shows the present time, playing or not. Inside its own evaluation it does nothing.
  void Evaluate();
  /// Moves a playing director on, as a frame does.
  void Advance(double seconds);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  enum class State { Stopped, Playing, Paused };

  static void AdvanceAll();
  void Rewind();
  void Show(const ClipletGraph::Move& move);
  void DestroyGraph();
  void Raise(const Event& event, bool& isRaising);

  Ref<Timeline> timeline_;
  /// Built by the first evaluation after a stop.
  Ref<ClipletGraph> graph_;
  OrderedMap<std::string, Weak<StageObject>> bindings_;
  OrderedMap<Weak<TimelineTrack>, Weak<StageObject>> trackBindings_;
  State state_ = State::Stopped;
  bool isAtBeginning_ = false;
  bool isScheduled_ = false;
  bool isEvaluating_ = false;
  bool isRaisingPlayed_ = false;
  bool isRaisingPaused_ = false;
  bool isRaisingStopped_ = false;
};

void RegisterTimelineTypes();

}  // namespace ostrel::engine
