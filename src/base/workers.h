#pragma once

#include <functional>

#include "base/cancellation.h"

namespace ostrel::base {

/// Marks work in flight outside the main thread (a connect, a request, a job) while it lives.
/// Frames of a fixed length are paced to real time as long as there is any.
class PendingWork {
 public:
  PendingWork();
  PendingWork(const PendingWork&);
  PendingWork& operator=(const PendingWork&) = default;
  ~PendingWork();

  static bool Any();
};

/// The process's thread pool. It starts another thread whenever none is free, so jobs may block.
/// A job co-owns what it touches, never touches Lua or the scene, and blocks only in ways that a
/// Cancellation ends.
class Workers {
 public:
  /// The job counts as PendingWork. An error that it lets out goes to the error handler.
  static void Run(std::function<void()> job);
  /// For a job that mostly waits, such as a socket's read loop: it does not count as PendingWork.
  static void RunService(std::function<void()> job);

  static void SetErrorHandler(void (*handler)(const std::exception& error));

  /// Raises every Cancellation, waits for the running jobs and drops later ones. Call it before
  /// main returns, so that no worker outlives the statics.
  static void Shutdown();
};

/// Hands actions from any thread to the main thread, which runs them at the start of a frame.
class MainThread {
 public:
  /// The thread that started the process.
  static bool IsCurrent();

  /// The action is also destroyed on the main thread.
  static void Post(std::function<void()> action);

  /// Runs what was posted before this call, in order, passing each failure to `onError`.
  static void Drain(void (*onError)(const std::exception& error));
  static void DropPending();
};

}  // namespace ostrel::base
