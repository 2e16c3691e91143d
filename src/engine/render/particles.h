#pragma once

#include "engine/render/renderer.h"

// Effects hold the state that scripts and the quality settings read and write. They are not drawn.
namespace ostrel::engine {

class ParticleSystem final : public Behaviour {
  OSTREL_CLASS(ParticleSystem, Behaviour, "Stagehost")

 public:
  int maxParticles = 1000;
  bool emissionEnabled = true;
  bool playOnAwake = true;

  void Play();
  void Stop() { isPlaying_ = false; }
  bool IsPlaying() const { return isPlaying_; }
  /// How often it has gone from stopped to playing.
  int GetPlayCount() const { return playCount_; }

 protected:
  void OnEnable() override;
  void OnDisable() override { Stop(); }

 private:
  bool isPlaying_ = false;
  int playCount_ = 0;
};

class ParticleSystemRenderer final : public Renderer {
  OSTREL_CLASS(ParticleSystemRenderer, Renderer, "Stagehost")
};

class TrailRenderer final : public Renderer {
  OSTREL_CLASS(TrailRenderer, Renderer, "Stagehost")

 public:
  void AddPosition(Vector3 position) { positions_.push_back(position); }
  int GetPositionCount() const { return static_cast<int>(positions_.size()); }
  void Clear() { positions_.clear(); }

 private:
  std::vector<Vector3> positions_;
};

}  // namespace ostrel::engine
