/*
 * Checks the life of two kinds of singleton, plain data services and components on nodes, through
 * the order of their hooks. Init, ResetData and Destroy append to one shared string, and the tests
 * compare it whole, so an extra, missing or misplaced call shows up.
 */
#include "core/core_test.h"
#include "core/singletons/stage_singleton.h"
#include "engine/scene/scene.h"
#include "reflect/registry.h"
#include "reflect/type_builder.h"

namespace ostrel::core {
namespace {

std::string calls;

template <char name>
struct Service : DataSingleton<Service<name>> {
  void Init() override { calls += {'+', name}; }
  // Creates the other service in the middle of the reset walk, so the registry grows while it is
  // being walked.
  void ResetData() override { Service<'b'>::Instance(), calls += name; }
  void Destroy() override { calls += {'-', name}; }
};

TEST(DataSingleton, SharesOneRegistryAndOutlivesDestroyAll) {
  // "+a" comes from here. The reset then logs "+b" and "a", and reaches the new service for "b".
  // DestroyAll through b also destroys a, and the second DestroyAll adds nothing.
  const auto* first = &Service<'a'>::Instance();
  Service<'a'>::ResetDataAll();
  Service<'b'>::DestroyAll();
  EXPECT_EQ(&Service<'a'>::Instance(), first);
  Service<'a'>::DestroyAll();
  EXPECT_EQ(calls, "+a+bab-a-b");
}

class Jukebox final : public StageSingleton<Jukebox> {
  OSTREL_CLASS(Jukebox, StageSingleton<Jukebox>, "")

 public:
  void Init() override { calls += "+" + GetName(); }
  void ResetData() override { calls += "=" + GetName(); }
  void Destroy() override {
    // The name is read first, because the next line destroys the node it comes from.
    calls += "-" + GetName();
    StageObject::DestroyImmediate(GetNode());
  }
};

void Jukebox::Describe(TypeBuilder<Jukebox>& type) { DescribeSingleton(type); }

TEST_F(CoreTest, AStageSingletonStartsOnceOnANodeOfItsName) {
  Register<Jukebox>();
  // Three starts, one of them with the existing node, give a single "+Jukebox".
  RunLua(R"(
    assert(Host.Jukebox.Instance == nil)
    Host.Jukebox.InitSingleton(true)
    Host.Jukebox.InitSingleton(true)
    Host.Jukebox.InitSingleton(Host.Stagehost.StageNode.Find("Jukebox"))
    Host.Jukebox.ResetDataAll()
  )");
  EXPECT_EQ(calls, "+Jukebox=Jukebox");
  EXPECT_EQ(Jukebox::Instance()->GetNode()->GetScene(), Scene::GetPersistent());
}

TEST_F(CoreTest, ADyingDuplicateTakesOnlyItselfOutOfTheRegistry) {
  const Weak<StageNode> old = StageNode::Create("A");
  old->AddComponent<Jukebox>();
  StageNode::Create("B")->AddComponent<Jukebox>();
  StageNode::Create("C")->AddComponent<Jukebox>();
  StageObject::DestroyImmediate(old);
  // The newest one is the instance, and removing the older A must not clear it. A's removal is not
  // logged, since destroying a node does not call the Destroy hook.
  EXPECT_EQ(Jukebox::Instance()->GetName(), "C");
  Jukebox::DestroyAll();  // each leaves the registry during the walk
  EXPECT_EQ(calls, "+A+B+C-B-C");
  EXPECT_FALSE(Jukebox::Instance());
}

}  // namespace
}  // namespace ostrel::core
