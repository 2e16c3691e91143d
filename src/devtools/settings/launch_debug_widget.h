#pragma once

#include <string>
#include <vector>

#include "devtools/settings/runtime_debug_settings.h"
#include "engine/scene/behaviour.h"

namespace ostrel::engine {
class Button;
class Dropdown;
class InputField;
class TextGraphic;
class Toggle;
}  // namespace ostrel::engine

namespace ostrel::devtools {

/// A toggle row of the developer options screen.
class LaunchDebugBoolItem final : public Behaviour {
  OSTREL_CLASS(LaunchDebugBoolItem, Behaviour, "")

 public:
  Weak<TextGraphic> name;
  Weak<Toggle> toggle;

  void Init(const std::string& lable, bool isOn);
};

/// A text row, with a toggle that can be hidden.
class LaunchDebugStringItem final : public Behaviour {
  OSTREL_CLASS(LaunchDebugStringItem, Behaviour, "")

 public:
  Weak<TextGraphic> name;
  Weak<InputField> input;
  Weak<Toggle> toggle;

  void Init(const std::string& lable, const std::string& value, bool isOn);
};

/// A dropdown row, with a toggle that can be hidden.
class LaunchDebugDropDownItem final : public Behaviour {
  OSTREL_CLASS(LaunchDebugDropDownItem, Behaviour, "")

 public:
  Weak<TextGraphic> name;
  Weak<Dropdown> dropdown;
  Weak<Toggle> toggle;

  /// A value that `valueList` lacks leaves the dropdown without a selection.
  void Init(const std::string& lable, const std::vector<std::string>& nameList,
            const std::vector<Value>& valueList, const Value& value, bool isOn);
};

/// The developer options screen: the component on the root of its template. Rows are copies of the
/// three inactive row templates, made under `content`.
class LaunchDebugWidget final : public Behaviour, public IDebugWidget {
  OSTREL_CLASS(LaunchDebugWidget, Behaviour, "")

 public:
  Weak<StageNode> dropDown;
  Weak<StageNode> stringInput;
  Weak<StageNode> boolInput;
  Weak<Transform> content;
  Weak<Button> enterGameButton;
  /// What the enter-game button calls.
  Callback<void()> enterGameCallback;

  void CreateItem(const std::string& label, bool isOn, BoolChanged action) override;
  void CreateItem(const std::string& label, const std::string& value, bool isOn,
                  TextToggleChanged action) override;
  void CreateItem(const std::string& label, const std::string& value, TextChanged action) override;
  void CreateItem(const std::string& label, const std::vector<std::string>& nameList,
                  const std::vector<Value>& valueList, const Value& value,
                  ValueChanged action) override;
  void CreateItem(const std::string& label, const std::vector<std::string>& nameList,
                  const std::vector<Value>& valueList, const Value& value, bool isOn,
                  ValueToggleChanged action) override;

 protected:
  void Awake() override;

 private:
  void OnEnterGame();
  /// A copy of the template under `content`, activated and named after its label.
  template <class Item>
  Weak<Item> NewRow(const Weak<StageNode>& rowTemplate, const std::string& label);
};

/// Plain descriptions of rows, made with their name.
class BoolData final : public Object {
  OSTREL_CLASS(BoolData, Object, "")

 public:
  std::string name;
  bool isOn = false;

  explicit BoolData(std::string name = {}) : name(std::move(name)) {}
};

class StringData final : public Object {
  OSTREL_CLASS(StringData, Object, "")

 public:
  std::string name;
  std::string value;
  bool isOn = false;

  explicit StringData(std::string name = {}) : name(std::move(name)) {}
};

class EnumData final : public Object {
  OSTREL_CLASS(EnumData, Object, "")

 public:
  std::string name;
  int64_t value = 0;
  bool isOn = false;
  std::vector<std::string> names;
  std::vector<int64_t> values;

  explicit EnumData(std::string name = {}) : name(std::move(name)) {}
};

}  // namespace ostrel::devtools
