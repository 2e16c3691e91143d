#include "app/types.h"
#include "kit/engine_test.h"
#include "kit/figure.h"
#include "lua/interpreter.h"

namespace ostrel::app {
namespace {

using NodeOperationsBench = kit::EngineTest;

// Scripts move nodes every frame, so the node operations that they call most take no memory.
TEST_F(NodeOperationsBench, MovingANodeAllocatesNothing) {
  RegisterTypes();
  RunLua("node = Host.Stagehost.StageNode('Hero')");
  for (const char* statement : {"node:SetLocalPosition(i, 2, 3)", "local p = node:GetPosition()"}) {
    const Ref<lua::LuaFunction> loop =
        Lua()->Load(fmt::format("local node = node for i = 1, 1000 do {} end", statement));
    loop->Invoke();
    bench::Report(fmt::format("allocations of 1,000 calls of {}", statement),
                  static_cast<double>(bench::CountAllocations([&] { loop->Invoke(); })), 0);
  }
}

}  // namespace
}  // namespace ostrel::app
