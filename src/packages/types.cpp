#include "packages/types.h"

#include "packages/catalog/package_utils.h"
#include "packages/catalog/remote_res_config.h"
#include "packages/manager/package_manager.h"
#include "packages/manager/version_compare.h"
#include "reflect/registry.h"
#include "resources/types.h"

namespace ostrel::packages {

void RegisterTypes() {
  resources::RegisterTypes();
  Register<PackageInfo, SingleABPackageInfo, MultiABPackageInfo, PackageGroupInfo,
           RemoteResConfig>();
  Register<IPackagePacker, PackageDefaultPacker, PackageZIPPacker, PackageUtils>();
  Register<ITick, PackageManager, VersionCompare>();
}

}  // namespace ostrel::packages
