#pragma once

#include <string>

#include "engine/scene/behaviour.h"
#include "engine/scene/stage_node.h"

namespace ostrel::lua {
class LuaTable;
}

namespace ostrel::devtools {

/// One tab of the runtime debugger. Every class derived from it that can be created gets a tab, in
/// the order of registration.
class DebuggerPanel : public Object {
  OSTREL_CLASS(DebuggerPanel, Object, "")

 public:
  /// The content, while the tab has some.
  Weak<StageNode> Target;

  /// The caption; the class's name unless a tab says otherwise.
  virtual std::string GetTabName() const { return GetType().Name(); }
  /// The content's template, without the orientation.
  virtual std::string GetBlueprintPath() const = 0;

  /// Once, right after the panel is made.
  virtual void Initailize() {}
  /// After the content has been made and shown.
  virtual void OnActive() {}
  /// Before the content is hidden and destroyed.
  virtual void OnDeactive() {}
  /// When the debugger goes.
  virtual void Release() {}
};

/// The guide console, whose behaviour a script table supplies: its functions "Initailize",
/// "OnActive", "OnDeactive" and "Release" are called with the table itself.
class GuideConsolePanel final : public DebuggerPanel {
  OSTREL_CLASS(GuideConsolePanel, DebuggerPanel, "")

 public:
  using PanelDebugAction = Callback<void(const Ref<lua::LuaTable>& table)>;

  static Ref<lua::LuaTable>& bindTable();
  /// The one that was initialised last.
  static Weak<GuideConsolePanel>& panel();
  /// The functions are fetched at the next first opening of a debugger, not later.
  static void Bind(const Ref<lua::LuaTable>& table) { bindTable() = table; }

  PanelDebugAction OnInitCall;
  PanelDebugAction OnActiveCall;
  PanelDebugAction OnDeactiveCall;
  PanelDebugAction OnRelaseCall;

  std::string GetBlueprintPath() const override { return "GuideConsole"; }
  void Initailize() override;
  void OnActive() override { Call(OnActiveCall); }
  void OnDeactive() override { Call(OnDeactiveCall); }
  void Release() override;

 private:
  /// A failing script function is logged, so that the debugger goes on.
  static void Call(const PanelDebugAction& action);
};

/// Start and pause of the background package download.
class SilentDownloaderConsolePanel final : public DebuggerPanel {
  OSTREL_CLASS(SilentDownloaderConsolePanel, DebuggerPanel, "")

 public:
  std::string GetBlueprintPath() const override { return "SilentDownloaderConsole"; }
  void OnActive() override;
  void OnDeactive() override;
};

/// The buttons of the downloader console's content.
class SilentDownloaderConsole final : public Behaviour {
  OSTREL_CLASS(SilentDownloaderConsole, Behaviour, "")

 public:
  void StartDown();
  void PauseDown();
};

}  // namespace ostrel::devtools
