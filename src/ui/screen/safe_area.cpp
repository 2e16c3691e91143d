/*
 * Keeps UI clear of the notch and the home indicator. On each Update a single checker compares the
 * screen with its cached size and orientation; on a change it works out the safe area in pixels,
 * converts the margins to canvas units and raises an event on itself. Adapters save their original
 * offsets in Awake, lay themselves out once, and start from those originals again when a
 * subscribed event comes. Heights set after their Awake show only at the next event.
 */
#include "ui/screen/safe_area.h"

#include "core/events/global_event.h"
#include "engine/canvas/canvas.h"
#include "engine/device/application.h"
#include "reflect/type_builder.h"

namespace ostrel::ui {
namespace {

using Checker = UIScreenOrientationChecker;

void SetOffsets(Transform& node, Vector2 lowerLeft, Vector2 upperRight) {
  auto* rect = dynamic_cast<RectTransform*>(&node);
  if (!rect) return;
  rect->SetOffsetMin(lowerLeft);
  rect->SetOffsetMax(upperRight);
}

void Subscribe(const EventHandle& handler) {
  Checker::Instance().AddEvent(ScreenOrientationUtils::OrientationChange(), handler);
}

// The handle is built anew for the removal, so it must name the same object and method as the one
// given to Subscribe.
void Unsubscribe(const EventHandle& handler) {
  Checker::Instance().RemoveEvent(ScreenOrientationUtils::OrientationChange(), handler);
}

}  // namespace

int& ScreenOrientationUtils::OrientationChange() {
  static int id = GlobalEvent::NewEventId();
  return id;
}

Checker& UIScreenOrientationChecker::Instance() {
  // The allocated reference is never freed, so the checker outlives static destruction and nodes
  // destroyed late can still unsubscribe.
  static const Ref<Checker>& instance = *new Ref<Checker>(New<Checker>());
  return *instance;
}

// Works out no insets: those follow from SetNotchHeight, or from Update once the screen differs
// from what is cached here.
void UIScreenOrientationChecker::Init(Canvas& mainCanvas) {
  mainCanvasRectTrans = mainCanvas.GetRectTransform();
  CacheScreen();
}

void UIScreenOrientationChecker::SetNotchHeight(float notch, float home) {
  notchHeight = notch;
  homeHeight = home;
  UpdateInsets();
}

void UIScreenOrientationChecker::Update() {
  // Orientation is compared too, since a turn from LandscapeLeft to LandscapeRight can keep the
  // size but moves the notch to the other side.
  if (Screen::GetWidth() == cacheScreenWidth && Screen::GetHeight() == cacheScreenHeight &&
      GetOrientation() == cacheOrientation) {
    return;
  }
  // Refreshes the cache, so one change raises one event, and listeners already find the new
  // insets.
  UpdateInsets();
  DispatchEvent(ScreenOrientationUtils::OrientationChange(), {Value(1)});
}

void UIScreenOrientationChecker::CacheScreen() {
  cacheScreenWidth = Screen::GetWidth();
  cacheScreenHeight = Screen::GetHeight();
  cacheOrientation = GetOrientation();
  if (!mainCanvasRectTrans) return;
  canvasWidth = mainCanvasRectTrans->GetRect().width;
  canvasHeight = mainCanvasRectTrans->GetRect().height;
}

// Here y counts from the bottom. For 1080 by 2400 with notch 90 and home 60, portrait gives y 60
// and height 2250, which puts the top edge at 2310.
void UIScreenOrientationChecker::UpdateSafeArea() {
  const auto width = static_cast<float>(cacheScreenWidth);
  const float height = static_cast<float>(cacheScreenHeight) - homeHeight;
  const float farSide = IsHorizontalNotchOffset ? notchHeight : 0;
  switch (cacheOrientation) {
    case ScreenOrientation::Portrait:
    case ScreenOrientation::PortraitUpsideDown:
      safeArea = {0, homeHeight, width, height - notchHeight};
      break;
    case ScreenOrientation::LandscapeLeft:
      // For 2400 by 1080 with the same heights, this gives x 90 and width 2310, and LandscapeRight
      // x 0 with that width. With the far side inset too, both give x 90 and width 2220.
      safeArea = {notchHeight, homeHeight, width - notchHeight - farSide, height};
      break;
    case ScreenOrientation::LandscapeRight:
      safeArea = {farSide, homeHeight, width - notchHeight - farSide, height};
      break;
    case ScreenOrientation::AutoRotation:
      break;
  }
}

void UIScreenOrientationChecker::UpdateInsets() {
  // The canvas would follow the screen only later in the frame.
  Canvas::ForceUpdateCanvases();
  CacheScreen();
  UpdateSafeArea();
  const auto width = static_cast<float>(cacheScreenWidth);
  const auto height = static_cast<float>(cacheScreenHeight);
  // Canvas units per pixel. A canvas of 720 by 1600 on a 1080 by 2400 screen gives 2/3, so 60
  // pixels at the bottom become 40 and 90 at the top become 60.
  const Vector2 scale{canvasWidth / width, canvasHeight / height};
  offsetMin = {scale.x * safeArea.x, scale.y * safeArea.y};
  offsetMax = {scale.x * (width - (safeArea.x + safeArea.width)),
               scale.y * (height - (safeArea.y + safeArea.height))};
}

void UIScreenOrientationChecker::UpdateCurrentOffset(Transform& node, Vector2 originalOffsetMin,
                                                     Vector2 originalOffsetMax) const {
  // Starts from the given originals, so repeated calls do not add up. With originals of 0 and
  // insets of 40 and 60, the lower offset becomes 40 and the upper -60.
  SetOffsets(node, originalOffsetMin + offsetMin, originalOffsetMax - offsetMax);
}

void UIScreenOrientationChecker::UpdateCurrentBgOffset(Transform& node, Vector2 originalOffsetMin,
                                                       Vector2 originalOffsetMax) const {
  SetOffsets(node, originalOffsetMin - offsetMin, originalOffsetMax + offsetMax);
}

// Takes the current offsets as the originals, so each further call grows the rectangle again.
void UIScreenOrientationChecker::UpdateCurrentBgOffset(Transform& node) const {
  if (const auto* rect = dynamic_cast<RectTransform*>(&node)) {
    UpdateCurrentBgOffset(node, rect->GetOffsetMin(), rect->GetOffsetMax());
  }
}

void NotchScreenAdapter::Awake() {
  rectTransform = GetRectTransform();
  if (!rectTransform || !Application::IsPlaying()) return;
  originalOffsetMin = rectTransform->GetOffsetMin();
  originalOffsetMax = rectTransform->GetOffsetMax();
  originalAnchoredPosition = rectTransform->GetAnchoredPosition();
  Subscribe(Bind(this, &Self::OnOrientationChange));
  CaculatePosition();
}

void NotchScreenAdapter::OnDestroy() { Unsubscribe(Bind(this, &Self::OnOrientationChange)); }

void NotchScreenAdapter::CaculatePosition() {
  const Checker& checker = Checker::Instance();
  if (!checker.UsedUIAdapter || !rectTransform) return;
  if (rectTransform->GetAnchorMin() == Vector2{0, 0} &&
      rectTransform->GetAnchorMax() == Vector2{1, 1}) {
    return checker.UpdateCurrentOffset(*rectTransform, originalOffsetMin, originalOffsetMax);
  }
  // Sideways this is toward the notch, and layouts rely on it.
  const Vector2 shift{checker.GetRight() - checker.GetLeft(),
                      checker.GetBottom() - checker.GetTop()};
  // With 40 at the bottom and 60 at the top, y moves by -10; with 60 at the left alone, x moves by
  // -30.
  rectTransform->SetAnchoredPosition(originalAnchoredPosition + shift / 2);
}

void CustomAspectRatioFitter::Awake() {
  if (!Application::IsPlaying()) return;
  AspectRatioFitter::Awake();
  const Checker& checker = Checker::Instance();
  if (!isAdapterUI || !checker.UsedUIAdapter) return;
  currentRectTransform = GetRectTransform();
  originalOffsetMin = currentRectTransform->GetOffsetMin();
  originalOffsetMax = currentRectTransform->GetOffsetMax();
  checker.UpdateCurrentBgOffset(*currentRectTransform);
  ResetRectPos(*currentRectTransform);
  // Only landscape layouts follow later changes; otherwise the one layout made above stays.
  if (checker.IsHorizontal) Subscribe(Bind(this, &Self::OnOrientationChange));
}

void CustomAspectRatioFitter::OnDestroy() { Unsubscribe(Bind(this, &Self::OnOrientationChange)); }

void CustomAspectRatioFitter::OnOrientationChange(Args) {
  // Reached through the subscription, which Awake makes only after it has set the rectangle and
  // the originals.
  Checker::Instance().UpdateCurrentBgOffset(*currentRectTransform, originalOffsetMin,
                                            originalOffsetMax);
  ResetRectPos(*currentRectTransform);
}

void CustomAspectRatioFitter::ResetRectPos(RectTransform& rect) const {
  const Checker& checker = Checker::Instance();
  if (!checker.IsHorizontal || GetAspectMode() != AspectMode::WidthControlsHeight) return;
  // Sets y outright, so repeated calls give the same result: a bottom inset of 40 gives -20.
  rect.SetAnchoredPosition({rect.GetAnchoredPosition().x, -checker.GetBottom() / 2});
}

void ScreenOrientationUtils::Describe(TypeBuilder<ScreenOrientationUtils>& type) {
  type.StaticField("OrientationChange", &OrientationChange);
}

void UIScreenOrientationChecker::Describe(TypeBuilder<UIScreenOrientationChecker>& type) {
  type.StaticProperty("Instance", [] { return &Instance(); })
      .StaticProperty("Orientation", &GetOrientation)
      .Field("IsHorizontal", &Self::IsHorizontal)
      .Field("IsHorizontalNotchOffset", &Self::IsHorizontalNotchOffset)
      .Field("UsedUIAdapter", &Self::UsedUIAdapter)
      .Field("EnableNotchTest", &Self::EnableNotchTest)
      .Field("UseSafeArea", &Self::UseSafeArea)
      .Property("Top", &Self::GetTop)
      .Property("Bottom", &Self::GetBottom)
      .Property("Left", &Self::GetLeft)
      .Property("Right", &Self::GetRight)
      .Method("Init", &Self::Init)
      .Method("SetNotchHeight", &Self::SetNotchHeight)
      .Method("UpdateCurrentOffset", &Self::UpdateCurrentOffset)
      .Method("UpdateCurrentBgOffset", Overload<Transform&>(&Self::UpdateCurrentBgOffset))
      .Method("UpdateCurrentBgOffset",
              Overload<Transform&, Vector2, Vector2>(&Self::UpdateCurrentBgOffset));
}

void NotchScreenAdapter::Describe(TypeBuilder<NotchScreenAdapter>& type) {
  type.Method("CaculatePosition", &Self::CaculatePosition);
}

void CustomAspectRatioFitter::Describe(TypeBuilder<CustomAspectRatioFitter>& type) {
  type.Field("isAdapterUI", &Self::isAdapterUI).Method("ResetRectPos", &Self::ResetRectPos);
}

}  // namespace ostrel::ui
