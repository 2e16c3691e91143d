/*
 * Keeps a tagged union in step with its tag: the kind says which union member is live, and with
 * the type it decides how the value is copied, moved, destroyed, printed and compared. Text is
 * built in place, objects are held by a counted reference, and structs sit in the inline buffer or
 * in a heap box. The remaining kinds are plain bits, for which the destructor skips Release. The
 * conversions at the end read or build such values through the same kinds.
 */
#include "reflect/value.h"

#include <cstring>
#include <memory>

#include "base/text.h"
#include "reflect/type_builder.h"

namespace ostrel::reflect {

Value::Value(std::string&& text) : Value(Kind::Text, detail::kTextType) {
  ::new (&text_) std::string(std::move(text));
}

Value::Value(const Value& other) : kind_(other.kind_), type_(other.type_) {
  if (kind_ == Kind::Text) {
    ::new (&text_) std::string(other.text_);
  } else if (kind_ == Kind::Struct && !IsInline()) {
    ::new (this) Value(OfStruct(*other.type_, other.boxed_));
  } else {
    // Copies whichever plain member is live. For an object that duplicates only the pointer, so
    // the copy must take a reference of its own.
    std::memcpy(inline_, other.inline_, sizeof inline_);
    if (kind_ == Kind::Object) ObjectHeader::Of(object_).Retain();
  }
}

Value::Value(Value&& other) noexcept : kind_(other.kind_), type_(other.type_) {
  if (kind_ == Kind::Text) {
    ::new (&text_) std::string(std::move(other.text_));
    // The moved-from string still needs its destructor, and Release picks that by kind, so it must
    // run before the kind is cleared.
    other.Release();
  } else {
    std::memcpy(inline_, other.inline_, sizeof inline_);
  }
  // Ownership of a box or an object reference went over with the bytes; as None, the source's
  // destructor leaves them alone.
  other.kind_ = Kind::None;
  other.type_ = nullptr;
}

// Moving the old value out leaves None here, so constructing over this storage skips no
// destructor.
Value& Value::operator=(Value other) noexcept {
  // The old value goes last, since its destructor may look at this one.
  const Value old(std::move(*this));
  return *::new (this) Value(std::move(other));
}

// Depends on the type alone, which must be a struct's. A plain 32-byte struct fits inline; a
// 40-byte one, or one that is not plain, is boxed.
bool Value::IsInline() const {
  const StructOps& ops = *type_->Facts().structOps;
  return ops.isPlain && ops.size <= sizeof inline_;
}

// Expects Text, Object or Struct. An inline struct is trivially copyable and needs no cleanup.
void Value::Release() {
  if (kind_ == Kind::Text) {
    text_.~basic_string();
  } else if (kind_ == Kind::Object) {
    ObjectHeader::Of(object_).Release();
  } else if (!IsInline()) {
    type_->Facts().structOps->destroy(boxed_);
    ::operator delete(boxed_);
  }
}

void* Value::Address() const {
  if (kind_ == Kind::Struct) return IsInline() ? const_cast<char*>(inline_) : boxed_;
  return GetObject();
}

Value Value::OfBool(bool value) {
  Value made(Kind::Bool, detail::kBoolType);
  made.integer_ = value;
  return made;
}

Value Value::OfType(const Type* type) {
  if (!type) return {};
  Value made(Kind::Type, detail::kTypeType);
  made.typeValue_ = type;
  return made;
}

Value Value::OfObject(const Object* object) {
  if (!object) return {};
  Value made(Kind::Object, object->GetType());
  made.object_ = const_cast<Object*>(object);
  ObjectHeader::Of(object).Retain();
  return made;
}

Value Value::OfStruct(const Type& type, const void* from) {
  const StructOps& ops = *type.Facts().structOps;
  // The kind stays None until the struct exists: if its constructor throws, the destructor of
  // `made` ignores it and `box` frees the memory.
  Value made(Kind::None, type);
  const auto free = [](void* memory) { ::operator delete(memory); };
  std::unique_ptr<void, decltype(free)> box(made.IsInline() ? nullptr : ::operator new(ops.size));
  void* place = box ? box.get() : made.inline_;
  from ? ops.copy(place, from) : ops.construct(place);
  if (box) made.boxed_ = box.release();
  made.kind_ = Kind::Struct;
  return made;
}

std::string Value::ToText() const {
  std::string text;
  AppendText(text);
  return text;
}

void Value::AppendText(std::string& text) const {
  switch (kind_) {
    case Kind::None:
      break;
    case Kind::Bool:
      text += BoolText(RawBool());
      break;
    case Kind::Integer:
      if (Is<char16_t>()) {
        text += ToUtf8(std::u16string(1, static_cast<char16_t>(integer_)));
      } else {
        // Unsigned 64-bit values are held as signed bits: the largest is stored as -1 and prints
        // as 18446744073709551615.
        text += Is<uint64_t>() ? std::to_string(static_cast<uint64_t>(integer_))
                               : std::to_string(integer_);
      }
      break;
    case Kind::Enum: {
      const Enumerator* enumerator = type_->FindEnumerator(integer_);
      text += enumerator ? enumerator->name : std::to_string(integer_);
      break;
    }
    case Kind::Float:
      text += RealText(static_cast<float>(real_));
      break;
    case Kind::Double:
      text += RealText(real_);
      break;
    case Kind::Type:
      text += typeValue_->FullName();
      break;
    case Kind::Text:
      text += text_;
      break;
    case Kind::Object:
      // A destroyed object may have lost what its ToString reads, and a log line must not fail.
      text += object_->IsDestroyed() ? "destroyed " + type_->Name() : object_->ToString();
      break;
    case Kind::Struct: {
      const auto toText = type_->Facts().structOps->text;
      text += toText ? toText(Address()) : type_->FullName();
      break;
    }
  }
}

bool Value::operator==(const Value& other) const {
  if (IsNumber() && other.IsNumber()) {
    // Whole numbers compare as integers, since a double cannot tell apart all those above 2^53.
    // Otherwise integer 2 equals 2.0.
    const bool bothWhole = kind_ <= Kind::Enum && other.kind_ <= Kind::Enum;
    return bothWhole ? integer_ == other.integer_ : As<double>() == other.As<double>();
  }
  if (kind_ != other.kind_) return false;
  switch (kind_) {
    case Kind::Bool:
      return integer_ == other.integer_;
    case Kind::Type:
      return typeValue_ == other.typeValue_;
    case Kind::Text:
      return text_ == other.text_;
    case Kind::Object:
      return object_ == other.object_;
    case Kind::Struct: {
      const auto equals = type_->Facts().structOps->equals;
      // A struct type without operator== never compares equal, even to itself.
      return type_ == other.type_ && equals && equals(Address(), other.Address());
    }
    default:
      return true;
  }
}

ValueList::ValueList(std::vector<Value> values, bool canHoldNone)
    : items(std::move(values)), canHoldNone(canHoldNone) {}

std::string ValueList::ToString() const {
  std::string text;
  for (const Value& item : items) {
    // The address identifies the first item, so an empty one still gets its comma: "a", none, "b"
    // gives "a,,b".
    if (&item != items.data()) text += ',';
    item.AppendText(text);
  }
  return text;
}

void ValueList::Describe(TypeBuilder<ValueList>&) {}
void ValueMap::Describe(TypeBuilder<ValueMap>&) {}
void Table::Describe(TypeBuilder<Table>&) {}

const std::string& ValueTraits<std::string>::Unbox(const Value& value) {
  // Returned by reference and never destroyed, so it stays valid during static destruction too.
  static const std::string& empty = *new std::string;
  if (value.IsText()) return value.RawText();
  if (!value.IsNone()) detail::ThrowCannotConvert(value, *kType);
  return empty;
}

const Type* ValueTraits<const Type*>::Unbox(const Value& value) {
  return value.IsNone() ? nullptr : &ValueTraits<Type>::Unbox(value);
}

const Type& ValueTraits<Type>::Unbox(const Value& value) {
  // A reference cannot express null, so none throws here, while the pointer form returns null for
  // it.
  if (value.GetKind() != Value::Kind::Type) detail::ThrowCannotConvert(value, *kType);
  return value.RawType();
}

Value ValueTraits<Args>::Box(Args arguments) {
  return New<ValueList>(std::vector<Value>(arguments.begin(), arguments.end()));
}

}  // namespace ostrel::reflect
