#pragma once

#include <string>
#include <vector>

#include "engine/animation/animated.h"
#include "engine/animation/animation_clip.h"

namespace ostrel::engine {

/// One clip of an Animation, and how far it has played.
class AnimationState final : public Object {
  OSTREL_CLASS(AnimationState, Object, "Stagehost")

 public:
  std::string name;
  Ref<AnimationClip> clip;
  float time = 0;
  float speed = 1;
  /// Whether it is playing.
  bool enabled = false;

  float GetLength() const { return clip ? clip->GetLength() : 0; }
};

/// AlwaysAnimate runs on whatever is seen; BasedOnRenderers stands still while no renderer at or
/// below its node is enabled.
enum class AnimationCullingType { AlwaysAnimate, BasedOnRenderers };
OSTREL_ENUM(AnimationCullingType, "Stagehost", AlwaysAnimate, BasedOnRenderers)

/// Plays clips by name, one at a time. A clip that does not loop stops at its end.
class Animation final : public Animated {
  OSTREL_CLASS(Animation, Animated, "Stagehost")

 public:
  AnimationCullingType cullingType = AnimationCullingType::AlwaysAnimate;

  /// It replaces a clip of that name.
  void AddClip(AnimationClip& clip, const std::string& name);
  Ref<AnimationState> GetState(std::string_view name) const;
  const std::vector<Ref<AnimationState>>& States() const { return states_; }

  /// Stops the others. A clip that is playing goes on; false for an unknown name.
  bool Play(std::string_view name);
  /// Rewinds it too, and leaves the values as they are.
  void Stop(std::string_view name);
  bool IsPlaying(std::string_view name) const;
  /// Writes the values of the playing clip now.
  void Sample();

 protected:
  void Animate() override;

 private:
  bool IsCulled() const;

  std::vector<Ref<AnimationState>> states_;
};

}  // namespace ostrel::engine
