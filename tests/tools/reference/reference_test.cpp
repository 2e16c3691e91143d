#include "base/files.h"
#include "kit/child_process.h"
#include "kit/engine_test.h"

namespace ostrel {
namespace {

// The member reference in docs/ is made from the registry, and must say what the registry says.
TEST(LuaReference, TheDocumentIsUpToDate) {
  kit::ChildProcess reference({"ostrel-reference"});
  ASSERT_EQ(reference.Wait(), 0) << reference.Errors();
  EXPECT_EQ(reference.Output(), files::ReadText(kit::SourcePath("docs/lua-reference.md")))
      << "Write it anew: build/ostrel-reference > docs/lua-reference.md";
}

}  // namespace
}  // namespace ostrel
