#include "sdk_infra/patch/patch_list.h"

using namespace ostrel::sdk_infra;

// No line may name a file outside the folder.
extern "C" int LLVMFuzzerTestOneInput(const char* data, size_t size) {
  for (const ListFormat format : {ListFormat::Plain, ListFormat::Prefixed}) {
    const std::vector<DownloadBean> beans = ParseList({data, size}, format, "/patch/", "http://a");
    TotalSizeOf(beans);
    for (const auto& [name, bean] : ByName(beans)) {
      const std::string path = bean.localPath + "/";
      if (!path.starts_with("/patch/") || path.find("/../") != path.npos) __builtin_trap();
    }
  }
  return 0;
}
