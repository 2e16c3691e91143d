#pragma once

#include "core/events/base_event.h"
#include "engine/canvas/layout.h"
#include "engine/device/screen.h"

namespace ostrel::engine {
class Canvas;
}

namespace ostrel::ui {

class ScreenOrientationUtils {
  OSTREL_STATIC_CLASS(ScreenOrientationUtils, "")

 public:
  /// The id of the event that the checker raises on itself, with the argument 1.
  static int& OrientationChange();
};

/// Turns the heights of the notch and the home indicator into insets of the main canvas, and tells
/// when the screen has changed in size or orientation.
class UIScreenOrientationChecker final : public BaseEvent {
  OSTREL_CLASS(UIScreenOrientationChecker, BaseEvent, "")

 public:
  static UIScreenOrientationChecker& Instance();
  static ScreenOrientation GetOrientation() { return Screen::GetOrientation(); }

  /// Whether the game runs in landscape.
  bool IsHorizontal = false;
  /// In landscape, insets both sides by the notch.
  bool IsHorizontalNotchOffset = false;
  /// Whether the adapters act at all.
  bool UsedUIAdapter = false;
  // Only scripts read these.
  bool EnableNotchTest = true;
  bool UseSafeArea = true;

  // In canvas units.
  float GetTop() const { return offsetMax.y; }
  float GetBottom() const { return offsetMin.y; }
  float GetLeft() const { return offsetMin.x; }
  float GetRight() const { return offsetMax.x; }

  /// Until then the canvas counts as 720 by 1280.
  void Init(Canvas& mainCanvas);
  /// In screen pixels. It raises no event.
  void SetNotchHeight(float notch, float home);

  // These leave a plain transform alone.
  /// Shrinks the rectangle into the safe area.
  void UpdateCurrentOffset(Transform& node, Vector2 originalOffsetMin,
                           Vector2 originalOffsetMax) const;
  /// Grows it by the insets.
  void UpdateCurrentBgOffset(Transform& node, Vector2 originalOffsetMin,
                             Vector2 originalOffsetMax) const;
  void UpdateCurrentBgOffset(Transform& node) const;

  /// Deferred events are never dispatched on this object.
  void Update() override;

 private:
  void CacheScreen();
  void UpdateSafeArea();
  void UpdateInsets();

  int cacheScreenWidth = Screen::GetWidth();
  int cacheScreenHeight = Screen::GetHeight();
  float canvasWidth = 720;
  float canvasHeight = 1280;
  ScreenOrientation cacheOrientation{};
  Vector2 offsetMin;
  Vector2 offsetMax;
  Weak<RectTransform> mainCanvasRectTrans;
  float notchHeight = 0;
  float homeHeight = 0;
  Rect safeArea;
};

/// Keeps a stretched rectangle inside the safe area, and shifts any other by half the insets.
class NotchScreenAdapter final : public Behaviour {
  OSTREL_CLASS(NotchScreenAdapter, Behaviour, "")

 public:
  void CaculatePosition();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void OnOrientationChange(Args) { CaculatePosition(); }

  Vector2 originalOffsetMin;
  Vector2 originalOffsetMax;
  Vector2 originalAnchoredPosition;
  Weak<RectTransform> rectTransform;
};

/// For a background below a NotchScreenAdapter: extends it past the safe area again.
class CustomAspectRatioFitter final : public AspectRatioFitter {
  OSTREL_CLASS(CustomAspectRatioFitter, AspectRatioFitter, "")

 public:
  bool isAdapterUI = false;

  void ResetRectPos(RectTransform& rect) const;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void OnOrientationChange(Args);

  Weak<RectTransform> currentRectTransform;
  Vector2 originalOffsetMin;
  Vector2 originalOffsetMax;
};

}  // namespace ostrel::ui
