/*
 * Moves a hand by a one-second clip, through the states of an Animator, from a script and by a
 * plain Animation. A frame lasts a quarter of a second, so the expected values follow from the
 * number of steps. "Wave" plays the clip at half speed, lasts 2 s or eight steps, and leads to
 * "Rest". Play takes effect with the next step, so the tests step before they look for the new
 * state.
 */
#include "core/game/game_utils.h"
#include "engine/animation/animation.h"
#include "kit/launcher_test.h"
#include "presentation/effects/animator_hooks.h"

namespace ostrel::presentation {
namespace {

class AnimatorTest : public kit::LauncherTest {
 protected:
  AnimatorTest() { settings.frameTime = 0.25; }

  void SetUp() override {
    LauncherTest::SetUp();
    Launch();
    // The slope is 4 at both keys, so the curve is a straight line: x = 4 at 1 s, 2 at 0.5 s.
    WriteResource("Slide.asset", R"({"type": "AnimationClip", "curves": [
      {"path": "Hand", "component": "Transform", "property": "localPosition.x",
       "curve": [[0, 0, 0, 4], [1, 4, 4, 0]]}]})");
    hero = Spawn(R"({"name": "Hero", "children": [{"name": "Hand"}], "components": [
      {"type": "Animation", "clips": ["Slide.asset"]},
      {"type": "Animator", "controller": {"states": [
        {"name": "Idle"},
        {"name": "Wave", "clip": "Slide.asset", "speed": 0.5, "next": "Rest",
         "hooks": [{"type": "IK_Off_Behaviour"}]},
        {"name": "Rest", "hooks": [{"type": "AnimatorInactiveState"}]}]}},
      {"type": "IKHelperTool", "handEffector": "Hand", "hand": "RightHand"}]})");
    Step();
  }

  float HandX() const { return hero->GetTransform()->Find("Hand")->GetLocalPosition().x; }

  Weak<StageNode> hero;
};

TEST_F(AnimatorTest, StatesFollowEachOtherAndTellTheirHooks) {
  const Weak<Animator> animator = hero->GetComponent<Animator>();
  animator->Play("Wave");
  EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Idle"));
  Step(4);
  // Four steps are 1 s, which is 0.5 s of the clip.
  EXPECT_FLOAT_EQ(HandX(), 2);
  EXPECT_EQ(animator->rightHand.positionWeight, 0);

  Step(5);
  // Nine steps, 2.25 s, are past the end of "Wave". Its hook held the weight at 0 only while the
  // state lasted, and entering "Rest" turns the animator off.
  EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Rest"));
  EXPECT_FALSE(animator->GetEnabled());
  EXPECT_EQ(animator->rightHand.positionWeight, 1);
  EXPECT_EQ(animator->rightHand.position, (Vector3{4, 0, 0}));
}

TEST_F(AnimatorTest, AReactivatedAnimatorStartsOverFromItsFirstState) {
  const Weak<Animator> animator = hero->GetComponent<Animator>();
  animator->Play("Wave");
  Step(2);
  EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Wave"));
  // Switching the node off drops "Wave", yet the animator takes a new Play afterwards.
  hero->SetActive(false);
  hero->SetActive(true);
  Step();
  EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Idle"));
  animator->Play("Wave");
  Step();
  EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Wave"));
}

TEST_F(AnimatorTest, ScriptsTimeEventsByTheStateThatHasBeenEvaluated) {
  // PlayImmediate returns the length at the state's speed, 1 / 0.5 = 2 s, so "half" is due after 1
  // s, give or take a frame. "fromIdle" is asked for while "Idle" is still the evaluated state and
  // fires a frame later. "tooLate" must stay nil even through the long wait after the hero is
  // destroyed.
  RunLua(R"(
    local S = Host.Stagehost
    local hero = S.StageNode.Find("Hero")
    local animator, fired = hero:GetComponent(S.Animator), {}
    local function note(name) return function() fired[name] = S.Time.time end end
    local start = S.Time.time

    animator:PlayWithEvent("Wave", 0.5, true, note("fromIdle"))
    local timer = animator:PlayWithTimerEvent("Wave", 0.5, true, note("half"))
    assert(timer:match("^Hero_name%-?%d+_time0%.5_hash%d+$"), timer)
    animator:AddTimerEvent(2, true, note("tooLate"))
    assert(animator:IsPlayingState("Wave"))
    assertEqual(animator:PlayImmediate("Wave"), 2)
    wait(6)
    S.StageObject.Destroy(hero)
    wait(20)
    assertNear(fired.fromIdle - start, 0.25)
    assertNear(fired.half - start, 1, 0.26)
    assertEqual(fired.tooLate, nil)
  )");
}

TEST_F(AnimatorTest, AClipPlayerStopsAtTheEndOfItsClip) {
  const Weak<Animation> player = hero->GetComponent<Animation>();
  EXPECT_FALSE(player->Play("Nothing"));
  player->Play("Slide");
  Step(3);
  EXPECT_FLOAT_EQ(GameUtils::GetCurrentState(player)->time, 0.75f);
  Step(2);
  EXPECT_FLOAT_EQ(HandX(), 4);
  // Five steps are 1.25 s, past the clip's end: the hand stays at the last key and no state is
  // current.
  EXPECT_FALSE(GameUtils::GetCurrentState(player));
}

}  // namespace
}  // namespace ostrel::presentation
