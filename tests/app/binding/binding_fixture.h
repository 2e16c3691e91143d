#pragma once

#include <optional>
#include <vector>

#include "kit/engine_test.h"
#include "samples.h"
#include "sandbox.h"
#include "uses.h"

namespace ostrel::app {

/// The engine in a sandbox, with the samples and the functions that use members, for the tests
/// that turn scripts loose on every member. Its shutdown is a step of its own, since what the
/// calls have left behind may break it.
class BindingFixture : protected Sandbox, public kit::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    samples.emplace(Lua());
    useFunctions = UseFunctions(*Lua());
  }

  void TearDown() override {
    AnnounceStep("the shutdown");
    Engine::Shutdown();
    Lua()->Dispose();
    TakeErrors();
    EngineTest::TearDown();
  }

  std::optional<Samples> samples;
  /// One for each Access.
  std::vector<Value> useFunctions;
};

}  // namespace ostrel::app
