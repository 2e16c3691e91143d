#pragma once

#include <optional>

#include "engine/canvas/widgets/selectable.h"

namespace ostrel::engine {

/// The way in which the value of a slider or a scrollbar grows.
enum class SlideDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
OSTREL_ENUM(SlideDirection, "Stagehost", LeftToRight, RightToLeft, BottomToTop, TopToBottom)

/// What a slider and a scrollbar share: a handle that runs along its parent's rectangle.
class Slidable : public Selectable, public IInitializePotentialDragHandler, public IDragHandler {
  OSTREL_CLASS(Slidable, Selectable, "Stagehost")

 public:
  HandlerList<void(float)> onValueChanged;

  const Weak<RectTransform>& GetHandleRect() const { return handleRect_; }
  void SetHandleRect(const Weak<RectTransform>& rect);
  SlideDirection GetDirection() const { return direction_; }
  void SetDirection(SlideDirection direction);

  void OnInitializePotentialDrag(PointerEventData& event) override;
  void OnMove(AxisEventData& event) override;

 protected:
  int Axis() const { return direction_ >= SlideDirection::BottomToTop; }
  bool IsReversed() const {
    return direction_ == SlideDirection::RightToLeft || direction_ == SlideDirection::TopToBottom;
  }

  /// Where the pointer is along the parent of `part`, from 0 to 1 in the way that the value grows.
  std::optional<float> FractionAt(const Weak<RectTransform>& part, const PointerEventData& event);
  /// Anchors `part` to that stretch of its parent.
  void Place(const Weak<RectTransform>& part, float from, float to);

  virtual void UpdateVisuals() = 0;
  /// An arrow key's step: 1 or -1.
  virtual void Nudge(float sign) = 0;

  void OnEnable() override;

 private:
  Weak<RectTransform> handleRect_;
  SlideDirection direction_ = SlideDirection::LeftToRight;
};

class Slider : public Slidable {
  OSTREL_CLASS(Slider, Slidable, "Stagehost")

 public:
  using Direction = SlideDirection;

  /// It is stretched to the value or, when it has a filled image, filled to it.
  const Weak<RectTransform>& GetFillRect() const { return fillRect_; }
  void SetFillRect(const Weak<RectTransform>& rect);
  float GetMinValue() const { return minValue_; }
  void SetMinValue(float value);
  float GetMaxValue() const { return maxValue_; }
  void SetMaxValue(float value);
  bool GetWholeNumbers() const { return wholeNumbers_; }
  void SetWholeNumbers(bool whole);

  /// Clamped to the range.
  virtual float GetValue() const { return value_; }
  virtual void SetValue(float value) { Set(value, true); }
  void SetValueWithoutNotify(float value) { Set(value, false); }
  float GetNormalizedValue() const;
  void SetNormalizedValue(float fraction);

  void OnPointerDown(PointerEventData& event) override;
  void OnDrag(PointerEventData& event) override;

 protected:
  virtual void Set(float value, bool notify);
  void UpdateVisuals() override;
  void Nudge(float sign) override;

 private:
  Weak<RectTransform> fillRect_;
  float minValue_ = 0;
  float maxValue_ = 1;
  float value_ = 0;
  /// How far from the value the handle was taken hold of.
  float grip_ = 0;
  bool wholeNumbers_ = false;
};

class Scrollbar : public Slidable {
  OSTREL_CLASS(Scrollbar, Slidable, "Stagehost")

 public:
  /// From 0 to 1.
  float GetValue() const { return value_; }
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  /// The handle's share of the track.
  float GetSize() const { return size_; }
  void SetSize(float size);

  /// A press beside the handle centres the handle there.
  void OnPointerDown(PointerEventData& event) override;
  void OnDrag(PointerEventData& event) override;

 protected:
  void UpdateVisuals() override;
  void Nudge(float sign) override { SetValue(value_ + sign * 0.1f); }

 private:
  float value_ = 0;
  float size_ = 0.2f;
  float grip_ = 0;
};

}  // namespace ostrel::engine
