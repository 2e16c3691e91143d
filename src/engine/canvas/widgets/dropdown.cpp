/*
 * Keeps a list of options, the index of the chosen one and a caption that shows it. A click builds
 * the open list anew below the dropdown's node: a canvas of its own, a blocker, a masked viewport
 * that scrolls, and a button for each option. The list stays in list_ while open, and Hide
 * destroys it after a choice, a click elsewhere, new options or disabling. SetValue and SetOptions
 * both go through SetValueWithoutNotify, which clamps the index and refreshes the caption.
 */
#include "engine/canvas/widgets/dropdown.h"

#include <algorithm>

#include "engine/canvas/canvas.h"
#include "engine/canvas/image.h"
#include "engine/canvas/rect_mask.h"
#include "engine/canvas/rect_utility.h"
#include "engine/canvas/text.h"
#include "engine/canvas/widgets/scroll_rect.h"
#include "engine/input/event_system.h"
#include "engine/math/scalar.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

constexpr int kListSortingOrder = 30000;

/// A child that covers its parent, grown by `margin` on each side.
RectTransform& AddCovering(Transform& parent, std::string_view name, Vector2 margin = {}) {
  RectTransform& rect = *StageNode::Create(name, parent)->GetOrAddComponent<RectTransform>();
  rect.SetAnchorMin({0, 0});
  rect.SetAnchorMax({1, 1});
  // With the anchors on the parent's corners, this is what the size gains over the parent's: a
  // margin of 10 adds 20.
  rect.SetSizeDelta(margin * 2);
  rect.SetAnchoredPosition({});
  return rect;
}

/// A child as wide as its parent and `height` tall, whose top is `top` below its parent's top.
RectTransform& AddBand(Transform& parent, std::string_view name, float top, float height) {
  RectTransform& rect = *StageNode::Create(name, parent)->GetOrAddComponent<RectTransform>();
  rect.SetAnchorMin({0, 1});
  rect.SetAnchorMax({1, 1});
  rect.SetPivot({0.5f, 1});
  rect.SetSizeDelta({0, height});
  // Up is positive, so a distance downwards is negated.
  rect.SetAnchoredPosition({0, -top});
  return rect;
}

}  // namespace

void Dropdown::SetOptions(std::vector<std::string> options) {
  options_ = std::move(options);
  // The open rows show the old options, and their indices may not exist in the new ones.
  Hide();
  SetValueWithoutNotify(value_);
}

void Dropdown::AddOptions(const std::vector<std::string>& options) {
  std::vector<std::string> all = options_;
  all.insert(all.end(), options.begin(), options.end());
  SetOptions(std::move(all));
}

void Dropdown::SetValue(int index) {
  const int before = value_;
  SetValueWithoutNotify(index);
  // Compared after clamping: with three options and 2 chosen, asking for 9 gives 2 again and
  // raises no event.
  if (value_ != before) onValueChanged(value_);
}

void Dropdown::SetValueWithoutNotify(int index) {
  // -1 means that nothing is chosen. Without options 0 is still let through, which is why
  // ShowCaption checks the range again.
  value_ = scalar::Clamp(index, -1, std::max(0, static_cast<int>(options_.size()) - 1));
  ShowCaption();
}

void Dropdown::ShowCaption() {
  const bool chosen = value_ >= 0 && value_ < std::ssize(options_);
  if (captionText) captionText->SetText(chosen ? options_[value_] : "");
}

void Dropdown::Show() {
  const Weak<Canvas> canvas = GetComponentInParent<Canvas>();
  if (list_ || !IsUsable() || !canvas) return;
  RectTransform& list = AddCovering(*GetTransform(), "Dropdown List");
  list_ = list.GetNode();
  const Weak<Canvas> own = list.AddComponent<Canvas>();
  own->SetOverrideSorting(true);
  own->SetSortingOrder(kListSortingOrder);
  list.AddComponent<GraphicRaycaster>();
  AddBlocker(list);

  // The rows hang below it, and move up as far as the screen's lower edge asks. Those that the
  // screen cannot hold are scrolled to, with the chosen one in view.
  const int count = static_cast<int>(options_.size());
  const float height = list.GetRect().height;
  const Rect screen = RectUtility::BoundsIn(list, *canvas->GetRootCanvas()->GetRectTransform());
  // Whole rows that fit between the dropdown and the screen's lower edge. With rows of 30 and 95
  // left below, that is 3; five options are then raised by 2, and the viewport's top lies 30 above
  // the dropdown's.
  const int room = scalar::FloorToInt((list.GetRect().y - screen.y) / height);
  const int shown = std::min(count, std::max(scalar::FloorToInt(screen.height / height), 1));
  const int raised = shown - scalar::Clamp(room, 0, shown);
  RectTransform& view = AddBand(list, "Viewport", static_cast<float>(1 - raised) * height,
                                static_cast<float>(shown) * height);
  view.AddComponent<RectMask>();
  RectTransform& content = AddBand(view, "Content", 0, static_cast<float>(count) * height);
  // Puts the chosen row last in view: 7 of 10 with five shown starts at row 3. Clamping keeps the
  // view from running past either end.
  const int first = scalar::Clamp(value_ - shown + 1, 0, count - shown);
  content.SetAnchoredPosition({0, static_cast<float>(first) * height});
  const Weak<ScrollRect> scroll = view.AddComponent<ScrollRect>();
  scroll->content = &content;
  scroll->horizontal = false;
  scroll->movementType = ScrollRect::MovementType::Clamped;
  scroll->scrollSensitivity = height;
  for (int index = 0; index < count; ++index) AddRow(content, index, height);
}

// A clear button that reaches far beyond the list on each side, so that a click outside the rows
// closes it.
void Dropdown::AddBlocker(RectTransform& list) {
  RectTransform& blocker = AddCovering(list, "Blocker", {1e5f, 1e5f});
  blocker.AddComponent<Image>()->SetColor(Color::Clear());
  blocker.AddComponent<Button>()->onClick.Add(Bind(this, &Dropdown::Hide));
}

void Dropdown::AddRow(RectTransform& content, int index, float height) {
  RectTransform& row =
      AddBand(content, "Item " + std::to_string(index), static_cast<float>(index) * height, height);
  const Color paper = GetTargetGraphic() ? GetTargetGraphic()->GetColor() : Color::White();
  // The chosen row is a little darker. Alpha is set last, as the graphic's colour may be
  // translucent and the rows should cover what lies below.
  row.AddComponent<Image>()->SetColor((index == value_ ? paper * 0.85f : paper).WithAlpha(1));
  // The list is closed before the value is set, so listeners of onValueChanged find it gone. The
  // handler holds the dropdown weakly and does nothing once that has been destroyed.
  row.AddComponent<Button>()->onClick.Add([self = Weak(this), index] {
    if (!self) return;
    self->Hide();
    self->SetValue(index);
  });

  const Weak<Text> label = AddCovering(row, "Label", {-10, 0}).AddComponent<Text>();
  label->SetText(options_[index]);
  label->SetAlignment(TextAnchor::MiddleLeft);
  label->SetColor(captionText ? captionText->GetColor() : Color::Black());
  if (!captionText) return;
  label->SetFont(captionText->GetFont());
  // The size comes from the generation settings, where the empty extents have no bearing on it.
  label->SetFontSize(scalar::RoundToInt(captionText->GetGenerationSettings({}).fontSize));
}

// list_ is emptied before the node is destroyed, so Show can build a new list straight away.
void Dropdown::Hide() { Destroy(std::exchange(list_, nullptr)); }

void Dropdown::OnPointerClick(PointerEventData& event) {
  if (event.IsLeftButton()) Show();
}

void Dropdown::OnEnable() {
  Selectable::OnEnable();
  ShowCaption();
}

void Dropdown::OnDisable() {
  Hide();
  Selectable::OnDisable();
}

void Dropdown::Describe(TypeBuilder<Dropdown>& type) {
  type.Attribute(New<RequireComponent>(TypeOf<RectTransform>()))
      .Field("captionText", &Self::captionText);
  // Ahead of the value, which is clamped to the options present: a 4 set before them would become
  // 0.
  type.Property("options", &Self::GetOptions, &Self::SetOptions).Stored();
  type.Property("value", &Self::GetValue, &Self::SetValue).Stored();
  type.Field("onValueChanged", &Self::onValueChanged)
      .Method("AddOptions", &Self::AddOptions)
      .Method("ClearOptions", &Self::ClearOptions)
      .Method("SetValueWithoutNotify", &Self::SetValueWithoutNotify)
      .Method("Show", &Self::Show)
      .Method("Hide", &Self::Hide);
}

}  // namespace ostrel::engine
