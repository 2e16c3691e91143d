#include "sdk_infra/patch/patch_folder.h"

#include "base/files.h"
#include "engine/device/application.h"
#include "sdk_infra/patch/zip_helper.h"

namespace ostrel::sdk_infra {

std::string PatchFolder::Path() {
  return Application::GetPersistentDataPath() + "/TovinGamePatch/";
}

std::string PatchFolder::GetCacheDir() {
  files::CreateFolder(Path());
  // The first look of a launch, before anything reads the folder, finds it one whole version.
  static const bool putBack = (TovinZipHelper::PutBackUnfinished(Path()), true);
  (void)putBack;
  return Path();
}

}  // namespace ostrel::sdk_infra
