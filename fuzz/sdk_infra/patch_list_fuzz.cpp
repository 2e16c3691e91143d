/*
 * Parses the same bytes in both list formats, once into DownloadBean records and once into a
 * PatchList, and traps where the two differ in names, paths or sizes, or where a local path leaves
 * /patch/.
 */
#include "sdk_infra/patch/patch_list.h"

using namespace ostrel::sdk_infra;

namespace {

void MustStayInTheFolder(const std::string& localPath) {
  // The added slash catches a path that ends in two dots: "/patch/.." becomes "/patch/../", which
  // holds "/../".
  const std::string path = localPath + "/";
  if (!path.starts_with("/patch/") || path.find("/../") != path.npos) __builtin_trap();
}

}  // namespace

// No line may name a file outside the folder, whether it is parsed into records or into views.
extern "C" int LLVMFuzzerTestOneInput(const char* data, size_t size) {
  for (const ListFormat format : {ListFormat::Plain, ListFormat::Prefixed}) {
    const std::vector<DownloadBean> beans = ParseList({data, size}, format, "/patch/", "http://a");
    TotalSizeOf(beans);
    const BeansByName byName = ByName(beans);
    for (const auto& [name, bean] : byName) MustStayInTheFolder(bean.localPath);

    const PatchList list(std::string(data, size), format, "/patch/");
    if (list.Lines().size() != byName.size()) __builtin_trap();
    for (const PatchList::Line& line : list.Lines()) {
      const DownloadBean bean = PatchList::Line2Bean(line, "/patch/", "http://a");
      MustStayInTheFolder(bean.localPath);
      const DownloadBean* same = byName.Find(bean.name);
      if (!same || same->localPath != bean.localPath || same->size != bean.size) __builtin_trap();
    }
  }
  return 0;
}
