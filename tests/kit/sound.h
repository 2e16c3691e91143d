#pragma once

#include <string>

namespace ostrel::kit {

/// A stereo WAV file whose samples all have one value, so that the mix shows gains directly.
std::string LevelWav(float seconds, float left, float right);
inline std::string LevelWav(float seconds, float level) { return LevelWav(seconds, level, level); }

/// The last sample that the headless mixer has made; channel 0 is the left one.
float MixedLevel(int channel = 0);

}  // namespace ostrel::kit
