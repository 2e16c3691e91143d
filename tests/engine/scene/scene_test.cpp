/*
 * Exercises nodes, behaviours, routines, worker jobs and transforms, mostly by comparing a journal
 * of what ran with the expected order. Probes write their hooks to the journal, and coroutines and
 * jobs add words of their own. Taken() returns the text and empties it, so each check covers what
 * happened since the last one. Frames advance only through Step or a script's wait. The final test
 * checks the maths types without an engine.
 */
#include "engine/scene/scene.h"

#include <random>

#include "engine/math/color.h"
#include "engine/math/curve.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/game_time.h"
#include "engine/scene/worker_job.h"
#include "kit/engine_test.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

using ::testing::ElementsAre;

std::string journal;

/// Writes its hooks to the journal, and then runs `act`.
class Probe : public Behaviour {
  OSTREL_CLASS(Probe, Behaviour, "")

 public:
  // Shared by all probes, so a function that captures locals must be removed before they go out of
  // scope if probes can still run.
  static inline std::function<void(Probe&, std::string_view hook)> act;
  Callback<void()> described;

 protected:
  void Awake() override { Note("awake"); }
  void OnEnable() override { Note("enable"); }
  void Start() override { Note("start"); }
  void Update() override { Note("update"); }
  void LateUpdate() override { Note("late"); }
  void OnDisable() override { Note("disable"); }
  void OnDestroy() override { Note("destroy"); }
  void OnTransformParentChanged() override { Note("moved"); }
  void OnRectTransformDimensionsChange() override { Note("resized"); }

 private:
  // Writes the entry before calling `act`, so a hook that throws or destroys its own node is still
  // on record.
  void Note(std::string_view hook) {
    journal += GetName() + "." + std::string(hook) + " ";
    if (act) act(*this, hook);
  }
};

void Probe::Describe(TypeBuilder<Probe>& type) {
  // Registering Hear here is what lets SendMessageTo reach it by name.
  type.Field("described", &Self::described).Method("Hear", [](Probe&, const std::string& text) {
    journal += text;
  });
}

class SceneTest : public kit::EngineTest {
 protected:
  static std::string Taken() { return std::exchange(journal, {}); }
  static Weak<StageNode> Child(std::string_view name, const Weak<StageNode>& parent) {
    return StageNode::Create(name, *parent->GetTransform());
  }
  static Weak<RectTransform> RectUnder(const Weak<StageNode>& parent) {
    return Child("rect", parent)->AddComponent<RectTransform>();
  }
  static Weak<Behaviour> Runner() { return StageNode::Create("r")->AddComponent<UIBehaviour>(); }
};

MATCHER_P(IsNear, expected, "") { return Vector3::Distance(arg, expected) < 1e-3f; }

TEST_F(SceneTest, HooksRunInTheirOrderAndDestructionWaitsForTheEndOfTheFrame) {
  const Weak<StageNode> a = StageNode::Create("a");
  a->SetActive(false);
  const Ref<Probe> inner = Child("b", a)->AddComponent<Probe>();
  a->AddComponent<Probe>();
  // The callback holds a reference to the probe that owns it, a cycle that would keep both alive.
  // Destroying the probe must empty this described field, as the end of the test checks.
  inner->described = [inner] {};
  EXPECT_EQ(Taken(), "");

  a->SetActive(true);
  Step();
  // The probe on b was added first, but a parent goes before its child. Awake and enable come as a
  // pair for each probe, while start, update and late each pass through both probes before the
  // next begins.
  EXPECT_EQ(Taken(),
            "a.awake a.enable b.awake b.enable a.start b.start a.update b.update a.late b.late ");

  // Only marks the node: it keeps its child and gets one more update. At the end of the frame both
  // probes are disabled before either is destroyed.
  StageObject::Destroy(a);
  EXPECT_EQ(a->GetTransform()->GetChildCount(), 1);
  Step();
  EXPECT_EQ(Taken(), "a.update b.update a.late b.late a.disable b.disable a.destroy b.destroy ");
  EXPECT_FALSE(a || inner || inner->described);
}

TEST_F(SceneTest, WhatWasNeverAwakeGetsNoHooksAndADelayCountsScaledTime) {
  const Weak<StageNode> asleep = StageNode::Create("asleep");
  asleep->SetActive(false);
  asleep->AddComponent<Probe>();
  StageNode::CreateTemplate("template")->AddComponent<Probe>();
  Time::SetTimeScale(0.5f);
  // At half speed, 0.5 s of scaled time takes one real second, or 60 frames of 1/60 s: the node is
  // still there after 59 and gone after one more.
  StageObject::Destroy(asleep, 0.5f);
  Step(59);
  EXPECT_TRUE(asleep);
  Step();
  EXPECT_FALSE(asleep);
  EXPECT_EQ(Taken(), "");
}

TEST_F(SceneTest, AFailingHookIsLoggedAndPersistentNodesOutliveTheirScene) {
  Probe::act = [](Probe& probe, std::string_view hook) {
    if (probe.GetName() == "bad" && hook == "update") Throw(ErrorKind::Application, "broken");
  };
  StageNode::Create("bad")->AddComponent<Probe>();
  const Weak<StageNode> top = StageNode::Create("top");
  const Weak<StageNode> good = Child("good", top);
  good->AddComponent<Probe>();
  good->KeepAcrossScenes();
  // Only a root moves, so the node under another is refused and goes with its scene.
  EXPECT_THAT(TakeConsole(Console::Level::Warning),
              ElementsAre("KeepAcrossScenes: good is not a root node, so it goes with its scene"));
  const Weak<StageNode> kept = StageNode::Create("kept");
  kept->KeepAcrossScenes();
  // Not a root either, but its root is already kept, so no warning may follow. In the same way
  // `good` survives below because it moves under `kept` before the unload.
  Child("under", kept)->KeepAcrossScenes();
  good->GetTransform()->SetParent(kept->GetTransform());
  Step();
  ExpectError("broken");
  EXPECT_THAT(Taken(), ::testing::HasSubstr("good.update"));

  Scene::Unload(*Scene::GetActive());
  EXPECT_FALSE(StageNode::Find("bad") || StageNode::Find("/top") || StageNode::Find("/good"));
  EXPECT_TRUE(StageNode::Find("/kept/good") == good);
  EXPECT_TRUE(StageNode::Find("/kept/under"));
  EXPECT_THAT(TakeConsole(Console::Level::Warning), ::testing::IsEmpty());
  // Discards what the unload wrote, so that only the message's answer is compared.
  Taken();
  StageNode::SendMessageTo("good", "Hear", "hello");
  EXPECT_EQ(Taken(), "hello");
}

TEST_F(SceneTest, HooksMayChangeAnythingAtAnyTime) {
  // The fixed seed makes a failing run repeatable.
  std::mt19937 random(7);
  std::vector<Weak<StageNode>> nodes;
  std::map<int, std::string> lastHook;
  int budget = 0;
  // Makes one random change, often from within a hook that another change has set off. Drawing a
  // destroyed node creates a new one instead, which keeps the scene populated. SetActive and
  // SetEnabled get true two times out of three, so most probes keep running.
  const auto meddle = [&] {
    const auto any = [&] { return nodes[random() % nodes.size()]; };
    const Weak<StageNode> node = nodes.empty() ? nullptr : any();
    if (!node) return void(nodes.emplace_back(StageNode::Create())->AddComponent<Probe>());
    const Weak<Probe> probe = node->GetComponent<Probe>();
    try {
      switch (random() % 9) {
        case 0:
          return node->SetActive(random() % 3);
        case 1:
          return StageObject::DestroyImmediate(random() % 2 ? Weak<StageObject>(node) : probe);
        case 2:
          return StageObject::Destroy(node);
        case 3:
          return probe->SetEnabled(random() % 3);
        case 4:
          return node->AddComponent<RectTransform>()->SetSizeDelta({random() % 9 * 1.0f, 1});
        case 5:
          return void(node->AddComponent<Probe>());
        default:
          return node->GetTransform()->SetParent(any()->GetTransform(), random() % 2);
      }
    } catch (const Error&) {
      // A cycle, a dying parent or a missing object: refused, as they should be.
    }
  };
  // Checks each probe's life from its last state hook: awake comes first and only once, update and
  // disable need an enabled probe, destroy needs one that is not enabled, and nothing follows
  // destroy.
  Probe::act = [&](Probe& probe, std::string_view hook) {
    std::string& last = lastHook[probe.GetInstanceID()];
    EXPECT_NE(last, "destroy");
    EXPECT_EQ(last.empty(), hook == "awake");
    if (hook == "update" || hook == "disable") EXPECT_EQ(last, "enable") << hook;
    if (hook == "enable" || hook == "destroy") EXPECT_NE(last, "enable") << hook;
    // Must be recorded before meddling, since the change may run further hooks on this same probe.
    if (hook == "awake" || hook == "enable" || hook == "disable" || hook == "destroy") last = hook;
    if (budget-- > 0) meddle();
  };
  for (int round = 0; round < 1500; ++round) {
    // Limits the changes made from within hooks to six a round; without a limit, hooks and changes
    // could set each other off endlessly.
    budget = 6;
    meddle();
    if (round % 5 == 0) Step();
    if (nodes.size() > 30) std::erase_if(nodes, [](const auto& node) { return !node; });
    journal.clear();
  }
  // The function refers to locals of this test, and surviving probes could still call it after
  // they are gone.
  Probe::act = nullptr;
}

Frameloop Inner(bool fail) {
  journal += "inner ";
  co_await WaitForSeconds(0.05f);
  if (fail) Throw(ErrorKind::Application, "inner failed");
}

Frameloop Outer() {
  co_await Inner(false);
  journal += std::to_string(Time::FrameCount()) + " ";
  try {
    co_await Inner(true);
  } catch (const Error& error) {
    journal += error.what();
  }
  co_await Inner(true);
}

TEST_F(SceneTest, RoutinesNestAndPassTheirErrorsUp) {
  const Weak<Routine> routine = Runner()->StartFrameloop(Outer());
  EXPECT_EQ(Taken(), "inner ");
  // Inner waits 0.05 s, or three frames, and runs three times. The first ends in frame 3, the
  // second throws in frame 6 and is caught by Outer, and the third throws in frame 9, which ends
  // the routine and logs the error.
  Step(9);
  EXPECT_EQ(Taken(), "3 inner inner failedinner ");
  EXPECT_FALSE(routine);
  ExpectError("inner failed");
}

// Whatever a job throws ends it, and its waiter gets the very exception.
TEST_F(SceneTest, AWorkerJobEndsWithWhateverItsJobThrew) {
  const Ref<WorkerJob> jobs[] = {
      WorkerJob::Start([] { journal += "ran "; }),
      WorkerJob::Start([] { Throw(ErrorKind::Io, "no disk"); }),
      WorkerJob::Start([] { throw 42; }),
  };
  ASSERT_TRUE(StepUntil(
      [&] { return std::ranges::all_of(jobs, [](const auto& job) { return job->IsDone(); }); }));
  EXPECT_EQ(Taken(), "ran ");
  // Must not throw, since this job succeeded. The last job threw a plain int, which has to come
  // back as an int and not wrapped in an Error.
  jobs[0]->RethrowError();
  EXPECT_THROW(jobs[1]->RethrowError(), Error);
  EXPECT_THROW(jobs[2]->RethrowError(), int);
}

// The word is written after `each` returns, so it also proves that the pass went on after the
// callback. An empty callback is allowed and does nothing.
Frameloop Tick(Callback<void()> each) {
  for (;; journal += "tick ") {
    co_await NextFrame();
    each();
  }
}

TEST_F(SceneTest, ARoutineEndsWithItsNodeButNotWhenDisabledAndMayStopItself) {
  const Weak<Behaviour> runner = Runner();
  runner->StartFrameloop(Tick(nullptr));
  runner->SetEnabled(false);
  Step(2);
  // Disabling the behaviour left the routine running for two ticks, but deactivating the node ends
  // it, and reactivating does not bring it back.
  runner->GetNode()->SetActive(false);
  runner->GetNode()->SetActive(true);
  Step();
  EXPECT_EQ(Taken(), "tick tick ");

  // The routine destroys its own node while it runs. It still finishes that pass, hence one "tick
  // ", and is not resumed after the next co_await.
  runner->StartFrameloop(Tick([runner] { StageObject::DestroyImmediate(runner->GetNode()); }));
  Step(3);
  EXPECT_EQ(Taken(), "tick ");
}

TEST_F(SceneTest, ReparentingKeepsTheWorldPlacementUnlessToldOtherwise) {
  const Weak<Transform> parent = StageNode::Create()->GetTransform();
  parent->SetLocalPosition({10, 0, 0});
  parent->SetLocalEulerAngles({0, 90, 0});
  parent->SetLocalScale({2, 2, 2});
  const Weak<Transform> child = StageNode::Create()->GetTransform();
  child->SetPosition({12, 0, 0});

  child->SetParent(parent);
  // The child is 2 to the right in the world. The parent's turn makes that its forward direction,
  // and its scale of 2 halves it, giving (0, 0, 1).
  EXPECT_THAT(child->GetLocalPosition(), IsNear(Vector3{0, 0, 1}));
  EXPECT_THAT(child->GetLocalEulerAngles(), IsNear(Vector3{0, 270, 0}));
  EXPECT_THAT(child->GetLossyScale(), IsNear(Vector3::One()));
  parent->SetLocalPosition({});
  EXPECT_THAT(child->GetPosition(), IsNear(Vector3{2, 0, 0}));
  EXPECT_THROW(parent->SetParent(child), Error);

  // With false the local values stay and the world placement changes, so the local (0, 0, 1)
  // becomes the position.
  child->SetParent(nullptr, false);
  EXPECT_THAT(child->GetPosition(), IsNear(Vector3{0, 0, 1}));
}

TEST_F(SceneTest, ARectangleFollowsItsParentAndItsLocalPositionAtOnce) {
  const Weak<RectTransform> parent = RectUnder(StageNode::Create());
  const Weak<RectTransform> child = RectUnder(parent->GetNode());
  // Stretches the child along the parent's top edge. A parent of 400 x 200 around the origin spans
  // -200 to 200 and -100 to 100, so the offsets give x from -190 to 190 and y from 70 to 100.
  child->SetAnchorMin({0, 1});
  child->SetAnchorMax({1, 1});
  child->SetOffsetMin({10, -30});
  child->SetOffsetMax({-10, 0});
  child->AddComponent<Probe>();
  Taken();

  parent->SetSizeDelta({400, 200});
  EXPECT_EQ(Taken(), "rect.resized ");
  EXPECT_THAT(child->GetWorldCorners(), ElementsAre(Vector3{-190, 70}, Vector3{-190, 100},
                                                    Vector3{190, 100}, Vector3{190, 70}));
  child->SetLocalPosition({5, 0, 0});
  // Anchored positions count from the anchors' middle, here (0, 100), so a local y of 0 becomes
  // -100. No Step is needed for this or for the resize above.
  EXPECT_EQ(child->GetAnchoredPosition(), (Vector2{5, -100}));
}

TEST_F(SceneTest, ScriptsBuildScenesAndRunRoutines) {
  // The routine counts once when started, twice during wait(2) and once more in the frame that
  // ends with the destruction, which makes 4. Its node is a child of `hero` and goes with it.
  RunLua(R"(
    local S = Host.Stagehost
    local hero = S.StageNode("Hero")
    local hand = S.StageNode("Hand", hero.transform)
    hero.transform.position = S.Vector3(1, 2, 3) * 2
    assert(hand.transform.position == S.Vector3(2, 4, 6))
    assertEqual(hero.transform:Find("Hand").node, hand)

    local steps = 0
    hand:AddComponent(S.UIBehaviour):StartFrameloop(function()
      while true do steps = steps + 1; coroutine.yield() end
    end)
    wait(2)
    S.StageObject.Destroy(hero)
    wait(5)
    assertEqual(steps, 4)
    assertError(function() return hand.name end, "destroyed")
  )");
}

TEST(Math, RotationsMatricesColoursAndCurvesAgreeWithTheirDefinitions) {
  // At a pitch of 90 degrees yaw and roll turn about the same axis, so the angles are ambiguous;
  // the last case expects the form with a roll of 0.
  for (const Vector3 angles : {Vector3{10, 200, 30}, Vector3{300, 5, 170}, Vector3{90, 40, 0}}) {
    const Quaternion rotation = Quaternion::Euler(angles);
    EXPECT_THAT(rotation.EulerAngles(), IsNear(angles));
    EXPECT_EQ(Quaternion::LookRotation(rotation * Vector3::Forward(), rotation * Vector3::Up()),
              rotation);
    const Matrix4x4 matrix = Matrix4x4::TRS({1, 2, 3}, rotation, {2, 3, 4});
    EXPECT_THAT((matrix.Inverse() * matrix).MultiplyPoint({5, 6, 7}), IsNear(Vector3{5, 6, 7}));
  }
  EXPECT_THAT(Quaternion::Euler({0, 90, 0}) * Vector3::Forward(), IsNear(Vector3::Right()));
  // Takes the shorter way: 270 degrees is -90, and half of that is -45.
  EXPECT_EQ(Quaternion::Slerp({}, Quaternion::Euler({0, 0, 270}), 0.5f),
            Quaternion::Euler({0, 0, -45}));
  EXPECT_EQ(Color::TryParse("#f80")->ToHex(), "FF8800FF");
  EXPECT_FALSE(Color::TryParse("#12345"));
  // 1.5 is a quarter of the way from 1 to 3, so the value is 10 + 10 / 4. The eased curve follows
  // 3t² - 2t³, which at 0.25 is 0.1875 - 0.03125.
  EXPECT_FLOAT_EQ(KeyedCurve::Linear(1, 10, 3, 20).Evaluate(1.5f), 12.5f);
  EXPECT_FLOAT_EQ(KeyedCurve::EaseInOut(0, 0, 1, 1).Evaluate(0.25f), 0.15625f);
}

}  // namespace
}  // namespace ostrel::engine
