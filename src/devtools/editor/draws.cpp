#include "devtools/editor/draws.h"

#include <algorithm>

#include "base/number.h"
#include "core/log/log.h"
#include "engine/assets/instantiate.h"
#include "engine/assets/resources.h"
#include "engine/canvas/text.h"
#include "engine/canvas/widgets/input_field.h"
#include "engine/canvas/widgets/toggle.h"
#include "reflect/type_builder.h"

namespace ostrel::devtools {
namespace {

void SetText(const Weak<TextGraphic>& text, const std::string& shown) {
  if (text) text->SetText(shown);
}

}  // namespace

// ---- binders ----

void BaseUIBinder::Bind(BaseDraw& draw) {
  for (const Ref<BaseDraw>& child : draw.childs) child->GetBinder()->Bind(*child);
}

void BaseUIBinder::SetParent(const Weak<Transform>& node) {
  if (const auto rect = Rect()) rect->SetParent(node, true);
}

void BaseUIBinder::SetSize(Vector2 size) {
  if (const auto rect = Rect()) rect->SetSizeDelta(size);
}

void BaseUIBinder::SetPosition(Vector2 position) {
  if (const auto rect = Rect()) rect->SetAnchoredPosition(position);
}

Weak<Transform> BaseUIBinder::GetTransform() const {
  const auto rect = Rect();
  return rect ? Weak<Transform>(rect.Get()) : nullptr;
}

template <class C>
bool ControlBinder<C>::MakeControl(std::string_view templatePath) {
  if (control) return false;
  const auto blueprint = Resources::Load<StageNode>(templatePath);
  if (!blueprint) Throw(ErrorKind::KeyNotFound, "no control template " + std::string(templatePath));
  const Weak<StageNode> node = Instantiate(*blueprint);
  control = node->GetComponent<C>();
  if (!control) Throw(ErrorKind::NullReference, std::string(templatePath) + " lacks its control");
  return true;
}

void BooleanBinder::Bind(BaseDraw& draw) {
  draw_ = &draw;
  if (MakeControl("Boolean") && control->toggle) {
    control->toggle->onValueChanged.Add(::ostrel::Bind(this, &BooleanBinder::OnChanged));
  }
  SetText(control->name, draw.GetName());
  // As a user's edit would, which writes the value back once when it differs.
  const Value value = draw.GetValue();
  if (control->toggle && value.GetKind() == Value::Kind::Bool)
    control->toggle->SetIsOn(value.RawBool());
}

void BooleanBinder::OnChanged(bool isOn) {
  if (const auto draw = draw_) draw->SetValue(Value(isOn));
}

void InputFieldFloatBinder::Bind(BaseDraw& draw) {
  draw_ = &draw;
  if (MakeControl("FieldInputFloat") && control->inputField) {
    control->inputField->onValueChanged.Add(
        ::ostrel::Bind(this, &InputFieldFloatBinder::OnChanged));
  }
  // Caption and value only when the value can be read.
  const Value value = draw.GetValue();
  if (value.IsNone()) return;
  SetText(control->nameText, draw.GetName());
  if (control->inputField) control->inputField->SetText(value.ToText());
}

void InputFieldFloatBinder::OnChanged(const std::string& text) {
  const auto parsed = base::TryParse<float>(text);
  // Text that is no number leaves the member as it is.
  if (!parsed) return;
  if (const auto draw = draw_) draw->SetValue(Value(*parsed));
}

void InputFieldStringBinder::Bind(BaseDraw& draw) {
  draw_ = &draw;
  if (MakeControl("FieldInputString") && control->inputField) {
    control->inputField->onValueChanged.Add(
        ::ostrel::Bind(this, &InputFieldStringBinder::OnChanged));
  }
  SetText(control->nameText, draw.GetName());
  const Value value = draw.GetValue();
  if (control->inputField) control->inputField->SetText(value.IsText() ? value.RawText() : "");
}

void InputFieldStringBinder::OnChanged(const std::string& text) {
  if (const auto draw = draw_) draw->SetValue(Value(text));
}

void DefaultToStringBinder::Bind(BaseDraw& draw) {
  MakeControl("DefaultToString");
  SetText(control->name, draw.GetName());
  const Value value = draw.GetValue();
  if (!value.IsNone()) SetText(control->valueText, value.ToText());
}

void LableBinder::Bind(BaseDraw& draw) {
  MakeControl("Lable");
  SetText(control->name, draw.GetName());
}

void HorizontalLayoutBinder::Bind(BaseDraw& draw) {
  MakeControl("HorizontalLayout");
  BaseUIBinder::Bind(draw);
}

void VerticalLayoutBinder::Bind(BaseDraw& draw) {
  MakeControl("VerticalLayout");
  BaseUIBinder::Bind(draw);
}

// ---- draws ----

void BaseDraw::Init(const Ref<BaseDraw>& parentDraw, const Ref<ObjectData>& binding) {
  parent = parentDraw;
  depth = parentDraw ? parentDraw->depth + 1 : 0;
  data = binding;
}

void BaseDraw::SetValue(const Value& value) {
  try {
    if (data) data->SetValue(value);
  } catch (const Error& error) {
    // The member keeps its value, and the rest is written back all the same.
    Log::Error(error, "the editor could not write " + GetName());
  }
  isDirty = true;
  TellParentChange();
}

// Each level writes all its members into its binding again, clean ones first and the edited one
// last; a nested value is thus written into its owner at the next level up.
void BaseDraw::TellParentChange() {
  for (Ref<BaseDraw> level = this; level; level = level->parent.Get()) {
    std::vector<Ref<BaseDraw>> ordered = level->childs;
    std::stable_partition(ordered.begin(), ordered.end(),
                          [](const Ref<BaseDraw>& child) { return !child->isDirty; });
    if (const Ref<ObjectData> binding = level->data) {
      for (const Ref<BaseDraw>& child : ordered) {
        const Ref<ObjectData> childBinding = child->data;
        child->isDirty = false;
        // A caption shares its level's binding, and a member whose read fails has nothing to give.
        if (!childBinding || childBinding == binding || !binding->type) continue;
        const Value value = child->GetValue();
        if (value.IsNone()) continue;
        try {
          CustomSetManager::Get(*binding->type, child->GetName())
              ->OnSetChild(*binding, child->GetName(), value);
        } catch (const Error& error) {
          Log::Error(error, "the editor could not write " + child->GetName());
        }
      }
    }
    level->isDirty = true;
  }
}

Vector2 HorizontalLayoutDraw::GetSize() {
  size = {};
  for (const Ref<BaseDraw>& child : childs) {
    const Vector2 part = child->GetSize();
    size.x += part.x;
    size.y = std::max(size.y, part.y);
  }
  return size;
}

Ref<BaseUIBinder> HorizontalLayoutDraw::GetBinder() {
  if (!binder_) binder_ = New<HorizontalLayoutBinder>();
  return binder_;
}

Vector2 VerticalLayoutDraw::GetSize() {
  size = {};
  for (const Ref<BaseDraw>& child : childs) {
    const Vector2 part = child->GetSize();
    size.x = std::max(size.x, part.x);
    size.y += part.y;
  }
  return size;
}

Ref<BaseUIBinder> VerticalLayoutDraw::GetBinder() {
  if (!binder_) binder_ = New<VerticalLayoutBinder>();
  return binder_;
}

// ---- descriptions ----

void BaseUIBinder::Describe(TypeBuilder<BaseUIBinder>& /*type*/) {}

void BaseDraw::Describe(TypeBuilder<BaseDraw>& type) {
  type.Field("childs", &Self::childs)
      .Field("depth", &Self::depth)
      .Field("size", &Self::size)
      .Field("data", &Self::data)
      .Field("isDirty", &Self::isDirty)
      .Method("GetValue", &Self::GetValue)
      .Method("GetName", &Self::GetName)
      .Method("SetValue", &Self::SetValue)
      .Method("TellParentChange", &Self::TellParentChange);
}

void BooleanControl::Describe(TypeBuilder<BooleanControl>& type) {
  type.Field("name", &Self::name).Field("toggle", &Self::toggle).Field("rect", &Self::rect);
}
void InputFieldFloatControl::Describe(TypeBuilder<InputFieldFloatControl>& type) {
  type.Field("nameText", &Self::nameText)
      .Field("inputField", &Self::inputField)
      .Field("rect", &Self::rect);
}
void InputFieldStringControl::Describe(TypeBuilder<InputFieldStringControl>& type) {
  type.Field("nameText", &Self::nameText)
      .Field("inputField", &Self::inputField)
      .Field("rect", &Self::rect);
}
void DefaultToStringControl::Describe(TypeBuilder<DefaultToStringControl>& type) {
  type.Field("rect", &Self::rect).Field("name", &Self::name).Field("valueText", &Self::valueText);
}
void LableControl::Describe(TypeBuilder<LableControl>& type) {
  type.Field("name", &Self::name).Field("rect", &Self::rect);
}
void LayoutControl::Describe(TypeBuilder<LayoutControl>& type) { type.Field("rect", &Self::rect); }

void BooleanBinder::Describe(TypeBuilder<BooleanBinder>& /*type*/) {}
void InputFieldFloatBinder::Describe(TypeBuilder<InputFieldFloatBinder>& /*type*/) {}
void InputFieldStringBinder::Describe(TypeBuilder<InputFieldStringBinder>& /*type*/) {}
void DefaultToStringBinder::Describe(TypeBuilder<DefaultToStringBinder>& /*type*/) {}
void LableBinder::Describe(TypeBuilder<LableBinder>& /*type*/) {}
void HorizontalLayoutBinder::Describe(TypeBuilder<HorizontalLayoutBinder>& /*type*/) {}
void VerticalLayoutBinder::Describe(TypeBuilder<VerticalLayoutBinder>& /*type*/) {}
void BooleanDraw::Describe(TypeBuilder<BooleanDraw>& /*type*/) {}
void InputFieldFloatDraw::Describe(TypeBuilder<InputFieldFloatDraw>& /*type*/) {}
void InputFieldStringDraw::Describe(TypeBuilder<InputFieldStringDraw>& /*type*/) {}
void DefaultToStringDraw::Describe(TypeBuilder<DefaultToStringDraw>& /*type*/) {}
void LableDraw::Describe(TypeBuilder<LableDraw>& /*type*/) {}
void HorizontalLayoutDraw::Describe(TypeBuilder<HorizontalLayoutDraw>& /*type*/) {}
void VerticalLayoutDraw::Describe(TypeBuilder<VerticalLayoutDraw>& /*type*/) {}

}  // namespace ostrel::devtools
