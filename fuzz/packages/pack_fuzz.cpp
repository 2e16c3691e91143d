#include <cstdlib>

#include "base/files.h"
#include "packages/catalog/package_utils.h"
#include "reflect/registry.h"

using namespace ostrel;
using namespace ostrel::packages;

namespace {

/// One folder per run, with the output folder inside it: nothing may appear beside that.
struct Scratch {
  Scratch() {
    char pattern[] = "/tmp/ostrel-pack-fuzz-XXXXXX";
    root = mkdtemp(pattern);
    output = root + "/out";
  }
  ~Scratch() { files::DeleteFolder(root); }
  std::string root;
  std::string output;
};

void Check(IPackagePacker& packer, std::string_view bytes) {
  Scratch scratch;
  std::vector<std::string> written;
  try {
    packer.Unpack(std::make_unique<MemoryStream>(std::string(bytes)), scratch.output, written);
  } catch (const Error&) {
  }
  for (const std::string& entry : files::List(scratch.root)) {
    if (entry != scratch.output) __builtin_trap();
  }
}

}  // namespace

// The first byte chooses the format. No pack, however made, writes outside its folder.
extern "C" int LLVMFuzzerTestOneInput(const char* data, size_t size) {
  Register<PackageDefaultPacker, PackageZIPPacker>();
  if (size == 0) return 0;
  if (data[0] & 1) {
    Check(*New<PackageZIPPacker>(), {data + 1, size - 1});
  } else {
    Check(*New<PackageDefaultPacker>(), {data + 1, size - 1});
  }
  return 0;
}
