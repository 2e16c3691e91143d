/*
 * Plays one sound through one OpenAL source. Voices of the same clip share a sample buffer, which
 * the first of them creates. Follow copies the AudioSource's fields to OpenAL, once on
 * construction and then from the mixer's frame step, and calls Place when the sound has a
 * position.
 */
#include "engine/audio/voice.h"

#include <AL/al.h>
#include <AL/alext.h>

#include <cmath>

#include "engine/audio/mixer.h"
#include "engine/math/scalar.h"

namespace ostrel::engine {
namespace {

// Bounds the distances, so that an infinite one reaches OpenAL as a finite number.
constexpr float kFarthest = 1e9f;

class SampleBuffer final : public Object {
 public:
  explicit SampleBuffer(const AudioClip& clip) {
    // The whole clip is decoded here, and alBufferData copies the samples, so the vector may go
    // afterwards.
    const std::vector<int16_t> samples = clip.Decode();
    alGenBuffers(1, &name);
    alBufferData(name, clip.GetChannels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16,
                 samples.data(), static_cast<ALsizei>(samples.size() * sizeof(int16_t)),
                 clip.GetFrequency());
  }
  ~SampleBuffer() override {
    // A clip can outlive the mixer, and after Mixer::Close there is no context left to delete
    // with.
    if (Mixer::IsOpen()) alDeleteBuffers(1, &name);
  }

  ALuint name = 0;
};

/// NaN counts as 0.
float UpTo(float limit, float value) { return value > 0 ? std::min(value, limit) : 0; }

/// As the listener has it, in the library's space, where forward is -z.
Vector3 HeardPosition(const AudioSource& source) {
  Vector3 position = source.GetTransform()->GetPosition();
  if (const Weak<AudioListener> listener = AudioListener::GetCurrent()) {
    const Transform& ears = *listener->GetTransform();
    position = ears.GetRotation().Inverse() * (position - ears.GetPosition());
  }
  // A sound 3 units straight ahead of the listener has z = 3 and comes out as -3.
  return {position.x, position.y, -position.z};
}

}  // namespace

Voice::Voice(AudioSource& source, AudioClip& clip, std::optional<float> oneShotScale)
    : source_(&source), oneShotScale_(oneShotScale) {
  if (clip.deviceCopy_.IsEmpty()) clip.deviceCopy_ = New<SampleBuffer>(clip);
  buffer_ = clip.deviceCopy_;
  alGenSources(1, &name_);
  alSourcei(name_, AL_BUFFER, static_cast<ALint>(static_cast<SampleBuffer&>(*buffer_).name));
  // Positions count from the listener, since HeardPosition has already moved them there.
  alSourcei(name_, AL_SOURCE_RELATIVE, AL_TRUE);
  // With no time passed, Place records the first position but gives no velocity, so a new sound
  // does not start with a Doppler jump.
  Follow(0);
}

Voice::~Voice() { alDeleteSources(1, &name_); }

void Voice::Resume() {
  // alSourcePlay would start an ended voice over.
  if (!HasEnded()) alSourcePlay(name_);
}

void Voice::Pause() { alSourcePause(name_); }

void Voice::Stop() {
  // OpenAL ignores a stop on a source that has never played, so without the flag a one-shot
  // stopped during a pause would never count as ended.
  isStopped_ = true;
  alSourceStop(name_);
}

bool Voice::HasEnded() const {
  if (isStopped_ || !source_) return true;
  ALint state = AL_STOPPED;
  alGetSourcei(name_, AL_SOURCE_STATE, &state);
  return state == AL_STOPPED;
}

void Voice::Follow(float seconds) {
  const AudioSource& source = *source_;
  // The scale applies after the volume is limited, and the product is limited again below: volume
  // 0.5 with scale 3 gives 1.5, heard as 1.
  const float gain = source.mute ? 0 : UpTo(1, source.volume) * oneShotScale_.value_or(1);
  const float blend = UpTo(1, source.spatialBlend);
  alSourcef(name_, AL_GAIN, UpTo(1, gain));
  alSourcei(name_, AL_LOOPING, source.loop && !oneShotScale_);
  alSourcei(name_, AL_DIRECT_CHANNELS_SOFT, blend == 0);
  // By default OpenAL places only mono sounds; this places stereo ones too.
  alSourcei(name_, AL_SOURCE_SPATIALIZE_SOFT, blend > 0);
  if (blend > 0) Place(blend, seconds);
}

// A blend below 1 moves the sound that much nearer to the listener.
void Voice::Place(float blend, float seconds) {
  const AudioSource& source = *source_;
  // A sound 20 away with a blend of 0.25 is put 5 away, so it also fades less.
  const Vector3 position = HeardPosition(source) * blend;
  const Vector3 moved = position - std::exchange(lastPosition_, position);
  // This is the movement as heard, so a moving listener adds to it. Moving 0.5 in 0.02 seconds
  // gives 25 a second at a Doppler level of 1.
  const Vector3 velocity = seconds > 0 ? moved * (source.dopplerLevel / seconds) : Vector3();
  const float halfAngle = UpTo(180, source.spread) / 2 * scalar::kDegToRad;
  const bool isLinear = source.rolloffMode == AudioRolloffMode::Linear;

  alSource3f(name_, AL_POSITION, position.x, position.y, position.z);
  alSource3f(name_, AL_VELOCITY, velocity.x, velocity.y, velocity.z);
  // A sphere of this radius fills the spread as seen from the listener: 60 degrees at a distance
  // of 10 gives 10 * sin(30°) = 5.
  alSourcef(name_, AL_SOURCE_RADIUS, position.Magnitude() * std::sin(halfAngle));
  // The clamped models keep a sound from growing louder inside its minimum distance.
  alSourcei(name_, AL_DISTANCE_MODEL,
            isLinear ? AL_LINEAR_DISTANCE_CLAMPED : AL_INVERSE_DISTANCE_CLAMPED);
  alSourcef(name_, AL_REFERENCE_DISTANCE, UpTo(kFarthest, source.minDistance));
  alSourcef(name_, AL_MAX_DISTANCE, UpTo(kFarthest, source.maxDistance));
}

}  // namespace ostrel::engine
