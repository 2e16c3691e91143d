#include <gmock/gmock.h>

#include <atomic>
#include <thread>

#include "packages/collections/safe_operate_dict.h"
#include "packages/collections/safe_operate_list.h"
#include "packages/collections/simple_object_pool.h"
#include "packages/debug_info_collector.h"
#include "packages/download/speed_invoker.h"
#include "packages/download/speed_limiter.h"
#include "reflect/type_builder.h"

namespace ostrel::packages {
namespace {

using ::testing::ElementsAre;

TEST(SafeOperateList, WalksTheItemsOfItsStartWhileTheListChanges) {
  SafeOperateList<int> list{1, 2, 3, 4};
  std::vector<int> seen;
  for (int item : list.GetEnumerator()) {
    seen.push_back(item);
    if (item == 2) list.Remove(2);  // the current one
    if (item == 3) list.Add(5);
  }
  EXPECT_THAT(seen, ElementsAre(1, 2, 3, 4));
  EXPECT_THAT(list.ToArray(), ElementsAre(1, 3, 4, 5));

  // Another thread adds while a walk is in progress; the next walk sees it.
  auto walk = list.GetEnumerator();
  std::thread([&] { list.Add(6); }).join();
  int count = 0;
  while (walk.MoveNext()) ++count;
  EXPECT_EQ(count, 4);
  walk.Dispose();
  EXPECT_EQ(list.Count(), 5);
}

TEST(SafeOperateList, EditsRaiseOnBadIndexesAndRemoveByPredicate) {
  SafeOperateList<int> list(std::vector<int>{5, 6, 7, 8});
  EXPECT_THROW(list.Set(4, 1), Error);
  EXPECT_THROW(list.RemoveRange(3, 2), Error);
  list.Insert(4, 9);
  list.InsertRange(0, std::vector<int>{1, 2});
  EXPECT_EQ(list.RemoveAll([](int item) { return item % 2 == 0; }), 3);
  EXPECT_THAT(list.ToArray(), ElementsAre(1, 5, 7, 9));
  EXPECT_EQ(list.IndexOf(7), 2);
  EXPECT_FALSE(list.Remove(4));
  // A walk from inside a locked predicate does not deadlock: the lock is re-entrant.
  EXPECT_EQ(list.RemoveAll([&](int item) { return list.GetEnumerator().begin()[0] == item; }), 1);
}

TEST(SafeOperateList, ReusesTheCopyOfAFinishedWalk) {
  SafeOperateList<std::string> a{"x"};
  SafeOperateList<std::string> b{"y", "z"};
  auto& copies = SimpleObjectPool<std::vector<std::string>>::Global();
  a.GetEnumerator().Dispose();
  EXPECT_EQ(copies.IdleCount(), 1);
  {
    auto walk = b.GetEnumerator();
    EXPECT_EQ(copies.IdleCount(), 0);  // the same copy, taken from the pool
    EXPECT_THAT(std::vector(walk.begin(), walk.end()), ElementsAre("y", "z"));
  }
  EXPECT_EQ(copies.IdleCount(), 1);
}

TEST(SafeOperateDict, AddFailsOnAPresentKeyAndTryAddReplaces) {
  SafeOperateDict<std::string, int> dict;
  dict.Add("a", 1);
  EXPECT_THROW(dict.Add("a", 2), Error);
  dict.TryAdd("a", 3);
  dict.TryAdd("b", 4);
  int value = -1;
  EXPECT_TRUE(dict.TryGetValue("a", value));
  EXPECT_EQ(value, 3);
  EXPECT_FALSE(dict.TryGetValue("c", value));
  EXPECT_EQ(value, 0);
  EXPECT_THROW(dict["c"], Error);

  std::vector<std::string> keys;
  for (const auto& [key, item] : dict.GetEnumerator()) {
    keys.push_back(key);
    dict.Remove(key);
  }
  EXPECT_THAT(keys, ElementsAre("a", "b"));
  EXPECT_EQ(dict.Count(), 0);
}

struct Pooled final : ISimpleObjectPoolItem {
  int spawned = 0;
  int recycled = 0;
  void OnSpwaned() override { ++spawned; }
  void OnRecycled() override { ++recycled; }
};

TEST(SimpleObjectPool, TellsItemsAndNeverHandsOneOutTwice) {
  SimpleObjectPool<Pooled> pool(2);
  EXPECT_EQ(pool.IdleCount(), 2);
  auto a = pool.Spwan();
  auto b = pool.Spwan();
  auto c = pool.Spwan();  // made by the creater, told like the others
  EXPECT_EQ(pool.IdleCount(), 0);
  EXPECT_EQ(a->spawned + b->spawned + c->spawned, 3);
  EXPECT_EQ(a->recycled + b->recycled, 0);

  pool.Recycle(a);
  pool.Recycle(a);  // a second recycle is ignored
  pool.Recycle(nullptr);
  EXPECT_EQ(a->recycled, 1);
  EXPECT_EQ(pool.IdleCount(), 1);
  EXPECT_EQ(pool.Spwan(), a);
  EXPECT_NE(pool.Spwan(), a);
  EXPECT_EQ(&SimpleObjectPool<Pooled>::Global(), &SimpleObjectPool<Pooled>::Global());
}

TEST(SimpleObjectPool, ServesManyThreads) {
  SimpleObjectPool<std::vector<char>> pool(1);
  std::vector<std::thread> threads;
  std::atomic<int> made{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 500; ++i) {
        auto item = pool.Spwan();
        if (item->empty()) {
          item->push_back('x');
          ++made;
        }
        pool.Recycle(item);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_LE(made.load(), 4);
  EXPECT_EQ(pool.IdleCount(), made.load());
}

/// A member that asks for what it is given.
class Member final : public Object, public ISpeedRestricted {
  OSTREL_CLASS(Member, Object, "")

 public:
  int GetSpeed() const override { return 0; }
  int GetBufferLength() const override { return 1048576; }
  Ref<SpeedLimiter> GetSpeedLimit() const override { return nullptr; }
  void SetSpeedLimit(const Ref<SpeedLimiter>& /*limiter*/) override {}
};

void Member::Describe(TypeBuilder<Member>& /*type*/) {}

TEST(SpeedLimiter, SharesAWindowAndAdmitsNewMembersAtTheirSecondRequest) {
  const auto limiter = New<SpeedLimiter>();
  const Ref<ISpeedRestricted> a = New<Member>();
  const Ref<ISpeedRestricted> b = New<Member>();
  // Unlimited: a new member's first request in a window gets 0, then it is served in full.
  limiter->AddSpeedRestricted(a);
  EXPECT_EQ(limiter->GetQuota(a, 1048576), 0);
  EXPECT_EQ(limiter->GetQuota(a, 1048576), 1048576);

  limiter->SetSpeed(100000);
  limiter->AddSpeedRestricted(b);
  EXPECT_EQ(limiter->GetStandardQuotaPerSecond(), 50000);
  EXPECT_EQ(limiter->GetQuota(b, 1048576), 0);
  limiter->Tick(1);  // a window in which b joined: both keep their admission
  EXPECT_EQ(limiter->GetQuota(a, 1048576), 50000);
  EXPECT_EQ(limiter->GetQuota(b, 1048576), 50000);
  EXPECT_EQ(limiter->GetQuota(a, 1048576), 0);  // the window is used up
  limiter->Tick(0.5f);
  EXPECT_EQ(limiter->GetQuota(b, 1048576), 0);  // and stays so until it ends
  limiter->Tick(0.5f);
  EXPECT_EQ(limiter->GetQuota(b, 100), 100);

  limiter->SetSpeed(0);
  EXPECT_EQ(limiter->GetSpeed(), SpeedLimiter::kUnlimited);
  limiter->SetSpeed(1);  // more members than bytes: one byte a grant
  EXPECT_EQ(limiter->GetStandardQuotaPerSecond(), 0);
  limiter->Tick(1);  // a was silent: b alone keeps its admission
  EXPECT_EQ(limiter->GetQuota(b, 1000), 1);
  EXPECT_EQ(limiter->GetQuota(a, 1000), 0);

  EXPECT_THROW(limiter->GetQuota(New<Member>(), 10), Error);
  EXPECT_THROW(limiter->AddSpeedRestricted(nullptr), Error);
}

TEST(SpeedLimiter, AChildIsHeldToItsParentsWindow) {
  const auto root = New<SpeedLimiter>();
  const auto child = New<SpeedLimiter>();
  root->SetSpeed(1000);
  child->SetSpeed(5000);
  child->SetSpeedLimit(root);
  EXPECT_EQ(root->MemberCount(), 1);
  const Ref<ISpeedRestricted> member = New<Member>();
  child->AddSpeedRestricted(member);
  root->Tick(1);
  root->Tick(1);  // both windows have ended with every member admitted
  int total = 0;
  for (int i = 0; i < 10; ++i) total += child->GetQuota(member, 1048576);
  EXPECT_EQ(total, 1000);
  child->SetSpeedLimit(nullptr);
  EXPECT_EQ(root->MemberCount(), 0);
}

// The root's step keeps its walk from one frame to the next, and must see every change below it.
TEST(SpeedLimiter, TheRootsStepFollowsTheTreeAsItChanges) {
  const auto root = New<SpeedLimiter>();
  const auto child = New<SpeedLimiter>();
  auto grandchild = New<SpeedLimiter>();
  child->SetSpeedLimit(root);
  grandchild->SetSpeed(100);
  const Ref<ISpeedRestricted> member = New<Member>();
  grandchild->AddSpeedRestricted(member);
  grandchild->GetQuota(member, 1000);  // admitted
  // Enough grants for the limiters above to admit it too.
  const auto spend = [&] {
    for (int i = 0; i < 4; ++i) grandchild->GetQuota(member, 1000);
    return grandchild->GetBufferLength();
  };
  EXPECT_EQ(spend(), 0);
  root->Tick(1);
  EXPECT_EQ(grandchild->GetBufferLength(), 0);  // not in the tree yet

  grandchild->SetSpeedLimit(child);
  root->Tick(1);
  EXPECT_EQ(grandchild->GetBufferLength(), 100);
  EXPECT_EQ(spend(), 0);
  root->Tick(0.5f);
  EXPECT_EQ(grandchild->GetBufferLength(), 0);
  root->Tick(0.5f);
  EXPECT_EQ(grandchild->GetBufferLength(), 100);

  grandchild->SetSpeedLimit(nullptr);
  EXPECT_EQ(spend(), 0);
  root->Tick(1);
  EXPECT_EQ(grandchild->GetBufferLength(), 0);

  // A child that has gone leaves the walk, and the next step walks again.
  grandchild->SetSpeedLimit(root);
  root->Tick(1);
  EXPECT_EQ(grandchild->GetBufferLength(), 100);
  const Weak<SpeedLimiter> gone = grandchild;
  grandchild.Reset();
  EXPECT_FALSE(gone);
  EXPECT_NO_THROW(root->Tick(1));
}

TEST(SpeedInvoker, PublishesEarlyInASecondAndThenItsTotal) {
  SpeedInvoker meter;
  std::vector<int> published;
  const auto record = [&](int speed) { published.push_back(speed); };
  meter.AddLength(500);
  meter.Tick(0.1f, record);
  meter.AddLength(300);
  meter.Tick(0.1f, record);
  meter.Tick(0.1f, record);  // nothing new: nothing published
  meter.Tick(0.8f, record);  // the second ends
  meter.Tick(1.0f, record);  // an idle second
  meter.AddLength(200);
  meter.Tick(0.1f, record);  // published early again after the idle second
  EXPECT_THAT(published, ElementsAre(500, 800, 800, 0, 200));
  EXPECT_EQ(meter.GetSpeed(), 200);
  meter.Reset();
  EXPECT_EQ(meter.GetSpeed(), 0);
}

TEST(DebugInfoCollector, WritesContinueALineAndWriteLinesStartOne) {
  DebugInfoCollector collector;
  collector.Write("a");
  collector.Write("b");
  collector.IncIndentLevel();
  collector.WriteLine("c");
  collector.Write("d");
  collector.IncIndentLevel();
  collector.Write("e");
  collector.DecIndentLevel();
  collector.DecIndentLevel();
  collector.WriteLine("f");
  EXPECT_EQ(collector.ToString(), "\nab\n  cd\n    e\nf");
}

}  // namespace
}  // namespace ostrel::packages
