#pragma once

namespace ostrel::engine {

void RegisterAnimationTypes();

}  // namespace ostrel::engine
