/*
 * Turns pointer, selection and move events into one visible state for a widget, and passes the
 * selection on to neighbours. The event handlers record what happened in a few flags and call
 * ShowState, which reduces the flags to a single state and hands it to the virtual
 * DoStateTransition. Nothing is shown while the widget is inactive: OnEnable shows the state at
 * once, and OnDisable resets the flags and the look. The button adds its click on top and borrows
 * the pressed look for a submit.
 */
#include "engine/canvas/widgets/selectable.h"

#include "engine/animation/animator.h"
#include "engine/assets/texture.h"
#include "engine/canvas/canvas_group.h"
#include "engine/canvas/image.h"
#include "engine/input/event_system.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

// World space makes widgets under different parents comparable; the depth is dropped. Without a
// rectangle, the origin of the transform stands for the centre.
Vector2 CentreOf(const Selectable& widget) {
  const Weak<RectTransform> rect = widget.GetRectTransform();
  const Vector2 centre = rect ? rect->GetRect().Center() : Vector2();
  return widget.GetTransform()->TransformPoint(Vector3::Of(centre)).XY();
}

}  // namespace

void Selectable::SetInteractable(bool interactable) {
  if (!Change(interactable_, interactable)) return;
  if (!interactable && hasSelection_) EventSystem::Deselect(*GetNode());
  ShowState();
}

bool Selectable::IsInteractable() const {
  return interactable_ && CanvasGroup::AllowsInteraction(*GetTransform());
}

void Selectable::SetTransition(Transition transition) {
  // Has to come before the assignment, because ClearLook undoes the kind that transition_ still
  // names. Otherwise a tint would stay on the graphic after a change to SpriteSwap.
  if (IsActiveAndEnabled()) ClearLook();
  transition_ = transition;
  ShowState(true);
}

void Selectable::SetColors(const ColorBlock& colors) {
  colors_ = colors;
  ShowState();
}

void Selectable::SetSpriteState(const SpriteState& sprites) {
  spriteState_ = sprites;
  ShowState();
}

void Selectable::SetTargetGraphic(const Weak<Graphic>& graphic) {
  targetGraphic_ = graphic;
  ShowState(true);
}

Weak<Image> Selectable::GetImage() const { return Cast<Image>(targetGraphic_); }

void Selectable::Select() { EventSystem::GetCurrent()->SetSelected(GetNode()); }

Weak<Selectable> Selectable::FindSelectable(Vector2 direction) const {
  const Vector2 from = CentreOf(*this);
  Weak<Selectable> best;
  float bestScore = 0;
  for (Component* component : StageNode::FindAllAnywhere(TypeOf<Selectable>())) {
    auto* other = static_cast<Selectable*>(component);
    if (other == this || !other->IsUsable()) continue;
    // Being near and being straight ahead both count.
    const Vector2 offset = CentreOf(*other) - from;
    // For a direction of length 1 this is the cosine of the angle divided by the distance. Going
    // right, an offset of (100, 0) scores 100 / 10000 = 0.01, and so does (50, 50) with 50 / 5000,
    // while (200, 0) gets only 0.005.
    const float score = Vector2::Dot(direction, offset) / offset.SqrMagnitude();
    // As bestScore starts at 0, a widget behind or exactly sideways is never taken, and in a tie
    // the first one found stays. A widget with the same centre gives 0 / 0, a NaN that fails this
    // comparison.
    if (score > bestScore) {
      best = other;
      bestScore = score;
    }
  }
  return best;
}

void Selectable::OnPointerDown(PointerEventData& event) {
  if (!event.IsLeftButton()) return;
  if (IsInteractable()) EventSystem::GetCurrent()->SetSelected(GetNode(), &event);
  // Recorded even when the widget is not interactable, so that it shows as pressed if it becomes
  // interactable before the release.
  isPointerDown_ = true;
  ShowState();
}

void Selectable::OnPointerUp(PointerEventData& event) {
  if (!event.IsLeftButton()) return;
  isPointerDown_ = false;
  ShowState();
}

void Selectable::OnPointerEnter(PointerEventData&) {
  isPointerInside_ = true;
  ShowState();
}

void Selectable::OnPointerExit(PointerEventData&) {
  isPointerInside_ = false;
  ShowState();
}

void Selectable::OnSelect(BaseEventData&) {
  hasSelection_ = true;
  ShowState();
}

void Selectable::OnDeselect(BaseEventData&) {
  hasSelection_ = false;
  ShowState();
}

void Selectable::OnMove(AxisEventData& event) {
  if (const Weak<Selectable> next = FindSelectable(event.moveVector)) next->Select();
}

// The order of the tests is the precedence. A press outlasts the pointer's leaving, since only a
// release or OnDisable clears its flag, and a widget that is both selected and under the pointer
// shows as selected.
Selectable::SelectionState Selectable::CurrentSelectionState() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (isPointerDown_) return SelectionState::Pressed;
  if (hasSelection_) return SelectionState::Selected;
  return isPointerInside_ ? SelectionState::Highlighted : SelectionState::Normal;
}

void Selectable::ShowState(bool instant) {
  if (IsActiveAndEnabled()) DoStateTransition(CurrentSelectionState(), instant);
}

void Selectable::DoStateTransition(SelectionState state, bool instant) {
  // The state's number picks the entry, so both arrays below must keep the order of
  // SelectionState: Normal, Highlighted, Pressed, Selected, Disabled.
  const auto index = static_cast<size_t>(state);
  if (transition_ == Transition::ColorTint && targetGraphic_) {
    const std::array tints{colors_.normalColor, colors_.highlightedColor, colors_.pressedColor,
                           colors_.selectedColor, colors_.disabledColor};
    targetGraphic_->CrossFadeColor(At(tints, index), instant ? 0 : colors_.fadeDuration, true,
                                   true);
  } else if (transition_ == Transition::SpriteSwap && GetImage()) {
    // Normal has no sprite of its own; its empty reference takes the override away, as ClearLook
    // does.
    const std::array sprites{Ref<Sprite>(), spriteState_.highlightedSprite,
                             spriteState_.pressedSprite, spriteState_.selectedSprite,
                             spriteState_.disabledSprite};
    GetImage()->SetOverrideSprite(At(sprites, index));
  } else if (transition_ == Transition::Animation && GetComponent<Animator>()) {
    GetComponent<Animator>()->Play(EnumName(state));
  }
}

void Selectable::ClearLook() {
  if (transition_ == Transition::ColorTint && targetGraphic_) {
    targetGraphic_->SetTint(Color::White());
  } else if (transition_ == Transition::SpriteSwap && GetImage()) {
    GetImage()->SetOverrideSprite(nullptr);
  }
}

void Selectable::Awake() {
  if (!targetGraphic_) targetGraphic_ = GetComponent<Graphic>();
}

void Selectable::OnEnable() { ShowState(true); }

void Selectable::OnDisable() {
  // Asks hasSelection_ before the next line resets it. The flags are cleared by hand so that a
  // release or an exit missed while disabled cannot leave the widget pressed or highlighted when
  // it comes back.
  if (hasSelection_) EventSystem::Deselect(*GetNode());
  isPointerInside_ = isPointerDown_ = hasSelection_ = false;
  ClearLook();
}

void Button::OnPointerClick(PointerEventData& event) {
  if (Accepts(event)) onClick();
}

void Button::OnSubmit(BaseEventData&) {
  if (IsUsable()) onClick();
  // A click handler may have destroyed or disabled the button, for instance by closing the dialog
  // it is in, so both are checked again before the frameloop starts.
  if (!IsDestroyed() && IsUsable()) StartFrameloop(ShowPress());
}

Frameloop Button::ShowPress() {
  // Goes past ShowState because no pointer is down and the flags would not give Pressed. The
  // ShowState after the wait works from the flags of that moment, so a change made meanwhile is
  // respected.
  DoStateTransition(SelectionState::Pressed, false);
  co_await WaitForSecondsRealtime(GetColors().fadeDuration);
  ShowState();
}

void ColorBlock::Describe(TypeBuilder<ColorBlock>& type) {
  type.Field("normalColor", &Self::normalColor)
      .Field("highlightedColor", &Self::highlightedColor)
      .Field("pressedColor", &Self::pressedColor)
      .Field("selectedColor", &Self::selectedColor)
      .Field("disabledColor", &Self::disabledColor)
      .Field("fadeDuration", &Self::fadeDuration);
}

void SpriteState::Describe(TypeBuilder<SpriteState>& type) {
  type.Field("highlightedSprite", &Self::highlightedSprite)
      .Field("pressedSprite", &Self::pressedSprite)
      .Field("selectedSprite", &Self::selectedSprite)
      .Field("disabledSprite", &Self::disabledSprite);
}

void Selectable::Describe(TypeBuilder<Selectable>& type) {
  type.Property("interactable", &Self::GetInteractable, &Self::SetInteractable).Stored();
  type.Property("transition", &Self::GetTransition, &Self::SetTransition).Stored();
  type.Property("colors", &Self::GetColors, &Self::SetColors).Stored();
  type.Property("spriteState", &Self::GetSpriteState, &Self::SetSpriteState).Stored();
  type.Property("targetGraphic", &Self::GetTargetGraphic, &Self::SetTargetGraphic).Stored();
  type.Property("image", &Self::GetImage)
      .Method("IsInteractable", &Self::IsInteractable)
      .Method("Select", &Self::Select)
      .Method("OnPointerDown", &Self::OnPointerDown)
      .Method("OnPointerUp", &Self::OnPointerUp)
      .Method("OnPointerEnter", &Self::OnPointerEnter)
      .Method("OnPointerExit", &Self::OnPointerExit);
}

void Button::Describe(TypeBuilder<Button>& type) {
  type.Field("onClick", &Self::onClick)
      .Method("OnPointerClick", &Self::OnPointerClick)
      .Method("OnSubmit", &Self::OnSubmit);
}

}  // namespace ostrel::engine
