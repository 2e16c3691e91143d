/*
 * Tracks whether a particle system is playing and how often it was started, and describes it and
 * the two renderers to the type system.
 */
#include "engine/render/particles.h"

#include "reflect/type_builder.h"

namespace ostrel::engine {

void ParticleSystem::Play() {
  // Counts only the change from stopped to playing, so two calls in a row add 1.
  if (!std::exchange(isPlaying_, true)) ++playCount_;
}

void ParticleSystem::OnEnable() {
  // Runs on each enabling, but adds to the count only if the system is not playing already.
  if (playOnAwake) Play();
}

void ParticleSystem::Describe(TypeBuilder<ParticleSystem>& type) {
  type.Attribute(New<RequireComponent>(TypeOf<ParticleSystemRenderer>()))
      .Field("maxParticles", &ParticleSystem::maxParticles)
      .Field("emissionEnabled", &ParticleSystem::emissionEnabled)
      .Field("playOnAwake", &ParticleSystem::playOnAwake)
      .Property("isPlaying", &ParticleSystem::IsPlaying)
      .Property("playCount", &ParticleSystem::GetPlayCount)
      .Method("Play", &ParticleSystem::Play)
      .Method("Stop", &ParticleSystem::Stop);
}

void ParticleSystemRenderer::Describe(TypeBuilder<ParticleSystemRenderer>&) {}

void TrailRenderer::Describe(TypeBuilder<TrailRenderer>& type) {
  type.Property("positionCount", &TrailRenderer::GetPositionCount)
      .Method("AddPosition", &TrailRenderer::AddPosition)
      .Method("Clear", &TrailRenderer::Clear);
}

}  // namespace ostrel::engine
