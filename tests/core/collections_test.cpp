/*
 * Pins down how the list and the queues treat bad indexes, growth, ownership of nodes and use from
 * two threads.
 */
#include <thread>

#include "core/collections/ostrel_list.h"
#include "core/collections/ostrel_queue.h"
#include "core/collections/synchronized_queue.h"
#include "core/core_test.h"

namespace ostrel::core {
namespace {

TEST(OstrelList, ForgivesIndexesAndShowsItsStorage) {
  OstrelList<int> list;
  EXPECT_EQ(list.Pop(), 0);
  for (const int item : {31, 12, 20, 11}) list.Add(item);
  // Index 9 is past the end and appends, giving 31, 12, 20, 11, 5. The removals at -1 and at 6,
  // the size by then, do nothing.
  list.Insert(9, 5);
  list.Insert(1, 40);
  list.RemoveAt(-1);
  list.RemoveAt(6);
  EXPECT_TRUE(list.Remove(20));
  EXPECT_EQ(list.Capacity(), 32);
  EXPECT_THAT(list.ToArray(), ElementsAre(31, 40, 12, 11, 5));
  // ToArray cut the storage down to the five items.
  EXPECT_EQ(list.Capacity(), 5);

  // Compares the tens alone, so 12 staying ahead of 11 shows that the sort is stable.
  list.Sort([](int a, int b) { return a / 10 - b / 10; });
  EXPECT_THAT(list.ToArray(), ElementsAre(5, 12, 11, 31, 40));

  int visited = 0;
  for (const int item : list) {
    // The loop sees what it adds: 5 + 28 = 33 items, one more than 32, so the storage also moves
    // during the iteration.
    if (++visited <= 28) list.Add(item);
  }
  EXPECT_EQ(visited, 33);
  EXPECT_EQ(list.Capacity(), 64);

  list.SetSize(100);
  EXPECT_THROW(list.Add(1), Error);
  list.Release();
  EXPECT_EQ(list.Capacity(), 0);
}

TEST(OstrelList, OnlyRemoveFindsAnEmptyItem) {
  OstrelList<Ref<Object>> list;
  list.Add(nullptr);
  EXPECT_FALSE(list.Contains(nullptr));
  EXPECT_TRUE(list.Remove(nullptr));
  EXPECT_EQ(list.Size(), 0);
}

TEST(OstrelQueue, KeepsOrderAndUndoesLongChains) {
  OstrelQueue<int> queue;
  EXPECT_EQ(ErrorOf([&] { queue.Peek(); }), "队列为空");
  EXPECT_EQ(ErrorOf([&] { queue.EnqueueNode(nullptr); }), "OstrelQueueNode<T>为空");

  const size_t before = Object::LiveCount();
  for (int i = 0; i < 200'000; ++i) queue.Enqueue(i);
  // The node keeps its link, so it holds the whole chain dequeued after it. Releasing that chain
  // must not recurse node by node, and must stop at 100,000, which the queue still owns.
  auto first = queue.DequeueNode();
  EXPECT_EQ(first->Next()->Data(), 1);
  while (queue.Count() > 100'000) queue.Dequeue();
  first.Reset();  // the last owner of all that was dequeued
  EXPECT_EQ(queue.Peek(), 100'000);
  queue.Clear();
  EXPECT_EQ(Object::LiveCount(), before);
}

TEST(SynchronizedQueue, LosesNothingBetweenThreads) {
  SynchronizedQueue<int> queue;
  EXPECT_THROW(queue.Dequeue(), Error);
  const std::jthread producer([&] {
    for (int i = 0; i < 5000; ++i) queue.Enqueue(i);
  });
  for (int next = 0; next < 5000;) {
    // With a single consumer, a count above 0 cannot drop before the Dequeue.
    if (queue.Count() > 0) ASSERT_EQ(queue.Dequeue(), next++);
  }
}

}  // namespace
}  // namespace ostrel::core
