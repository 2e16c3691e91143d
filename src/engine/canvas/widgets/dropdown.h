#pragma once

#include <string>
#include <vector>

#include "engine/canvas/widgets/selectable.h"

namespace ostrel::engine {

class TextGraphic;

/// A choice among texts. Its list needs no template: the rows are as large as the dropdown itself,
/// and are written like its caption on the colour of its target graphic.
class Dropdown : public Selectable,
                 public IPointerClickHandler,
                 public ISubmitHandler,
                 public ICancelHandler {
  OSTREL_CLASS(Dropdown, Selectable, "Stagehost")

 public:
  Weak<TextGraphic> captionText;
  HandlerList<void(int)> onValueChanged;

  const std::vector<std::string>& GetOptions() const { return options_; }
  void SetOptions(std::vector<std::string> options);
  void AddOptions(const std::vector<std::string>& options);
  void ClearOptions() { SetOptions({}); }

  /// The index of the chosen option, clamped to the options; -1 is no choice.
  int GetValue() const { return value_; }
  void SetValue(int index);
  void SetValueWithoutNotify(int index);

  /// The list is the child "Dropdown List", with the rows "Item 0", "Item 1" and so on in its
  /// "Viewport/Content", which scrolls when the screen cannot hold them all.
  void Show();
  void Hide();

  void OnPointerClick(PointerEventData& event) override;
  void OnSubmit(BaseEventData&) override { Show(); }
  void OnCancel(BaseEventData&) override { Hide(); }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void ShowCaption();
  void AddBlocker(RectTransform& list);
  void AddRow(RectTransform& content, int index, float height);

  std::vector<std::string> options_;
  int value_ = 0;
  Weak<StageNode> list_;
};

}  // namespace ostrel::engine
