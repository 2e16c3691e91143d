/*
 * Runs a state machine over animation clips. Play only stores a request; Evaluate enters the
 * requested state, advances time, samples the clip, tells the state's hooks, and may request the
 * state that follows. Evaluate is driven by the animation phase or by the fixed step, depending on
 * the update mode, and can be called directly. The current state is an index into the animator's
 * own list, so that list must not change during an evaluation.
 */
#include "engine/animation/animator.h"

#include "base/crypto.h"
#include "base/scope_exit.h"
#include "engine/assets/instantiate.h"
#include "engine/scene/console.h"
#include "engine/scene/game_time.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {

bool AnimatorStateInfo::IsName(std::string_view name) const {
  return !name.empty() && shortNameHash == Animator::StringToHash(name);
}

int Animator::StringToHash(std::string_view name) { return static_cast<int>(Crc32(name)); }

// Refused during an evaluation, since Evaluate and Tell hold references into the states that this
// replaces. The old state gets no OnStateExit.
void Animator::SetController(const Ref<AnimatorController>& controller) {
  if (isEvaluating_) Throw(ErrorKind::InvalidOperation, "the animator is being evaluated");
  controller_ = controller;
  states_ = controller ? controller->states : std::vector<AnimatorState>();
  for (AnimatorState& state : states_) {
    // Empty hooks go first, because the loop below dereferences each one.
    std::erase_if(state.hooks, [](const Ref<AnimatorStateHook>& hook) { return !hook; });
    for (Ref<AnimatorStateHook>& hook : state.hooks)
      hook = Cast<AnimatorStateHook>(CopyStored(*hook));
  }
  current_.reset();
  request_ = states_.empty() ? std::nullopt : std::optional(Request{0, 0.0f});
}

// The first state wins when names repeat.
std::optional<size_t> Animator::IndexOf(int hash) const {
  for (size_t index = 0; index < states_.size(); ++index) {
    if (StringToHash(states_[index].name) == hash) return index;
  }
  return std::nullopt;
}

void Animator::Play(std::string_view state, int layer, std::optional<float> normalizedTime) {
  Play(StringToHash(state), layer, normalizedTime);
}

// A later call before the next evaluation replaces the earlier request. The hash 0 does nothing
// until a state has been entered, which leaves a pending first request alone. Layers of 0 and
// below are accepted.
void Animator::Play(int hash, int layer, std::optional<float> normalizedTime) {
  if (hash == 0 && !current_) return;
  const std::optional<size_t> state = hash == 0 ? current_ : IndexOf(hash);
  if (!state || layer > 0) return Console::LogWarning(GetName() + " has no such animator state.");
  request_ = {*state, normalizedTime};
}

float Animator::ClipLength() const {
  const Ref<AnimationClip>& clip = states_[*current_].clip;
  return clip ? clip->GetLength() : 0;
}

// Needs a current state. The check is made for each hook because the one before may have destroyed
// the animator.
void Animator::Tell(void (AnimatorStateHook::*hook)(Animator&)) {
  for (const Ref<AnimatorStateHook>& each : states_[*current_].hooks) {
    if (!IsDestroyed()) Guarded([&] { (*each.*hook)(*this); });
  }
}

// Asking for the current state without a time changes nothing and tells no hooks; with a time, the
// state is left and entered again.
void Animator::Enter(Request request) {
  if (current_ == request.state && !request.normalizedTime) return;
  if (current_) Tell(&AnimatorStateHook::OnStateExit);
  current_ = request.state;
  // This comes after the state is switched, so that the length is that of the new clip: 0.5 in a
  // clip of 2 seconds starts at 1.
  time_ = request.normalizedTime.value_or(0) * ClipLength();
  Tell(&AnimatorStateHook::OnStateEnter);
}

void Animator::Evaluate(float seconds) {
  // A hook that calls Evaluate returns here, before the scope guard exists, so the inner call
  // cannot clear the flag of the outer one.
  if (std::exchange(isEvaluating_, true)) return;
  const ScopeExit done([this] { isEvaluating_ = false; });
  // The request is taken out before entering, so a Play made by a hook is kept for the next
  // evaluation.
  if (const auto request = std::exchange(request_, std::nullopt)) Enter(*request);
  if (!current_ || IsDestroyed()) return;

  const AnimatorState& state = states_[*current_];
  time_ += seconds * speed * state.speed;
  if (state.clip) state.clip->Sample(*GetNode(), time_);
  Tell(&AnimatorStateHook::OnStateUpdate);
  // A request from a hook takes precedence over the following state. The explicit time 0 lets a
  // state that names itself start again, as Enter would otherwise ignore it. Any overshoot is
  // dropped, and a looping clip also moves on after one run.
  if (!request_ && !state.next.empty() && time_ >= ClipLength()) Play(state.next, 0, 0.0f);

  // Indexed, with the node fetched again each turn, since a callback may change the components or
  // destroy the node.
  for (size_t i = 0; GetNode() && i < GetNode()->Components().size(); ++i) {
    auto* limb = dynamic_cast<IAnimatorIK*>(GetNode()->Components()[i].Get());
    if (limb) limb->OnAnimatorIK();
  }
}

// A clip of 2 seconds at a state speed of 0.5 reports a length of 4; the animator's own speed is
// not counted. The normalized time does not wrap: 5 seconds into that clip gives 2.5.
AnimatorStateInfo Animator::GetCurrentStateInfo(int layer) const {
  if (!current_ || layer != 0) return {};
  const AnimatorState& state = states_[*current_];
  const float length = ClipLength();
  return {StringToHash(state.name), length / std::abs(state.speed),
          length > 0 ? time_ / length : 0};
}

void Animator::OnEnable() {
  Animated::OnEnable();
  // The first enabling returns here, which keeps a Play requested before it. After a disabling,
  // the reset drops any pending request and sends no OnStateExit.
  if (!std::exchange(wasDisabled_, false)) return;
  current_.reset();
  time_ = 0;
  request_ = states_.empty() ? std::nullopt : std::optional(Request{0, 0.0f});
}

void Animator::Animate() {
  if (updateMode == UpdateMode::FixedStep) return;
  Evaluate(updateMode == UpdateMode::UnscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime());
}

void Animator::FixedUpdate() {
  if (updateMode == UpdateMode::FixedStep) Evaluate(Time::DeltaTime());
}

void AnimatorStateHook::Describe(TypeBuilder<AnimatorStateHook>&) {}

void AnimatorState::Describe(TypeBuilder<AnimatorState>& type) {
  type.Field("name", &Self::name)
      .Field("clip", &Self::clip)
      .Field("speed", &Self::speed)
      .Field("next", &Self::next)
      .Field("hooks", &Self::hooks);
}

void AnimatorController::Describe(TypeBuilder<AnimatorController>& type) {
  type.Field("states", &Self::states).Private();
}

void AnimatorStateInfo::Describe(TypeBuilder<AnimatorStateInfo>& type) {
  type.Field("shortNameHash", &Self::shortNameHash)
      .Field("length", &Self::length)
      .Field("normalizedTime", &Self::normalizedTime)
      .Method("IsName", &Self::IsName);
}

void Animator::Describe(TypeBuilder<Animator>& type) {
  using Start = std::optional<float>;
  type.Property("controller", &Self::GetController, &Self::SetController).Stored();
  type.Method("Play", Overload<std::string_view, int, Start>(&Self::Play)).Defaults(-1, Value());
  type.Method("Play", Overload<int, int, Start>(&Self::Play)).Defaults(-1, Value());
  type.Field("updateMode", &Self::updateMode)
      .Field("speed", &Self::speed)
      .StaticMethod("StringToHash", &StringToHash)
      .Method("Evaluate", &Self::Evaluate)
      .Method("GetCurrentStateInfo", &Self::GetCurrentStateInfo);
}

}  // namespace ostrel::engine
