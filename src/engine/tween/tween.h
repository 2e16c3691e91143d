#pragma once

#include <vector>

#include "engine/math/curve.h"
#include "engine/tween/ease.h"

namespace ostrel::engine {

/// Yoyo runs every second loop backwards; Incremental goes on from where the last one ended.
enum class LoopType { Restart, Yoyo, Incremental };
OSTREL_ENUM(LoopType, "Stagehost", Restart, Yoyo, Incremental)

/// A change over time. A new one plays from this frame's tween phase on, and reads the value that
/// it starts from once its delay is over. It ends silently when its target is destroyed. Every call
/// on a killed one does nothing. The setters return the tween, to be chained.
class Tween : public Object {
  OSTREL_CLASS(Tween, Object, "Stagehost")

 public:
  /// Shows the tween at an eased progress, which may lie outside 0..1.
  using Shower = Callback<void(float progress)>;

  /// `begin` reads the start value. `target` is what KillAllOf goes by, and may be empty.
  static Ref<Tween> Start(Weak<Object> target, float duration, Callback<Shower()> begin);
  /// Returns how many there were.
  static int KillAllOf(const Weak<Object>& target, bool complete = false);

  Tween(Weak<Object> target, float duration, Callback<Shower()> begin);

  /// OutQuad at first.
  Tween& SetEase(Ease ease);
  Tween& SetEase(const KeyedCurve& curve);
  Tween& SetDelay(float seconds);
  /// How often it runs in all; a negative count is for ever.
  Tween& SetLoops(int count, LoopType type = LoopType::Restart);
  /// Whether its completion kills it, as it does at first.
  Tween& SetAutoKill(bool autoKill);
  Tween& SetTimeScale(float scale);
  Tween& SetIgnoreTimeScale(bool ignore);

  // Each replaces the one before. An error from it is logged.
  Tween& OnComplete(Callback<void()> action);
  Tween& OnUpdate(Callback<void()> action);
  /// When it comes back to its start.
  Tween& OnRewind(Callback<void()> action);

  void Play();
  void PlayForward();
  void PlayBackwards();
  void Pause() { isPlaying_ = false; }
  /// Back to the start, with the delay ahead of it again, and paused.
  void Rewind();
  void Restart();
  /// The time counts from the end of the delay, through all loops.
  void Goto(float time, bool andPlay = false);
  /// Jumps to its end. One that loops for ever has none.
  void Complete();
  void Kill(bool complete = false);

  bool IsActive() const { return !isKilled_; }
  bool IsPlaying() const { return isPlaying_ && !isKilled_; }
  bool IsComplete() const { return isComplete_; }
  /// Of all its loops, without the delay.
  float Duration() const;

 protected:
  static void Enlist(Ref<Tween> tween);

  /// `time` is within one loop, and already turned round for a yoyo.
  virtual void Show(float time, int64_t loop);
  /// Lets go of all that could hold the tween itself.
  virtual void Drop();

  float loopDuration_;
  LoopType loopType_ = LoopType::Restart;

 private:
  friend class Sequence;

  static void StepAll();
  void Advance(float seconds);
  void Seek(double position, bool forwards, bool withCallbacks = true);
  void ShowPosition();

  Weak<Object> target_;
  Callback<Shower()> begin_;
  Shower shower_;
  Callback<void()> onComplete_;
  Callback<void()> onUpdate_;
  Callback<void()> onRewind_;
  KeyedCurve curve_;
  Ease ease_ = Ease::OutQuad;
  double position_ = 0;
  float delay_ = 0;
  float waited_ = 0;
  float timeScale_ = 1;
  int loops_ = 1;
  bool autoKill_ = true;
  bool ignoresTimeScale_ = false;
  bool isPlaying_ = true;
  bool isBackwards_ = false;
  bool hasBegun_ = false;
  bool isComplete_ = false;
  bool isKilled_ = false;
  bool isNested_ = false;
};

/// Tweens one after another. It alone drives them from then on; their callbacks still run.
class Sequence final : public Tween {
  OSTREL_CLASS(Sequence, Tween, "Stagehost")

 public:
  static Ref<Sequence> Create();
  Sequence() : Tween(nullptr, 0, nullptr) {}

  /// Its delay becomes a gap, and its loops count; one that loops for ever runs once. A tween that
  /// is killed or in a sequence already is left out, as is everything once this one is in another.
  Sequence& Append(Tween& tween);
  Sequence& AppendInterval(float seconds);

 protected:
  void Show(float time, int64_t loop) override;
  void Drop() override;

 private:
  struct Part {
    float start;
    Ref<Tween> tween;
  };

  void MoveTo(float time, bool withCallbacks = true);

  std::vector<Part> parts_;
  float time_ = 0;
  int64_t loop_ = 0;
  int height_ = 1;
};

}  // namespace ostrel::engine
