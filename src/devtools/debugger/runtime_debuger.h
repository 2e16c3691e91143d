#pragma once

#include <string>
#include <vector>

#include "devtools/debugger/debugger_panel.h"
#include "engine/input/event_data.h"

namespace ostrel::engine {
class Button;
}

namespace ostrel::devtools {

/// One layout of the debugger's panel: where tabs and content go, and its close button.
class RuntimeDebugerElements final : public Behaviour {
  OSTREL_CLASS(RuntimeDebugerElements, Behaviour, "")

 public:
  Weak<Transform> TabRoot;
  /// An inactive node.
  Weak<StageNode> TabTemplate;
  Weak<Transform> ContentRoot;
  Weak<Button> CloseButton;
};

/// The runtime debugger: a draggable entry button that opens a panel with one tab for each kind of
/// DebuggerPanel. A tab's content is made from its template when it is selected and destroyed when
/// it is left or the panel closes. Scripts or scenes place its template; it outlives scene changes.
class RuntimeDebuger final : public Behaviour {
  OSTREL_CLASS(RuntimeDebuger, Behaviour, "")

 public:
  /// One tab: its two looks, its panel and its shell.
  class TabItem final : public Object {
    OSTREL_CLASS(TabItem, Object, "RuntimeDebuger")

   public:
    Weak<StageNode> SelectRoot;
    Weak<StageNode> NormalRoot;
    Ref<DebuggerPanel> debuggerPanel;
    Weak<RuntimeDebuger> runtimeDebuger;

    /// From a copy of the tab template; its button switches to this tab.
    TabItem(const Weak<StageNode>& tab, Ref<DebuggerPanel> panel,
            const Weak<RuntimeDebuger>& shell);

    void SetSelect(bool selected);
    void OnClicked();
  };

  /// Added to the entry button: a drag moves it, a click opens the panel.
  class EntryButtonDrag final : public Behaviour, public IDragHandler, public IPointerClickHandler {
    OSTREL_CLASS(EntryButtonDrag, Behaviour, "RuntimeDebuger")

   public:
    Weak<RuntimeDebuger> debuger;

    void OnDrag(PointerEventData& event) override;
    void OnPointerClick(PointerEventData& event) override;
  };

  using ContentLoaded = Callback<void(const Weak<StageNode>& node)>;

  bool isDetailsInitialized = false;
  bool isHorizontal = false;
  bool isShowingDetails = false;
  Weak<RuntimeDebugerElements> currentLayoutElements;
  Weak<StageNode> maskBg;
  Weak<StageNode> entryButton;
  /// May be absent; then the vertical one serves in landscape too.
  Weak<RuntimeDebugerElements> horizontalLayoutElements;
  Weak<RuntimeDebugerElements> verticalLayoutElements;
  std::vector<Ref<TabItem>> tabLists;
  /// While the panel is closed, the tab that opening selects again.
  Ref<TabItem> currentSelectedTabItem;

  void Open();
  /// None only deselects.
  void SwitchTab(const Ref<TabItem>& tab);
  void RefreshTabList();
  void OnCloseDetailsPanel();
  /// From the built-in resources, else through the resource manager; none when neither has it.
  void LoadContentBlueprint(const std::string& path, const ContentLoaded& callback);
  /// "Debug/Tools" becomes "Debug/Horizontal/Tools" in landscape, "Debug/Vertical/Tools" else.
  std::string GetSpecifiedDirectionBlueprintPath(const std::string& path) const;

  /// The classes that get a tab, in registry order.
  static std::vector<const Type*> PanelTypes();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void ShowContent(const Ref<TabItem>& tab, const Weak<StageNode>& node);
  /// The answer to an older switch, or one after the panel closed, is thrown away.
  ContentLoaded WhenLoaded(const Ref<TabItem>& tab, bool isFallback);
  static void DestroyNode(const Weak<StageNode>& node);

  /// Counts the switches, so that a late content load knows whether it is still wanted.
  int switchCount_ = 0;
};

}  // namespace ostrel::devtools
