#include "engine/device/types.h"

#include "engine/device/application.h"
#include "engine/device/preferences.h"
#include "engine/device/screen.h"
#include "engine/device/web_request.h"
#include "reflect/registry.h"

namespace ostrel::engine {

void RegisterDeviceTypes() {
  Register<Application, RuntimePlatform, Reachability, Device, Screen, ScreenOrientation>();
  Register<Preferences, WebRequest, WebRequest::Result>();
}

}  // namespace ostrel::engine
