#include "kit/sound.h"

#include "engine/audio/mixer.h"

namespace ostrel::kit {
namespace {

void AppendNumber(std::string& bytes, int value, int size) {
  for (int i = 0; i < size; ++i) bytes += static_cast<char>(value >> 8 * i);
}

}  // namespace

std::string LevelWav(float seconds, float left, float right) {
  constexpr int kSampleBytes = 4;
  const int samples = static_cast<int>(seconds * Mixer::kFrequency);
  std::string file = "RIFF";
  AppendNumber(file, 36 + samples * kSampleBytes, 4);
  file += "WAVEfmt ";
  AppendNumber(file, 16, 4);
  AppendNumber(file, 1, 2);  // plain samples
  AppendNumber(file, 2, 2);  // channels
  AppendNumber(file, Mixer::kFrequency, 4);
  AppendNumber(file, Mixer::kFrequency * kSampleBytes, 4);
  AppendNumber(file, kSampleBytes, 2);
  AppendNumber(file, 16, 2);  // bits
  file += "data";
  AppendNumber(file, samples * kSampleBytes, 4);

  std::string sample;
  for (const float level : {left, right}) AppendNumber(sample, static_cast<int>(level * 32767), 2);
  for (int i = 0; i < samples; ++i) file += sample;
  return file;
}

float MixedLevel(int channel) {
  const std::span<const float> mix = Mixer::LastFrame();
  return mix.empty() ? 0 : mix.last(2)[channel];
}

}  // namespace ostrel::kit
