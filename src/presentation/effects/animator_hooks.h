#pragma once

#include <string>

#include "engine/animation/animator.h"

namespace ostrel::presentation {

/// Plays a sound on the UI module while its state runs.
class Animator_PlayAudio final : public AnimatorStateHook {
  OSTREL_CLASS(Animator_PlayAudio, AnimatorStateHook, "")

 public:
  std::string filePath;
  bool Loop = false;

  void OnStateEnter(Animator& animator) override;
  /// On the built-in UI module this silences every one-shot, not only its own.
  void OnStateExit(Animator& animator) override;

 private:
  int id = 0;
};

/// Disables the animator when its state is entered, or when it is left.
class AnimatorInactiveState final : public AnimatorStateHook {
  OSTREL_CLASS(AnimatorInactiveState, AnimatorStateHook, "")

 public:
  enum class ExecuteTime { OnEnter, OnExist };
  OSTREL_NESTED_ENUM(ExecuteTime, "AnimatorInactiveState", OnEnter, OnExist)

  ExecuteTime Time = ExecuteTime::OnEnter;

  void OnStateEnter(Animator& animator) override;
  void OnStateExit(Animator& animator) override;
};

enum class IKHelperHand { LeftHand, RightHand };
OSTREL_ENUM(IKHelperHand, "", LeftHand, RightHand)

/// Makes a node the goal of one hand of the animator on its own node.
class IKHelperTool final : public Behaviour, public IAnimatorIK {
  OSTREL_CLASS(IKHelperTool, Behaviour, "")

 public:
  /// Authored, and not used.
  Weak<StageNode> iKSwitch;
  Weak<StageNode> handEffector;
  IKHelperHand hand = IKHelperHand::LeftHand;

  void setWeight(float value) { weight = value; }
  void OnAnimatorIK() override;

 protected:
  void Awake() override;

 private:
  Weak<Animator> animator;
  float weight = 1;
};

/// Keeps the weight of the node's IKHelperTool at 0 while its state runs.
class IK_Off_Behaviour final : public AnimatorStateHook {
  OSTREL_CLASS(IK_Off_Behaviour, AnimatorStateHook, "")

 public:
  void OnStateEnter(Animator& animator) override { ik = animator.GetComponent<IKHelperTool>(); }
  void OnStateUpdate(Animator& animator) override;
  void OnStateExit(Animator& animator) override;

 private:
  Weak<IKHelperTool> ik;
};

}  // namespace ostrel::presentation
