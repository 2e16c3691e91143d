#pragma once

namespace ostrel::engine {

void RegisterCanvasTypes();

}  // namespace ostrel::engine
