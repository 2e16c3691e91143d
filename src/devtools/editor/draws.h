#pragma once

#include <string>
#include <vector>

#include "devtools/editor/object_data.h"
#include "engine/math/vectors.h"
#include "engine/scene/behaviour.h"

namespace ostrel::engine {
class InputField;
class TextGraphic;
class Toggle;
}  // namespace ostrel::engine

namespace ostrel::devtools {

class BaseDraw;

/// The UI side of one draw: it makes the draw's control and places it.
class BaseUIBinder : public Object {
  OSTREL_CLASS(BaseUIBinder, Object, "")

 public:
  /// Binds every child draw to its own binder, in order.
  virtual void Bind(BaseDraw& draw);
  /// Keeps the control's place in the world.
  virtual void SetParent(const Weak<Transform>& node);
  virtual void SetSize(Vector2 size);
  virtual void SetPosition(Vector2 position);
  virtual Weak<Transform> GetTransform() const;

 protected:
  virtual Weak<RectTransform> Rect() const = 0;
};

/// A node of the editor's draw tree.
class BaseDraw : public Object {
  OSTREL_CLASS(BaseDraw, Object, "")

 public:
  Weak<BaseDraw> parent;
  std::vector<Ref<BaseDraw>> childs;
  int depth = 0;
  Vector2 size;
  Ref<ObjectData> data;
  bool isDirty = false;

  virtual Vector2 GetSize() { return size; }
  /// Made on the first call and kept.
  virtual Ref<BaseUIBinder> GetBinder() = 0;

  void Init(const Ref<BaseDraw>& parentDraw, const Ref<ObjectData>& binding);
  void AddChild(const Ref<BaseDraw>& child) { childs.push_back(child); }
  Value GetValue() const { return data ? data->GetValue() : Value(); }
  std::string GetName() const { return data ? data->name : std::string(); }
  /// A user edit: writes the binding, then the whole chain of owners.
  void SetValue(const Value& value);
  void TellParentChange();
};

// The controls: each on the root of its built-in template.

class BooleanControl final : public Behaviour {
  OSTREL_CLASS(BooleanControl, Behaviour, "")

 public:
  Weak<TextGraphic> name;
  Weak<Toggle> toggle;
  Weak<RectTransform> rect;
};

class InputFieldFloatControl final : public Behaviour {
  OSTREL_CLASS(InputFieldFloatControl, Behaviour, "")

 public:
  Weak<TextGraphic> nameText;
  Weak<InputField> inputField;
  Weak<RectTransform> rect;
};

class InputFieldStringControl final : public Behaviour {
  OSTREL_CLASS(InputFieldStringControl, Behaviour, "")

 public:
  Weak<TextGraphic> nameText;
  Weak<InputField> inputField;
  Weak<RectTransform> rect;
};

class DefaultToStringControl final : public Behaviour {
  OSTREL_CLASS(DefaultToStringControl, Behaviour, "")

 public:
  Weak<RectTransform> rect;
  Weak<TextGraphic> name;
  Weak<TextGraphic> valueText;
};

class LableControl final : public Behaviour {
  OSTREL_CLASS(LableControl, Behaviour, "")

 public:
  Weak<TextGraphic> name;
  Weak<RectTransform> rect;
};

class LayoutControl final : public Behaviour {
  OSTREL_CLASS(LayoutControl, Behaviour, "")

 public:
  Weak<RectTransform> rect;
};

/// A binder whose control comes from one template and carries the component C.
template <class C>
class ControlBinder : public BaseUIBinder {
 public:
  Weak<C> control;

 protected:
  /// Makes the control on the first call; true then.
  bool MakeControl(std::string_view templatePath);
  Weak<RectTransform> Rect() const override { return control ? control->rect : nullptr; }
};

class BooleanBinder final : public ControlBinder<BooleanControl> {
  OSTREL_CLASS(BooleanBinder, BaseUIBinder, "")

 public:
  void Bind(BaseDraw& draw) override;

 private:
  void OnChanged(bool isOn);
  Weak<BaseDraw> draw_;
};

class InputFieldFloatBinder final : public ControlBinder<InputFieldFloatControl> {
  OSTREL_CLASS(InputFieldFloatBinder, BaseUIBinder, "")

 public:
  void Bind(BaseDraw& draw) override;

 private:
  void OnChanged(const std::string& text);
  Weak<BaseDraw> draw_;
};

class InputFieldStringBinder final : public ControlBinder<InputFieldStringControl> {
  OSTREL_CLASS(InputFieldStringBinder, BaseUIBinder, "")

 public:
  void Bind(BaseDraw& draw) override;

 private:
  void OnChanged(const std::string& text);
  Weak<BaseDraw> draw_;
};

class DefaultToStringBinder final : public ControlBinder<DefaultToStringControl> {
  OSTREL_CLASS(DefaultToStringBinder, BaseUIBinder, "")

 public:
  void Bind(BaseDraw& draw) override;
};

class LableBinder final : public ControlBinder<LableControl> {
  OSTREL_CLASS(LableBinder, BaseUIBinder, "")

 public:
  void Bind(BaseDraw& draw) override;
};

class HorizontalLayoutBinder final : public ControlBinder<LayoutControl> {
  OSTREL_CLASS(HorizontalLayoutBinder, BaseUIBinder, "")

 public:
  void Bind(BaseDraw& draw) override;
};

class VerticalLayoutBinder final : public ControlBinder<LayoutControl> {
  OSTREL_CLASS(VerticalLayoutBinder, BaseUIBinder, "")

 public:
  void Bind(BaseDraw& draw) override;
};

/// A leaf of 160 by 30 with the binder B.
template <class B>
class LeafDraw : public BaseDraw {
 public:
  LeafDraw() { size = {160, 30}; }
  Ref<BaseUIBinder> GetBinder() override {
    if (!binder_) binder_ = New<B>();
    return binder_;
  }

 private:
  Ref<BaseUIBinder> binder_;
};

class BooleanDraw final : public LeafDraw<BooleanBinder> {
  OSTREL_CLASS(BooleanDraw, BaseDraw, "")
};
class InputFieldFloatDraw final : public LeafDraw<InputFieldFloatBinder> {
  OSTREL_CLASS(InputFieldFloatDraw, BaseDraw, "")
};
class InputFieldStringDraw final : public LeafDraw<InputFieldStringBinder> {
  OSTREL_CLASS(InputFieldStringDraw, BaseDraw, "")
};
class DefaultToStringDraw final : public LeafDraw<DefaultToStringBinder> {
  OSTREL_CLASS(DefaultToStringDraw, BaseDraw, "")
};
class LableDraw final : public LeafDraw<LableBinder> {
  OSTREL_CLASS(LableDraw, BaseDraw, "")
};

/// Children left to right: the sum of their widths by the largest height.
class HorizontalLayoutDraw final : public BaseDraw {
  OSTREL_CLASS(HorizontalLayoutDraw, BaseDraw, "")

 public:
  Vector2 GetSize() override;
  Ref<BaseUIBinder> GetBinder() override;

 private:
  Ref<BaseUIBinder> binder_;
};

/// Children top to bottom: the largest width by the sum of their heights.
class VerticalLayoutDraw final : public BaseDraw {
  OSTREL_CLASS(VerticalLayoutDraw, BaseDraw, "")

 public:
  Vector2 GetSize() override;
  Ref<BaseUIBinder> GetBinder() override;

 private:
  Ref<BaseUIBinder> binder_;
};

}  // namespace ostrel::devtools
