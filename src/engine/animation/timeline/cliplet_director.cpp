/*
 * Keeps a timeline's clock and turns each step of time into a move that the graph evaluates. Play
 * puts the director on a list shared by all directors; AdvanceAll goes through it and calls
 * Advance, which wraps or clamps the time and hands the move to Show. Show builds the graph when
 * there is none, and Stop tears it down. Hooks and event handlers may call back into the director,
 * so its state is written before they run.
 */
#include "engine/animation/timeline/cliplet_director.h"

#include <cmath>

#include "base/scope_exit.h"
#include "engine/scene/console.h"
#include "engine/scene/frame.h"
#include "engine/scene/game_time.h"
#include "reflect/registry.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

/// Sums of frame lengths come out a hair short of the times that they add up to.
constexpr double kSlack = 1e-6;

// The references are weak, so a destroyed director drops out at the next sweep. isScheduled_ keeps
// each director to one entry.
std::vector<Weak<ClipletDirector>>& Scheduled() {
  static std::vector<Weak<ClipletDirector>> directors;
  return directors;
}

}  // namespace

void ClipletDirector::SetTimeline(const Ref<Timeline>& timeline) {
  if (timeline == timeline_) return;
  timeline_ = timeline;
  // This comes before the graph goes, since its hooks may stop or seek the director and a later
  // rewind would undo that.
  if (state_ != State::Stopped) Rewind();
  DestroyGraph();
}

Weak<StageObject> ClipletDirector::GetGenericBinding(const TimelineTrack& track) const {
  // A binding set at run time wins even when it is null, and is returned as it is. An authored
  // node is resolved to its component of the track's type.
  if (const auto* bound = trackBindings_.Find(const_cast<TimelineTrack*>(&track))) return *bound;
  const Weak<StageObject>* authored = bindings_.Find(track.name);
  if (!authored) return nullptr;
  const Weak<StageNode> node = Cast<StageNode>(*authored);
  return node ? Weak<StageObject>(node->FindComponent(track.BindingType())) : *authored;
}

void ClipletDirector::SetGenericBinding(TimelineTrack& track, const Weak<StageObject>& bound) {
  trackBindings_.Set(&track, bound);
  if (graph_) graph_->RefreshBindings();
}

void ClipletDirector::Play() {
  if (IsTearingDown()) return;
  if (state_ == State::Stopped) Rewind();
  state_ = State::Playing;
  if (!std::exchange(isScheduled_, true)) {
    Frame::AddStep(Phase::Animation, &AdvanceAll);
    Scheduled().emplace_back(this);
  }
  Raise(played, isRaisingPlayed_);
}

void ClipletDirector::Pause() {
  if (!IsPlaying()) return;
  state_ = State::Paused;
  // The local reference is needed because a pause hook may call Stop, which lets go of graph_.
  if (const Ref<ClipletGraph> graph = graph_) graph->Hold();
  Raise(paused, isRaisingPaused_);
}

void ClipletDirector::Resume() {
  if (state_ == State::Paused) Play();
}

void ClipletDirector::Stop() {
  state_ = State::Stopped;
  time = 0;
  DestroyGraph();
  Raise(stopped, isRaisingStopped_);
}

void ClipletDirector::Evaluate() { Show({time, time}); }

void ClipletDirector::Advance(double seconds) {
  if (!IsPlaying() || isEvaluating_ || !std::isfinite(time + seconds)) return;
  const double duration = GetDuration();
  // A clip at the very beginning has yet to be reached.
  ClipletGraph::Move move{std::exchange(isAtBeginning_, false) ? time - kSlack : time,
                          time + seconds};
  const bool isAtEnd = move.to + kSlack >= duration;
  if (isAtEnd) {
    // Without the duration test, fmod would divide by 0 and make the time NaN.
    move.wrapped = wrapMode == WrapMode::Loop && duration > 0;
    // With a duration of 2, reaching 2.01 wraps to about 0.01. The slack makes 1.9999999 wrap to
    // nearly 0 as well, instead of staying just short of the end.
    move.to = move.wrapped ? std::fmod(move.to + kSlack, duration) : duration;
  }
  // Stored before the evaluation, so that hooks read the new time, and a time that they set is
  // kept.
  time = move.to;
  Show(move);
  // A hook may have paused it, or started it over.
  if (isAtEnd && wrapMode == WrapMode::None && IsPlaying() && time >= duration) Stop();
}

void ClipletDirector::Awake() {
  if (playOnAwake) Play();
}

// A stopped director can still have a graph, because Evaluate builds one without a play.
void ClipletDirector::OnDestroy() { state_ == State::Stopped ? DestroyGraph() : Stop(); }

void ClipletDirector::AdvanceAll() {
  std::vector<Weak<ClipletDirector>>& directors = Scheduled();
  // Hooks may call Play and grow the list, so the loop goes by index, up to the count at its
  // start; newcomers wait for the next round.
  for (size_t i = 0, count = directors.size(); i < count; ++i) {
    ClipletDirector* director = directors[i].Get();
    if (director && director->IsActiveAndEnabled() && director->updateMode != UpdateMode::Manual) {
      Guarded([director] { director->Advance(Time::DeltaTime()); });
    }
  }
  // The predicate also brings isScheduled_ in line with the list, so that a later Play adds the
  // director again. A disabled one stays on it while it is playing.
  std::erase_if(directors, [](const Weak<ClipletDirector>& director) {
    return !director || !(director->isScheduled_ = director->IsPlaying());
  });
}

void ClipletDirector::Rewind() {
  time = initialTime;
  isAtBeginning_ = true;
}

void ClipletDirector::Show(const ClipletGraph::Move& move) {
  if (isEvaluating_ || !timeline_ || IsTearingDown()) return;
  const Ref<ClipletDirector> self = this;
  isEvaluating_ = true;
  const ScopeExit done([this] { isEvaluating_ = false; });

  const bool isNew = !graph_;
  // graph_ is set before Build, so that a hook that stops the director during the build finds the
  // graph to destroy.
  if (isNew) graph_ = New<ClipletGraph>(*this, timeline_);
  const Ref<ClipletGraph> graph = graph_;
  if (isNew) graph->Build();
  graph->Evaluate(move);
}

void ClipletDirector::DestroyGraph() {
  // graph_ is cleared first, so that a hook that calls Stop does not destroy the graph twice.
  if (const Ref<ClipletGraph> graph = std::exchange(graph_, nullptr)) graph->Destroy();
}

void ClipletDirector::Raise(const Event& event, bool& isRaising) {
  if (std::exchange(isRaising, true)) return;
  const Ref<ClipletDirector> self = this;
  const ScopeExit done([&isRaising] { isRaising = false; });
  event(self);
}

void ClipletDirector::Describe(TypeBuilder<ClipletDirector>& type) {
  type.Property("timeline", &Self::GetTimeline, &Self::SetTimeline)
      .Stored()
      .Field("bindings", &Self::bindings_)
      .Hidden()
      .Field("wrapMode", &Self::wrapMode)
      .Field("updateMode", &Self::updateMode)
      .Field("playOnAwake", &Self::playOnAwake)
      .Field("initialTime", &Self::initialTime)
      .Field("time", &Self::time)
      .Transient()
      .Field("played", &Self::played)
      .Field("paused", &Self::paused)
      .Field("stopped", &Self::stopped)
      .Property("duration", &Self::GetDuration)
      .Property("isPlaying", &Self::IsPlaying)
      .Method("GetGenericBinding", &Self::GetGenericBinding)
      .Method("SetGenericBinding", &Self::SetGenericBinding)
      .Method("Play", &Self::Play)
      .Method("Pause", &Self::Pause)
      .Method("Resume", &Self::Resume)
      .Method("Stop", &Self::Stop)
      .Method("Evaluate", &Self::Evaluate)
      .Method("Advance", &Self::Advance);
}

void RegisterTimelineTypes() {
  Register<Timeline, TimelineTrack, TimelineClip, ClipletAsset, ClipletBehaviour>();
  Register<ClipletDirector, ClipletDirector::WrapMode, ClipletDirector::UpdateMode>();
}

}  // namespace ostrel::engine
