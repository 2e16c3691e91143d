/*
 * Keeps a sound as the bytes of its file and turns them into 16-bit samples on demand. The
 * constructor opens the bytes once, to check the header and note the length, channels and rate;
 * Decode opens them again and reads to the end. Both go through SoundFile, whose callbacks let
 * libsndfile read from memory at one shared position.
 */
#include "engine/audio/audio_clip.h"

#include <sndfile.h>

#include <algorithm>
#include <span>

#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

constexpr int64_t kMaxSamples = 256'000'000;
// Even, because sf_read_float takes only whole frames and a clip may have two channels.
constexpr sf_count_t kChunkSamples = 4096;

/// A sound file in memory, open for reading.
class SoundFile {
 public:
  // The bytes are only viewed, so they must outlive this object. The library calls back into it
  // while opening, when bytes_ and position_ are already set.
  explicit SoundFile(std::string_view bytes) : bytes_(bytes) {
    static SF_VIRTUAL_IO io{&Length, &Seek, &Read, nullptr, &Tell};
    file_ = sf_open_virtual(&io, SFM_READ, &info, this);
    if (!file_) Throw(ErrorKind::InvalidData, std::string("not a sound: ") + sf_strerror(nullptr));
  }
  SoundFile(const SoundFile&) = delete;
  ~SoundFile() { sf_close(file_); }

  sf_count_t ReadSamples(float* into, sf_count_t count) {
    return sf_read_float(file_, into, count);
  }

  SF_INFO info{};

 private:
  static SoundFile& Of(void* self) { return *static_cast<SoundFile*>(self); }
  static sf_count_t Length(void* self) { return static_cast<sf_count_t>(Of(self).bytes_.size()); }
  static sf_count_t Tell(void* self) { return Of(self).position_; }

  static sf_count_t Seek(sf_count_t offset, int whence, void* self) {
    const sf_count_t from = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? Tell(self) : Length(self);
    // Clamping the offset keeps the position within 0 and the length, which substr in Read needs,
    // and the sum cannot overflow. At 40 of 100 bytes, an offset of -50 from the current place
    // becomes -40 and leads to 0.
    return Of(self).position_ = from + std::clamp(offset, -from, Length(self) - from);
  }

  static sf_count_t Read(void* into, sf_count_t count, void* self) {
    const std::string_view piece =
        Of(self).bytes_.substr(Tell(self), std::max<sf_count_t>(count, 0));
    Of(self).position_ += piece.copy(static_cast<char*>(into), piece.size());
    return static_cast<sf_count_t>(piece.size());
  }

  std::string_view bytes_;
  sf_count_t position_ = 0;
  SNDFILE* file_ = nullptr;
};

}  // namespace

AudioClip::AudioClip(std::string file) : file_(std::move(file)) {
  const SF_INFO info = SoundFile(file_).info;
  if (info.channels < 1 || info.channels > 2 || info.samplerate < 1) {
    Throw(ErrorKind::InvalidData, "a sound has one or two channels");
  }
  // The limit counts samples over all channels, so stereo gets 128 million frames. Dividing it
  // avoids a product that could overflow.
  if (info.frames < 0 || info.frames > kMaxSamples / info.channels) {
    Throw(ErrorKind::InvalidData, "the sound is too long, or breaks off");
  }
  samples_ = info.frames;
  channels_ = info.channels;
  frequency_ = info.samplerate;
}

std::vector<int16_t> AudioClip::Decode() const {
  SoundFile file(file_);
  std::vector<int16_t> samples;
  // By way of floats, since compressed sound overshoots and the library's own conversion wraps.
  float chunk[kChunkSamples];
  while (std::ssize(samples) < samples_ * channels_) {
    const sf_count_t count = file.ReadSamples(chunk, kChunkSamples);
    if (count <= 0) break;
    for (const float sample : std::span(chunk, count)) {
      samples.push_back(Truncate<int16_t>(sample * 32768.0));
    }
  }
  // Leaves whole frames only: 7 stereo samples become 6.
  samples.resize(samples.size() - samples.size() % channels_);
  return samples;
}

void AudioClip::Teardown() {
  file_ = {};
  deviceCopy_.Reset();
}

void AudioClip::Describe(TypeBuilder<AudioClip>& type) {
  type.Property("length", &AudioClip::GetLength)
      .Property("channels", &AudioClip::GetChannels)
      .Property("frequency", &AudioClip::GetFrequency);
}

}  // namespace ostrel::engine
