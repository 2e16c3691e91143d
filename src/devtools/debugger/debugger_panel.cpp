/*
 * Passes a tab's life cycle on to a script table or to a content node. The guide panel fetches its
 * functions from the shared table once, at initialisation, so Bind has to come first; without a
 * table its calls do nothing. The downloader panel shows or hides its content, whose buttons go
 * straight to SilentDownload.
 */
#include "devtools/debugger/debugger_panel.h"

#include "devtools/debugger/silent_download.h"
#include "engine/scene/console.h"
#include "lua/handles.h"
#include "reflect/type_builder.h"

namespace ostrel::devtools {

Ref<lua::LuaTable>& GuideConsolePanel::bindTable() {
  static Ref<lua::LuaTable> table;
  return table;
}

Weak<GuideConsolePanel>& GuideConsolePanel::panel() {
  static Weak<GuideConsolePanel> last;
  return last;
}

void GuideConsolePanel::Call(const PanelDebugAction& action) {
  // The table is read anew at each call, and this reference holds it even if the script binds
  // another one meanwhile.
  const Ref<lua::LuaTable> table = bindTable();
  // A table of an interpreter that has gone tests false, and so does its function.
  if (!action || !table) return;
  try {
    // A copy, since the script may replace the field that action refers to while it runs.
    auto call = action;
    call(table);
  } catch (const Error& error) {
    Console::LogException(error);
  }
}

void GuideConsolePanel::Initailize() {
  // Set before the script's function is called, so that the function can already reach the panel.
  panel() = this;
  if (const Ref<lua::LuaTable> table = bindTable()) {
    OnInitCall = table->Get<PanelDebugAction>("Initailize");
    OnActiveCall = table->Get<PanelDebugAction>("OnActive");
    OnDeactiveCall = table->Get<PanelDebugAction>("OnDeactive");
    OnRelaseCall = table->Get<PanelDebugAction>("Release");
  }
  Call(OnInitCall);
}

void GuideConsolePanel::Release() {
  // Has to precede the unbinding: without a table, Call returns at once.
  Call(OnRelaseCall);
  bindTable() = nullptr;
}

void SilentDownloaderConsolePanel::OnActive() {
  // The shell sets Target before OnActive and empties it after OnDeactive.
  if (Target) Target->SetActive(true);
}

void SilentDownloaderConsolePanel::OnDeactive() {
  if (Target) Target->SetActive(false);
}

void SilentDownloaderConsole::StartDown() { SilentDownload::StartDown(); }

void SilentDownloaderConsole::PauseDown() { SilentDownload::PauseDown(); }

void DebuggerPanel::Describe(TypeBuilder<DebuggerPanel>& type) {
  type.Field("Target", &Self::Target)
      .Property("TabName", &Self::GetTabName)
      .Property("BlueprintPath", &Self::GetBlueprintPath)
      .Method("Initailize", &Self::Initailize)
      .Method("OnActive", &Self::OnActive)
      .Method("OnDeactive", &Self::OnDeactive)
      .Method("Release", &Self::Release);
}

void GuideConsolePanel::Describe(TypeBuilder<GuideConsolePanel>& type) {
  // Both static properties return copies, so reading them cannot rebind the table or the panel.
  type.Constructor<>()
      .StaticMethod("Bind", &GuideConsolePanel::Bind)
      .StaticProperty("bindTable", [] { return bindTable(); })
      .StaticProperty("panel", [] { return panel(); })
      .Field("OnInitCall", &Self::OnInitCall)
      .Field("OnActiveCall", &Self::OnActiveCall)
      .Field("OnDeactiveCall", &Self::OnDeactiveCall)
      .Field("OnRelaseCall", &Self::OnRelaseCall);
}

void SilentDownloaderConsolePanel::Describe(TypeBuilder<SilentDownloaderConsolePanel>& type) {
  type.Constructor<>();
}

void SilentDownloaderConsole::Describe(TypeBuilder<SilentDownloaderConsole>& type) {
  type.Method("StartDown", &Self::StartDown).Method("PauseDown", &Self::PauseDown);
}

}  // namespace ostrel::devtools
