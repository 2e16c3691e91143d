#include "engine/canvas/widgets/dropdown.h"

#include "engine/canvas/canvas.h"
#include "engine/canvas/image.h"
#include "engine/canvas/rect_utility.h"
#include "engine/canvas/text.h"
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
  rect.SetSizeDelta(margin * 2);
  return rect;
}

}  // namespace

void Dropdown::SetOptions(std::vector<std::string> options) {
  options_ = std::move(options);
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
  if (value_ != before) onValueChanged(value_);
}

void Dropdown::SetValueWithoutNotify(int index) {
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

  // The rows hang below it, and move up as far as the screen's lower edge asks.
  const int count = static_cast<int>(options_.size());
  const Rect screen = RectUtility::BoundsIn(list, *canvas->GetRootCanvas()->GetRectTransform());
  const int room = scalar::FloorToInt((list.GetRect().y - screen.y) / list.GetRect().height);
  const int raised = count - scalar::Clamp(room, 0, count);
  for (int index = 0; index < count; ++index) AddRow(list, index, index + 1 - raised);
}

void Dropdown::AddBlocker(RectTransform& list) {
  RectTransform& blocker = AddCovering(list, "Blocker", {1e5f, 1e5f});
  blocker.AddComponent<Image>()->SetColor(Color::Clear());
  blocker.AddComponent<Button>()->onClick.Add(Bind(this, &Dropdown::Hide));
}

void Dropdown::AddRow(RectTransform& list, int index, int place) {
  RectTransform& row = AddCovering(list, "Item " + std::to_string(index));
  row.SetAnchoredPosition({0, -place * list.GetRect().height});
  const Color paper = GetTargetGraphic() ? GetTargetGraphic()->GetColor() : Color::White();
  row.AddComponent<Image>()->SetColor((index == value_ ? paper * 0.85f : paper).WithAlpha(1));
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
  label->SetFontSize(scalar::RoundToInt(captionText->GetGenerationSettings({}).fontSize));
}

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
