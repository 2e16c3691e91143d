#pragma once

#include <cstddef>
#include <mutex>

namespace ostrel::base {

/// What a reader has handed over to the main thread and is not yet taken there. While more than
/// kMaxMessages messages or kMaxBytes bytes wait, the reader is to read nothing more, so that a
/// peer that sends faster than its messages are taken is slowed by the transport's own flow
/// control, and nothing is lost. Any thread.
class Backlog {
 public:
  static constexpr size_t kMaxMessages = 10000;
  static constexpr size_t kMaxBytes = 4 << 20;

  void Add(size_t bytes);
  void Take(size_t bytes);
  bool IsFull() const;

  /// Asked by the reader after it has handed a message over. On false it starts no further read
  /// until Resume has returned true.
  bool ReadsOn();
  /// Asked after messages have been taken: true, once, when the reader has stopped and there is
  /// room again, so that the caller starts its next read.
  bool Resume();
  /// The bytes that the taker keeps of what it has taken, for later: they count to the bound too.
  /// A smaller number is followed by Resume.
  void SetKept(size_t bytes);

 private:
  bool IsFullLocked() const;

  mutable std::mutex lock_;
  size_t messages_ = 0;
  size_t bytes_ = 0;
  size_t kept_ = 0;
  bool stopped_ = false;
};

}  // namespace ostrel::base
