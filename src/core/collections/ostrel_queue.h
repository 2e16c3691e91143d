#pragma once

#include <utility>

#include "core/names.h"
#include "reflect/object.h"

namespace ostrel::core {

/// What an OstrelQueue links. A node is in one queue at most.
template <class T>
class IOstrelQueueNode {
 public:
  virtual ~IOstrelQueueNode() = default;

  /// Clears the link of this node and of all after it.
  virtual void ClearNext() = 0;
  virtual Ref<IOstrelQueueNode> Next() const = 0;
  virtual void SetNext(Ref<IOstrelQueueNode> t) = 0;
  virtual T Data() = 0;
};

/// The link, for an Object that is its own node. Chains of any length are undone without recursion.
template <class T>
class QueueLink : public IOstrelQueueNode<T> {
 public:
  using Link = Ref<IOstrelQueueNode<T>>;

  ~QueueLink() override {
    while (mNext && ObjectHeader::Of(mNext.Owner()).strong == 1) mNext = Unlink(*mNext);
  }

  void ClearNext() override {
    for (Link node = std::move(mNext); node;) node = Unlink(*node);
  }
  Link Next() const override { return mNext; }
  void SetNext(Link t) override { mNext = std::move(t); }

 private:
  static Link Unlink(IOstrelQueueNode<T>& node) {
    Link next = node.Next();
    node.SetNext(nullptr);
    return next;
  }

  Link mNext;
};

template <class T>
class OstrelQueueNode final : public Object, public QueueLink<T> {
 public:
  explicit OstrelQueueNode(T data) : mData(std::move(data)) {}

  T Data() override { return mData; }

 private:
  T mData;
};

/// A linked FIFO, which allocates nothing for items that are their own nodes. For one thread.
template <class T>
class OstrelQueue {
 public:
  using Node = Ref<IOstrelQueueNode<T>>;

  OstrelQueue() = default;
  OstrelQueue(const OstrelQueue&) = delete;
  OstrelQueue& operator=(const OstrelQueue&) = delete;

  int Count() const { return mCount; }

  void EnqueueNode(const Node& item) {
    if (!item) Throw(ErrorKind::IndexOutOfRange, "OstrelQueueNode<T>为空");
    item->SetNext(nullptr);
    if (mEnd) {
      mEnd->SetNext(item);
    } else {
      mHead = item;
    }
    mEnd = item;
    ++mCount;
  }

  /// The node keeps its link until it is queued again.
  Node DequeueNode() {
    Node head = Head();
    mHead = head->Next();
    if (!mHead) mEnd.Reset();
    --mCount;
    return head;
  }

  void Enqueue(T item) { EnqueueNode(New<OstrelQueueNode<T>>(std::move(item))); }
  T Dequeue() { return DequeueNode()->Data(); }
  T Peek() const { return Head()->Data(); }

  void Clear() {
    const Node head = std::move(mHead);
    mEnd.Reset();
    mCount = 0;
    if (head) head->ClearNext();
  }

 private:
  const Node& Head() const {
    if (!mHead) Throw(ErrorKind::IndexOutOfRange, "队列为空");
    return mHead;
  }

  Node mHead;
  Node mEnd;
  int mCount = 0;
};

}  // namespace ostrel::core
