/*
 * Runs the clips and mixers of one timeline and tells their behaviours when the time enters,
 * passes or leaves them. Build makes a lane for each track, with a mixer and its clips. Evaluate
 * sets the local times and then, lane by lane, settles the clips that are left, processes those
 * that are inside, and ends with the mixer. A hook may destroy the graph meanwhile, so Build and
 * Evaluate test IsDestroyed as they go.
 */
#include "engine/animation/timeline/cliplet_graph.h"

#include <algorithm>

#include "engine/animation/timeline/cliplet_director.h"
#include "engine/assets/stored_members.h"
#include "engine/scene/console.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

/// The length of the cross-fade between two neighbours, or the ease where they do not overlap.
double BlendLength(const TimelineClip* earlier, const TimelineClip* later, double ease) {
  if (!earlier || !later) return ease;
  // Clips at 0 to 2 and 1.5 to 4 overlap by 0.5. For neighbours that only touch this is about 0,
  // and for a gap it is negative, so both use the ease.
  const double overlap = std::min(earlier->End(), later->End()) - later->start;
  return overlap > 1e-9 ? overlap : ease;
}

}  // namespace

Ref<ClipletBehaviour> ClipletBehaviour::Copy() const {
  const Ref<Object> copy = GetType().Create();
  Object* original = const_cast<ClipletBehaviour*>(this);
  for (const StoredMember& member : StoredMembersOf(GetType())) {
    member.Store(copy.Get(), member.property->GetAt(original));
  }
  return Cast<ClipletBehaviour>(copy);
}

void ClipletBehaviour::Describe(TypeBuilder<ClipletBehaviour>&) {}

Ref<Cliplet> Cliplet::Create(const Ref<ClipletBehaviour>& behaviour) {
  Ref<Cliplet> cliplet = New<Cliplet>();
  cliplet->behaviour_ = behaviour;
  // The hook comes before AddLane sets the start, duration and blends, so it sees zeros.
  cliplet->Tell(&ClipletBehaviour::OnClipletCreate);
  return cliplet;
}

void Cliplet::Tell(void (ClipletBehaviour::*hook)(const Cliplet&)) const {
  if (behaviour_) Guarded([&] { (behaviour_.Get()->*hook)(*this); });
}

float Cliplet::WeightInside() const {
  // A length of 0 never divides, as the times passed in are not below 0. Where clips at 0 to 2 and
  // 1.5 to 4 cross-fade, time 1.6 gives 0.4 / 0.5 = 0.8 and 0.1 / 0.5 = 0.2, which add up to 1.
  const auto ramp = [](double time, double length) { return time < length ? time / length : 1; };
  return static_cast<float>(ramp(time_, blendIn_) * ramp(duration_ - time_, blendOut_));
}

ClipletGraph::ClipletGraph(ClipletDirector& director, Ref<Timeline> timeline)
    : director_(&director), timeline_(std::move(timeline)) {}

template <class Visit>
void ClipletGraph::VisitAll(Visit&& visit) {
  for (const Lane& lane : lanes_) {
    visit(*lane.mixer);
    for (const Ref<Cliplet>& clip : lane.mixer->inputs_) visit(*clip);
  }
}

void ClipletGraph::Build() {
  for (const Ref<TimelineTrack>& track : timeline_->tracks) {
    if (!IsDestroyed()) Guarded([&] { AddLane(track); });
  }
  VisitAll([this](const Cliplet& cliplet) {
    if (!IsDestroyed()) cliplet.Tell(&ClipletBehaviour::OnGraphStart);
  });
}

void ClipletGraph::AddLane(const Ref<TimelineTrack>& track) {
  const Ref<Cliplet> mixer = track->CreateTrackMixer(*this);
  mixer->duration_ = timeline_->GetDuration();
  lanes_.push_back({track, mixer, director_->GetGenericBinding(*track)});

  const std::vector<Ref<TimelineClip>>& clips = track->clips;
  for (size_t i = 0; i < clips.size(); ++i) {
    const TimelineClip& clip = *clips[i];
    const Ref<Cliplet> input = clip.asset->CreateCliplet(*this);
    // Making the clip may have run a hook that destroyed the graph. Destroy could not reach this
    // clip, which is not among the inputs yet, so it gets its last hooks here.
    if (IsDestroyed()) {
      input->Tell(&ClipletBehaviour::OnGraphStop);
      return input->Tell(&ClipletBehaviour::OnClipletDestroy);
    }
    input->start_ = clip.start;
    input->duration_ = clip.duration;
    if (clip.asset->CanBlend()) {
      const TimelineClip* previous = i > 0 ? clips[i - 1].Get() : nullptr;
      const TimelineClip* next = i + 1 < clips.size() ? clips[i + 1].Get() : nullptr;
      input->blendIn_ = BlendLength(previous, &clip, clip.easeIn);
      input->blendOut_ = BlendLength(&clip, next, clip.easeOut);
    }
    mixer->inputs_.push_back(input);
  }
}

void ClipletGraph::RefreshBindings() {
  for (Lane& lane : lanes_) lane.bound = director_->GetGenericBinding(*lane.track);
}

bool ClipletGraph::IsInside(const Cliplet& clip, double time) const {
  const double end = clip.start_ + clip.duration_;
  // The end of the timeline belongs to the clips that end there, so that it shows their end pose.
  return time >= clip.start_ && (time < end || end >= timeline_->GetDuration());
}

void ClipletGraph::Evaluate(const Move& move) {
  for (const Lane& lane : lanes_) {
    lane.mixer->time_ = move.to;
    for (const Ref<Cliplet>& clip : lane.mixer->inputs_) {
      if (IsDestroyed()) return;
      const bool isPast = move.to >= clip->start_ + clip->duration_;
      clip->time_ = isPast ? clip->duration_ : std::max(move.to - clip->start_, 0.0);
      // Clips are left in a pass of their own, so that on one track the pause of a clip comes
      // before the play of the next.
      if (!IsInside(*clip, move.to)) Leave(*clip, move);
    }
    for (const Ref<Cliplet>& clip : lane.mixer->inputs_) {
      if (IsDestroyed() || !IsInside(*clip, move.to)) continue;
      clip->weight_ = clip->WeightInside();
      // Held counts as not inside, so a resumed clip is told to play again.
      if (std::exchange(clip->state_, Cliplet::State::Inside) != Cliplet::State::Inside) {
        clip->Tell(&ClipletBehaviour::OnBehaviourPlay);
      }
      Process(*clip, lane);
    }
    Process(*lane.mixer, lane);
  }
}

void ClipletGraph::Leave(Cliplet& clip, const Move& move) {
  clip.weight_ = 0;
  const bool wasAhead = move.from < clip.start_;
  const bool isBehind = move.to >= clip.start_;
  const bool wasOutside = clip.state_ == Cliplet::State::Outside;
  // A clip that was outside matters only if the move stepped over it. Going from 1.0 to 1.5 passes
  // a clip at 1.1 to 1.2, as it starts between the two. A wrap from 1.9 to 0.2 passes clips that
  // start after 1.9 or by 0.2, so either condition is enough.
  if (wasOutside && !(move.wrapped ? wasAhead || isBehind : wasAhead && isBehind)) return;

  // After a wrap the new time is near the beginning, which would give a clip at the end a local
  // time of 0.
  if (move.wrapped) clip.time_ = clip.duration_;
  // The state is set before the hooks: if one destroys the graph, Hold finds the clip outside and
  // does not pause it a second time.
  clip.state_ = Cliplet::State::Outside;
  if (wasOutside) clip.Tell(&ClipletBehaviour::OnBehaviourPlay);
  clip.Tell(&ClipletBehaviour::OnBehaviourPause);
}

void ClipletGraph::Process(const Cliplet& cliplet, const Lane& lane) {
  if (IsDestroyed() || !cliplet.behaviour_) return;
  Guarded([&] { cliplet.behaviour_->ProcessFrame(cliplet, lane.bound); });
}

void ClipletGraph::Hold() {
  VisitAll([](Cliplet& cliplet) {
    if (cliplet.state_ != Cliplet::State::Inside) return;
    cliplet.state_ = Cliplet::State::Held;
    cliplet.Tell(&ClipletBehaviour::OnBehaviourPause);
  });
}

void ClipletGraph::Destroy() {
  // The mark comes first, so that a Build or Evaluate further up the stack stops. All stop hooks
  // run before the first destroy hook, so none of them meets a cliplet that has already been told
  // of its end.
  MarkDestroyed();
  Hold();
  VisitAll([](const Cliplet& cliplet) { cliplet.Tell(&ClipletBehaviour::OnGraphStop); });
  VisitAll([](const Cliplet& cliplet) { cliplet.Tell(&ClipletBehaviour::OnClipletDestroy); });
}

}  // namespace ostrel::engine
