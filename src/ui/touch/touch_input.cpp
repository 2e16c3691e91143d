/*
 * Turns touches, mouse input and gestures into events for the interface. The input module and some
 * of the components poll Input every frame, while the pinch and click effect components subscribe
 * to the static events of Gestures in Start and leave them in OnDestroy. Results go out through
 * callbacks and handler lists, or wait to be asked for, and the Describe functions expose them to
 * scripts. The gesture settings and the list of global listeners are shared by the whole process;
 * the other state belongs to single components.
 */
#include "ui/touch/touch_input.h"

#include <algorithm>
#include <cmath>

#include "base/error.h"
#include "engine/animation/animator.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/rect_utility.h"
#include "engine/device/application.h"
#include "engine/device/screen.h"
#include "engine/scene/game_time.h"
#include "host/launcher.h"
#include "reflect/type_builder.h"
#include "resources/resource_loader.h"

namespace ostrel::ui {
namespace {

// Pinches are measured as on a screen of 1280 by 720.
constexpr float kReferenceDiagonal = 1468.6047f;
constexpr float kReferenceHeight = 720;

/// The settings are the whole process's: the component that starts last decides.
void ConfigureGestures(bool uiCompatibility) {
  Gestures::uiDetection = false;
  Gestures::uiCompatibility = uiCompatibility;
}

}  // namespace

// True where the program can run on behind another window. Elsewhere Process carries on even when
// the event system has no focus.
bool SingleTouchInputModule::ShouldIgnoreEventsOnNoFocus() {
  return Application::GetPlatform() == RuntimePlatform::Desktop || Application::IsEditor();
}

void SingleTouchInputModule::Process() {
  if (!GetEventSystem()->IsFocused() && ShouldIgnoreEventsOnNoFocus()) return;
  // At most one of these takes the frame: an object that used the update event gets no navigation,
  // and a move event suppresses the submit.
  const bool used = SendUpdateEventToSelectedObject();
  if (!used && GetEventSystem()->sendNavigationEvents && !SendMoveEventToSelectedObject()) {
    SendSubmitEventToSelectedObject();
  }
  if (!ProcessFirstTouch() && Input::IsMousePresent()) ProcessMouseEvent();
}

// Reads index 0 and no other. An indirect touch is not processed but still returns true, so
// Process does not fall back to the mouse in that frame.
bool SingleTouchInputModule::ProcessFirstTouch() {
  if (Input::GetTouchCount() == 0) return false;
  const Touch touch = Input::GetTouch(0);
  if (touch.type != TouchType::Indirect) ProcessTouch(touch);
  return true;
}

float InputGather::GetIdleTime() const { return Time::UnscaledTime() - lastTouchTime; }

void InputGather::CheckInput() {
  if (Input::GetMouseButton(0) || Input::GetMouseButton(1)) lastTouchTime = Time::UnscaledTime();
}

void InputGather::CheckTouch() {
  if (Input::GetTouchCount() > 0) lastTouchTime = Time::UnscaledTime();
}

// Idle time counts from here and not from time zero.
void InputGather::Start() { lastTouchTime = Time::UnscaledTime(); }

void InputGather::Update() { Application::IsEditor() ? CheckInput() : CheckTouch(); }

// Allocated once and never freed, so a listener disabled during shutdown still finds a live list.
std::vector<Weak<GlobalInputListener>>& GlobalInputListener::Listeners() {
  static auto& listeners = *new std::vector<Weak<GlobalInputListener>>;
  return listeners;
}

void GlobalInputListener::OnEnable() { Listeners().emplace_back(this); }

void GlobalInputListener::OnDisable() { std::erase(Listeners(), Weak<Self>(this)); }

void GlobalInputListener::Update() {
  if (Input::GetMouseButtonDown(0)) Broadcast(&Self::downOnClick);
  if (Input::GetMouseButtonUp(0)) Broadcast(&Self::onClick);
}

// The pointer to member lets one loop serve presses and releases. It walks a copy because a
// handler may enable or disable listeners and so change the list; the test inside then skips those
// that an earlier handler destroyed or disabled.
void GlobalInputListener::Broadcast(HandlerList<void()> GlobalInputListener::* event) {
  const auto snapshot = Listeners();
  for (const Weak<Self>& listener : snapshot) {
    if (listener && listener->IsActiveAndEnabled()) ((*listener).*event)();
  }
}

// With a length of 20, a press at (100, 100) and a release at (112, 116) are exactly 20 apart and
// count; a release at (112, 115) is about 19.2 away and does not.
void SwipeScreenListener::Update() {
  const Vector2 pointer = Input::GetMousePosition();
  if (Input::GetMouseButtonDown(0)) start = IsOver(pointer) ? pointer : Vector2();
  if (!Input::GetMouseButtonUp(0) || start == Vector2() || !IsOver(pointer)) return;
  if (Vector2::Distance(start, pointer) >= static_cast<float>(length)) pointUpHandle();
}

// Looks through all hits, so a graphic in front does not hide the node. A hit on a child does not
// count, since the node itself must match.
bool SwipeScreenListener::IsOver(Vector2 screenPoint) const {
  return std::ranges::any_of(EventSystem::GetCurrent()->RaycastAll(screenPoint),
                             [&](const RaycastResult& hit) { return hit.node == GetNode(); });
}

// Drops the callbacks only; the subscriptions to Gestures stay until OnDestroy.
void UITouchPinch::ClearPointFunction() {
  onScaleStart.Reset();
  onScale.Reset();
  onScaleEnd.Reset();
}

void UITouchPinch::Start() {
  ConfigureGestures(true);
  Gestures::OnPinch().Add(Bind(this, &Self::OnPinch));
  Gestures::OnPinchEnd().Add(Bind(this, &Self::OnPinchEnd));
  // Shrinks distances on larger screens: 2560 by 1440 has twice the reference diagonal, which
  // gives 0.5.
  mPinchScale =
      kReferenceDiagonal / static_cast<float>(std::hypot(Screen::GetWidth(), Screen::GetHeight()));
}

void UITouchPinch::OnDestroy() {
  Gestures::OnPinch().Remove(Bind(this, &Self::OnPinch));
  Gestures::OnPinchEnd().Remove(Bind(this, &Self::OnPinchEnd));
}

void UITouchPinch::OnPinch(Gesture gesture) {
  if (!mIsPinch) onScaleStart();
  mIsPinch = true;
  const float seconds = Time::DeltaTime();
  // At 2560 by 1440, a change of 28.8 pixels in 0.02 seconds is 1440 per second, halved to 720 and
  // divided by 720: a speed of 1. A frame time of zero gives 0 and avoids the division.
  onScale(seconds > 0 ? gesture.deltaPinch / seconds * mPinchScale / kReferenceHeight : 0);
}

// Clearing the flag makes the next pinch call onScaleStart again.
void UITouchPinch::OnPinchEnd(Gesture) {
  mIsPinch = false;
  onScaleEnd();
}

void ClickEffect::Start() {
  mRtf = GetRectTransform();
  const Weak<Transform> child = GetTransform()->Find("effectNodeParent");
  if (child) mEffectParent = child->GetRectTransform();
  if (!mRtf || !mEffectParent) {
    Throw(ErrorKind::NullReference,
          "a ClickEffect needs a rectangle with one below it that is "
          "named effectNodeParent");
  }
  resources::ResourceLoader::LoadBlueprint(child, "Effect/Ui/Comm/dj",
                                           Bind(this, &Self::OnEffectLoaded), false);
  ConfigureGestures(false);
  Gestures::OnTouchStart().Add(Bind(this, &Self::OnTouchStart));
}

void ClickEffect::OnDestroy() { Gestures::OnTouchStart().Remove(Bind(this, &Self::OnTouchStart)); }

// Hides the effect until the first touch after loading; OnTouchStart drops touches that come
// earlier.
void ClickEffect::OnEffectLoaded(const Weak<StageNode>&, const std::string&) {
  mEffectParent->GetNode()->SetActive(false);
  mIsInit = true;
}

void ClickEffect::OnTouchStart(Gesture gesture) {
  if (!mIsInit || !mEffectParent) return;
  // Hidden before the move and shown after it, so a touch during a running effect switches the
  // node off and on again at the new place.
  mEffectParent->GetNode()->SetActive(false);
  // Without a launched game's canvas the effect lies on a screen overlay.
  const Weak<host::Launcher> launcher = host::Launcher::Instance();
  const Weak<Camera> camera =
      launcher && launcher->mainCanvas ? launcher->mainCanvas->GetEventCamera() : nullptr;
  Vector2 point;
  RectUtility::ScreenPointToLocalPoint(*mRtf, gesture.position, camera, point);
  mEffectParent->SetAnchoredPosition(point);
  mEffectParent->GetNode()->SetActive(true);
  // An animator goes on where it was when its node comes back.
  for (const auto& animator : mEffectParent->GetComponentsInChildren<Animator>())
    animator->Play(0, -1, 0.0f);
}

void SingleTouchInputModule::Describe(TypeBuilder<SingleTouchInputModule>&) {}

void InputGather::Describe(TypeBuilder<InputGather>& type) {
  DescribeSingleton(type);
  type.StaticMethod("GetInstance", [] { return GetInstance().Get(); })
      .Property("LastTouchTime", &Self::GetLastTouchTime)
      .Property("IdleTime", &Self::GetIdleTime)
      .Method("CheckInput", &Self::CheckInput)
      .Method("CheckTouch", &Self::CheckTouch);
}

void GlobalInputListener::Describe(TypeBuilder<GlobalInputListener>& type) {
  type.Field("onClick", &Self::onClick).Field("downOnClick", &Self::downOnClick);
}

void SwipeScreenListener::Describe(TypeBuilder<SwipeScreenListener>& type) {
  type.Field("pointUpHandle", &Self::pointUpHandle).Hidden();
  type.Field("length", &Self::length).Method("SetSwipeHandle", &Self::SetSwipeHandle);
}

void UITouchPinch::Describe(TypeBuilder<UITouchPinch>& type) {
  type.Field("onScaleStart", &Self::onScaleStart)
      .Field("onScale", &Self::onScale)
      .Field("onScaleEnd", &Self::onScaleEnd)
      .Method("ClearPointFunction", &Self::ClearPointFunction);
}

void ClickEffect::Describe(TypeBuilder<ClickEffect>&) {}

}  // namespace ostrel::ui
