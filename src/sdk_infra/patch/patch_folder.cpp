#include "sdk_infra/patch/patch_folder.h"

#include "base/files.h"
#include "engine/device/application.h"

namespace ostrel::sdk_infra {

std::string PatchFolder::Path() {
  return Application::GetPersistentDataPath() + "/TovinGamePatch/";
}

std::string PatchFolder::GetCacheDir() {
  files::CreateFolder(Path());
  return Path();
}

}  // namespace ostrel::sdk_infra
