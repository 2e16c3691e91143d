#pragma once

namespace ostrel::engine {

void RegisterSceneTypes();

}  // namespace ostrel::engine
