#pragma once

namespace ostrel::engine {

/// Also adds the importers of ".shader", ".material" and ".mesh" files.
void RegisterRenderTypes();

}  // namespace ostrel::engine
