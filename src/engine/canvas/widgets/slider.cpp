/*
 * Converts between a pointer's place on a track, a value and the anchors of the parts that show
 * it. The shared base does the geometry: FractionAt turns a pointer into a fraction of the track,
 * and Place turns fractions into anchors, both taking the direction into account. The slider maps
 * the fraction to its range, while the scrollbar maps it to the travel its handle has left. A
 * press stores in grip_ where the handle was taken hold of, and later drags subtract it so that
 * the handle does not jump.
 */
#include "engine/canvas/widgets/slider.h"

#include "engine/canvas/image.h"
#include "engine/canvas/rect_utility.h"
#include "engine/math/scalar.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

// A NaN becomes the minimum. If stored, it would spread to the anchors and, being unequal even to
// itself, look like a change every time.
float Within(float value, float min, float max) {
  return std::isnan(value) ? min : scalar::Clamp(value, min, max);
}

}  // namespace

void Slidable::SetHandleRect(const Weak<RectTransform>& rect) {
  handleRect_ = rect;
  UpdateVisuals();
}

void Slidable::SetDirection(SlideDirection direction) {
  direction_ = direction;
  UpdateVisuals();
}

void Slidable::OnInitializePotentialDrag(PointerEventData& event) {
  event.useDragThreshold = false;
}

void Slidable::OnMove(AxisEventData& event) {
  const float along = event.moveVector[Axis()];
  // A move across the track goes on to the neighbouring widget. One along the track stays here,
  // even when the value is already at its end.
  if (along == 0 || !IsUsable()) return Selectable::OnMove(event);
  Nudge(IsReversed() ? -along : along);
}

std::optional<float> Slidable::FractionAt(const Weak<RectTransform>& part,
                                          const PointerEventData& event) {
  const Weak<RectTransform> track = part ? Cast<RectTransform>(part->GetParent()) : nullptr;
  Vector2 point;
  if (!track || !RectUtility::ScreenPointToLocalPoint(*track, event.position,
                                                      event.GetPressEventCamera(), point)) {
    return std::nullopt;
  }
  // The result is not clamped, so a pointer beyond the track gives less than 0 or more than 1. On
  // a track from x = -50 to 150, a pointer at 0 gives 50 / 200 = 0.25, or 0.75 from right to left.
  const Rect rect = track->GetRect();
  if (rect.Size()[Axis()] <= 0) return std::nullopt;
  const float fraction = (point - rect.Min())[Axis()] / rect.Size()[Axis()];
  return IsReversed() ? 1 - fraction : fraction;
}

void Slidable::Place(const Weak<RectTransform>& part, float from, float to) {
  // What is skipped before Awake is made up for by the UpdateVisuals in OnEnable.
  if (!part || !IsAwake()) return;
  Vector2 min{0, 0};
  Vector2 max{1, 1};
  // Reversing mirrors the stretch and swaps its ends: 0.2 to 0.5 becomes 0.5 to 0.8. On the other
  // axis the part spans the whole parent.
  min[Axis()] = IsReversed() ? 1 - to : from;
  max[Axis()] = IsReversed() ? 1 - from : to;
  part->SetAnchorMin(min);
  part->SetAnchorMax(max);
}

void Slidable::OnEnable() {
  Selectable::OnEnable();
  UpdateVisuals();
}

void Slider::SetFillRect(const Weak<RectTransform>& rect) {
  fillRect_ = rect;
  UpdateVisuals();
}

void Slider::SetMinValue(float value) {
  minValue_ = value;
  Set(value_, true);
  // Needed even if Set finds the value unchanged, because its fraction moves with the range: 5 is
  // halfway from 0 to 10, but not from 2 to 10.
  UpdateVisuals();
}

void Slider::SetMaxValue(float value) {
  maxValue_ = value;
  Set(value_, true);
  UpdateVisuals();
}

void Slider::SetWholeNumbers(bool whole) {
  wholeNumbers_ = whole;
  Set(value_, true);
}

float Slider::GetNormalizedValue() const {
  return scalar::InverseLerp(minValue_, maxValue_, value_);
}

void Slider::SetNormalizedValue(float fraction) {
  SetValue(scalar::Lerp(minValue_, maxValue_, fraction));
}

void Slider::Set(float value, bool notify) {
  value = Within(value, minValue_, maxValue_);
  if (wholeNumbers_) value = static_cast<float>(RoundHalfToEven(value));
  if (!Change(value_, value)) return;
  // The visuals are updated before the handlers run, so these find the slider already in its new
  // state.
  UpdateVisuals();
  if (notify) onValueChanged(value);
}

void Slider::UpdateVisuals() {
  const float fraction = GetNormalizedValue();
  const Weak<Image> fill = fillRect_ ? fillRect_->GetComponent<Image>() : nullptr;
  const bool isFilled = fill && fill->GetImageType() == Image::ImageType::Filled;
  if (isFilled) fill->SetFillAmount(fraction);
  // A filled image covers the whole track and is cut by its fill amount; any other part is
  // stretched up to the fraction.
  Place(fillRect_, 0, isFilled ? 1 : fraction);
  Place(GetHandleRect(), fraction, fraction);
}

void Slider::Nudge(float sign) {
  SetValue(value_ + sign * (wholeNumbers_ ? 1 : (maxValue_ - minValue_) / 10));
}

void Slider::OnPointerDown(PointerEventData& event) {
  if (!Accepts(event)) return;
  Selectable::OnPointerDown(event);
  const Weak<RectTransform>& handle = GetHandleRect();
  grip_ = 0;
  if (handle &&
      RectUtility::ContainsScreenPoint(*handle, event.position, event.GetPressEventCamera())) {
    // Pressed at 0.53 with the value at 0.5, the grip is 0.03, and a drag to 0.73 then gives 0.7.
    grip_ = FractionAt(handle, event).value_or(GetNormalizedValue()) - GetNormalizedValue();
  } else {
    Slider::OnDrag(event);
  }
}

void Slider::OnDrag(PointerEventData& event) {
  if (!Accepts(event)) return;
  const auto fraction = FractionAt(GetHandleRect() ? GetHandleRect() : fillRect_, event);
  if (fraction) SetNormalizedValue(*fraction - grip_);
}

void Scrollbar::SetValue(float value) {
  const float before = value_;
  SetValueWithoutNotify(value);
  // Compared after clamping, so setting 1.2 on a bar that is already at 1 raises nothing.
  if (value_ != before) onValueChanged(value_);
}

void Scrollbar::SetValueWithoutNotify(float value) {
  if (Change(value_, Within(value, 0, 1))) UpdateVisuals();
}

void Scrollbar::SetSize(float size) {
  if (Change(size_, Within(size, 0, 1))) UpdateVisuals();
}

void Scrollbar::UpdateVisuals() {
  // The handle can travel only 1 - size_ of the track. With a size of 0.2, a value of 0.5 puts it
  // from 0.4 to 0.6, and a value of 1 from 0.8 to 1.
  const float start = value_ * (1 - size_);
  Place(GetHandleRect(), start, start + size_);
}

void Scrollbar::OnPointerDown(PointerEventData& event) {
  if (!Accepts(event)) return;
  Selectable::OnPointerDown(event);
  grip_ = FractionAt(GetHandleRect(), event).value_or(0) - value_ * (1 - size_);
  // Off the handle, the grip becomes its middle. With the handle from 0.4 to 0.6, a press at 0.7
  // gives a value of (0.7 - 0.1) / 0.8 = 0.75, which places it from 0.6 to 0.8.
  if (grip_ < 0 || grip_ > size_) {
    grip_ = size_ / 2;
    OnDrag(event);
  }
}

void Scrollbar::OnDrag(PointerEventData& event) {
  const auto fraction = FractionAt(GetHandleRect(), event);
  // A handle that fills the track has no travel, and dividing by 1 - size_ would be a division by
  // zero.
  if (Accepts(event) && fraction && size_ < 1) SetValue((*fraction - grip_) / (1 - size_));
}

void Slidable::Describe(TypeBuilder<Slidable>& type) {
  type.Property("handleRect", &Self::GetHandleRect, &Self::SetHandleRect).Stored();
  type.Property("direction", &Self::GetDirection, &Self::SetDirection).Stored();
  type.Field("onValueChanged", &Self::onValueChanged).Method("OnDrag", &Self::OnDrag);
}

void Slider::Describe(TypeBuilder<Slider>& type) {
  type.Property("fillRect", &Self::GetFillRect, &Self::SetFillRect).Stored();
  type.Property("maxValue", &Self::GetMaxValue, &Self::SetMaxValue).Stored();
  type.Property("minValue", &Self::GetMinValue, &Self::SetMinValue).Stored();
  type.Property("wholeNumbers", &Self::GetWholeNumbers, &Self::SetWholeNumbers).Stored();
  // Set in this order, the value comes after its range. Before it, a 7 meant for 0 to 10 would be
  // clamped to the default maximum of 1.
  type.Property("value", &Self::GetValue, &Self::SetValue).Stored();
  type.Property("normalizedValue", &Self::GetNormalizedValue, &Self::SetNormalizedValue)
      .Method("SetValueWithoutNotify", &Self::SetValueWithoutNotify);
}

void Scrollbar::Describe(TypeBuilder<Scrollbar>& type) {
  type.Property("size", &Self::GetSize, &Self::SetSize).Stored();
  type.Property("value", &Self::GetValue, &Self::SetValue).Stored();
  type.Method("SetValueWithoutNotify", &Self::SetValueWithoutNotify);
}

}  // namespace ostrel::engine
