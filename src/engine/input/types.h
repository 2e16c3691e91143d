#pragma once

namespace ostrel::engine {

void RegisterInputTypes();

}  // namespace ostrel::engine
