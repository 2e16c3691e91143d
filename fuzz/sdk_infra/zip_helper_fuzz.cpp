/*
 * Writes the input out as a zip archive, has TovinZipHelper unpack it and steps the engine until a
 * callback comes. The engine is started by the first run and shared by the later ones.
 */
#include <cstdlib>

#include "base/files.h"
#include "engine/engine.h"
#include "sdk_infra/patch/zip_helper.h"
#include "sdk_infra/types.h"

using namespace ostrel;

namespace {

std::string StartEngine() {
  char folder[] = "/tmp/ostrel-zip-fuzz-XXXXXX";
  if (!mkdtemp(folder)) std::abort();
  sdk_infra::RegisterTypes();
  EngineSettings settings;
  settings.gameFolder = settings.dataFolder = folder;
  settings.frameTime = 1.0 / 60;
  Engine::Start(settings);
  // A folder below the engine's own, so that deleting it after a run leaves the game and data
  // folder in place.
  return std::string(folder) + "/run";
}

}  // namespace

// Every run ends in a callback, and writes nothing beside its own folder.
extern "C" int LLVMFuzzerTestOneInput(const char* data, size_t size) {
  static const std::string root = StartEngine();
  const std::string archive = root + "/in/a.zip";
  files::CreateFolderOf(archive);
  files::Write(archive, {data, size});

  bool hasEnded = false;
  const auto end = [&](const std::string&) { hasEnded = true; };
  sdk_infra::TovinZipHelper::Instance()->UnZipFiles({archive}, false, {}, end, end);
  while (!hasEnded) Engine::Step();

  // The one folder allowed is "in", made above for the archive.
  if (!files::List(root).empty() || files::ListFolders(root).size() != 1) __builtin_trap();
  files::DeleteFolder(root);
  return 0;
}
