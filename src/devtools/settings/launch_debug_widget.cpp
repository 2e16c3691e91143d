/*
 * Builds the rows of the options screen and passes their changes on. Each CreateItem overload
 * copies a row template through NewRow, fills the copy with the row's Init and only then attaches
 * handlers to its controls. The handlers own copies of the action and of the values they need, and
 * hold the controls weakly, so they do not depend on the caller's arguments after CreateItem
 * returns. The enter-game button is separate: its press calls whatever callback is set at that
 * moment.
 */
#include "devtools/settings/launch_debug_widget.h"

#include <algorithm>

#include "engine/assets/instantiate.h"
#include "engine/canvas/text.h"
#include "engine/canvas/widgets/dropdown.h"
#include "engine/canvas/widgets/input_field.h"
#include "engine/canvas/widgets/selectable.h"
#include "engine/canvas/widgets/toggle.h"
#include "reflect/type_builder.h"

namespace ostrel::devtools {
namespace {

// A template without a label text still gives a working row, just without a caption.
void SetLabel(const Weak<TextGraphic>& name, const std::string& lable) {
  if (name) name->SetText(lable);
}

void HideToggle(const Weak<Toggle>& toggle) {
  if (toggle) toggle->GetNode()->SetActive(false);
}

// Position of the first equal value, or -1 when none is equal: in {10, 20, 30}, 20 gives 1 and 40
// gives -1.
int IndexOf(const std::vector<Value>& valueList, const Value& value) {
  const auto found = std::find(valueList.begin(), valueList.end(), value);
  return found == valueList.end() ? -1 : static_cast<int>(found - valueList.begin());
}

}  // namespace

void LaunchDebugBoolItem::Init(const std::string& lable, bool isOn) {
  SetLabel(name, lable);
  // Without notification, so that showing a stored value does not count as an edit.
  if (toggle) toggle->SetIsOnWithoutNotify(isOn);
}

void LaunchDebugStringItem::Init(const std::string& lable, const std::string& value, bool isOn) {
  SetLabel(name, lable);
  if (toggle) toggle->SetIsOnWithoutNotify(isOn);
  if (input) input->SetTextWithoutNotify(value);
}

// The two lists run in parallel: the name at an index is the caption of the value at the same
// index.
void LaunchDebugDropDownItem::Init(const std::string& lable,
                                   const std::vector<std::string>& nameList,
                                   const std::vector<Value>& valueList, const Value& value,
                                   bool isOn) {
  SetLabel(name, lable);
  if (dropdown) {
    // The options go in before the selection, which is an index into them.
    dropdown->AddOptions(nameList);
    dropdown->SetValueWithoutNotify(IndexOf(valueList, value));
  }
  if (toggle) toggle->SetIsOnWithoutNotify(isOn);
}

void LaunchDebugWidget::Awake() {
  // Bound once here, while the callback may be set later, since OnEnterGame reads it at each
  // press.
  if (enterGameButton) enterGameButton->onClick.Add(Bind(this, &LaunchDebugWidget::OnEnterGame));
}

void LaunchDebugWidget::OnEnterGame() {
  // Works on a copy, so the callback may replace or clear enterGameCallback while it runs. An
  // empty one makes the press do nothing.
  if (auto callback = enterGameCallback) callback();
}

// Never returns an empty reference: a missing template or a missing row component throws, so the
// CreateItem overloads use the result unchecked.
template <class Item>
Weak<Item> LaunchDebugWidget::NewRow(const Weak<StageNode>& rowTemplate, const std::string& label) {
  if (!rowTemplate) Throw(ErrorKind::NullReference, "the options screen lacks a row template");
  const Weak<StageNode> row = Instantiate(*rowTemplate, content);
  // Named after its label, so that a row can be found by its path.
  row->SetName(label);
  // The templates are inactive, so the copy has to be switched on.
  row->SetActive(true);
  const Weak<Item> item = row->GetComponent<Item>();
  if (!item) Throw(ErrorKind::NullReference, "a row template lacks its " + TypeOf<Item>().Name());
  return item;
}

void LaunchDebugWidget::CreateItem(const std::string& label, bool isOn, BoolChanged action) {
  const auto item = NewRow<LaunchDebugBoolItem>(boolInput, label);
  item->Init(label, isOn);
  if (item->toggle) item->toggle->onValueChanged.Add([action](bool on) { action(on); });
}

void LaunchDebugWidget::CreateItem(const std::string& label, const std::string& value, bool isOn,
                                   TextToggleChanged action) {
  const auto item = NewRow<LaunchDebugStringItem>(stringInput, label);
  item->Init(label, value, isOn);
  // Each handler reads the other control when it fires, so the action gets the current pair
  // whichever control changed: with "abc" in the input, turning the toggle on passes "abc" and
  // true. A missing input counts as empty text, a missing toggle as off.
  const Weak<InputField> input = item->input;
  const Weak<Toggle> toggle = item->toggle;
  if (toggle) {
    toggle->onValueChanged.Add(
        [action, input](bool on) { action(input ? input->GetText() : std::string(), on); });
  }
  if (input) {
    input->onValueChanged.Add(
        [action, toggle](const std::string& text) { action(text, toggle && toggle->GetIsOn()); });
  }
}

void LaunchDebugWidget::CreateItem(const std::string& label, const std::string& value,
                                   TextChanged action) {
  const auto item = NewRow<LaunchDebugStringItem>(stringInput, label);
  // The false is a filler: the toggle is hidden next and nothing listens to it.
  item->Init(label, value, false);
  HideToggle(item->toggle);
  if (item->input) {
    item->input->onValueChanged.Add([action](const std::string& text) { action(text); });
  }
}

void LaunchDebugWidget::CreateItem(const std::string& label,
                                   const std::vector<std::string>& nameList,
                                   const std::vector<Value>& valueList, const Value& value,
                                   ValueChanged action) {
  const auto item = NewRow<LaunchDebugDropDownItem>(dropDown, label);
  item->Init(label, nameList, valueList, value, false);
  HideToggle(item->toggle);
  if (item->dropdown) {
    // The handler keeps its own copy of the values, because the caller's list may be gone when the
    // user makes a choice. An index outside the list, such as -1, reports nothing.
    item->dropdown->onValueChanged.Add([action, valueList](int index) {
      if (index >= 0 && index < std::ssize(valueList)) action(valueList[index]);
    });
  }
}

void LaunchDebugWidget::CreateItem(const std::string& label,
                                   const std::vector<std::string>& nameList,
                                   const std::vector<Value>& valueList, const Value& value,
                                   bool isOn, ValueToggleChanged action) {
  const auto item = NewRow<LaunchDebugDropDownItem>(dropDown, label);
  item->Init(label, nameList, valueList, value, isOn);
  const Weak<Dropdown> dropdown = item->dropdown;
  const Weak<Toggle> toggle = item->toggle;
  // Without a selection, a toggle change passes on the value that the row was made with.
  const auto current = [dropdown, valueList, value] {
    // With the values {10, 20} and a row made with 50, index 1 gives 20 and index -1 gives 50.
    const int index = dropdown ? dropdown->GetValue() : -1;
    return index >= 0 && index < std::ssize(valueList) ? valueList[index] : value;
  };
  if (dropdown) {
    // The index argument is ignored; current() asks the dropdown instead, so both handlers find
    // the value in the same way.
    dropdown->onValueChanged.Add(
        [action, toggle, current](int) { action(current(), toggle && toggle->GetIsOn()); });
  }
  if (toggle) toggle->onValueChanged.Add([action, current](bool on) { action(current(), on); });
}

void LaunchDebugBoolItem::Describe(TypeBuilder<LaunchDebugBoolItem>& type) {
  type.Field("name", &Self::name).Field("toggle", &Self::toggle).Method("Init", &Self::Init);
}

void LaunchDebugStringItem::Describe(TypeBuilder<LaunchDebugStringItem>& type) {
  type.Field("name", &Self::name)
      .Field("input", &Self::input)
      .Field("toggle", &Self::toggle)
      .Method("Init", &Self::Init);
}

// Unlike the other two rows, this one does not describe its Init.
void LaunchDebugDropDownItem::Describe(TypeBuilder<LaunchDebugDropDownItem>& type) {
  type.Field("name", &Self::name).Field("dropdown", &Self::dropdown).Field("toggle", &Self::toggle);
}

void LaunchDebugWidget::Describe(TypeBuilder<LaunchDebugWidget>& type) {
  type.Implements<IDebugWidget>()
      .Field("dropDown", &Self::dropDown)
      .Field("stringInput", &Self::stringInput)
      .Field("boolInput", &Self::boolInput)
      .Field("content", &Self::content)
      .Field("enterGameButton", &Self::enterGameButton)
      .Field("enterGameCallback", &Self::enterGameCallback);
}

// The described constructor takes the name alone; the other fields start at their defaults.
void BoolData::Describe(TypeBuilder<BoolData>& type) {
  type.Constructor<std::string>().Field("name", &Self::name).Field("isOn", &Self::isOn);
}

void StringData::Describe(TypeBuilder<StringData>& type) {
  type.Constructor<std::string>()
      .Field("name", &Self::name)
      .Field("value", &Self::value)
      .Field("isOn", &Self::isOn);
}

// The value and its choices are plain 64-bit integers here, not the Value objects that a dropdown
// row takes.
void EnumData::Describe(TypeBuilder<EnumData>& type) {
  type.Constructor<std::string>()
      .Field("name", &Self::name)
      .Field("value", &Self::value)
      .Field("isOn", &Self::isOn)
      .Field("names", &Self::names)
      .Field("values", &Self::values);
}

}  // namespace ostrel::devtools
