#pragma once

namespace ostrel::engine {

/// Also adds the importer of ".wav" and ".ogg" files.
void RegisterAudioTypes();

}  // namespace ostrel::engine
