/*
 * Describes two properties of IApp and keeps one replaceable hook that sets the target frame rate.
 */
#include "host/app.h"

#include "engine/device/application.h"
#include "reflect/type_builder.h"

namespace ostrel::host {

Callback<void(int)>& IApp::SetFramImpl() {
  static auto& hook = *new Callback<void(int)>(&Application::SetTargetFrameRate);
  // A script's hook dies with its interpreter.
  if (!hook && !hook.GetClosure().IsEmpty()) hook = &Application::SetTargetFrameRate;
  // Handed out by reference, so the caller can replace it. An unset hook with an empty closure
  // stays unset.
  return hook;
}

void IApp::Describe(TypeBuilder<IApp>& type) {
  type.Property("LaunchLoadingUi", &IApp::GetLaunchLoadingUi, &IApp::SetLaunchLoadingUi)
      .Property("UseHotFix", &IApp::GetUseHotFix, &IApp::SetUseHotFix);
}

}  // namespace ostrel::host
