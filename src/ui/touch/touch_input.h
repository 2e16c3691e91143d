#pragma once

#include <vector>

#include "core/singletons/stage_singleton.h"
#include "engine/input/gestures.h"
#include "engine/input/input_module.h"

namespace ostrel::ui {

/// An input module with which a second finger neither presses nor drags.
class SingleTouchInputModule final : public InputModule {
  OSTREL_CLASS(SingleTouchInputModule, InputModule, "")

 public:
  static bool ShouldIgnoreEventsOnNoFocus();

  void Process() override;

 private:
  /// Whether there was a touch.
  bool ProcessFirstTouch();
};

/// Tells scripts for how long the player has been idle, in unscaled seconds.
class InputGather final : public StageSingleton<InputGather> {
  OSTREL_CLASS(InputGather, StageSingleton<InputGather>, "")

 public:
  static Weak<InputGather> GetInstance() { return Instance(); }

  float GetLastTouchTime() const { return lastTouchTime; }
  float GetIdleTime() const;
  /// Notes a held left or right mouse button.
  void CheckInput();
  void CheckTouch();

  void ResetData() override {}
  void Init() override {}
  void Destroy() override {}

 protected:
  void Start() override;
  void Update() override;

 private:
  float lastTouchTime = 0;
};

/// Reports every press and release, wherever it is. Each enabled listener broadcasts to all of
/// them, so with n of them each hears a press n times.
class GlobalInputListener final : public Behaviour {
  OSTREL_CLASS(GlobalInputListener, Behaviour, "")

 public:
  HandlerList<void()> onClick;
  HandlerList<void()> downOnClick;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  static std::vector<Weak<GlobalInputListener>>& Listeners();
  static void Broadcast(HandlerList<void()> GlobalInputListener::* event);
};

/// Reports a swipe that starts and ends on its node, also below other graphics.
class SwipeScreenListener final : public Behaviour {
  OSTREL_CLASS(SwipeScreenListener, Behaviour, "")

 public:
  /// The shortest swipe, in screen pixels.
  int length = 20;

  void SetSwipeHandle(Callback<void()> callback) { pointUpHandle = std::move(callback); }

 protected:
  void Update() override;

 private:
  bool IsOver(Vector2 screenPoint) const;

  Callback<void()> pointUpHandle;
  /// Zero for a press elsewhere.
  Vector2 start;
};

/// Reports a pinch anywhere on the screen as a speed that does not depend on the resolution.
class UITouchPinch final : public Behaviour {
  OSTREL_CLASS(UITouchPinch, Behaviour, "")

 public:
  Callback<void()> onScaleStart;
  Callback<void(float)> onScale;
  Callback<void()> onScaleEnd;

  void ClearPointFunction();

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void OnPinch(Gesture gesture);
  void OnPinchEnd(Gesture gesture);

  float mPinchScale = 1;
  bool mIsPinch = false;
};

/// Restarts the touch effect, below its child "effectNodeParent", wherever the screen is touched.
class ClickEffect final : public Behaviour {
  OSTREL_CLASS(ClickEffect, Behaviour, "")

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void OnEffectLoaded(const Weak<StageNode>& effect, const std::string& bundlePath);
  void OnTouchStart(Gesture gesture);

  Weak<RectTransform> mRtf;
  Weak<RectTransform> mEffectParent;
  bool mIsInit = false;
};

}  // namespace ostrel::ui
