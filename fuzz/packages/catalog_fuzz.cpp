#include "packages/catalog/remote_res_config.h"
#include "reflect/registry.h"

using namespace ostrel;
using namespace ostrel::packages;

// A catalogue that reads is whole: every lookup answers, it writes again, and what it writes reads
// back to the same bytes.
extern "C" int LLVMFuzzerTestOneInput(const char* data, size_t size) {
  Register<PackageInfo, SingleABPackageInfo, MultiABPackageInfo, PackageGroupInfo,
           RemoteResConfig>();
  Ref<RemoteResConfig> config;
  try {
    config = RemoteResConfig::From(std::string_view(data, size));
  } catch (const Error&) {
    return 0;
  }
  for (const auto& package : *config->GetPackageList()) {
    for (int32_t i = 0; i < package->AbCount(); ++i) {
      if (!config->GetRemotePackageByABName(package->GetAbPathByIndex(i))) __builtin_trap();
    }
  }
  const std::string bytes = config->ToBytes();
  if (RemoteResConfig::From(bytes)->ToBytes() != bytes) __builtin_trap();
  (void)config->ToString();
  return 0;
}
