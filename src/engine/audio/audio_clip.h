#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/stage_object.h"

namespace ostrel::engine {

/// A mono or stereo sound from a ".wav" or an ".ogg" file. It is decoded when it is first played.
class AudioClip final : public StageObject {
  OSTREL_CLASS(AudioClip, StageObject, "Stagehost")

 public:
  /// Bytes that are no such sound, or one of more than 256 million samples, are an InvalidData
  /// error.
  explicit AudioClip(std::string file);

  /// In seconds.
  float GetLength() const { return static_cast<float>(samples_) / frequency_; }
  int GetChannels() const { return channels_; }
  int GetFrequency() const { return frequency_; }

  /// With the channels interleaved. A file that breaks off gives what it has.
  std::vector<int16_t> Decode() const;

 protected:
  void Teardown() override;

 private:
  friend class Voice;

  std::string file_;
  int64_t samples_ = 0;
  int channels_ = 0;
  int frequency_ = 0;
  Ref<Object> deviceCopy_;
};

}  // namespace ostrel::engine
