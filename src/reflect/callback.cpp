/*
 * Implements equality, boxing and calls by name for callbacks, and the storage of handler lists. A
 * typed callback becomes a Value through BoxCallback and returns through UnboxCallback, which
 * avoids a second wrapper where it can. Handler lists share their entries with the runs in
 * progress, and each change goes through Writable, which copies them first when they are shared.
 */
#include "reflect/callback.h"

#include <algorithm>

#include "reflect/type_builder.h"

namespace ostrel::reflect {
namespace {

/// A callback of the host, as a Value holds it.
class BoxedCallback final : public Function {
 public:
  BoxedCallback(CallbackBase callback, const Type& type)
      : callback(std::move(callback)), type(type) {}

  bool IsAlive() const override { return static_cast<bool>(callback); }
  bool Equals(const Closure& other) const override {
    // Two boxes made separately from equal callbacks are equal, although they are different
    // objects.
    const auto* boxed = dynamic_cast<const BoxedCallback*>(&other);
    return boxed && boxed->callback == callback;
  }

  // As in Lua, surplus arguments are dropped and missing ones are none.
  Value Call(Args arguments, const Type& result) override {
    const CallbackOps& ops = *type.Facts().callbackOps;
    std::vector<Value> converted;
    for (const Parameter& parameter : ops.signature.parameters) {
      const size_t index = converted.size();
      // The size so far is the position of the next parameter. With two parameters and one
      // argument, the second is converted from an empty Value.
      converted.push_back(
          Convert(index < arguments.size() ? arguments[index] : Value(), *parameter.type));
    }
    return Convert(ops.call(callback, converted.data()), result);
  }

  const CallbackBase callback;
  const Type& type;
};

}  // namespace

void Function::Describe(TypeBuilder<Function>&) {}

NamedMethod::NamedMethod(Weak<Object> target, std::string method)
    : target(std::move(target)), method(std::move(method)) {}

bool NamedMethod::Equals(const Closure& other) const {
  const auto* named = dynamic_cast<const NamedMethod*>(&other);
  return named && named->target == target && named->method == method;
}

// The target must be alive, which Callback::Call tests beforehand.
Value NamedMethod::Call(Args arguments, const Type& result) {
  const Value receiver = *target;
  const std::vector<const Method*> overloads = target->GetType().FindMethods(method);
  // Tries the longest argument list first and drops from the end: with 2 arguments, count is 2,
  // then 1, then 0. It throws only when no overload fits even without arguments.
  for (size_t count = arguments.size() + 1; count-- > 0;) {
    if (const Method* chosen = ChooseOverload(overloads, arguments.first(count))) {
      return Convert(chosen->Invoke(receiver, arguments.first(count)), result);
    }
  }
  Throw(ErrorKind::InvalidOperation,
        target->GetType().FullName() + " has no method " + method + " for this event");
}

void NamedMethod::Describe(TypeBuilder<NamedMethod>&) {}

bool CallbackBase::operator==(const CallbackBase& other) const {
  // Also makes two empty callbacks equal.
  if (closure_ == other.closure_) return true;
  return !closure_.IsEmpty() && !other.closure_.IsEmpty() && closure_->Equals(*other.closure_);
}

void HandlerListBase::AddUnchecked(const CallbackBase& handler) {
  if (!handler) return;
  std::vector<CallbackBase>& handlers = Writable();
  // Dead handlers leave when the list would otherwise grow, which keeps adding cheap.
  if (handlers.size() == handlers.capacity()) {
    std::erase_if(handlers, [](const CallbackBase& other) { return !other; });
  }
  handlers.push_back(handler);
}

bool HandlerListBase::Remove(const CallbackBase& handler) {
  // Looking first avoids copying shared entries when there is nothing to remove.
  if (!Contains(handler)) return false;
  std::vector<CallbackBase>& handlers = Writable();
  const auto last = std::find(handlers.rbegin(), handlers.rend(), handler);
  // What the handler captured dies once the list is whole again.
  const CallbackBase removed = *last;
  // A reverse iterator's base is one past its element. In [A, B, A] the match for A has base 3,
  // and stepping once more gives 2, the element to erase.
  handlers.erase(std::next(last).base());
  return true;
}

bool HandlerListBase::Contains(const CallbackBase& handler) const {
  return entries_ && std::ranges::find(entries_->handlers, handler) != entries_->handlers.end();
}

size_t HandlerListBase::Count() const {
  if (!entries_) return 0;
  return std::ranges::count_if(entries_->handlers,
                               [](const CallbackBase& handler) { return !!handler; });
}

std::vector<CallbackBase> HandlerListBase::Handlers() const {
  return entries_ ? entries_->handlers : std::vector<CallbackBase>();
}

std::vector<CallbackBase>& HandlerListBase::Writable() {
  // A count of 1 is this list alone. During a run the snapshot makes it 2, so the change goes to a
  // fresh copy and the run keeps the old entries.
  if (!entries_ || ObjectHeader::Of(entries_.Get()).strong > 1) {
    Ref<Entries> own = New<Entries>();
    own->handlers = Handlers();
    entries_ = own;
  }
  return entries_->handlers;
}

namespace detail {

// The weak owner tells whether the object still lives; kept holds it strongly only when asked, and
// is otherwise null.
BoundClosure::BoundClosure(Object* owner, bool keepOwner, void* self, Target target)
    : owner(owner), kept(keepOwner ? owner : nullptr), self(self), target(target) {}

bool BoundClosure::Equals(const Closure& other) const {
  const auto* bound = dynamic_cast<const BoundClosure*>(&other);
  // Comparing raw bytes works because Pack zeroes the space that a smaller pointer leaves unused.
  return bound && bound->owner == owner && bound->target == target;
}

Value BoxCallback(const CallbackBase& callback, const Type& type) {
  if (!callback) return {};
  // A closure that is already a Function goes out as itself, so it keeps its identity.
  if (Ref<Function> function = Cast<Function>(callback.GetClosure())) return function;
  return New<BoxedCallback>(callback, type);
}

CallbackBase UnboxCallback(const Value& value, const Type& type) {
  if (value.IsNone()) return {};
  Function* function = Cast<Function>(value.GetObject());
  if (!function) ThrowCannotConvert(value, type);
  const auto* boxed = dynamic_cast<BoxedCallback*>(function);
  // The stored entry pointer fits one signature only, so the original callback is returned just
  // for the same type. Any other function is wrapped and called with Values.
  return boxed && boxed->type == type ? boxed->callback : type.Facts().callbackOps->wrap(function);
}

}  // namespace detail
}  // namespace ostrel::reflect
