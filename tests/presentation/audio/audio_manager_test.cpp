/*
 * Checks the audio manager by the level mixed on each channel, which shows what sounds and how
 * loud, and by the reference counts, which show what clips are still held. The test sounds have
 * constant levels, so an expected value is that level times the volume times the share of the
 * fade. Most requests go through LuaAudioUtils, from C++ or from a script, to the manager that
 * SetUp installs and a frame step updates.
 */
#include "presentation/audio/audio_manager.h"

#include "engine/animation/animator.h"
#include "engine/scene/frame.h"
#include "kit/engine_test.h"
#include "kit/sound.h"
#include "presentation/audio/lua_audio_utils.h"
#include "resources/res_manager.h"
#include "resources/resource_manager.h"

namespace ostrel::presentation {
namespace {

using kit::MixedLevel;
using testing::ElementsAre;

constexpr float kTolerance = 0.03f;

/// "Left" and "Right" last ten seconds, each on its own channel; "Short" lasts half a second.
class AudioManagerTest : public kit::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    WriteResource("Left.wav", kit::LevelWav(10, 0.8f, 0));
    WriteResource("Right.wav", kit::LevelWav(10, 0, 0.8f));
    WriteResource("Short.wav", kit::LevelWav(0.5f, 0.2f));
    const auto manager = New<NivGameAudioManager>();
    manager->Init();
    AudioUtils::SetAudioManager(*manager, 2, 1);
    Frame::AddStep(Phase::Update, [] { AudioUtils::AUDIO_MANAGER->Update(); });
  }

  /// Of Left, Right and Short.
  static std::vector<int> References() {
    std::vector<int> counts;
    for (const char* path : {"Left", "Right", "Short"}) {
      // A clip without a record counts as 0, like one whose references have all been given back.
      const auto* record = resources::ResManager::Instance()->GetResInfo(path, false);
      counts.push_back(record ? record->GetRefCount() : 0);
    }
    return counts;
  }

  // Channel 0 carries "Left" and channel 1 "Right"; "Short" adds 0.2 to both.
  void ExpectAfter(double seconds, float left, float right) {
    StepSeconds(seconds);
    EXPECT_THAT(
        (std::vector{MixedLevel(0), MixedLevel(1)}),
        ElementsAre(testing::FloatNear(left, kTolerance), testing::FloatNear(right, kTolerance)));
  }
};

TEST_F(AudioManagerTest, MusicFadesOutOverItsOwnTimeAndThenTheNextFadesIn) {
  RunLua("Host.OstrelLua.LuaAudioUtils.PlayBgAudio('Left', 1, false, true)");
  ExpectAfter(0.5, 0.4f, 0);
  ExpectAfter(1, 0.8f, 0);

  LuaAudioUtils::PlayBgAudio("Right", 2, false, true);
  EXPECT_THAT(References(), ElementsAre(1, 1, 0));
  // "Left" fades out over its own 1 s and not over the 2 s of "Right": after 0.75 s a quarter of
  // 0.8 remains.
  ExpectAfter(0.75, 0.2f, 0);
  LuaAudioUtils::SetBgAudioVolume(0.5f);
  // "Left" falls silent after 0.25 s, then "Right" has had 1 s of its 2 s: 0.8 * 0.5 * 0.5 = 0.2.
  ExpectAfter(1.25, 0, 0.2f);
  EXPECT_THAT(References(), ElementsAre(0, 1, 0));
  ExpectAfter(2, 0, 0.4f);

  LuaAudioUtils::PauseBgAudio();
  ExpectAfter(1, 0, 0);
  LuaAudioUtils::UnPauseBgAudio();
  ExpectAfter(0.1, 0, 0.4f);

  LuaAudioUtils::StopBgAudio();
  ExpectAfter(0.1, 0, 0);
  EXPECT_THAT(References(), ElementsAre(0, 0, 0));
  // The stopped track comes back with its volume and its fade, so 1 s again gives 0.2.
  LuaAudioUtils::Restart();
  ExpectAfter(1, 0, 0.2f);
}

TEST_F(AudioManagerTest, ARequestDuringAFadeTurnsItAroundAndOnlyTheLastOnePlays) {
  LuaAudioUtils::PlayBgAudio("Left", 2, false, true);
  ExpectAfter(0.8, 0.32f, 0);
  for (const char* track : {"Short", "Left", "Right"}) {
    LuaAudioUtils::PlayBgAudio(track, 0, false, true);
  }
  EXPECT_THAT(References(), ElementsAre(1, 1, 0));
  // "Left" had reached 0.8 / 2 = 0.4 of its fade and goes down at the same rate: 0.4 s later it is
  // at 0.2, which sounds as 0.16. It needs another 0.4 s to fall silent, and "Right", which has no
  // fade, is then at once at 0.8.
  ExpectAfter(0.4, 0.16f, 0);
  ExpectAfter(0.5, 0, 0.8f);
  EXPECT_THAT(References(), ElementsAre(0, 1, 0));
}

TEST_F(AudioManagerTest, TheEndOfTheOldClipDoesNotCancelATrackThatIsStillLoading) {
  LuaAudioUtils::PlayBgAudio("Short", 0, false, false);
  Step(2);
  // "Short" is to run out while "Right" still loads. Its end must not be taken for the end of
  // "Right", and the overtaken "Left" must not keep a reference.
  resources::ResourceManager::LOAD_DELAY = 1;
  LuaAudioUtils::PlayBgAudio("Left", 0, true, true);
  LuaAudioUtils::PlayBgAudio("Right", 0, true, true);
  ASSERT_TRUE(StepUntil([] { return MixedLevel(1) > 0.7f; }, 20));
  EXPECT_THAT(References(), ElementsAre(0, 1, 0));
}

TEST_F(AudioManagerTest, TheEndActionRunsOnceForEachEndAndMayPlayAgain) {
  int ends = 0;
  LuaAudioUtils::GetBgmAudioModule()->RegisterPlayEndAction([&] {
    // The first end is that of "Short" and starts "Left"; the second comes from the stop and
    // starts "Right". The third starts nothing, so the module can fall silent.
    if (++ends <= 2) LuaAudioUtils::PlayBgAudio(ends == 1 ? "Left" : "Right", 0, false, true);
  });
  LuaAudioUtils::PlayBgAudio("Short", 0, false, false);
  ExpectAfter(1, 0.8f, 0);
  LuaAudioUtils::StopBgAudio();
  ExpectAfter(0.1, 0, 0.8f);

  WriteResource("Notes.txt", "no sound");
  LuaAudioUtils::PlayBgAudio("Notes", 0, false, true);
  ExpectAfter(0.1, 0, 0);
  EXPECT_EQ(ends, 3);
  EXPECT_THAT(ConsoleText(), testing::HasSubstr("音频数据错误Notes"));
  EXPECT_THAT(References(), ElementsAre(0, 0, 0));
}

TEST_F(AudioManagerTest, OneShotsKeepTheirVolumeAndEachGivesItsReferenceBack) {
  LuaAudioUtils::PlayOneShotSoundEffect("Short", false);
  ExpectAfter(0.3, 0.2f, 0.2f);
  RunLua(R"(
    local Audio = Host.OstrelLua.LuaAudioUtils
    Host.OstrelLua.NivGameAudioUtils.SoundEffectVolume = 0.5
    assertEqual(Audio.PlaySoundEffects(1, "Short", false, true), 0)
    assert(not pcall(Audio.StopSoundEffect, 7))
  )");
  EXPECT_THAT(References(), ElementsAre(0, 0, 2));
  // The running "Short" keeps its 0.2 and the new one adds 0.5 * 0.2 = 0.1. Another 0.2 s later
  // the first is past its half second, and 0.1 is left.
  ExpectAfter(0.1, 0.3f, 0.3f);
  ExpectAfter(0.2, 0.1f, 0.1f);
  EXPECT_THAT(References(), ElementsAre(0, 0, 1));

  AudioUtils::ClickAudio(nullptr, "Left");
  // "Left" at half volume gives 0.4, so 0.35 shows that it has started.
  ASSERT_TRUE(StepUntil([] { return MixedLevel() > 0.35f; }));
  LuaAudioUtils::StopSoundEffects(1, 0);
  ExpectAfter(0.1, 0, 0);
  EXPECT_THAT(References(), ElementsAre(0, 0, 0));
}

TEST_F(AudioManagerTest, AnAnimatorStatePlaysItsSoundAndItsExitSilencesTheUiModule) {
  const Weak<Animator> animator = Spawn(R"({"components": [{"type": "Animator", "controller": {
    "states": [{"name": "Idle"}, {"name": "Quiet", "hooks": [{"type": "Animator_PlayAudio"}]},
               {"name": "Sing", "hooks": [{"type": "Animator_PlayAudio", "filePath": "Short"}]}]}}]})")
                                      ->GetComponent<Animator>();
  LuaAudioUtils::PlayOneShotSoundEffect("Left", false);
  animator->Play("Quiet");
  ExpectAfter(0.1, 0.8f, 0);

  // Leaving the silent state stops the sound that it never played.
  animator->Play("Sing");
  ASSERT_TRUE(StepUntil([] { return MixedLevel(1) > 0.1f; }));
  // No further time is given, as "Short" lasts only half a second; the 0.8 of "Left" must already
  // be gone.
  ExpectAfter(0, 0.2f, 0.2f);
  EXPECT_THAT(References(), ElementsAre(0, 0, 1));
  animator->Play("Idle");
  ExpectAfter(0.1, 0, 0);
  EXPECT_THAT(References(), ElementsAre(0, 0, 0));
}

TEST_F(AudioManagerTest, TheManyVoiceModuleReachesSoundsByIdAndReusesPlayers) {
  AudioManager& manager = *AudioUtils::AUDIO_MANAGER;
  manager.AddModule<Ostrel2DMultiAudioModule>(3, "Voices");
  // An id that is taken is refused, and so is asking for a module as a type that it is not.
  EXPECT_THROW(manager.AddModule<Ostrel3DAudioModule>(3, "Again"), Error);
  EXPECT_THROW(manager.GetModule<Ostrel3DAudioModule>(3), Error);
  const auto play = [](const char* path) {
    return LuaAudioUtils::PlaySoundEffects(3, path, false, false);
  };
  // A braced list is evaluated from left to right, and the expected ids depend on that order.
  EXPECT_THAT((std::vector{play("Left"), play(""), play("Right"), play("Short")}),
              ElementsAre(0, 0, 1, 2));
  manager.GetModule(3)->Pause(1);
  ExpectAfter(1, 0.8f, 0);
  // "Short" has ended and given its reference back; the paused "Right" keeps its own.
  EXPECT_THAT(References(), ElementsAre(1, 1, 0));

  manager.GetModule(3)->UnPauseAll();
  LuaAudioUtils::StopSoundEffects(3, 0);
  ExpectAfter(0.1, 0, 0.8f);
  play("Short");
  // The fourth sound takes over a player that has become free, so three sources are enough.
  EXPECT_EQ(StageNode::Find("AudioManager/Voices")->GetComponents<AudioSource>().size(), 3u);
  manager.Destroy();
  EXPECT_THAT(References(), ElementsAre(0, 0, 0));
}

TEST_F(AudioManagerTest, PositionalPlayersArePlayedByTheirOwnersAndSteppedByTheModule) {
  // "player" is a Lua global because a later chunk asks for it. The module refuses to play the
  // request itself but still gives the player its volume, 0.5 * 0.2 = 0.1, and the end action
  // takes the player out of the module again.
  RunLua(R"(
    Host.AudioUtils.AUDIO_MANAGER:AddModule(Host.Ostrel3DAudioModule, 4, "World")
    local module = Host.OstrelLua.LuaAudioUtils.GetModule(4)
    local request = Host.OstrelAudioSource("Short", 0, false, false, 1, 0, 20, 1, 0, 0, 0)
    assertError(function() module:Play(request) end, "3D的音效不允许通过Module播放！！！")

    player = Host.Ostrel3DAudioPlayer(Host.Stagehost.StageNode("Bird"))
    module:SetVolume(0.5)
    module:AddAudioPlayer(9, player)
    player:RegisterPlayEndAction(function() module:RemoveAudioPlayer(9) end)
    player:Play(request)
  )");
  EXPECT_EQ(StageNode::Find("Bird")->GetComponent<AudioSource>()->maxDistance, 20);
  ExpectAfter(0.2, 0.1f, 0.1f);
  ExpectAfter(0.5, 0, 0);
  RunLua("assert(player:IsFree() and player.HostNode == nil)");
  EXPECT_THAT(References(), ElementsAre(0, 0, 0));
}

}  // namespace
}  // namespace ostrel::presentation
