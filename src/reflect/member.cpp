/*
 * Reads, writes and calls described members through their erased accessors, and picks among
 * overloads. Property::Get, Property::Set and Method::Invoke first have SelfFor check the receiver
 * and find its address, while GetAt and SetAt skip that check. Arguments travel as one array of
 * Values in parameter order, which the invoker also writes outputs into. ChooseOverload calls no
 * method: it scores the candidates with ScoreOf, which applies the same TakesCount rule that
 * Invoke enforces.
 */
#include "reflect/member.h"

#include <algorithm>

#include "base/text.h"
#include "reflect/description.h"

namespace ostrel::reflect {
namespace {

[[noreturn]] void Fail(ErrorKind kind, const Member& member, std::string_view fault) {
  Throw(kind, fmt::format("{}.{} {}", member.owner->FullName(), member.name, fault));
}

void* SelfFor(const Member& member, const Value& receiver) {
  if (member.isStatic) return nullptr;
  if (receiver.IsNone()) Fail(ErrorKind::NullReference, member, "needs an object");
  const Object* object = receiver.GetObject();
  // An object may be of a derived class, but a struct must have exactly the owner's type, as the
  // address returned is used as that type's storage.
  if (object ? !member.owner->IsInstance(*object) : receiver.GetType() != member.owner) {
    detail::ThrowCannotConvert(receiver, *member.owner);
  }
  return receiver.Address();
}

std::vector<Value> IndexArguments(const Property& property, Args index) {
  if (index.size() != property.indexes.size()) {
    Fail(ErrorKind::Argument, property, fmt::format("takes {} indexes", property.indexes.size()));
  }
  return {index.begin(), index.end()};
}

bool IsInput(const Parameter& parameter) {
  return !parameter.isOutput && parameter.type->Kind() != TypeKind::Variadic;
}

bool TakesCount(const Method& method, size_t count) {
  const size_t inputs = method.InputCount();
  // Defaults stand in for the last inputs: with 3 inputs and 1 default, 2 or 3 are taken, and a
  // variadic method takes 2 or more. Adding the defaults to the count, rather than subtracting
  // them, avoids unsigned wrap-around.
  return count + method.defaults.size() >= inputs && (count <= inputs || method.IsVariadic());
}

/// Higher is better; negative when the method cannot take the inputs.
int ScoreOf(const Method& method, Args inputs) {
  if (!TakesCount(method, inputs.size())) return -1;
  int score = 0;
  size_t next = 0;
  for (const Parameter& parameter : method.signature.parameters) {
    if (!IsInput(parameter) || next == inputs.size()) continue;
    const Value& input = inputs[next++];
    const Fit fit =
        parameter.isRequired && input.IsNone() ? Fit::No : FitOf(input, *parameter.type);
    if (fit == Fit::No) return -1;
    // Doubling lets the exact-count point below settle ties and nothing more: grades that add up
    // to 3 score 6 or 7, still less than the 8 of a better fit.
    score += 2 * static_cast<int>(fit);
  }
  const bool exactCount = !method.IsVariadic() && inputs.size() == method.InputCount();
  return score + exactCount;
}

}  // namespace

Object* Member::FindAttribute(const Type& attributeClass) const {
  return FindAttributeIn(attributes, attributeClass);
}

Value Property::GetAt(void* self, Args index) const {
  if (!CanRead()) Fail(ErrorKind::InvalidOperation, *this, "cannot be read");
  if (IsField()) return slot->load(Address(self));
  std::vector<Value> arguments = IndexArguments(*this, index);
  return getter(self, arguments.data(), arguments.size());
}

void Property::SetAt(void* self, const Value& value, Args index) const {
  if (!CanWrite()) Fail(ErrorKind::InvalidOperation, *this, "cannot be written");
  if (IsField()) return slot->store(Address(self), value);
  if (indexes.empty() && index.empty()) {
    // Adapted here, so that a setter that borrows an interface takes a table as a method does.
    Value argument =
        Cast<Table>(value.GetObject()) && type->CanAdapt() ? Convert(value, *type) : value;
    setter(self, &argument, 1);
    return;
  }
  std::vector<Value> arguments = IndexArguments(*this, index);
  arguments.push_back(value);
  setter(self, arguments.data(), arguments.size());
}

Value Property::Get(const Value& receiver, Args index) const {
  return GetAt(SelfFor(*this, receiver), index);
}

void Property::Set(const Value& receiver, const Value& value, Args index) const {
  SetAt(SelfFor(*this, receiver), value, index);
}

bool Method::IsVariadic() const {
  const auto parameters = signature.parameters;
  return !parameters.empty() && parameters.back().type->Kind() == TypeKind::Variadic;
}

size_t Method::InputCount() const { return std::ranges::count_if(signature.parameters, IsInput); }

Value Method::Invoke(const Value& receiver, Args inputs, std::vector<Value>* outputs) const {
  void* self = SelfFor(*this, receiver);
  if (!TakesCount(*this, inputs.size())) {
    Fail(ErrorKind::Argument, *this, fmt::format("does not take {} arguments", inputs.size()));
  }

  const size_t inputCount = InputCount();
  std::vector<Value> arguments;
  size_t next = 0;
  for (const Parameter& parameter : signature.parameters) {
    // An empty Value holds the output's place, so that arguments[i] still belongs to parameters[i]
    // when the outputs are collected after the call.
    if (parameter.isOutput) arguments.emplace_back();
    if (!IsInput(parameter)) continue;
    // Defaults are counted from the end: with 3 inputs, 2 defaults and 1 value given, the second
    // input reads defaults[2 - (3 - 1)], which is defaults[0]. The TakesCount check above keeps
    // this index from wrapping below 0.
    const Value& input =
        next < inputs.size() ? inputs[next] : defaults[defaults.size() - (inputCount - next)];
    arguments.push_back(Convert(input, *parameter.type));
    ++next;
  }
  // What is left over belongs to the variadic parameter and is passed on unconverted.
  if (next < inputs.size()) arguments.insert(arguments.end(), inputs.begin() + next, inputs.end());

  Value result = invoker(self, arguments.data(), arguments.size());
  for (size_t i = 0; outputs && i < signature.parameters.size(); ++i) {
    if (signature.parameters[i].isOutput) outputs->push_back(std::move(arguments[i]));
  }
  return result;
}

const Method* ChooseOverload(std::span<const Method* const> overloads, Args inputs) {
  const Method* best = nullptr;
  int bestScore = -1;
  for (const Method* method : overloads) {
    // A rejected method scores -1, which the strict comparison with the starting -1 can never let
    // through.
    if (const int score = ScoreOf(*method, inputs); score > bestScore) {
      best = method;
      bestScore = score;
    }
  }
  return best;
}

void ClearCallbacks(Object& object) {
  for (const Type* type = &object.GetType(); type; type = type->Base()) {
    for (const Property* field : type->OwnProperties()) {
      // Static fields are not part of this object, so clearing it must leave them alone;
      // properties with accessors have no variable to clear.
      if (!field->IsField() || field->isStatic) continue;
      if (field->type->Kind() == TypeKind::Callback) {
        static_cast<CallbackBase*>(field->Address(&object))->Reset();
      } else if (field->type->Kind() == TypeKind::Handlers) {
        static_cast<HandlerListBase*>(field->Address(&object))->Clear();
      }
    }
  }
}

}  // namespace ostrel::reflect
