#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/animation/animated.h"
#include "engine/animation/animation_clip.h"

namespace ostrel::engine {

class Animator;

/// Authored on a state of a controller; each animator has its own copy. A hook may disable the
/// animator, or make it play something else.
class AnimatorStateHook : public Object {
  OSTREL_CLASS(AnimatorStateHook, Object, "Stagehost")

 public:
  virtual void OnStateEnter(Animator&) {}
  virtual void OnStateUpdate(Animator&) {}
  virtual void OnStateExit(Animator&) {}
};

struct AnimatorState {
  OSTREL_STRUCT(AnimatorState, "Stagehost")

  std::string name;
  Ref<AnimationClip> clip;
  float speed = 1;
  /// The state that follows when the clip has run through; without one it stays.
  std::string next;
  std::vector<Ref<AnimatorStateHook>> hooks;
};

/// The states of an animator, on one layer. The first is the one that it starts in.
class AnimatorController final : public StageObject {
  OSTREL_CLASS(AnimatorController, StageObject, "Stagehost")

 public:
  std::vector<AnimatorState> states;
};

struct AnimatorStateInfo {
  OSTREL_STRUCT(AnimatorStateInfo, "Stagehost")

  int shortNameHash = 0;
  /// In seconds, at the state's speed.
  float length = 0;
  float normalizedTime = 0;

  bool IsName(std::string_view name) const;
};

/// A component that sets the hand goals of the animator on its node, after each evaluation.
class IAnimatorIK {
 public:
  virtual ~IAnimatorIK() = default;
  virtual void OnAnimatorIK() = 0;
};

/// Runs a controller's states on its node.
class Animator final : public Animated {
  OSTREL_CLASS(Animator, Animated, "Stagehost")

 public:
  enum class UpdateMode { Normal, FixedStep, UnscaledTime };
  OSTREL_NESTED_ENUM(UpdateMode, "Stagehost.Animator", Normal, FixedStep, UnscaledTime)

  /// Where a hand should be. Nothing is posed by it.
  struct Goal {
    Vector3 position;
    Quaternion rotation;
    float positionWeight = 0;
    float rotationWeight = 0;
  };

  UpdateMode updateMode = UpdateMode::Normal;
  float speed = 1;
  Goal leftHand;
  Goal rightHand;

  static int StringToHash(std::string_view name);

  const Ref<AnimatorController>& GetController() const { return controller_; }
  void SetController(const Ref<AnimatorController>& controller);

  /// Takes effect at the next evaluation. Without a time, a state that is playing goes on and any
  /// other starts from its beginning. The hash 0 is the current state; an unknown state is a
  /// warning.
  void Play(std::string_view state, int layer = -1, std::optional<float> normalizedTime = {});
  void Play(int hash, int layer = -1, std::optional<float> normalizedTime = {});
  void Evaluate(float seconds);

  /// All zeros before the first evaluation, and for any layer but 0.
  AnimatorStateInfo GetCurrentStateInfo(int layer) const;

 protected:
  void Animate() override;
  void FixedUpdate() override;
  /// Enabled again, or its node activated again, it starts over from its first state.
  void OnEnable() override;
  void OnDisable() override { wasDisabled_ = true; }

 private:
  struct Request {
    size_t state;
    std::optional<float> normalizedTime;
  };

  std::optional<size_t> IndexOf(int hash) const;
  void Enter(Request request);
  void Tell(void (AnimatorStateHook::*hook)(Animator&));
  float ClipLength() const;

  Ref<AnimatorController> controller_;
  /// The controller's states, with hooks of its own.
  std::vector<AnimatorState> states_;
  std::optional<size_t> current_;
  std::optional<Request> request_;
  float time_ = 0;
  bool isEvaluating_ = false;
  bool wasDisabled_ = false;
};

}  // namespace ostrel::engine
