/*
 * Plays tweens on one shared transform and compares its x after each engine frame with values
 * worked out by hand. A frame lasts 0.25 s and the moves are linear, so a move from 0 to 4 in one
 * second advances by 1 per frame. Callbacks append to `calls`, which shows their order and how
 * often they ran. Each move starts from wherever the previous one left the transform.
 */
#include "engine/canvas/text.h"
#include "engine/tween/tweens.h"
#include "kit/engine_test.h"

namespace ostrel::engine {
namespace {

using ::testing::ElementsAre;

class TweenTest : public kit::EngineTest {
 protected:
  TweenTest() { settings.frameTime = 0.25; }

  Ref<Tween> MoveX(float to, float duration) {
    return &Tweens::LocalMoveAxis(*Mover(), 0, to, duration)->SetEase(Ease::Linear);
  }
  // Creates the node on the first call and hands out the same transform afterwards, so the tweens
  // of a test share one target.
  Weak<Transform> Mover() { return mover ? mover : mover = StageNode::Create()->GetTransform(); }
  std::vector<float> Track(int frames) {
    std::vector<float> track;
    while (frames-- > 0) {
      Step();
      track.push_back(Mover()->GetLocalPosition().x);
    }
    return track;
  }

  Weak<Transform> mover;
  std::string calls;
};

TEST_F(TweenTest, EasesRunFromZeroToOne) {
  for (const Enumerator& each : TypeOf<Ease>().Enumerators()) {
    const auto ease = static_cast<Ease>(each.value);
    EXPECT_NEAR(Eased(ease, 1e-4f), 0, 0.02) << each.name;
    EXPECT_NEAR(Eased(ease, 1 - 1e-4f), 1, 0.02) << each.name;
  }
  EXPECT_FLOAT_EQ(Eased(Ease::OutQuad, 0.5f), 0.75f);
  EXPECT_FLOAT_EQ(Eased(Ease::InOutCubic, 0.25f), 0.0625f);
  EXPECT_LT(Eased(Ease::InBack, 0.2f), 0);
}

TEST_F(TweenTest, TheStartIsReadAfterTheDelayAndLoopsFollowTheirType) {
  MoveX(8, 0.5f)->SetDelay(0.5f).SetLoops(2, LoopType::Yoyo).OnComplete([&] { calls += "done"; });
  Step();
  Mover()->SetLocalPosition({4, 0, 0});
  // The delay ends with the first tracked frame, and the start read there is 4, not the 0 at
  // creation: halfway to 8 is 6. The second loop runs back to 4.
  EXPECT_THAT(Track(6), ElementsAre(4, 6, 8, 6, 4, 4));
  EXPECT_EQ(calls, "done");

  const Ref<Tween> endless = &MoveX(6, 0.5f)->SetLoops(-1, LoopType::Incremental);
  EXPECT_THAT(Track(4), ElementsAre(5, 6, 7, 8));
  EXPECT_EQ(Tween::KillAllOf(Mover(), true), 1);
  endless->Restart();
  EXPECT_THAT(Track(1), ElementsAre(8));
}

TEST_F(TweenTest, AKeptTweenRewindsAndPlaysBothWays) {
  const Ref<Tween> tween = MoveX(4, 1);
  tween->SetAutoKill(false).OnComplete([&] { calls += "end "; }).OnRewind([&] {
    calls += "start ";
  });
  tween->Goto(0.5f, true);
  EXPECT_THAT(Track(3), ElementsAre(3, 4, 4));
  tween->PlayBackwards();
  EXPECT_THAT(Track(5), ElementsAre(3, 2, 1, 0, 0));
  tween->Complete();
  tween->Rewind();
  EXPECT_THAT(Track(1), ElementsAre(0));
  EXPECT_EQ(calls, "end start end start ");
}

TEST_F(TweenTest, ASequenceRunsItsPartsInTurnInEveryLoop) {
  const Ref<Sequence> sequence = Sequence::Create();
  sequence->Append(MoveX(2, 0.5f)->OnComplete([&] { calls += "a "; }))
      .Append(MoveX(10, 0.25f)->SetDelay(0.25f).OnComplete([&] { calls += "b "; }))
      .SetLoops(2)
      .OnComplete([&] { calls += "all"; });
  // A loop lasts 0.5 + 0.25 + 0.25 s, or four frames. The fourth shows 0, the start of the second
  // loop, instead of 10, yet "b" is still called for the first.
  EXPECT_THAT(Track(9), ElementsAre(1, 2, 2, 0, 1, 2, 2, 10, 10));
  EXPECT_EQ(calls, "a b a b all");
}

TEST_F(TweenTest, APartMayRewindItsSequenceAndALatePartStillCompletes) {
  const Ref<Sequence> rewound = Sequence::Create();
  rewound->Append(MoveX(2, 0.125f)->OnComplete([&] { rewound->Rewind(); })).Append(*MoveX(10, 1));
  EXPECT_THAT(Track(2), ElementsAre(0, 0));
  rewound->Kill();

  const Ref<Sequence> late = Sequence::Create();
  // In float arithmetic 1000 + 0.1 - 1000 gives about 0.09998, slightly less than the part's
  // duration, and the part must complete all the same.
  late->AppendInterval(1000).Append(MoveX(2, 0.1f)->OnComplete([&] { calls += "late"; }));
  late->Complete();
  EXPECT_EQ(calls, "late");
}

TEST_F(TweenTest, ScriptsTweenAndADestroyedTargetEndsItsTweensSilently) {
  // Turning to 270 takes the short way through -90, so halfway z is -45, or 315. The two ScaleBy
  // tweens overlap and add up: 1 + 1 + 1 = 3. Passing `error` as a callback makes the script fail
  // if the second tween completes after its target is destroyed.
  RunLua(R"(
    local S = Host.Stagehost
    local node = S.StageNode()
    local at = node.transform
    S.Tweens.Rotate(at, S.Vector3(0, 0, 270), 0.5):SetEase(S.Ease.Linear)
    S.Tweens.ShakePosition(at, 0.5, S.Vector3.one, 10)
    S.Tweens.ScaleBy(at, S.Vector3.one, 0.5)
    S.Tweens.ScaleBy(at, S.Vector3.one, 0.25)
    wait()
    assertNear(at.eulerAngles.z, 315, 1e-2)
    assert(at.localPosition ~= S.Vector3.zero)
    wait()
    assert(at.localPosition == S.Vector3.zero and at.localScale == S.Vector3.one * 3)

    local first = S.Tweens.Move(at, S.Vector3.up, 0):OnComplete(function() S.StageObject.DestroyImmediate(node) end)
    local second = S.Tweens.Scale(at, S.Vector3.zero, 0):OnComplete(error)
    wait()
    assert(not first:IsActive() and not second:IsActive())
  )");
}

TEST_F(TweenTest, TextIsTypedWithItsTagsWhole) {
  const Weak<Text> label = StageNode::Create()->AddComponent<Text>();
  Tweens::TypeText(*label, "a<b>你c</b>d", 1)->SetEase(Ease::Linear);
  // Four visible characters in four frames: a tag takes no time and appears with the character
  // after it.
  for (const char* shown : {"a", "a<b>你", "a<b>你c", "a<b>你c</b>d"}) {
    Step();
    EXPECT_EQ(label->GetText(), shown);
  }
}

}  // namespace
}  // namespace ostrel::engine
