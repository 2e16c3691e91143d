/*
 * Keeps a toggle's state, its mark and the other toggles of its group in step. A toggle is a
 * member of its group only while active: OnEnable joins and OnDisable leaves, but group_ is kept
 * for the next time. Switching one on switches the others off, through Set or on joining.
 */
#include "engine/canvas/widgets/toggle.h"

#include <algorithm>

#include "engine/canvas/graphic.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {

void Toggle::Set(bool on, bool notify) {
  if (on == isOn_) return;
  std::vector<Weak<Toggle>> others;
  if (group_ && group_->IsActive() && IsActive()) {
    // A copy, because handlers called in the loop below may change the membership.
    others = group_->members_;
    std::erase(others, this);
    const bool anotherIsOn = std::ranges::any_of(
        others, [](const Weak<Toggle>& other) { return other && other->isOn_; });
    if (!on && !anotherIsOn && !group_->allowSwitchOff) return;
  }
  // Has to precede the loop: each other toggle, when switched off, looks for one that is still on
  // and would refuse if it did not find this one.
  isOn_ = on;
  for (const Weak<Toggle>& other : others) {
    if (on && other) other->Set(false, notify);
  }
  ShowMark(toggleTransition == ToggleTransition::None);
  if (notify) onValueChanged(on);
}

void Toggle::SetGroup(const Weak<ToggleGroup>& group) {
  Leave();
  group_ = group;
  if (IsActive()) Join();
}

void Toggle::Join() {
  if (!group_) return;
  const std::vector<Weak<Toggle>> others = group_->members_;
  // The list was copied first, so the newcomer does not switch itself off. It is added before the
  // loop so that the others find it on and give way.
  group_->members_.emplace_back(this);
  for (const Weak<Toggle>& other : others) {
    if (isOn_ && other) other->SetIsOn(false);
  }
}

void Toggle::Leave() {
  if (group_) std::erase(group_->members_, this);
}

void Toggle::ShowMark(bool instant) {
  if (graphic) graphic->CrossFadeAlpha(isOn_ ? 1 : 0, instant ? 0 : 0.1f, true);
}

void Toggle::OnPointerClick(PointerEventData& event) {
  if (Accepts(event)) SetIsOn(!isOn_);
}

void Toggle::OnSubmit(BaseEventData&) {
  if (IsUsable()) SetIsOn(!isOn_);
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  Join();
  ShowMark(true);
}

void Toggle::OnDisable() {
  Leave();
  Selectable::OnDisable();
}

void Toggle::Describe(TypeBuilder<Toggle>& type) {
  type.Field("graphic", &Self::graphic).Field("toggleTransition", &Self::toggleTransition);
  type.Property("isOn", &Self::GetIsOn, &Self::SetIsOn).Stored();
  type.Property("group", &Self::GetGroup, &Self::SetGroup).Stored();
  type.Field("onValueChanged", &Self::onValueChanged)
      .Method("SetIsOnWithoutNotify", &Self::SetIsOnWithoutNotify);
}

void ToggleGroup::Describe(TypeBuilder<ToggleGroup>& type) {
  type.Field("allowSwitchOff", &Self::allowSwitchOff);
}

}  // namespace ostrel::engine
