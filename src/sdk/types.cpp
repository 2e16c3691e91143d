#include "sdk/types.h"

#include "reflect/registry.h"
#include "sdk/account/vyr_sdk.h"
#include "sdk/bridge/sdk_interface_callback.h"
#include "sdk/channels/android_channel.h"
#include "sdk/desktop/sdk_interface_default.h"
#include "sdk/tools/analytics.h"
#include "sdk/tools/tool_sdk.h"
#include "sdk_infra/hooks.h"
#include "sdk_infra/types.h"
#include "ui/types.h"

namespace ostrel::sdk {

void RegisterTypes() {
  sdk_infra::RegisterTypes();
  ui::RegisterTypes();
  Register<SdkInterface, SdkInterfaceAndroid, SdkInterfaceCallBack>();
  Register<ToolSDK, VoiceQuality, TovinADStatus, TovinPermissionCode, AnalyticsRecorder>();
  Register<WebViewManager, WebViewManager::Config, WebViewManager::Config::Builder>();
  Register<SdkInterfaceDefault, SDKInterfaceWX, ListSettings, ListSettings::Entry, VyrConstants>();
  sdk_infra::SdkHooks::downloadAndInstallApk = [](const std::string& version,
                                                  const std::string& url) {
    ToolSDK::GetInstance().DownloadAndInstallApk(version, url);
  };
  sdk_infra::SdkHooks::hasNative = [] { return New<TovinSDKAndroid>()->CheckChannelNative(); };
}

}  // namespace ostrel::sdk
