/*
 * Plays named clips on a node, with one state per name that holds the clip, its time and its
 * speed. Each frame the enabled states advance, their clips write values to the node, and those
 * that have run out are stopped. Play, Stop and the frame step work on the same states, so a
 * change to a state's time or speed shows at the next sample.
 */
#include "engine/animation/animation.h"

#include "engine/render/renderer.h"
#include "engine/scene/game_time.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {

// A known name keeps its state, so time, speed and whether it plays carry over to the new clip.
void Animation::AddClip(AnimationClip& clip, const std::string& name) {
  Ref<AnimationState> state = GetState(name);
  if (!state) state = states_.emplace_back(New<AnimationState>());
  state->name = name;
  state->clip = &clip;
}

Ref<AnimationState> Animation::GetState(std::string_view name) const {
  for (const Ref<AnimationState>& state : states_) {
    if (state->name == name) return state;
  }
  return nullptr;
}

// The name is looked up before anything is stopped, so an unknown one leaves the current clip
// playing. The chosen state keeps its time, while the others are rewound.
bool Animation::Play(std::string_view name) {
  const Ref<AnimationState> chosen = GetState(name);
  if (!chosen) return false;
  for (const Ref<AnimationState>& state : states_) {
    if (state != chosen) Stop(state->name);
  }
  return chosen->enabled = true;
}

void Animation::Stop(std::string_view name) {
  if (const Ref<AnimationState> state = GetState(name)) {
    state->enabled = false;
    state->time = 0;
  }
}

bool Animation::IsPlaying(std::string_view name) const {
  const Ref<AnimationState> state = GetState(name);
  return state && state->enabled;
}

void Animation::Sample() {
  // A write can run a script, so the node and the size are checked again on each turn, and the
  // clip is held by its own reference while it samples.
  for (size_t i = 0; i < states_.size() && GetNode(); ++i) {
    const Ref<AnimationClip> clip = states_[i]->clip;
    if (states_[i]->enabled && clip) clip->Sample(*GetNode(), states_[i]->time);
  }
}

// While this holds, time stands still too, so the clip goes on later from where it was. A node
// with no renderers at all counts as culled.
bool Animation::IsCulled() const {
  if (cullingType != AnimationCullingType::BasedOnRenderers || !GetNode()) return false;
  for (const Weak<Renderer>& renderer : GetNode()->GetComponentsInChildren<Renderer>()) {
    if (renderer && renderer->IsActiveAndEnabled()) return false;
  }
  return true;
}

void Animation::Animate() {
  if (IsCulled()) return;
  for (const Ref<AnimationState>& state : states_) {
    if (state->enabled) state->time += Time::DeltaTime() * state->speed;
  }
  Sample();
  // Ends are checked after sampling, because Stop rewinds: with a length of 1, a step from 0.95 to
  // 1.05 is written at 1.05 before the time returns to 0. Backwards, the end is at 0, so such a
  // state needs a time above 0 to start from.
  for (const Ref<AnimationState>& state : states_) {
    const bool isOver = state->speed < 0 ? state->time <= 0 : state->time >= state->GetLength();
    if (state->enabled && (!state->clip || (isOver && !state->clip->loop))) Stop(state->name);
  }
}

void AnimationState::Describe(TypeBuilder<AnimationState>& type) {
  type.Field("name", &Self::name).ReadOnly();
  type.Field("time", &Self::time)
      .Field("speed", &Self::speed)
      .Field("enabled", &Self::enabled)
      .Property("length", &Self::GetLength);
}

void Animation::Describe(TypeBuilder<Animation>& type) {
  type.Property(
          "clips",
          [](const Animation& self) {
            std::vector<Ref<AnimationClip>> clips;
            for (const Ref<AnimationState>& state : self.states_) clips.push_back(state->clip);
            return clips;
          },
          [](Animation& self, const std::vector<Ref<AnimationClip>>& clips) {
            // Rebuilding drops all progress. Empty entries are skipped, and clips that share a
            // name end up in one state, with the last clip winning.
            self.states_.clear();
            for (const Ref<AnimationClip>& clip : clips) {
              if (clip) self.AddClip(*clip, clip->GetName());
            }
          })
      .Stored()
      .Private()
      .Field("cullingType", &Self::cullingType)
      .Method("AddClip", &Self::AddClip)
      .Method("GetState", &Self::GetState)
      .Method("Play", &Self::Play)
      .Method("Stop", &Self::Stop)
      .Method("IsPlaying", &Self::IsPlaying)
      .Method("Sample", &Self::Sample);
}

}  // namespace ostrel::engine
