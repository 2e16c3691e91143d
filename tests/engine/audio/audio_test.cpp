/*
 * Plays flat, constant-level sounds through real sources, steps the engine and compares a
 * channel's mixed level with a computed value. As the clips are flat, a level reads directly as
 * clip level times volume, summed over the sounds heard at that moment. MixedLevel reports what
 * earlier steps mixed, so a change to a source has to be followed by more steps before it is
 * checked.
 */
#include <sndfile.h>

#include "base/files.h"
#include "engine/assets/resources.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/mixer.h"
#include "engine/scene/game_time.h"
#include "kit/engine_test.h"
#include "kit/sound.h"

// libsndfile loses this block when it refuses an Ogg file whose headers break off.
extern "C" const char* __lsan_default_suppressions() { return "leak:vorbis_info_init"; }

namespace ostrel {
namespace {

using kit::MixedLevel;

constexpr float kTolerance = 0.01f;

class AudioTest : public kit::EngineTest {
 protected:
  static Ref<AudioClip> Clip(float seconds, float level) {
    return New<AudioClip>(kit::LevelWav(seconds, level));
  }
  static Weak<AudioSource> Source() { return StageNode::Create()->AddComponent<AudioSource>(); }

  float LevelAfter(double seconds, int channel = 0) {
    StepSeconds(seconds);
    return MixedLevel(channel);
  }
};

TEST_F(AudioTest, AnAuthoredSourcePlaysItsClipOnTheUnscaledClock) {
  WriteResource("Tone.wav", kit::LevelWav(0.5f, 0.6f, 0.2f));
  // Scaled time stands still from here on, so the levels below can only come from playback that
  // ignores the time scale.
  Time::SetTimeScale(0);
  EXPECT_FALSE(Mixer::IsOpen());
  const auto source =
      Spawn(R"({"components": [{"type": "AudioSource", "clip": "Tone.wav", "volume": 0.5}]})")
          ->GetComponent<AudioSource>();
  EXPECT_FLOAT_EQ(source->GetClip()->GetLength(), 0.5f);

  // Still inside the 0.5 s clip: volume 0.5 turns 0.6 into 0.3 on channel 0 and 0.2 into 0.1 on
  // channel 1. Four more steps pass its end.
  Step(28);
  EXPECT_NEAR(MixedLevel(0), 0.3f, kTolerance);
  EXPECT_NEAR(MixedLevel(1), 0.1f, kTolerance);
  Step(4);
  EXPECT_NEAR(MixedLevel(), 0, kTolerance);
  EXPECT_TRUE(source->HasStopped());

  source->loop = true;
  source->Play();
  // Outlasts the clip, so the level would be 0 here without looping.
  Step(80);
  EXPECT_NEAR(MixedLevel(), 0.3f, kTolerance);
  source->GetNode()->SetActive(false);
  Step(2);
  EXPECT_NEAR(MixedLevel(), 0, kTolerance);
}

TEST_F(AudioTest, OneShotsOverlapAndFollowMutePauseAndStop) {
  const auto source = Source();
  source->loop = true;
  source->PlayOneShot(Clip(0.5f, 0.2f));
  source->PlayOneShot(Clip(2, 0.4f), 0.25f);
  // 0.2 + 0.4 * 0.25 = 0.3.
  EXPECT_NEAR(LevelAfter(0.1), 0.3f, kTolerance);

  source->Pause();
  // Three seconds exceed both clips, so hearing 0.3 again after UnPause proves that paused time
  // uses up no samples.
  EXPECT_NEAR(LevelAfter(3), 0, kTolerance);
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_FALSE(source->HasStopped());
  source->UnPause();
  EXPECT_NEAR(LevelAfter(0.1), 0.3f, kTolerance);

  source->mute = true;
  EXPECT_NEAR(LevelAfter(0.5), 0, kTolerance);
  source->mute = false;
  // Muted time does count: 0.1 + 0.1 + 0.5 s is past the 0.5 s clip, which ends although loop is
  // set. The longer one still adds 0.1.
  EXPECT_NEAR(LevelAfter(0.1), 0.1f, kTolerance) << "the short one ended unheard";

  source->Stop();
  EXPECT_TRUE(source->HasStopped());
  EXPECT_NEAR(LevelAfter(0.1), 0, kTolerance);
}

TEST_F(AudioTest, APlacedSoundFadesWithDistanceAndComesFromItsSide) {
  const auto listener = StageNode::Create()->AddComponent<AudioListener>();
  const auto source = Source();
  source->spatialBlend = 1;
  source->loop = true;
  source->maxDistance = 10;
  source->SetClip(Clip(1, 0.3f));
  source->GetTransform()->SetPosition({1, 0, 0});
  source->Play();
  const float near = LevelAfter(0.1, 1);
  EXPECT_GT(near, 3 * std::abs(MixedLevel(0)) + 0.05f);

  source->GetTransform()->SetPosition({4, 0, 0});
  // Distance 4 instead of 1 leaves a quarter of the level. Turning the listener by 180 degrees
  // then moves the same level to the other channel.
  EXPECT_NEAR(LevelAfter(0.1, 1), near / 4, kTolerance);
  listener->GetTransform()->SetEulerAngles({0, 180, 0});
  EXPECT_NEAR(LevelAfter(0.1, 0), near / 4, kTolerance);

  source->rolloffMode = AudioRolloffMode::Linear;
  source->GetTransform()->SetPosition({10, 0, 0});
  EXPECT_NEAR(LevelAfter(0.1), 0, kTolerance);
}

TEST_F(AudioTest, MusicKeepsItsVoiceInAFloodAndItsSamplesWhenTheClipIsDestroyed) {
  const auto music = Source();
  music->priority = 0;
  music->SetClip(Clip(1, 0.5f));
  music->Play();
  StageObject::DestroyImmediate(music->GetClip());

  const auto effects = Source();
  // Silent clips compete for voices without adding to the level, so 0.5 can only be the music.
  const auto silence = Clip(1, 0);
  for (size_t i = 0; i < 3 * Mixer::kMaxVoices; ++i) effects->PlayOneShot(silence);
  EXPECT_NEAR(LevelAfter(0.1), 0.5f, kTolerance);
}

TEST_F(AudioTest, OggDecodesAndABrokenSoundIsReportedByName) {
  const std::string file = dataFolder.Path("level.ogg");
  SF_INFO format{0, 8000, 2, SF_FORMAT_OGG | SF_FORMAT_VORBIS, 0, 0};
  SNDFILE* encoder = sf_open(file.c_str(), SFM_WRITE, &format);
  // The count is in samples, not frames: 8000 over 2 channels at 8000 Hz make 0.5 s.
  sf_write_float(encoder, std::vector(8000, 0.5f).data(), 8000);
  sf_close(encoder);
  const std::string ogg = files::ReadBytes(file);
  WriteResource("Good.ogg", ogg);
  WriteResource("Broken.ogg", ogg.substr(0, 100));
  RunLua(R"(
    local S = Host.Stagehost
    assertEqual(S.Resources.Load("Broken"), nil)
    local clip = S.Resources.Load("Good")
    assertNear(clip.length, 0.5, 0.01)
    S.StageNode("Speaker"):AddComponent(S.AudioSource):PlayOneShot(clip)
    wait(10)
  )");
  ExpectError("Broken.ogg");
  EXPECT_NEAR(MixedLevel(), 0.5f, 0.05f);
}

}  // namespace
}  // namespace ostrel
