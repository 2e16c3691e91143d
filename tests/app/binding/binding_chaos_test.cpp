// Calls the members that Lua sees in a shuffled order, on objects that earlier calls have made,
// changed or destroyed, with hostile arguments, and lets frames run in between. The seed is fixed,
// so that a failure comes back on every run. Any error is fine; a crash, a hang or a sanitizer's
// report is not, and ends with the call that caused it.
#include <algorithm>
#include <random>

#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#endif

#include "app/types.h"
#include "binding_fixture.h"
#include "reflect/registry.h"

namespace ostrel::app {
namespace {

/// The members are dealt out to this many processes, which run side by side.
constexpr int kShards = 8;
/// How often each shard calls each of its members.
constexpr int kRounds = 16;
constexpr int kCallsPerFrame = 4;
/// What is swept away after this many calls, which bounds what the objects can gather.
constexpr int kCallsPerWorld = 2000;
/// The objects kept for later calls; past this, a new one takes the place of an old one.
constexpr size_t kMostKept = 256;
constexpr unsigned kSeed = 20261229;

/// Values of every kind, for an argument that expects another.
constexpr std::string_view kStrays = R"(
  local selfish = {}
  selfish[1], selfish.self = selfish, selfish
  return nil, true, 0, -1, 2^31, -2^63, 0/0, 1/0, "", ("x"):rep(10000), {}, selfish,
      function() error("refused") end, coroutine.create(function() end),
      setmetatable({}, {__index = function() error("refused") end}))";

class BindingChaosTest : public BindingFixture, public testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
#if __has_feature(address_sanitizer)
    // Scripts may tie objects into loops of references, such as a list item that holds itself as
    // its user data, which counting cannot free; what that keeps is what the script made.
    __lsan_disable();
#endif
    BindingFixture::SetUp();
    strays_ = Lua()->Run(kStrays);
    random_.seed(kSeed + static_cast<unsigned>(GetParam()));
  }

  /// The members that one class declares.
  struct Family {
    const Type* owner;
    std::vector<Use> uses;
  };

  std::vector<Family> FamiliesOfShard() const {
    std::vector<Family> families;
    int dealt = 0;
    for (const Type* type : RegisteredTypes()) {
      if (type->Kind() == TypeKind::Enum || !type->IsScripted()) continue;
      if (dealt++ % kShards != GetParam()) continue;
      Family& family = families.emplace_back(type);
      for (Use& use : UsesOf(*type)) {
        if (!IsOffLimits(*use.member, IsConfined())) family.uses.push_back(std::move(use));
      }
    }
    return families;
  }

  void Call(const Use& use, const Value& receiver) {
    const Type& owner = *use.member->owner;
    const bool isStatic = use.member->isStatic || use.access == kConstruct;
    const Value target = isStatic ? Value(owner) : receiver;
    if (target.IsNone()) return;

    std::vector<Value> arguments;
    for (const Type* input : use.inputs) arguments.push_back(ArgumentFor(*input, target));
    // Scripts miscount, too.
    if (Pick(20) == 0 && !arguments.empty()) arguments.pop_back();
    if (Pick(20) == 0) arguments.push_back(Stray());

    std::vector<std::string> shown;
    for (const Value& argument : arguments) shown.push_back(Shown(argument));
    AnnounceStep(fmt::format("call {} of shard {}: {}.{}({}) on {}", ++calls, GetParam(),
                             owner.FullName(), use.member->name, Join(shown, ", "), Shown(target)));
    arguments.insert(arguments.begin(), {target, use.member->name});
    const std::vector<Value> results = CallUse(useFunctions[use.access], arguments);
    successes += results.at(0).RawBool();
    for (size_t i = 1; i < results.size(); ++i) Keep(results[i]);
  }

  // Between calls, so that a hang is put down to the right one.
  void StepFrame() {
    AnnounceStep(fmt::format("the frame after call {} of shard {}", calls, GetParam()));
    Step();
  }

  void StartOver() {
    AnnounceStep(fmt::format("sweeping away the objects after call {}", calls));
    kept_.clear();
    samples->Clear();
    Step();
    Lua()->Run("collectgarbage()");
    Lua()->ReleaseDropped();
  }

  /// Each use of the shard, once a round, in an order that changes every round. The members of a
  /// class are used one after another on one object, as a script would, so that what one call
  /// leaves behind meets the next.
  void Run() {
    std::vector<Family> families = FamiliesOfShard();
    for (int round = 0; round < kRounds; ++round) {
      std::shuffle(families.begin(), families.end(), random_);
      for (Family& family : families) {
        AnnounceStep(fmt::format("making a {} after call {}", family.owner->FullName(), calls));
        const Value receiver = ReceiverFor(*family.owner);
        std::shuffle(family.uses.begin(), family.uses.end(), random_);
        for (const Use& use : family.uses) {
          Call(use, receiver);
          if (calls % kCallsPerFrame == 0) StepFrame();
          if (calls % kCallsPerWorld == 0) StartOver();
        }
      }
    }
  }

  int calls = 0;
  int successes = 0;

 private:
  size_t Pick(size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(random_); }

  /// Mostly one that earlier calls have seen; else a new one, which may be asleep or destroyed.
  Value ReceiverFor(const Type& type) {
    if (Pick(4) != 0) {
      if (Value kept = KeptOf(type); !kept.IsNone()) return kept;
    }
    const size_t kind = Pick(10);
    const Value made = kind < 7   ? samples->Ordinary(type)
                       : kind < 9 ? samples->Asleep(type)
                                  : samples->Destroyed(type);
    Keep(made);
    return made;
  }

  Value ArgumentFor(const Type& type, const Value& target) {
    switch (Pick(12)) {
      case 0:
      case 1:
        if (Value kept = KeptOf(type); !kept.IsNone()) return kept;
        [[fallthrough]];
      case 2:
        return samples->Ordinary(type);
      case 3:
      case 4:
      case 5:
      case 6:
      case 7: {
        const std::vector<Value> hostile = samples->Hostile(type);
        return hostile.empty() ? Value() : hostile[Pick(hostile.size())];
      }
      case 8:
        // An object is easily made its own parent, child or source.
        return type.Kind() == TypeKind::List ? Value(std::vector{target}) : target;
      case 9:
        return Stray();
      default:
        return kept_.empty() ? Value() : kept_[Pick(kept_.size())];
    }
  }

  Value Stray() { return strays_[Pick(strays_.size())]; }

  Value KeptOf(const Type& type) {
    std::vector<size_t> fitting;
    for (size_t i = 0; i < kept_.size(); ++i) {
      if (type.IsInstance(*kept_[i].GetObject())) fitting.push_back(i);
    }
    return fitting.empty() ? Value() : kept_[fitting[Pick(fitting.size())]];
  }

  void Keep(const Value& value) {
    if (!value.GetObject() || value.Is<ValueList>()) return;
    if (kept_.size() < kMostKept) {
      kept_.push_back(value);
    } else {
      kept_[Pick(kMostKept)] = value;
    }
  }

  std::vector<Value> strays_;
  std::vector<Value> kept_;
  std::mt19937 random_;
};

TEST_P(BindingChaosTest, Survives) {
  RegisterTypes();
  Run();
  // Refusals at the door would make this test pass on nothing.
  EXPECT_GT(successes, calls / 4);
}

INSTANTIATE_TEST_SUITE_P(, BindingChaosTest, testing::Range(0, kShards));

}  // namespace
}  // namespace ostrel::app
