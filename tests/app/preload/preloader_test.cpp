/*
 * Checks that the names listed by the Lua wrapper preloader resolve in a live interpreter, and
 * that its work is spread over frames and stops when its interpreter is disposed.
 */
#include "app/lua_wrap_preloader.h"
#include "core/log/log.h"
#include "kit/launcher_test.h"

namespace ostrel::app {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class PreloaderTest : public kit::LauncherTest {
 protected:
  // Walks down from Host part by part and stops at the first nil, which Lua cannot index. An empty
  // name has no parts and would pass, so the caller skips it.
  bool IsReachable(const std::string& name) {
    return EvalLua(fmt::format(R"((function()
      local at = Host
      for part in ("{}"):gmatch("[^.]+") do
        at = at[part]
        if at == nil then return false end
      end
      return true
    end)())",
                               name))
        .As<bool>();
  }
};

TEST_F(PreloaderTest, EveryNamedTypeIsReachableFromLua) {
  const std::vector<std::string> names = LuaWrapPreloader::TypeNames();
  ASSERT_EQ(names.size(), 95u);
  EXPECT_EQ(std::ranges::count(names, ""), 28);
  std::string missing;
  for (const std::string& name : names) {
    if (name.empty()) continue;
    // The preloader makes a wrapper by the same name.
    if (!IsReachable(name) || !Lua()->PrepareType(name)) missing += name + " ";
  }
  EXPECT_EQ(missing, "");
}

TEST_F(PreloaderTest, OneEntryIsPreparedAFrameAndADisposedInterpreterEndsIt) {
  Launch(R"({"type": "NetConfigration"}, {"type": "ResConfigration"})");
  Log::InitConsoleLogger();
  const Ref<lua::Interpreter> first = host::LuaManager::PreCreateLuaEnv();
  LuaWrapPreloader::Start(first);
  Step(40);
  first->Dispose();
  // 40 and 60 frames together exceed the 95 entries, so a run that outlived its interpreter would
  // have reported completion by now.
  Step(60);
  EXPECT_THAT(ConsoleText(), Not(HasSubstr("Lua wrapper preload completed")));

  const Ref<lua::Interpreter> second = host::LuaManager::PreCreateLuaEnv();
  LuaWrapPreloader::Start(second);
  // The message is absent after 94 frames and present after the 95th, so the empty names take a
  // frame too.
  Step(94);
  EXPECT_THAT(ConsoleText(), Not(HasSubstr("Lua wrapper preload completed")));
  Step();
  EXPECT_THAT(ConsoleText(), HasSubstr("Lua wrapper preload completed:95"));
}

}  // namespace
}  // namespace ostrel::app
