/*
 * Runs the developer options step as one coroutine, from building the screen to handing it over as
 * the loading screen. The settings groups receive the widget when they are made, so the screen is
 * built before them. SetCompeted comes last, after the groups have applied and stored their
 * values.
 */
#include "devtools/settings/runtime_debug_processer.h"

#include "devtools/settings/launch_debug_widget.h"
#include "engine/assets/instantiate.h"
#include "engine/assets/resources.h"

namespace ostrel::devtools {

void RuntimeDebugProcesser::Enter() {
  const bool isDebug = isDebugLaunch_ && isDebugLaunch_();
  if (!isDebug) return SetCompeted();
  launcher->StartFrameloop(StartDebug(this), "RuntimeDebugProcesser");
}

// The reference is taken by value, so the coroutine itself keeps the processer alive across its
// waits.
Frameloop RuntimeDebugProcesser::StartDebug(Ref<RuntimeDebugProcesser> self) {
  self->ShowDebugOptionWidget();
  self->CreateDebugSetting();
  // A copy, since a group's routine might register another.
  const auto groups = RuntimeDebugSettings::runtimeDebugSettings();
  for (const auto& group : groups) {
    // One group after another, in the order of registration; a group's rows are made only once its
    // values are loaded.
    co_await group.setting->Init();
    group.setting->Show();
  }
  co_await WaitDebugOpetionWidget(self);
  for (const auto& group : groups) {
    co_await group.setting->Apply();
    group.setting->Save();
  }
  self->HandOverScreen();
  self->SetCompeted();
}

Frameloop RuntimeDebugProcesser::WaitDebugOpetionWidget(Ref<RuntimeDebugProcesser> self) {
  const auto widget = self->launchDebugWidget;
  if (!widget) co_return;
  // Raised before the screen becomes active, so that it cannot overwrite the effect of an early
  // press.
  self->isWaiting_ = true;
  widget->enterGameCallback = Bind(self.Get(), &RuntimeDebugProcesser::OnEnterGame);
  widget->GetNode()->SetActive(true);
  while (self->isWaiting_) co_await NextFrame();
}

void RuntimeDebugProcesser::ShowDebugOptionWidget() {
  if (const auto screen = Resources::Load<StageNode>(kWidgetPath)) {
    const Weak<StageNode> uiRoot = launcher->uiRoot;
    const Weak<StageNode> node = Instantiate(*screen, uiRoot ? uiRoot->GetTransform() : nullptr);
    launchDebugWidget = node->GetComponent<LaunchDebugWidget>();
    debugWidget = launchDebugWidget.Get();
  }
  if (const auto console = Resources::Load<StageNode>(kConsolePath)) {
    Instantiate(*console)->SetActive(true);
  }
}

void RuntimeDebugProcesser::CreateDebugSetting() {
  RuntimeDebugSettings::AddSetting(New<GameRuntimeDebugSettings>(debugWidget));
  RuntimeDebugSettings::AddSetting(New<RemoteRuntimeDebugSettings>(debugWidget));
}

void RuntimeDebugProcesser::HandOverScreen() {
  const auto screen = launchDebugWidget;
  // Without a screen the loading screen that is there stays.
  if (!screen) return;
  const Ref<host::IApp> app = GetApp();
  // The old screen is fetched and destroyed first, since the next call replaces the app's
  // reference to it.
  if (const Weak<StageNode> loading = app->GetLaunchLoadingUi()) StageObject::Destroy(loading);
  app->SetLaunchLoadingUi(screen->GetNode());
}

}  // namespace ostrel::devtools
