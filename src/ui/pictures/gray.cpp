/*
 * Greys graphics by swapping their colour for a marker colour and keeps the old colour in
 * `colors`, which is what later restores them. `Start` does this for the whole subtree,
 * `OnTransformChildrenChanged` brings the map in line with the present children, and `OnDestroy`
 * puts colours and widgets back. `isEnable` keeps child changes from being handled before `Start`
 * or after `OnDestroy`.
 */
#include "ui/pictures/gray.h"

#include "engine/canvas/image.h"
#include "engine/canvas/widgets/selectable.h"
#include "reflect/type_builder.h"

namespace ostrel::ui {
namespace {

/// Returns the colour that it had.
Color GreyOut(Graphic& graphic) {
  const Color before = graphic.GetColor();
  graphic.SetColor(Graphic::kGreyMarker.ToColor());
  return before;
}

// The image is a raycast target in both cases, so a greyed widget still catches the pointer.
void SetUsable(const Weak<Selectable>& widget, bool usable) {
  if (widget && widget->GetImage()) widget->GetImage()->SetRaycastTarget(true);
  if (widget) widget->SetInteractable(usable);
}

}  // namespace

void Gray::Start() {
  isEnable = true;
  for (const Weak<Graphic>& graphic : GetComponentsInChildren<Graphic>()) {
    colors.Set(graphic, GreyOut(*graphic));
  }
  for (const Weak<Selectable>& widget : GetComponentsInChildren<Selectable>()) {
    SetUsable(widget, false);
    // Its disabled tint shows that already.
    if (!widget || widget->GetTransition() != Selectable::Transition::ColorTint) continue;
    const Weak<Graphic>& target = widget->GetTargetGraphic();
    if (target && colors.Contains(target)) target->SetColor(colors.At(target));
  }
}

void Gray::OnTransformChildrenChanged() {
  if (!isEnable) return;
  // `gone` begins as the old map and loses what is still found. With A and B saved and B and C
  // present, B keeps its entry, C is greyed, and A is left over to be restored.
  Colors gone = std::exchange(colors, {});
  std::vector<Weak<Graphic>> come;
  for (const Weak<Graphic>& graphic : GetComponentsInChildren<Graphic>()) {
    const Color* saved = gone.Find(graphic);
    if (!saved) come.push_back(graphic);
    // The saved colour is carried over because the graphic's present colour may already be the
    // marker. `saved` points into `gone`, so the removal has to come after this.
    colors.Set(graphic, saved ? *saved : GreyOut(*graphic));
    gone.Remove(graphic);
  }
  for (const Weak<Graphic>& graphic : come) {
    if (graphic) SetUsable(graphic->GetComponent<Selectable>(), false);
  }
  for (const auto& [graphic, color] : gone) {
    if (!graphic) continue;
    graphic->SetColor(color);
    SetUsable(graphic->GetComponent<Selectable>(), true);
  }
}

void Gray::OnDestroy() {
  for (const Weak<Selectable>& widget : GetComponentsInChildren<Selectable>())
    SetUsable(widget, true);
  isEnable = false;
  for (const auto& [graphic, color] : std::exchange(colors, {})) {
    if (graphic) graphic->SetColor(color);
  }
}

void Gray::Describe(TypeBuilder<Gray>&) {}

}  // namespace ostrel::ui
