#include "base/backlog.h"

namespace ostrel::base {

void Backlog::Add(size_t bytes) {
  const std::lock_guard lock(lock_);
  ++messages_;
  bytes_ += bytes;
}

void Backlog::Take(size_t bytes) {
  const std::lock_guard lock(lock_);
  --messages_;
  bytes_ -= bytes;
}

bool Backlog::IsFull() const {
  const std::lock_guard lock(lock_);
  return IsFullLocked();
}

bool Backlog::IsFullLocked() const {
  return messages_ > kMaxMessages || bytes_ + kept_ > kMaxBytes;
}

bool Backlog::ReadsOn() {
  const std::lock_guard lock(lock_);
  // Decided under the lock that Resume takes, so that a stop is never missed by both.
  stopped_ = IsFullLocked();
  return !stopped_;
}

bool Backlog::Resume() {
  const std::lock_guard lock(lock_);
  if (!stopped_ || IsFullLocked()) return false;
  stopped_ = false;
  return true;
}

void Backlog::SetKept(size_t bytes) {
  const std::lock_guard lock(lock_);
  kept_ = bytes;
}

}  // namespace ostrel::base
