// Calls every member that Lua sees with what a careless script might pass. Any error is fine;
// a crash, a hang or a sanitizer's report is not, and ends with the call that caused it.
#include "app/types.h"
#include "base/pattern.h"
#include "engine/scene/component.h"
#include "kit/engine_test.h"
#include "reflect/registry.h"
#include "samples.h"
#include "sandbox.h"

namespace ostrel::app {
namespace {

/// Members, as "Type.Member", whose very job is to reach outside the process or to block it.
constexpr std::string_view kSkipped =
    R"(\.(OpenURL|OpenUrl|Connect|ConnectAsync|Reconnect|Sleep)$|^MiniClient\.Send)";
/// Skipped as well where the kernel cannot keep the test inside its folders.
constexpr std::string_view kSkippedUnconfined =
    "Delete|Remove|Clear|Clean|Write|Save|Copy|Move|File|Dir|Folder|Path|Zip|Download";

/// Each function takes the receiver or the class, the member's name and then the arguments.
constexpr std::string_view kAccessors = R"(
  local function get(target, name, ...)
    if select("#", ...) > 0 then return target[...] end
    local value = target[name]
    tostring(value)
    pcall(function() for _ in pairs(value) do end end)
  end
  local function set(target, name, ...)
    if select("#", ...) > 1 then target[...] = select(2, ...) else target[name] = ... end
  end
  local function call(target, name, ...) target[name](target, ...) end
  local function callStatic(target, name, ...) target[name](...) end
  local function construct(target, _, ...) Made = target(...) end
  local function protected(f) return function(...) return (pcall(f, ...)) end end
  return protected(get), protected(set), protected(call), protected(callStatic), protected(construct))";

enum Access { kGet, kSet, kCall, kCallStatic, kConstruct };

/// One way to use a member.
struct Use {
  const Member& member;
  Access access;
  std::vector<const Type*> inputs;
};

std::vector<const Type*> InputsOf(std::span<const Parameter> parameters) {
  std::vector<const Type*> inputs;
  for (const Parameter& parameter : parameters) {
    if (!parameter.isOutput) inputs.push_back(parameter.type);
  }
  return inputs;
}

std::vector<Use> UsesOf(const Type& owner) {
  std::vector<Use> uses;
  for (const Property* property : owner.OwnProperties()) {
    std::vector<const Type*> inputs = InputsOf(property->indexes);
    uses.push_back({*property, kGet, inputs});
    inputs.push_back(property->type);
    if (property->CanWrite()) uses.push_back({*property, kSet, inputs});
  }
  for (const Method* method : owner.OwnMethods()) {
    uses.push_back(
        {*method, method->isStatic ? kCallStatic : kCall, InputsOf(method->signature.parameters)});
  }
  for (const Method* constructor : owner.Constructors()) {
    uses.push_back({*constructor, kConstruct, InputsOf(constructor->signature.parameters)});
  }
  return uses;
}

bool IsDestroyed(const Value& value) {
  return value.GetObject() && value.GetObject()->IsDestroyed();
}

std::string Shown(const Value& value) {
  if (value.IsNone()) return "nil";
  if (!value.GetObject() || value.Is<ValueList>()) return value.ToText().substr(0, 40);
  return (IsDestroyed(value) ? "destroyed " : "") + value.GetType()->Name();
}

class BindingAbuseTest : private Sandbox,
                         public kit::EngineTest,
                         public testing::WithParamInterface<const Type*> {
 protected:
  enum class Receiver { Ordinary, Asleep, Destroyed };

  void SetUp() override {
    EngineTest::SetUp();
    samples_.emplace(Lua());
    accessors_ = Lua()->Run(kAccessors);
  }

  void TearDown() override {
    AnnounceStep("the shutdown");
    Engine::Shutdown();
    Lua()->Dispose();
    TakeErrors();
    EngineTest::TearDown();
  }

  bool IsSkipped(const Member& member) const {
    static const Pattern always(kSkipped), unconfined(kSkippedUnconfined);
    const std::string name = member.owner->Name() + "." + member.name;
    return !member.isScripted || always.IsMatch(name) ||
           (!IsConfined() && unconfined.IsMatch(name));
  }

  /// Each input in turn takes every hostile value, while the others stay ordinary.
  void Abuse(const Use& use) {
    Try(use, Receiver::Ordinary, OrdinaryInputs(use));
    for (size_t i = 0; i < use.inputs.size(); ++i) {
      std::vector<Value> values = samples_->Hostile(*use.inputs[i]);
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
    if (!use.member.isStatic) {
      for (const Receiver kind : {Receiver::Asleep, Receiver::Destroyed}) {
        target_ = {};
        Try(use, kind, OrdinaryInputs(use));
      }
    }
    StartOver();
  }

  std::vector<Value> OrdinaryInputs(const Use& use) {
    std::vector<Value> inputs;
    for (const Type* type : use.inputs) inputs.push_back(samples_->Ordinary(*type));
    return inputs;
  }

  /// A frame follows each use that succeeds, since a bad value often does its harm there.
  void Try(const Use& use, Receiver kind, std::vector<Value> arguments) {
    if (target_.IsNone() || IsDestroyed(target_)) target_ = NewReceiver(kind);
    const Value target = use.member.isStatic ? Value(*GetParam()) : target_;
    if (target.IsNone()) return;

    std::vector<std::string> shown;
    for (const Value& argument : arguments) shown.push_back(Shown(argument));
    AnnounceStep(fmt::format("{}.{}({}) on {}{}", GetParam()->FullName(), use.member.name,
                             Join(shown, ", "), kind == Receiver::Asleep ? "a sleeping " : "",
                             Shown(target)));
    arguments.insert(arguments.begin(), {target, use.member.name});
    const bool succeeded =
        accessors_[use.access].As<Ref<LuaFunction>>()->Call(arguments, TypeOf<bool>()).RawBool();
    successes += succeeded;
    if (succeeded && use.access != kGet) Step();
  }

  void StartOver() {
    target_ = {};
    samples_->Clear();
    Step();
    Lua()->ReleaseDropped();
  }

  int successes = 0;

 private:
  Value NewReceiver(Receiver kind) {
    const Type& type = *GetParam();
    AnnounceStep("making a " + type.FullName());
    if (kind == Receiver::Ordinary) return samples_->Ordinary(type);
    return kind == Receiver::Asleep ? samples_->Asleep(type) : samples_->Destroyed(type);
  }

  std::optional<Samples> samples_;
  std::vector<Value> accessors_;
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
        if (IsSkipped(use.member)) continue;
        if (!isTestedElsewhere) {
          Abuse(use);
        } else if (!use.member.isStatic) {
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
