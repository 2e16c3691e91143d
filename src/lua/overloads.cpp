#include "lua/overloads.h"

#include <algorithm>

#include "lua/box.h"
#include "lua/marshal.h"

namespace ostrel::lua {
namespace {

/// The arguments of one call. Only an unusually long list goes to the heap.
class Arguments {
 public:
  explicit Arguments(size_t capacity)
      : values_(static_cast<Value*>(
            capacity <= kInline ? storage_ : ::operator new(capacity * sizeof(Value)))) {}
  Arguments(const Arguments&) = delete;
  ~Arguments() {
    std::destroy_n(values_, size_);
    if (static_cast<void*>(values_) != storage_) ::operator delete(values_);
  }

  /// Makes the value in its place.
  template <class Make>
  void Add(Make make) {
    ::new (values_ + size_) Value(make());
    ++size_;
  }

  Value* Data() const { return values_; }
  size_t Size() const { return size_; }

 private:
  static constexpr size_t kInline = 12;

  alignas(Value) std::byte storage_[kInline * sizeof(Value)];
  Value* const values_;
  size_t size_ = 0;
};

bool IsVariadic(const Parameter& parameter) { return parameter.type->Kind() == TypeKind::Variadic; }

std::string GivenTypes(lua_State* L, int first, int last) {
  std::vector<std::string> names;
  for (int i = first; i <= last; ++i) {
    const Box* box = TaggedAt<Box>(L, i);
    const Type* type = box ? box->value.GetType() : nullptr;
    names.push_back(type ? type->Name() : luaL_typename(L, i));
  }
  return "(" + Join(names, ", ") + ")";
}

std::string WantedTypes(const Method& method) {
  std::vector<std::string> names;
  for (const Parameter& parameter : method.signature.parameters) {
    if (!parameter.isOutput)
      names.push_back(IsVariadic(parameter) ? "..." : parameter.type->Name());
  }
  return (method.isStatic ? "(" : ":(") + Join(names, ", ") + ")";
}

}  // namespace

void Overloads::Add(const Method& method) {
  const int inputs = static_cast<int>(method.InputCount());
  hasReceivers_ = hasReceivers_ || !method.isStatic;
  candidates_.push_back(
      {.method = &method,
       .first = method.isStatic ? 1 : 2,
       .inputs = inputs,
       .required = std::max(0, inputs - static_cast<int>(method.defaults.size())),
       .isVariadic = method.IsVariadic(),
       .hasOutputs = std::ranges::any_of(method.signature.parameters, &Parameter::isOutput)});
  Candidate& added = candidates_.back();
  added.isPlain = !added.isVariadic && !added.hasOutputs;
}

bool Overloads::TakesCount(int count) const {
  return std::ranges::any_of(
      candidates_, [count](const Candidate& candidate) { return candidate.TakesCount(count); });
}

int Overloads::Call(Frame& frame) const {
  frame.place = place_;
  const int count = lua_gettop(frame.L);
  Box* box = hasReceivers_ ? TaggedAt<Box>(frame.L, 1) : nullptr;
  // A single candidate is the choice whatever it is given, and its conversions check the rest.
  const bool isSingle = candidates_.size() == 1 && candidates_.front().TakesCount(count);
  return (isSingle ? candidates_.front() : Choose(frame.L, box, count)).Invoke(frame, box, count);
}

const Overloads::Candidate& Overloads::Choose(lua_State* L, const Box* box, int count) const {
  // Where the count decides, the conversion of the arguments is check enough, and says more.
  const Candidate* best = nullptr;
  int possible = 0;
  for (const Candidate& candidate : candidates_) {
    if (!candidate.TakesCount(count)) continue;
    best = &candidate;
    ++possible;
  }
  if (possible == 1) return *best;

  int bestScore = -1;
  for (const Candidate& candidate : candidates_) {
    if (!candidate.TakesCount(count)) continue;
    if (const int score = candidate.Score(L, box, count); score > bestScore) {
      best = &candidate;
      bestScore = score;
    }
  }
  if (bestScore < 0) ThrowNoneFits(L, count);
  return *best;
}

void Overloads::ThrowNoneFits(lua_State* L, int count) const {
  std::vector<std::string> wanted;
  for (const Candidate& candidate : candidates_) wanted.push_back(WantedTypes(*candidate.method));
  Throw(ErrorKind::Argument,
        fmt::format("expected {}, got {}", Join(wanted, " or "), GivenTypes(L, 1, count)));
}

bool Overloads::Candidate::TakesCount(int count) const {
  const int given = count - first + 1;
  return given >= required && (given <= inputs || isVariadic);
}

int Overloads::Candidate::Score(lua_State* L, const Box* box, int count) const {
  int score = !isVariadic && count - first + 1 == inputs;
  if (!method->isStatic) {
    if (!box || !Receiver::Serves(*method, box->value)) return -1;
    score += 2 * static_cast<int>(Fit::Good);
  }
  int index = first;
  for (const Parameter& parameter : method->signature.parameters) {
    if (index > count || IsVariadic(parameter)) break;
    if (parameter.isOutput) continue;
    if (parameter.isRequired && lua_isnil(L, index)) return -1;
    const Fit fit = FitAt(L, index++, *parameter.type);
    if (fit == Fit::No) return -1;
    score += 2 * static_cast<int>(fit);
  }
  return score;
}

int Overloads::Candidate::Invoke(Frame& frame, Box* box, int count) const {
  lua_State* L = frame.L;
  const std::span<const Parameter> parameters = method->signature.parameters;
  const Receiver receiver(*method, box);

  Arguments arguments(parameters.size() + (isVariadic ? count : 0));
  int index = first;
  if (isPlain && count - first + 1 == inputs) {
    // Every parameter is given: the usual call, in the shortest loop.
    for (const Parameter& parameter : parameters) {
      frame.argument = index - first + 1;
      arguments.Add([&] { return Read(L, index++, *parameter.type); });
    }
  }
  for (const Parameter& parameter : parameters.subspan(arguments.Size())) {
    frame.argument = index - first + 1;
    if (parameter.isOutput) {
      arguments.Add([] { return Value(); });
    } else if (IsVariadic(parameter)) {
      while (index <= count) arguments.Add([&] { return ValueAt(L, index++); });
    } else if (index <= count) {
      arguments.Add([&] { return Read(L, index++, *parameter.type); });
    } else {
      const int fromEnd = inputs - (index++ - first);
      arguments.Add([&] { return Convert(method->defaults.end()[-fromEnd], *parameter.type); });
    }
  }
  frame.argument = 0;

  const Value result = method->invoker(receiver.Self(), arguments.Data(), arguments.Size());
  int results = method->signature.result->Kind() != TypeKind::Void;
  if (results) Push(L, result);
  for (size_t i = 0; hasOutputs && i < parameters.size(); ++i) {
    if (!parameters[i].isOutput) continue;
    Reserve(L, 1);
    Push(L, arguments.Data()[i]);
    ++results;
  }
  return results;
}

}  // namespace ostrel::lua
