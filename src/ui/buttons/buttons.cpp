/*
 * Turns pointer and submit events into clicks and moves a button's object and label through its
 * looks. Both event paths meet in OnClickHandle, which tells the global hook, checks the button's
 * state, and then requests the sound and calls the listeners through OnClickInvoke. State changes
 * arrive in DoStateTransition, which swaps the shown object and applies a label style taken
 * earlier from the label itself. The repeating button clicks from Update and on release instead of
 * on the click event, with a few hold flags shared between them. The guide button clicks itself
 * and then relays the event to a chosen node.
 */
#include "ui/buttons/buttons.h"

#include "base/scope_exit.h"
#include "engine/canvas/shadow.h"
#include "engine/render/material.h"
#include "engine/scene/console.h"
#include "engine/scene/game_time.h"
#include "reflect/type_builder.h"
#include "ui/text/ostrel_text.h"

namespace ostrel::ui {
namespace {

constexpr float kSlowClickMilliseconds = 100;

/// A selected button looks normal.
template <class Look>
const Look& LookFor(Selectable::SelectionState state, const Look& normal, const Look& highlighted,
                    const Look& pressed, const Look& disabled) {
  using enum Selectable::SelectionState;
  if (state == Highlighted) return highlighted;
  if (state == Pressed) return pressed;
  return state == Disabled ? disabled : normal;
}

}  // namespace

// Doubles as the mark of a style not yet taken from a label: DoTransitionText and CheckChange
// compare the normal style with it, so changing a value here also changes which buttons count as
// unset.
OstrelButton::FontStyle OstrelButton::FontStyle::DEFAULT() {
  FontStyle style;
  style.fontSize = style.minSize = style.maxSize = 20;
  style.fontColor = style.topColor = style.bottomColor = Color::White();
  style.outLineSize = 10;
  style.outLineColor = style.shadowColor = Color{0, 0, 0, 1};
  style.shadowSize = {0, 1};
  style.alignment = OstrelTextAlignmentOptions::Center;
  return style;
}

bool OstrelButton::FontStyle::Equals(const FontStyle& other) const {
  return fontSize == other.fontSize && minSize == other.minSize && maxSize == other.maxSize &&
         fontColor == other.fontColor && outLineSize == other.outLineSize &&
         outLineColor == other.outLineColor && shadowSize == other.shadowSize &&
         shadowColor == other.shadowColor && topColor == other.topColor &&
         bottomColor == other.bottomColor && material == other.material &&
         fontStyle == other.fontStyle && alignment == other.alignment;
}

// With (false, false) the graphic stays a raycast target, so a click still reaches OnClickHandle
// and raises OnDisableClick. With (false, true) raycasts go off and realDisable stops the click
// there. When `enable` is true, `entirely` has no effect.
void OstrelButton::SetEnable(bool enable, bool entirely) {
  SetInteractable(enable);
  realDisable = entirely && !enable;
  if (GetTargetGraphic()) GetTargetGraphic()->SetRaycastTarget(!realDisable);
}

OstrelText* OstrelButton::GetText() const { return dynamic_cast<OstrelText*>(GetIText()); }

// Null also when the graphic is of a kind without the text interface, so callers must test the
// result.
IOstrelText* OstrelButton::GetIText() const {
  return text ? dynamic_cast<IOstrelText*>(text.Get()) : nullptr;
}

// The label is held as a Graphic, so one that is not a Graphic leaves the button with none.
void OstrelButton::SetIText(IOstrelText* label) { text = dynamic_cast<Graphic*>(label); }

void OstrelButton::SetText(std::string_view label) {
  if (IOstrelText* target = GetIText()) target->SetOstrelTextStr(label);
}

void OstrelButton::CheckChange() {
  if (ControlsLabel() && !normalFontStyle.Equals(FontStyle::DEFAULT())) {
    ResetTextFontStyleToNormal();
  }
}

// Works from the button upwards, putting each ancestor in front: "Ok" becomes "Panel.Ok" and then
// "Root.Panel.Ok".
std::string OstrelButton::GetName_() const {
  std::string path = GetName();
  for (Weak<Transform> at = GetTransform()->GetParent(); at; at = at->GetParent()) {
    path.insert(0, at->GetName() + ".");
  }
  return path;
}

void OstrelButton::OnPointerClick(PointerEventData& event) {
  if (event.IsLeftButton()) OnClickHandle();
}

// The base handling runs even when OnClickHandle has stopped at one of its state checks.
void OstrelButton::OnSubmit(BaseEventData& event) {
  OnClickHandle();
  Button::OnSubmit(event);
}

void OstrelButton::OnClickHandle() {
  if (OnGlobalClick) OnGlobalClick(GetName_());
  // realDisable is tested before IsInteractable, because SetEnable makes such a button
  // non-interactable too and it would otherwise raise OnDisableClick.
  if (!IsActive() || realDisable) return;
  if (!IsInteractable()) return OnDisableClickInvoke();
  const float started = Time::RealtimeSinceStartup();
  OnClickInvoke();
  // The time covers the sound and the listeners together: a click that takes 0.25 s gives 250 and
  // is logged.
  if ((Time::RealtimeSinceStartup() - started) * 1000 > kSlowClickMilliseconds) {
    Console::LogWarning("logic code cost time larger than 100ms");
  }
}

void OstrelButton::OnClickInvoke() {
  if (!mDisEnableAudio) {
    // A hook that returns none gives an empty path, not the button's own, and playClickAudio is
    // still called with it.
    std::string path = FIX_FUNC ? FIX_FUNC(buttonAudioPath).value_or("") : buttonAudioPath;
    if (playClickAudio) playClickAudio(this, std::move(path));
  }
  // Last, so that a listener that raises cannot keep the sound from being requested.
  onClick();
}

void OstrelButton::DoStateTransition(SelectionState state, bool instant) {
  Button::DoStateTransition(state, instant);
  DoTransitionObj(state, instant);
  DoTransitionText(state, instant);
}

void OstrelButton::DoTransitionObj(SelectionState state, bool) {
  if (!isTransitionObj) return;
  const Weak<StageNode> next = LookFor(state, transitionNormalObj, transitionHighlightedObj,
                                       transitionPressedObj, transitionDisabledObj);
  // A look without an object gives null, which hides the previous object and shows nothing. Only
  // the recorded object is switched off here, so the objects of the other looks have to start
  // inactive.
  const Weak<StageNode> previous = std::exchange(currentTransitionObj, next);
  if (previous == next) return;
  if (previous) previous->SetActive(false);
  if (next) next->SetActive(true);
}

void OstrelButton::DoTransitionText(SelectionState state, bool) {
  if (!ControlsLabel()) return;
  // While the normal style is unset, the styles are taken from the label as it stands. This writes
  // over the highlighted, pressed and disabled styles as well.
  if (normalFontStyle.Equals(FontStyle::DEFAULT())) {
    InitNormalFontStyle();
    InitOtherFontStyle(highlightedFontStyle);
    InitOtherFontStyle(pressedFontStyle);
    InitOtherFontStyle(disabledFontStyle);
  }
  const FontStyle previous = std::exchange(
      currentFontStyle,
      LookFor(state, normalFontStyle, highlightedFontStyle, pressedFontStyle, disabledFontStyle));
  // After a capture currentFontStyle already holds the normal style, so a move to the normal look
  // finds no difference and leaves the label alone.
  if (!previous.Equals(currentFontStyle)) ResetTextFontStyle();
}

void OstrelButton::InitNormalFontStyle() {
  if (!ControlsLabel()) return;
  // Emptied first, so that a label without an outline gets outLineSize 0 where DEFAULT has 10.
  // Even a plain white label of size 20 then differs from DEFAULT and is not captured again.
  normalFontStyle = {};
  InitOtherFontStyle(normalFontStyle);
  currentFontStyle = normalFontStyle;
}

// Turns the outline, shadow and gradient switches on but not off, and a group that the label lacks
// keeps the values it had in `style`. A caller that needs a fresh start must empty the style
// first, as InitNormalFontStyle does.
void OstrelButton::InitOtherFontStyle(FontStyle& style) {
  if (!ControlsLabel()) return;
  IOstrelText& label = *GetIText();
  style.fontSize = label.GetOstrelFontSize();
  style.controlBestFit = label.GetOstrelResizeTextForBestFit();
  style.minSize = label.GetOstrelResizeTextMinSize();
  style.maxSize = label.GetOstrelResizeTextMaxSize();
  style.fontColor = label.GetOstrelColor();
  style.material = label.GetOstrelFontMaterial();
  style.fontStyle = label.GetOstrelFontStyle();
  style.alignment = label.GetOstrelAlignment();
  if (label.GetOstrelBOutLine()) {
    style.controlOutline = true;
    style.outLineSize = label.GetOstrelLineWidthAndHeight();
    style.outLineColor = label.GetOstrelGlowColor();
  }
  if (shadow) {
    style.controlShadow = true;
    style.shadowSize = shadow->GetEffectDistance();
    style.shadowColor = shadow->GetEffectColor();
  }
  if (label.GetOstrelBGradient()) {
    style.controlGradient = true;
    style.topColor = label.GetOstrelTopColor();
    style.bottomColor = label.GetOstrelBottomColor();
  }
}

// Size, colour, material, font style and alignment are written for every style, the rest only
// under their switches. The values of a group that is off stay on the label from the look before.
void OstrelButton::Apply(const FontStyle& style) {
  IOstrelText* label = GetIText();
  if (!label) return;
  label->SetOstrelFontSize(style.fontSize);
  label->SetOstrelColor(style.fontColor);
  label->SetOstrelFontMaterial(style.material);
  label->SetOstrelFontStyle(style.fontStyle);
  label->SetOstrelAlignment(style.alignment);
  if (style.controlBestFit) {
    label->SetOstrelResizeTextMinSize(style.minSize);
    label->SetOstrelResizeTextMaxSize(style.maxSize);
  }
  if (style.controlOutline) {
    label->SetOstrelLineWidthAndHeight(style.outLineSize);
    label->SetOstrelGlowColor(style.outLineColor);
  }
  if (shadow && style.controlShadow) {
    shadow->SetEffectDistance(style.shadowSize);
    shadow->SetEffectColor(style.shadowColor);
  }
  if (style.controlGradient) {
    label->SetOstrelTopColor(style.topColor);
    label->SetOstrelBottomColor(style.bottomColor);
  }
}

// Turning it off forgets a running hold, so that turning it on again under a held pointer does not
// resume the repeats.
void OstrelRepeatButton::SetLongPress(bool repeat) {
  longPress = repeat;
  if (!repeat) Clear();
}

// isDone is left as it is, since the next OnPointerDown resets it before Update reads it again.
void OstrelRepeatButton::Clear() {
  mNextTriggerTime = 0;
  mPointerInside = pointerDown = longPressed = false;
}

// A hold cut short by disabling the button must not go on when the button comes back.
void OstrelRepeatButton::OnEnable() {
  OstrelButton::OnEnable();
  Clear();
}

void OstrelRepeatButton::OnPointerDown(PointerEventData& event) {
  if (Repeats()) {
    isDone = false;
    mPointerInside = pointerDown = true;
    // With the default delay of 0.5, a press at 10.0 makes the first repeat due at 10.5.
    mNextTriggerTime = Time::Now() + delay;
  }
  OstrelButton::OnPointerDown(event);
}

void OstrelRepeatButton::OnPointerEnter(PointerEventData& event) {
  if (Repeats()) mPointerInside = true;
  OstrelButton::OnPointerEnter(event);
}

// Leaving pauses the repeats but keeps the hold and its due time, so a pointer that returns after
// that time can click in the next Update.
void OstrelRepeatButton::OnPointerExit(PointerEventData& event) {
  if (Repeats()) mPointerInside = false;
  OstrelButton::OnPointerExit(event);
}

void OstrelRepeatButton::Update() {
  if (!pointerDown || !GetPointerInside() || !Repeats()) return;
  if (Time::Now() < mNextTriggerTime || (isDone && !intervalabled)) return;
  // Set before the listeners run, so that they see LongPressed as true and the release adds no
  // further click.
  longPressed = true;
  // Also when a listener raises, or the button would click in every frame.
  const ScopeExit scheduleNext([this] {
    isDone = true;
    // Counted from now, not from the old due time: with the default interval, a repeat due at 10.5
    // that runs at 10.52 puts the next at 10.67, and a slow frame causes no burst.
    mNextTriggerTime = Time::Now() + interval;
  });
  OnClickHandle();
}

// OnPointerClick is empty in this class, so single clicks come from here, also while longPress is
// off.
void OstrelRepeatButton::OnPointerUp(PointerEventData& event) {
  // Read before Clear resets it.
  const bool hasRepeated = longPressed;
  if (Repeats()) Clear();
  OstrelButton::OnPointerUp(event);
  // A release that ends a drag neither clicks nor raises OnLongClickUp. Any other release raises
  // it, after a short press too.
  if (event.dragging) return;
  if (!hasRepeated && !singleClickDisable) OnClickHandle();
  mOnLongClickUp();
}

void GuideButton::OnPointerClick(PointerEventData& event) {
  if (!event.IsLeftButton()) return;
  OnClickHandle();
  // The target is read after the button's own listeners have run, so they can still choose the
  // node for this same click.
  if (!penetrateOnClick || isPassingOn_) return;
  // If the relayed click comes back to this button, its listeners run again, but the flag stops a
  // second relay that could go on without end.
  isPassingOn_ = true;
  Events::Execute<IPointerClickHandler>(Weak<StageNode>(penetrateOnClick), event);
  isPassingOn_ = false;
  penetrateOnClick = nullptr;
}

// Each string is a registered name of its own, so renaming the C++ member alone leaves that name
// unchanged.
void OstrelButton::FontStyle::Describe(TypeBuilder<FontStyle>& type) {
  type.Field("controlBestFit", &FontStyle::controlBestFit)
      .Field("controlOutline", &FontStyle::controlOutline)
      .Field("controlShadow", &FontStyle::controlShadow)
      .Field("controlGradient", &FontStyle::controlGradient)
      .Field("fontSize", &FontStyle::fontSize)
      .Field("minSize", &FontStyle::minSize)
      .Field("maxSize", &FontStyle::maxSize)
      .Field("fontColor", &FontStyle::fontColor)
      .Field("outLineSize", &FontStyle::outLineSize)
      .Field("outLineColor", &FontStyle::outLineColor)
      .Field("shadowSize", &FontStyle::shadowSize)
      .Field("shadowColor", &FontStyle::shadowColor)
      .Field("topColor", &FontStyle::topColor)
      .Field("bottomColor", &FontStyle::bottomColor)
      .Field("material", &FontStyle::material)
      .Field("fontStyle", &FontStyle::fontStyle)
      .Field("alignment", &FontStyle::alignment)
      .StaticProperty("DEFAULT", &DEFAULT)
      .Method("Equals", &FontStyle::Equals);
}

void OstrelButton::Describe(TypeBuilder<OstrelButton>& type) {
  type.Field("realDisable", &Self::realDisable).Hidden();
  type.Field("textStateType", &Self::textStateType).Hidden();
  type.Field("text", &Self::text).Hidden();
  type.Field("transitionNormalObj", &Self::transitionNormalObj).Hidden();
  type.Field("transitionHighlightedObj", &Self::transitionHighlightedObj).Hidden();
  type.Field("transitionPressedObj", &Self::transitionPressedObj).Hidden();
  type.Field("transitionDisabledObj", &Self::transitionDisabledObj).Hidden();
  type.Field("currentTransitionObj", &Self::currentTransitionObj).Hidden();
  type.Field("shadow", &Self::shadow).Hidden();
  type.Field("buttonAudioPath", &Self::buttonAudioPath).Hidden();
  type.Field("mDisEnableAudio", &Self::mDisEnableAudio).Hidden();
  // A missing text reaches SetText as an empty one. IText can be written, while Text and
  // TextComponent are given getters alone.
  type.Constant("DEFAULT_CLICK_AUDIO_PATH", std::string(DEFAULT_CLICK_AUDIO_PATH))
      .StaticField("NormalClick", &NormalClick)
      .StaticField("OnGlobalClick", &OnGlobalClick)
      .StaticMethod("SetLuaCallback", &SetLuaCallback)
      .Field("OnDisableClick", &Self::mOnDisableClick)
      .Field("IsTransitionObj", &Self::isTransitionObj)
      .Field("NormalFontStyle", &Self::normalFontStyle)
      .Field("HighlightedFontStyle", &Self::highlightedFontStyle)
      .Field("PressedFontStyle", &Self::pressedFontStyle)
      .Field("DisabledFontStyle", &Self::disabledFontStyle)
      .Property("TextComponent", [](Self& self) { return self.text; })
      .Property("Text", &Self::GetText)
      .Property("IText", &Self::GetIText, &Self::SetIText)
      .Method("SetEnable", &Self::SetEnable)
      .Method("SetText",
              [](Self& self, const OptionalText& label) { self.SetText(label.value_or("")); })
      .Method("CheckChange", &Self::CheckChange)
      .Method("OnClickInvoke", &Self::OnClickInvoke);
}

void OstrelRepeatButton::Describe(TypeBuilder<OstrelRepeatButton>& type) {
  type.Field("delay", &Self::delay).Hidden();
  type.Field("interval", &Self::interval).Hidden();
  type.Field("singleClickDisable", &Self::singleClickDisable).Hidden();
  type.Field("intervalabled", &Self::intervalabled).Hidden();
  // Registered with its setter, so that switching it off by name also drops a running hold.
  type.Property("LongPress", &Self::GetLongPress, &Self::SetLongPress).Stored();
  type.Property("LongPressed", &Self::GetLongPressed)
      .Property("PointerInside", &Self::GetPointerInside)
      .Field("OnLongClickUp", &Self::mOnLongClickUp)
      .Method("Clear", &Self::Clear);
}

void GuideButton::Describe(TypeBuilder<GuideButton>& type) {
  type.Field("penetrateOnClick", &Self::penetrateOnClick);
}

}  // namespace ostrel::ui
