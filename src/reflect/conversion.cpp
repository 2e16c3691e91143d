/*
 * Grades how well a Value suits a Type, and turns it into a value of that type or throws. FitOf
 * answers without converting, and overload choice rests on its grades; Convert does the work,
 * largely through the Unbox functions in detail. Both use AsIntegerOf for whole-number types, so a
 * number graded as fitting one also converts. A script table grades itself, and ThroughTable later
 * has it build the wanted type.
 */
#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "reflect/callback.h"

namespace ostrel::reflect {
namespace {

bool IsWhole(const Value& value) {
  return value.GetKind() == Value::Kind::Integer || value.GetKind() == Value::Kind::Enum;
}

// Gives a whole number within the type's bounds or nothing, and never rounds or clamps. With
// bounds of 0 to 255, 7.0 gives 7, while 7.5 and 300 give nothing.
std::optional<int64_t> AsIntegerOf(const Value& value, const Type& type) {
  if (!value.IsNumber()) return std::nullopt;
  int64_t whole = 0;
  if (IsWhole(value)) {
    whole = value.RawInteger();
  } else {
    const double real = value.RawReal();
    // The range is tested before the cast, since casting a double that int64_t cannot hold is
    // undefined. 2^63 itself is shut out, being one above the largest int64_t, and the negated
    // test also turns NaN away.
    if (!(real >= -0x1p63 && real < 0x1p63) || real != std::trunc(real)) return std::nullopt;
    whole = static_cast<int64_t>(real);
  }
  if (whole < type.Facts().minimum || whole > type.Facts().maximum) return std::nullopt;
  return whole;
}

Fit FitOfNone(const Type& type) {
  if (type.IsNullable()) return Fit::Good;
  const TypeKind kind = type.Kind();
  const bool hasEmpty = kind == TypeKind::Text || kind == TypeKind::List || kind == TypeKind::Map ||
                        kind == TypeKind::Variadic;
  return hasEmpty ? Fit::Loose : Fit::No;
}

// The worst item decides, so a single misfit rejects the whole list. An empty list is Good.
Fit FitOfList(const ValueList& list, const Type& element) {
  Fit fit = Fit::Good;
  for (const Value& item : list.items) fit = std::min(fit, FitOf(item, element));
  return fit;
}

Fit FitOfObject(Object& object, const Type& type) {
  if (type.IsObjectType() && type.IsInstance(object)) return Fit::Good;
  if (const auto* table = Cast<Table>(&object)) return table->FitTo(type);
  const auto* list = Cast<ValueList>(&object);
  switch (type.Kind()) {
    case TypeKind::List:
      return list ? FitOfList(*list, *type.Element()) : Fit::No;
    case TypeKind::Variadic:
      return list ? Fit::Good : Fit::No;
    case TypeKind::Map:
      return Cast<ValueMap>(&object) ? Fit::Good : Fit::No;
    case TypeKind::Callback:
      return Cast<Function>(&object) ? Fit::Good : Fit::No;
    default:
      return Fit::No;
  }
}

/// A script's table as that type, and any other value as it is.
Value ThroughTable(const Value& value, const Type& type) {
  const auto* table = Cast<Table>(value.GetObject());
  return table ? table->ConvertTo(type) : value;
}

template <class Container>
Ref<Container> UnboxContainer(const Value& value, const Type& type) {
  if (value.IsNone()) return New<Container>();
  // The Ref is taken within this statement because ThroughTable returns a temporary Value, which
  // may be the sole owner of a container just made from a table.
  Ref<Container> container = Cast<Container>(ThroughTable(value, type).GetObject());
  if (!container) detail::ThrowCannotConvert(value, type);
  return container;
}

}  // namespace

Fit FitOf(const Value& value, const Type& type) {
  if (type.Kind() == TypeKind::Any) return Fit::Loose;
  if (value.IsNone()) return FitOfNone(type);
  if (value.GetType() == &type) return Fit::Exact;
  switch (type.Kind()) {
    case TypeKind::Optional:
      return FitOf(value, *type.Element());
    case TypeKind::Integer:
    case TypeKind::Enum:
      if (!AsIntegerOf(value, type)) return Fit::No;
      // Crossing between whole and real numbers is Loose both ways: 3.0 fits an Integer and 3 fits
      // a Double, but an overload of the number's own sort wins.
      return IsWhole(value) ? Fit::Good : Fit::Loose;
    case TypeKind::Float:
    case TypeKind::Double:
      if (!value.IsNumber()) return Fit::No;
      return IsWhole(value) ? Fit::Loose : Fit::Good;
    default:
      return value.GetObject() ? FitOfObject(*value.GetObject(), type) : Fit::No;
  }
}

Value Convert(const Value& value, const Type& type) {
  if (value.GetType() == &type) return value;
  switch (type.Kind()) {
    case TypeKind::Void:
      return {};
    case TypeKind::Any:
      return value;
    case TypeKind::Optional:
      return value.IsNone() ? value : Convert(value, *type.Element());
    case TypeKind::Integer:
    case TypeKind::Enum:
      return Value::OfInteger(type, detail::UnboxInteger(value, type));
    case TypeKind::Float:
    case TypeKind::Double:
      return Value::OfReal(type, detail::UnboxReal(value, type));
    case TypeKind::Class:
    case TypeKind::Interface:
      return detail::UnboxObject(value, type);
    case TypeKind::List:
      return detail::UnboxList(value, type);
    case TypeKind::Variadic:
      return detail::UnboxList(value, TypeOf<std::vector<Value>>());
    case TypeKind::Map:
      return detail::UnboxMap(value, type);
    case TypeKind::Struct:
      if (Value made = ThroughTable(value, type); made.GetType() == &type) return made;
      break;
    default:
      // Kinds without a case above, such as Text and Callback, pass through unchanged once FitOf
      // accepts them, except that None becomes the type's default value.
      if (FitOf(value, type) != Fit::No) return value.IsNone() ? type.DefaultValue() : value;
  }
  detail::ThrowCannotConvert(value, type);
}

namespace detail {

void ThrowCannotConvert(const Value& value, const Type& type) {
  std::string given = value.IsNone() ? "nil" : value.GetType()->Name();
  if (value.IsNumber()) given = value.ToText();
  Throw(ErrorKind::InvalidCast, fmt::format("expected {}, got {}", type.Name(), given));
}

int64_t UnboxInteger(const Value& value, const Type& type) {
  const std::optional<int64_t> whole = AsIntegerOf(value, type);
  if (!whole) ThrowCannotConvert(value, type);
  return *whole;
}

double UnboxReal(const Value& value, const Type& type) {
  if (!value.IsNumber()) ThrowCannotConvert(value, type);
  // A uint64_t is read as such first, because int64_t cannot hold values from 2^63 up. Large whole
  // numbers may lose precision: 2^53 + 1 becomes 2^53.
  const double real = value.Is<uint64_t>() ? static_cast<double>(value.As<uint64_t>())
                      : IsWhole(value)     ? static_cast<double>(value.RawInteger())
                                           : value.RawReal();
  // The trip through float drops what a Float cannot keep, so 0.1 comes back as roughly
  // 0.100000001.
  return type.Kind() == TypeKind::Float ? static_cast<float>(real) : real;
}

Ref<Object> UnboxObject(const Value& value, const Type& type) {
  if (value.IsNone()) return nullptr;
  if (Object* object = value.GetObject(); object && type.IsInstance(*object)) return object;
  const Value adapted = type.CanAdapt() ? ThroughTable(value, type) : Value();
  if (!adapted.GetObject() || !type.IsInstance(*adapted.GetObject())) {
    ThrowCannotConvert(value, type);
  }
  return adapted.GetObject();
}

// Returns a bare pointer that keeps nothing alive, so something else must hold the object while it
// is used. A table is not adapted here, as the new object would have no owner after the return.
// Without `required`, None and a destroyed object both give null, but a wrong type still throws.
Object* UnboxBorrowed(const Value& value, const Type& type, bool required) {
  if (value.IsNone() && !required) return nullptr;
  Object* object = value.GetObject();
  if (!object || !type.IsInstance(*object)) ThrowCannotConvert(value, type);
  if (!object->IsDestroyed()) return object;
  if (!required) return nullptr;
  Throw(ErrorKind::NullReference, "the " + object->GetType().Name() + " has been destroyed");
}

Ref<ValueList> UnboxList(const Value& value, const Type& type) {
  return UnboxContainer<ValueList>(value, type);
}

Ref<ValueMap> UnboxMap(const Value& value, const Type& type) {
  return UnboxContainer<ValueMap>(value, type);
}

}  // namespace detail
}  // namespace ostrel::reflect
