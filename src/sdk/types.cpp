#include "sdk/types.h"

#include "reflect/registry.h"
#include "sdk/bridge/sdk_interface_callback.h"
#include "sdk/channels/android_channel.h"
#include "sdk_infra/hooks.h"
#include "sdk_infra/types.h"
#include "ui/types.h"

namespace ostrel::sdk {

void RegisterTypes() {
  sdk_infra::RegisterTypes();
  ui::RegisterTypes();
  Register<SdkInterface, SdkInterfaceAndroid, SdkInterfaceCallBack>();
  sdk_infra::SdkHooks::hasNative = [] { return New<TovinSDKAndroid>()->CheckChannelNative(); };
}

}  // namespace ostrel::sdk
