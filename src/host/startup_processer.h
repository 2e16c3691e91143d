#pragma once

#include <utility>

#include "host/launcher.h"
#include "reflect/callback.h"

namespace ostrel::host {

/// One launch step. The app enters the next from inside this one's completion, and waits for that
/// without a time-out. Whatever a step waits for must hold it by a Ref or a Bind.
class AppStartupProcesser : public Object {
 public:
  // The app sets these before Enter.
  Weak<Launcher> launcher;
  Callback<void()> completed;

  bool isCompleted = false;

  Ref<IApp> GetApp() const { return launcher->GetApp(); }

  virtual void Enter() = 0;
  /// Cleans up after the completion.
  virtual void Exist() = 0;
  /// Only the first call counts.
  virtual void SetCompeted();
};

/// A step made of two handlers. Without the first it never completes.
class AppStartupProcesserBrigge final : public AppStartupProcesser {
 public:
  using EnterHandler = Callback<void(const Callback<void()>& completion)>;

  explicit AppStartupProcesserBrigge(EnterHandler enterAndCompleted,
                                     Callback<void()> exitCallback = nullptr)
      : enterAndCompleted(std::move(enterAndCompleted)), exitCallback(std::move(exitCallback)) {}

  void Enter() override;
  void Exist() override { exitCallback(); }

 private:
  EnterHandler enterAndCompleted;
  Callback<void()> exitCallback;
};

}  // namespace ostrel::host
