/*
 * Moves the playing tweens on once a frame. StepAll hands the frame's length to Advance, which
 * takes off the delay and calls Seek; Seek settles position, end and callbacks, and ShowPosition
 * turns the position into a loop and a time for the virtual Show. A plain tween eases that time
 * into a progress, while a sequence seeks its parts through the same Seek. Kill marks a tween and
 * drops its callbacks; the running list lets go of it at the end of a step.
 */
#include "engine/tween/tween.h"

#include <algorithm>

#include "engine/scene/console.h"
#include "engine/scene/frame.h"
#include "engine/scene/game_time.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

/// Sums of frame lengths fall a hair short of the durations that they add up to.
constexpr double kSlack = 1e-5;
constexpr int kDeepestSequence = 64;

std::vector<Ref<Tween>>& Running() {
  static auto& tweens = *new std::vector<Ref<Tween>>;
  return tweens;
}

float NotBelowZero(float seconds) { return seconds > 0 ? std::min(seconds, 1e9f) : 0; }

}  // namespace

Tween::Tween(Weak<Object> target, float duration, Callback<Shower()> begin)
    : loopDuration_(NotBelowZero(duration)), target_(std::move(target)), begin_(std::move(begin)) {}

Ref<Tween> Tween::Start(Weak<Object> target, float duration, Callback<Shower()> begin) {
  const Ref<Tween> tween = New<Tween>(std::move(target), duration, std::move(begin));
  Enlist(tween);
  return tween;
}

void Tween::Enlist(Ref<Tween> tween) {
  Frame::AddStep(Phase::Tweens, &StepAll);
  Running().push_back(std::move(tween));
}

void Tween::StepAll() {
  std::vector<Ref<Tween>>& tweens = Running();
  // The count is taken beforehand, so a tween that a callback starts here waits for the next step.
  // Kills leave the list alone until the erase below, so the indices stay valid.
  for (size_t i = 0, count = tweens.size(); i < count; ++i) {
    Tween& tween = *tweens[i];
    if (!tween.target_.IsEmpty() && !tween.target_) tween.Kill();
    if (!tween.IsPlaying() || tween.isNested_) continue;
    tween.Advance(tween.ignoresTimeScale_ ? Time::UnscaledDeltaTime() : Time::DeltaTime());
  }
  std::erase_if(tweens,
                [](const Ref<Tween>& tween) { return tween->isKilled_ || tween->isNested_; });
}

int Tween::KillAllOf(const Weak<Object>& target, bool complete) {
  // Collected first, because completing runs callbacks that may start tweens and so grow the
  // running list. An empty target matches nothing.
  std::vector<Ref<Tween>> found;
  for (const Ref<Tween>& tween : Running()) {
    if (tween->isNested_ || !tween->IsActive()) continue;
    if (!target.IsEmpty() && tween->target_ == target) found.push_back(tween);
  }
  for (const Ref<Tween>& tween : found) tween->Kill(complete);
  return static_cast<int>(found.size());
}

Tween& Tween::SetEase(Ease ease) {
  ease_ = ease;
  // Show prefers a curve that has keys, so an old one would hide the new ease.
  curve_ = {};
  return *this;
}

Tween& Tween::SetEase(const KeyedCurve& curve) { return curve_ = curve, *this; }
Tween& Tween::SetDelay(float seconds) { return delay_ = NotBelowZero(seconds), *this; }
Tween& Tween::SetAutoKill(bool autoKill) { return autoKill_ = autoKill, *this; }
Tween& Tween::SetTimeScale(float scale) { return timeScale_ = NotBelowZero(scale), *this; }
Tween& Tween::SetIgnoreTimeScale(bool ignore) { return ignoresTimeScale_ = ignore, *this; }

Tween& Tween::SetLoops(int count, LoopType type) {
  loops_ = count == 0 ? 1 : count;
  loopType_ = type;
  return *this;
}

Tween& Tween::OnComplete(Callback<void()> action) {
  if (!isKilled_) onComplete_ = std::move(action);
  return *this;
}

Tween& Tween::OnUpdate(Callback<void()> action) {
  if (!isKilled_) onUpdate_ = std::move(action);
  return *this;
}

Tween& Tween::OnRewind(Callback<void()> action) {
  if (!isKilled_) onRewind_ = std::move(action);
  return *this;
}

float Tween::Duration() const { return loops_ < 0 ? INFINITY : loopDuration_ * loops_; }

void Tween::Play() { isPlaying_ = isBackwards_ ? position_ > 0 || isComplete_ : !isComplete_; }

void Tween::PlayForward() {
  isBackwards_ = false;
  Play();
}

void Tween::PlayBackwards() {
  isBackwards_ = true;
  Play();
}

void Tween::Rewind() {
  isPlaying_ = false;
  waited_ = 0;
  // Before the first showing there is nothing to put back, and seeking would read the start value
  // too early.
  if (hasBegun_) Seek(0, false);
}

void Tween::Restart() {
  Rewind();
  PlayForward();
}

void Tween::Goto(float time, bool andPlay) {
  isPlaying_ = andPlay;
  waited_ = delay_;
  Seek(NotBelowZero(time), NotBelowZero(time) >= position_);
}

void Tween::Complete() {
  if (loops_ >= 0 && !isComplete_) Goto(Duration());
}

void Tween::Kill(bool complete) {
  const Ref<Tween> kept = this;
  if (complete) Complete();
  // Tested as well as marked, since Complete may already have killed it through auto-kill.
  if (!std::exchange(isKilled_, true)) Drop();
}

void Tween::Drop() {
  begin_ = nullptr;
  shower_ = nullptr;
  onComplete_ = onUpdate_ = onRewind_ = nullptr;
}

void Tween::Advance(float seconds) {
  seconds *= timeScale_;
  if (isBackwards_) return Seek(position_ - seconds, false);
  // A step that spans the end of the delay is split: with delay 0.5, 0.25 waited and a step of
  // 0.75, 0.25 goes to the delay and 0.5 to the position.
  const float waiting = std::clamp(delay_ - waited_, 0.0f, seconds);
  waited_ += waiting;
  if (waited_ >= delay_) Seek(position_ + (seconds - waiting), true);
}

void Tween::Seek(double position, bool forwards, bool withCallbacks) {
  if (isKilled_) return;
  const Ref<Tween> kept = this;
  // Read before the position changes, so that OnRewind runs on a return to the start and not while
  // resting there.
  const bool wasAway = position_ > 0 || isComplete_;
  // A tween of no length is at both ends at once, so there the direction decides. An endless one
  // has an infinite duration and never completes.
  const bool atEnd = position >= Duration() - kSlack && (forwards || Duration() > 0);
  const bool atStart = !forwards && position <= kSlack;
  const bool completes = atEnd && !isComplete_;
  position_ = atEnd ? Duration() : atStart ? 0 : position;
  isComplete_ = atEnd;
  if ((atEnd && forwards) || (atStart && isBackwards_)) isPlaying_ = false;

  if ((!target_.IsEmpty() && !target_) || !Guarded([this] { ShowPosition(); })) return Kill();
  if (!withCallbacks) return;
  Guarded(onUpdate_);
  if (atStart && wasAway) Guarded(onRewind_);
  if (!completes) return;
  Guarded(onComplete_);
  // The callback may have started it anew.
  if (autoKill_ && isComplete_ && !isNested_) Kill();
}

void Tween::ShowPosition() {
  hasBegun_ = true;
  int64_t loop = loopDuration_ > 0 ? Truncate<int32_t>(position_ / loopDuration_) : 0;
  // At the very end the division gives one loop too many: 3 loops of 2 seconds end at 6, and 6 / 2
  // is 3, though the last loop is number 2.
  if (isComplete_) loop = loops_ - 1;
  const float time =
      isComplete_ ? loopDuration_ : static_cast<float>(position_ - loop * double{loopDuration_});
  Show(loopType_ == LoopType::Yoyo && loop % 2 ? loopDuration_ - time : time, loop);
}

void Tween::Show(float time, int64_t loop) {
  if (begin_) shower_ = std::exchange(begin_, nullptr)();
  const bool endsAtStart = loopType_ == LoopType::Yoyo && loop % 2;
  // Without length there is nothing to divide by: progress is 0 until complete, then 1, or 0 again
  // if the last yoyo loop runs backwards.
  const float t = loopDuration_ > 0 ? time / loopDuration_ : isComplete_ && !endsAtStart;
  const float eased =
      curve_.keys.empty() ? Eased(ease_, t) : curve_.Evaluate(t * curve_.keys.back().time);
  shower_(loopType_ == LoopType::Incremental ? eased + static_cast<float>(loop) : eased);
}

Ref<Sequence> Sequence::Create() {
  const Ref<Sequence> sequence = New<Sequence>();
  Enlist(sequence);
  return sequence;
}

Sequence& Sequence::Append(Tween& tween) {
  const auto* inner = Cast<Sequence>(&tween);
  if (isKilled_ || isNested_ || &tween == this || tween.isKilled_ || tween.isNested_) return *this;
  if (inner && inner->height_ >= kDeepestSequence) {
    Throw(ErrorKind::InvalidOperation, "sequences are nested too deeply");
  }
  if (inner) height_ = std::max(height_, inner->height_ + 1);
  tween.isNested_ = true;
  if (tween.loops_ < 0) tween.loops_ = 1;
  // Seek knows no delay, so the gap lies on the sequence's own time line. After 2 seconds, a tween
  // with delay 0.5 and 3 loops of 1 starts at 2.5 and ends at 5.5.
  AppendInterval(tween.delay_);
  parts_.push_back({loopDuration_, &tween});
  return AppendInterval(tween.Duration());
}

Sequence& Sequence::AppendInterval(float seconds) {
  loopDuration_ += NotBelowZero(seconds);
  return *this;
}

void Sequence::Show(float time, int64_t loop) {
  // The loop that it leaves is played to its end, so that no part is skipped.
  if (const int64_t left = std::exchange(loop_, loop); loop != left) {
    const bool yoyo = loopType_ == LoopType::Yoyo;
    // A yoyo's odd loops run backwards, so going from loop 1 to 2 leaves at time 0, while 0 to 1
    // leaves at the end.
    const bool leavesAtEnd = (loop > left) != (yoyo && left % 2);
    MoveTo(leavesAtEnd ? loopDuration_ : 0);
    if (loop_ != loop) return;
    // Winds the parts to the other end without callbacks, for the new loop to start from. A yoyo
    // goes on from where it is.
    if (!yoyo) MoveTo(leavesAtEnd ? 0 : loopDuration_, false);
  }
  MoveTo(time);
}

void Sequence::MoveTo(float time, bool withCallbacks) {
  const float before = std::exchange(time_, time);
  // Staying at 0 counts as backwards unless the sequence is complete, which lets one of no length
  // finish its parts.
  const bool forwards = time > before || (time == before && (time > 0 || IsComplete()));
  // By index, since a callback may append to it, kill it or send it to another time.
  for (size_t step = 0; step < parts_.size() && time_ == time; ++step) {
    // A copy, whose reference keeps the tween alive if a callback empties the list. Backwards, the
    // last part goes first, so where two move one value the earlier has the last word.
    const auto [start, tween] = parts_[forwards ? step : parts_.size() - 1 - step];
    const float end = start + tween->Duration();
    // With parts at 0 to 1 and 1 to 3, a move from 0.5 to 2 seeks the first to its end and the
    // second to 1. Backwards, parts that have not begun are left alone.
    const bool isReached =
        forwards ? time >= start - kSlack && !tween->isComplete_
                 : time <= end && tween->hasBegun_ && (tween->position_ > 0 || tween->isComplete_);
    // Minutes in, the difference of two floats can fall short of the part's duration.
    const float within = time >= end ? tween->Duration() : std::max(0.0f, time - start);
    if (isReached) tween->Seek(within, forwards, withCallbacks);
  }
}

void Sequence::Drop() {
  // The list is emptied first, which ends a MoveTo that is still looping over it.
  for (const Part& part : std::exchange(parts_, {})) part.tween->Kill();
  Tween::Drop();
}

void Tween::Describe(TypeBuilder<Tween>& type) {
  type.StaticMethod("KillAllOf", &KillAllOf).Defaults(false);
  type.Method("SetLoops", &Self::SetLoops).Defaults(LoopType::Restart);
  type.Method("Goto", &Self::Goto).Defaults(false);
  type.Method("Kill", &Self::Kill).Defaults(false);
  type.Method("SetEase", Overload<Ease>(&Self::SetEase))
      .Method("SetEase", Overload<const KeyedCurve&>(&Self::SetEase))
      .Method("SetDelay", &Self::SetDelay)
      .Method("SetAutoKill", &Self::SetAutoKill)
      .Method("SetTimeScale", &Self::SetTimeScale)
      .Method("SetIgnoreTimeScale", &Self::SetIgnoreTimeScale)
      .Method("OnComplete", &Self::OnComplete)
      .Method("OnUpdate", &Self::OnUpdate)
      .Method("OnRewind", &Self::OnRewind)
      .Method("Play", &Self::Play)
      .Method("PlayForward", &Self::PlayForward)
      .Method("PlayBackwards", &Self::PlayBackwards)
      .Method("Pause", &Self::Pause)
      .Method("Rewind", &Self::Rewind)
      .Method("Restart", &Self::Restart)
      .Method("Complete", &Self::Complete)
      .Method("IsActive", &Self::IsActive)
      .Method("IsPlaying", &Self::IsPlaying)
      .Method("IsComplete", &Self::IsComplete)
      .Method("Duration", &Self::Duration);
}

void Sequence::Describe(TypeBuilder<Sequence>& type) {
  type.Constructor(&Create)
      .Method("Append", &Self::Append)
      .Method("AppendInterval", &Self::AppendInterval);
}

}  // namespace ostrel::engine
