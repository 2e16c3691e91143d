/*
 * Owns the OpenAL device and the voices that play on it, and renders the sound itself when it runs
 * on the frame clock. AddVoice opens the mixer on first use, makes room and creates the voice.
 * Open also registers MixFrame as a step of the frame and Close for the shutdown, and they all
 * share the one Output.
 */
#include "engine/audio/mixer.h"

#include <cstdlib>

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>

#include "engine/audio/voice.h"
#include "engine/engine.h"
#include "engine/scene/console.h"
#include "engine/scene/frame.h"
#include "engine/scene/game_time.h"

namespace ostrel::engine {
namespace {

// In seconds; after a long stall one frame still mixes at most 2,880,000 samples a channel.
constexpr double kLongestFrame = 60;

struct Output {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool onFrameClock = false;
  /// The part of a sample that earlier frames have left over.
  double samplesOwed = 0;
  std::vector<float> lastFrame;
  // The sources refer to these weakly, so taking a voice out of here is what lets it go.
  std::vector<Ref<Voice>> voices;
};

Output& TheOutput() {
  static Output output;
  return output;
}

// Takes the device over, and closes it if no context can be made for it. A null device just gives
// false.
bool Use(ALCdevice* device, const ALCint* attributes) {
  if (!device) return false;
  ALCcontext* context = alcCreateContext(device, attributes);
  if (!context) {
    alcCloseDevice(device);
    return false;
  }
  TheOutput().device = device;
  TheOutput().context = context;
  alcMakeContextCurrent(context);
  // Lets each source have its own distance model, which Voice::Place sets. It needs the context to
  // be current.
  alEnable(AL_SOURCE_DISTANCE_MODEL);
  return true;
}

bool UseFrameClock() {
  constexpr ALCint kFormat[] = {
      ALC_FORMAT_CHANNELS_SOFT,
      ALC_STEREO_SOFT,  //
      ALC_FORMAT_TYPE_SOFT,
      ALC_FLOAT_SOFT,  //
      ALC_FREQUENCY,
      Mixer::kFrequency,  //
      0,
  };
  TheOutput().onFrameClock = true;
  return Use(alcLoopbackOpenDeviceSOFT(nullptr), kFormat);
}

void DropEndedVoices() {
  std::erase_if(TheOutput().voices, [](const Ref<Voice>& voice) { return voice->HasEnded(); });
}

void MixFrame() {
  Output& output = TheOutput();
  const float seconds = Time::UnscaledDeltaTime();
  // Must come before Follow, which dereferences the voice's source: a voice whose source is gone
  // counts as ended and is dropped here.
  DropEndedVoices();
  for (const Ref<Voice>& voice : output.voices) voice->Follow(seconds);
  // A real device fetches its samples by itself.
  if (!output.context || !output.onFrameClock) return;

  // Carries the fraction over, so that the sound keeps pace with the clock. At 144 frames a second
  // each frame owes 333.33 samples: two render 333, and the third about 334.
  output.samplesOwed += std::min<double>(seconds, kLongestFrame) * Mixer::kFrequency;
  const auto samples = static_cast<ALCsizei>(output.samplesOwed);
  output.samplesOwed -= samples;
  output.lastFrame.resize(samples * 2);
  if (samples > 0) alcRenderSamplesSOFT(output.device, output.lastFrame.data(), samples);
}

void Close() {
  Output& output = TheOutput();
  // The voices go first, since deleting their OpenAL sources needs the context.
  output.voices.clear();
  alcMakeContextCurrent(nullptr);
  // A null context makes IsOpen false, which tells sample buffers that outlive the mixer not to
  // call OpenAL.
  alcDestroyContext(std::exchange(output.context, nullptr));
  alcCloseDevice(std::exchange(output.device, nullptr));
}

void Open() {
  // Keeps the frame step and the shutdown call from being added twice.
  if (Mixer::IsOpen()) return;
  const bool wantsDevice = !Engine::Settings().headless;
  // Without a device the mixer only needs the loopback one: the library need not probe the
  // machine's sound servers, which would start their threads in a run that plays nothing aloud.
  if (!wantsDevice) setenv("ALSOFT_DRIVERS", "null", 0);
  if (!wantsDevice || !Use(alcOpenDevice(nullptr), nullptr)) {
    if (wantsDevice) Console::LogWarning("There is no sound device; the game runs silently");
    if (!UseFrameClock()) Throw(ErrorKind::InvalidOperation, "the sound mixer does not start");
  }
  Frame::AddStep(Phase::Sound, &MixFrame);
  Engine::AtShutdown(&Close);
}

/// Among sounds of one priority the oldest gives way.
bool MakeRoom(int priority) {
  std::vector<Ref<Voice>>& voices = TheOutput().voices;
  if (voices.size() >= Mixer::kMaxVoices) DropEndedVoices();
  if (voices.size() < Mixer::kMaxVoices) return true;
  // The highest number matters least. max_element gives the first of equals, and new voices are
  // appended, so that is the oldest. If all have 100, a new sound of 100 replaces the oldest,
  // while one of 128 is refused.
  const auto least = std::ranges::max_element(
      voices, {}, [](const Ref<Voice>& voice) { return voice->Priority(); });
  if ((*least)->Priority() < priority) return false;
  voices.erase(least);
  return true;
}

}  // namespace

std::span<const float> Mixer::LastFrame() { return TheOutput().lastFrame; }
bool Mixer::IsOpen() { return TheOutput().context != nullptr; }

Weak<Voice> Mixer::AddVoice(AudioSource& source, AudioClip& clip,
                            std::optional<float> oneShotScale) {
  // Otherwise a sound played during shutdown could open the mixer again after Close.
  if (Engine::IsShuttingDown()) return nullptr;
  Open();
  if (!MakeRoom(source.priority)) return nullptr;
  // The voice is not playing yet; AudioSource::StartVoice resumes it.
  return TheOutput().voices.emplace_back(New<Voice>(source, clip, oneShotScale));
}

}  // namespace ostrel::engine
