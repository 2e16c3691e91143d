/*
 * Reacts to an animator entering, updating or leaving a state: starts and stops a sound, disables
 * the animator, or takes the IK weight off one hand. IK_Off_Behaviour works through IKHelperTool,
 * which it looks up when its state is entered. It changes only the tool's weight, and the tool
 * writes that weight into the animator's hand goal at its next OnAnimatorIK.
 */
#include "presentation/effects/animator_hooks.h"

#include "presentation/audio/lua_audio_utils.h"
#include "reflect/type_builder.h"

namespace ostrel::presentation {
namespace {

constexpr int kUiModule = 1;

}  // namespace

void Animator_PlayAudio::OnStateEnter(Animator&) {
  if (!filePath.empty()) id = LuaAudioUtils::PlaySoundEffects(kUiModule, filePath, true, Loop);
}

void Animator_PlayAudio::OnStateExit(Animator&) { LuaAudioUtils::StopSoundEffects(kUiModule, id); }

void AnimatorInactiveState::OnStateEnter(Animator& animator) {
  if (Time == ExecuteTime::OnEnter) animator.SetEnabled(false);
}

void AnimatorInactiveState::OnStateExit(Animator& animator) {
  if (Time == ExecuteTime::OnExist) animator.SetEnabled(false);
}

void IKHelperTool::Awake() {
  animator = GetComponent<Animator>();
  weight = 1;
}

void IKHelperTool::OnAnimatorIK() {
  if (!animator || !handEffector) return;
  const Transform& effector = *handEffector->GetTransform();
  // Anything but RightHand selects the left hand.
  Animator::Goal& goal = hand == IKHelperHand::RightHand ? animator->rightHand : animator->leftHand;
  // One weight serves both position and rotation, so setWeight fades them together.
  goal = {effector.GetPosition(), effector.GetRotation(), weight, weight};
}

void IK_Off_Behaviour::OnStateUpdate(Animator&) {
  if (ik) ik->setWeight(0);
}

// Goes back to full weight, not to the weight held before the state was entered.
void IK_Off_Behaviour::OnStateExit(Animator&) {
  if (ik) ik->setWeight(1);
}

void Animator_PlayAudio::Describe(TypeBuilder<Animator_PlayAudio>& type) {
  type.Field("filePath", &Self::filePath).Field("Loop", &Self::Loop);
}

void AnimatorInactiveState::Describe(TypeBuilder<AnimatorInactiveState>& type) {
  type.Field("Time", &Self::Time);
}

void IKHelperTool::Describe(TypeBuilder<IKHelperTool>& type) {
  type.Field("iKSwitch", &Self::iKSwitch)
      .Field("handEffector", &Self::handEffector)
      .Field("hand", &Self::hand)
      .Method("setWeight", &Self::setWeight);
}

void IK_Off_Behaviour::Describe(TypeBuilder<IK_Off_Behaviour>&) {}

}  // namespace ostrel::presentation
