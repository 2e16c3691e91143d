// Calls every member that Lua sees with what a careless script might pass. Any error is fine;
// a crash, a hang or a sanitizer's report is not, and ends with the call that caused it.
#include "app/types.h"
#include "binding_fixture.h"
#include "engine/scene/component.h"
#include "reflect/registry.h"

namespace ostrel::app {
namespace {

class BindingAbuseTest : public BindingFixture, public testing::WithParamInterface<const Type*> {
 protected:
  enum class Receiver { Ordinary, Asleep, Destroyed };

  /// Each input in turn takes every hostile value, while the others stay ordinary.
  void Abuse(const Use& use) {
    Try(use, Receiver::Ordinary, OrdinaryInputs(use));
    for (size_t i = 0; i < use.inputs.size(); ++i) {
      std::vector<Value> values = samples->Hostile(*use.inputs[i]);
      values.emplace_back(use.inputs[i]->Kind() == TypeKind::Bool ? Value("wrong") : Value(true));
      // An object is easily made its own parent, child or source.
      const Object* self = target_.GetObject();
      if (self && use.inputs[i]->IsInstance(*self)) values.push_back(target_);
      for (const Value& value : values) {
        std::vector<Value> inputs = OrdinaryInputs(use);
        inputs[i] = value;
        Try(use, Receiver::Ordinary, inputs);
      }
    }
    if (!use.member->isStatic) {
      for (const Receiver kind : {Receiver::Asleep, Receiver::Destroyed}) {
        target_ = {};
        Try(use, kind, OrdinaryInputs(use));
      }
    }
    StartOver();
  }

  std::vector<Value> OrdinaryInputs(const Use& use) {
    std::vector<Value> inputs;
    for (const Type* type : use.inputs) inputs.push_back(samples->Ordinary(*type));
    return inputs;
  }

  /// A frame follows each use that succeeds, since a bad value often does its harm there.
  void Try(const Use& use, Receiver kind, std::vector<Value> arguments) {
    if (target_.IsNone() || IsDestroyed(target_)) target_ = NewReceiver(kind);
    const Value target = use.member->isStatic ? Value(*GetParam()) : target_;
    if (target.IsNone()) return;

    std::vector<std::string> shown;
    for (const Value& argument : arguments) shown.push_back(Shown(argument));
    AnnounceStep(fmt::format("{}.{}({}) on {}{}", GetParam()->FullName(), use.member->name,
                             Join(shown, ", "), kind == Receiver::Asleep ? "a sleeping " : "",
                             Shown(target)));
    arguments.insert(arguments.begin(), {target, use.member->name});
    const bool succeeded = CallUse(useFunctions[use.access], arguments).at(0).RawBool();
    successes += succeeded;
    if (succeeded && use.access != kGet) Step();
  }

  void StartOver() {
    target_ = {};
    samples->Clear();
    Step();
    Lua()->ReleaseDropped();
  }

  int successes = 0;

 private:
  Value NewReceiver(Receiver kind) {
    const Type& type = *GetParam();
    AnnounceStep("making a " + type.FullName());
    if (kind == Receiver::Ordinary) return samples->Ordinary(type);
    return kind == Receiver::Asleep ? samples->Asleep(type) : samples->Destroyed(type);
  }

  Value target_;
};

TEST_P(BindingAbuseTest, Survives) {
  const Type& type = *GetParam();
  for (const Type* owner = &type; owner; owner = owner->Base()) {
    // A base with a test of its own is only tried lightly here, for what this class overrides.
    const bool isTestedElsewhere =
        owner != &type && FindType(owner->FullName()) && owner->IsScripted();
    std::vector<const Type*> sources{owner};
    sources.insert(sources.end(), owner->Interfaces().begin(), owner->Interfaces().end());
    for (const Type* source : sources) {
      for (const Use& use : UsesOf(*source)) {
        if (IsOffLimits(*use.member, IsConfined())) continue;
        if (!isTestedElsewhere) {
          Abuse(use);
        } else if (!use.member->isStatic) {
          Try(use, Receiver::Ordinary, OrdinaryInputs(use));
        }
      }
    }
    StartOver();
  }
  if (type.DerivesFrom(TypeOf<Component>()) && type.CanCreate()) {
    EXPECT_GT(successes, 0) << "The component could not be added to a node.";
  }
}

std::vector<const Type*> TypesWithMembers() {
  RegisterTypes();
  std::vector<const Type*> types;
  for (const Type* type : RegisteredTypes()) {
    if (type->Kind() != TypeKind::Enum && type->IsScripted()) types.push_back(type);
  }
  return types;
}

INSTANTIATE_TEST_SUITE_P(, BindingAbuseTest, testing::ValuesIn(TypesWithMembers()),
                         [](const auto& test) {
                           return ReplaceAll(test.param->FullName(), ".", "_");
                         });

}  // namespace
}  // namespace ostrel::app

// Keeps addresses out of the names of the tests.
namespace ostrel::reflect {
void PrintTo(const Type* type, std::ostream* out) { *out << type->FullName(); }
}  // namespace ostrel::reflect
