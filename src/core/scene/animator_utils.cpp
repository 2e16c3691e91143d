/*
 * Starts animator states and ties callbacks to a point within them, working out the delay from the
 * state's length and leaving the wait to TimerManager. It holds no state of its own. The same
 * operations are described twice for reflection, as static methods of AnimatorUtils and as methods
 * of Animator.
 */
#include "core/scene/animator_utils.h"

#include "base/text.h"
#include "core/timers/timer_manager.h"
#include "reflect/type_builder.h"

namespace ostrel::core {
namespace {

// The one list behind both descriptions, so an operation added here appears in both. The functions
// differ in type, so add must be generic.
template <class Add>
void ForEachOperation(Add add) {
  add("GetStateTime", &AnimatorUtils::GetStateTime);
  add("IsPlayingState", &AnimatorUtils::IsPlayingState);
  add("PlayImmediate", &AnimatorUtils::PlayImmediate);
  add("PlayNormalized", &AnimatorUtils::PlayNormalized);
  add("PlayWithTimerEvent", &AnimatorUtils::PlayWithTimerEvent);
  add("PlayWithEvent", &AnimatorUtils::PlayWithEvent);
  add("AddTimerEvent", &AnimatorUtils::AddTimerEvent);
}

}  // namespace

float AnimatorUtils::GetStateTime(Animator& animator, int layerIndex) {
  return animator.GetCurrentStateInfo(layerIndex).length;
}

bool AnimatorUtils::IsPlayingState(Animator& animator, const std::string& name) {
  return animator.GetCurrentStateInfo(0).IsName(name);
}

float AnimatorUtils::PlayImmediate(Animator& animator, const std::string& name) {
  animator.Play(name);
  // A step of 0 applies the new state without moving time on, so that the length read next belongs
  // to it.
  animator.Evaluate(0);
  return GetStateTime(animator, 0);
}

void AnimatorUtils::PlayNormalized(Animator& animator, const std::string& name, float normalize) {
  animator.Play(name, 0, normalize);
  animator.Evaluate(0);
}

std::string AnimatorUtils::PlayWithTimerEvent(Animator& animator, const std::string& name,
                                              float normalizedTime, bool bTimeScale,
                                              Action callback) {
  PlayNormalized(animator, name, 0);
  return AddTimerEvent(animator, normalizedTime, bTimeScale, std::move(callback));
}

void AnimatorUtils::PlayWithEvent(Animator& animator, const std::string& name, float normalizedTime,
                                  bool bTimeScale, Action callback) {
  animator.Play(name);
  AddTimerEvent(animator, normalizedTime, bTimeScale, std::move(callback));
}

std::string AnimatorUtils::AddTimerEvent(Animator& animator, float normalizedTime, bool bTimeScale,
                                         Action callback) {
  const AnimatorStateInfo state = animator.GetCurrentStateInfo(0);
  const std::string name =
      fmt::format("{0}_name{1}_time{2}_hash{3}", animator.GetName(), state.shortNameHash,
                  RealText(normalizedTime), animator.GetInstanceID());
  // The timer holds the animator only weakly, and the callback is skipped once the animator is
  // gone.
  const auto fire = [owner = Weak(&animator), callback] {
    if (owner) callback();
  };
  // A state of length 2 with normalizedTime 0.25 gives a delay of 0.5, counted from this call and
  // not from the state's start.
  TimerManager::DelayTimer(name, state.length * normalizedTime, fire, bTimeScale);
  return name;
}

void AnimatorUtils::Describe(TypeBuilder<AnimatorUtils>& type) {
  ForEachOperation([&](const char* name, auto function) { type.StaticMethod(name, function); });
}

void AnimatorUtils::DescribeExtensions(TypeBuilder<Animator>& type) {
  ForEachOperation([&](const char* name, auto function) { type.Method(name, function); });
}

}  // namespace ostrel::core
