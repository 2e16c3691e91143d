#pragma once

namespace ostrel::engine {

void RegisterDeviceTypes();

}  // namespace ostrel::engine
