/*
 * Registers the audio types and gives both sound file extensions the same importer, which copies
 * the file's bytes into a new AudioClip.
 */
#include "engine/audio/types.h"

#include "engine/assets/importer.h"
#include "engine/audio/audio_source.h"
#include "reflect/registry.h"

namespace ostrel::engine {

void RegisterAudioTypes() {
  Register<AudioClip, AudioSource, AudioRolloffMode, AudioListener>();
  for (const std::string_view extension : {".wav", ".ogg"}) {
    RegisterImporter(extension, [](ImportContext& file) -> Ref<StageObject> {
      return New<AudioClip>(std::string(file.Bytes()));
    });
  }
}

}  // namespace ostrel::engine
