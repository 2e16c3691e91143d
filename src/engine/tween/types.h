#pragma once

namespace ostrel::engine {

void RegisterTweenTypes();

}  // namespace ostrel::engine
